// The palette switcher: its block allocator, preparing images for it, and
// showing and hiding stimuli by animating their blocks.
#include "stimuli/screen/drawing/PaletteSwitching.h"

#include <cstdio>

#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/pixels/PixMap.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/memory/Memory.h"
#include "runtime/timer/Timer.h"
#include "stimuli/screen/drawing/TimedCopy.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/OffscreenBuffers.h"
#include "stimuli/screen/window/ScreenColors.h"
#include "stimuli/screen/device/ScreenParsers.h"
#include "stimuli/screen/window/StimPorts.h"

// Shows and hides stimuli by changing window palette entries instead of pixels.
// PaletteSwitcherAlloc rebuilds a multicolour image on a small colour table, takes a block of
// entries from the list in `switcher` and, when animating, points the image's table values into
// that block. DisplaySwitchedStim and ClearSwitchedStim then recolour the block and stamp the
// time, and PaletteSwitcherFree restores the entries before the block goes back. These four need
// `switcher.stims` set first, or they report it and do nothing.
PaletteSwitcherType switcher{};
SInt16 palette_switching = 0;

namespace {

constexpr RGBColor kWhite{65535, 65535, 65535};
// pmExplicit ties a palette entry to the device index of the same number and pmAnimated reserves
// it for animation, so pixels holding that index follow its changes.
constexpr SInt16 kAnimatedExplicit = pmAnimated + pmExplicit;
// Colour-table flag: the entries' values are palette indexes.
constexpr SInt16 kPaletteIndexFlag = 0x4000;

bool SwitcherReady() {
  if (switcher.stims) return true;
  AssertFailure("switcher.stims", __LINE__, "PaletteSwitcher");
  return false;
}

void FreeRecord(LogicalAddress record) { Free(record); }

// Entries from `from` on become white, the table growing to `need`
// entries when it is smaller.
bool WhiteFrom(CTabHandle table, SInt32 from, SInt32 need) {
  if (ColorTableEntries(table) < need) {
    SetHandleSize(reinterpret_cast<Handle>(table),
                  static_cast<Size>(sizeof(ColorTable) + (need - 1) * sizeof(ColorSpec)));
    if (MemError()) return false;
    (**table).ctSize = static_cast<SInt16>(need - 1);
  }
  for (SInt32 i = from; i < ColorTableEntries(table); ++i) {
    (**table).ctTable[i].value = static_cast<SInt16>(i);
    (**table).ctTable[i].rgb = kWhite;
  }
  return true;
}

// Cuts the table to 2^depth entries.
void FitTable(CTabHandle table, SInt16 depth) {
  // A pixel of `depth` bits can index no more entries than this: at depth 4, a table of 256 is cut
  // to 16.
  const SInt32 entries = SInt32{1} << depth;
  if (ColorTableEntries(table) <= entries) return;
  (**table).ctSize = static_cast<SInt16>(entries - 1);
  SetHandleSize(reinterpret_cast<Handle>(table), static_cast<Size>(sizeof(ColorTable) +
                                                                   (entries - 1) * sizeof(ColorSpec)));
  CTabChanged(table);
}

}  // namespace

PaletteBlock* allocPaletteBlock(SInt16 size) {
  for (PaletteBlock* b = switcher.blocks; b; b = b->next) {
    if (!b->is_free || b->size < size) continue;
    if (b->size == size) {
      b->is_free = 0;
      return b;
    }
    // The new record is allocated before anything changes, so a failure leaves the list as it was.
    auto* taken = reinterpret_cast<PaletteBlock*>(Malloc(sizeof(PaletteBlock)));
    if (!taken) return nullptr;
    // The free part keeps its start, so the list stays in entry order: taking 3 from a block with
    // start 10 and size 8 leaves 10 to 14 free and gives out 15 to 17.
    b->size = static_cast<SInt16>(b->size - size);
    taken->start = static_cast<SInt16>(b->start + b->size);
    taken->size = size;
    taken->is_free = 0;
    taken->prev = b;
    taken->next = b->next;
    if (b->next) b->next->prev = taken;
    b->next = taken;
    return taken;
  }
  return nullptr;
}

void freePaletteBlock(PaletteBlock* block) {
  if (!block) return;
  block->is_free = 1;
  // The previous block is merged first and `block` moves on to it, so the next step can join all
  // three: free 0 to 4, freed 5 to 7 and free 8 to 9 end as one block of size 10.
  if (PaletteBlock* prev = block->prev; prev && prev->is_free) {
    prev->size = static_cast<SInt16>(prev->size + block->size);
    prev->next = block->next;
    if (block->next) block->next->prev = prev;
    // `default_block` must leave a record before that record is freed.
    if (switcher.default_block == block) switcher.default_block = prev;
    Free(block);
    block = prev;
  }
  if (PaletteBlock* next = block->next; next && next->is_free) {
    block->size = static_cast<SInt16>(block->size + next->size);
    block->next = next->next;
    if (next->next) next->next->prev = block;
    if (switcher.default_block == next) switcher.default_block = block;
    Free(next);
  }
}

// Replaces `*gWorld` with the redrawn image, so pixel map handles taken from the old world die.
// Both results stay 0 when the colours cannot be read or the table cannot grow, and
// PaletteSwitcherAlloc then returns null.
void prepare_gworld_for_palette_switching(GWorldPtr* gWorld, SInt16 stim_port, SInt16* unique_colors,
                                          SInt16* white_index) {
  *unique_colors = 0;
  *white_index = 0;
  if (!gWorld || !*gWorld) return;
  // CopyBits tints with the foreground and background colours, so a true copy needs black and
  // white. Each return below pairs this with a call with 0.
  FrontBackBlackWhite(1);
  PixMapHandle pm = GetGWorldPixMap(*gWorld);
  PictInfo info;
  const OSErr err = GetPixMapInfo(pm, &info, returnColorTable, static_cast<SInt16>(1 << (**pm).pixelSize), 0, 0);
  if (err) {
    std::snprintf(err_msg, sizeof err_msg, "System Error %hd while getting Picture info {SCR98}", err);
    MsgPrint(GlobalString(sc_PROGRAM_ERROR), 11, err_msg, 23, nullptr);
    FrontBackBlackWhite(0);
    return;
  }
  CTabHandle table = info.theColorTable;
  const SInt32 distinct = info.uniqueColors;
  SInt32 unique = distinct;
  SInt32 white = -1;
  for (SInt32 i = 0; i < distinct && white < 0; ++i)
    if ((**table).ctTable[i].rgb == kWhite) white = i;
  // Without white among them, white is one more colour at the end.
  if (white < 0) white = unique++;
  // With 3 colours and no white, `unique` is 4 and `white` is 3, and entry 3 turns white here.
  // With white already found, only spare entries past `distinct` change.
  if (!WhiteFrom(table, distinct, unique)) {
    DisposeCTable(table);
    FrontBackBlackWhite(0);
    return;
  }
  const SInt16 depth = MinDepth(unique);
  FitTable(table, depth);
  GWorldPtr rebuilt = nullptr;
  AllocOffscrGWorld(stim_port, &rebuilt, table, depth, 0, nullptr);
  if (rebuilt) {
    const StimPortType* port = StimPort(stim_port);
    const Rect r = port ? port->rect : (**pm).bounds;
    CopyBits(GetPortBitMapForCopyBits(*gWorld), GetPortBitMapForCopyBits(rebuilt), &r, &r, srcCopy, nullptr);
    DisposeGWorld(*gWorld);
    *gWorld = rebuilt;
  }
  DisposeCTable(table);
  *unique_colors = static_cast<SInt16>(unique);
  *white_index = static_cast<SInt16>(white);
  FrontBackBlackWhite(0);
}

PaletteSwitcherStim* PaletteSwitcherAlloc(GWorldPtr* gWorld, SInt16 stimPort, const RGBColor* color,
                                          SInt16 animate) {
  if (!SwitcherReady()) return nullptr;
  auto* stim = reinterpret_cast<PaletteSwitcherStim*>(Malloc(sizeof(PaletteSwitcherStim)));
  if (!stim) return nullptr;
  *stim = PaletteSwitcherStim{};
  // Until popped, this lets a cancel free the record. It is popped before the record is freed or
  // handed over, or a later cancel would free it again.
  PushCancelProc(FreeRecord, stim);
  SInt16 n = 1, white = 0;
  if (gWorld && *gWorld) {
    prepare_gworld_for_palette_switching(gWorld, stimPort, &n, &white);
    // Read after the rebuild, which may replace the world. The table still belongs to the world,
    // which must therefore last as long as the record is shown.
    stim->colors = (**GetGWorldPixMap(*gWorld)).pmTable;
    stim->multicolor = 1;
  } else if (color) {
    stim->color = *color;
  }
  stim->block = n > 0 ? allocPaletteBlock(n) : nullptr;
  if (!stim->block) {
    PopCancelProc();
    Free(stim);
    return nullptr;
  }
  const SInt16 start = stim->block->start;
  if (animate) {
    for (SInt16 i = 0; i < stim->block->size; ++i) {
      SetEntryUsage(switcher.palette, static_cast<SInt16>(start + i), kAnimatedExplicit, 0);
      SetEntryColor(switcher.palette, static_cast<SInt16>(start + i), &ExperimentWindow.backColor);
    }
    if (stim->multicolor) {
      (**stim->colors).ctFlags = static_cast<SInt16>((**stim->colors).ctFlags | kPaletteIndexFlag);
      const SInt32 entries = ColorTableEntries(stim->colors);
      // Entries past the image's own colours point to white, so no value leaves the block: with
      // start 20, `n` 5 and `white` 4, entry 2 gets 22 and entry 9 gets 24.
      for (SInt32 i = 0; i < entries; ++i)
        (**stim->colors).ctTable[i].value = static_cast<SInt16>(start + (i < n ? i : white));
    }
  } else if (stim->multicolor) {
    for (SInt16 i = 0; i < n && i < ColorTableEntries(stim->colors); ++i)
      SetEntryColor(switcher.palette, static_cast<SInt16>(start + i), &(**stim->colors).ctTable[i].rgb);
  } else {
    SetEntryColor(switcher.palette, start, &stim->color);
  }
  ActivatePalette(ExperimentWindow.window);
  PopCancelProc();
  return stim;
}

void PaletteSwitcherFree(PaletteSwitcherStim* stim) {
  if (!SwitcherReady() || !stim) return;
  // The entries are restored while the block's start and size can still be read, since
  // freePaletteBlock may merge the record away.
  if (stim->block && (switcher.status == SW_INITED || switcher.status == SW_SUSPENDED)) {
    for (SInt16 i = 0; i < stim->block->size; ++i) {
      const SInt16 entry = static_cast<SInt16>(stim->block->start + i);
      RGBColor rgb;
      SInt16 usage = 0, tolerance = 0;
      GetEntryColor(switcher.old_palette, entry, &rgb);
      GetEntryUsage(switcher.old_palette, entry, &usage, &tolerance);
      SetEntryColor(switcher.palette, entry, &rgb);
      SetEntryUsage(switcher.palette, entry, usage, tolerance);
    }
    ActivatePalette(ExperimentWindow.window);
  }
  freePaletteBlock(stim->block);
  Free(stim);
}

void DisplaySwitchedStim(PaletteSwitcherStim* stim, SInt32* time) {
  if (!stim || !SwitcherReady() || !stim->block) return;
  if (stim->multicolor)
    AnimatePalette(ExperimentWindow.window, stim->colors, 0, stim->block->start, stim->block->size);
  else
    AnimateEntry(ExperimentWindow.window, stim->block->start, &stim->color);
  SStampShown(reinterpret_cast<CGrafPtr>(ExperimentWindow.window), time);
}

void ClearSwitchedStim(PaletteSwitcherStim* stim, SInt32* time) {
  if (!stim || !SwitcherReady() || !stim->block) return;
  // The colours are read from entry 0 of `bg_table` whatever the block's start, so the table needs
  // as many entries as the largest block.
  AnimatePalette(ExperimentWindow.window, switcher.bg_table, 0, stim->block->start, stim->block->size);
  SStampShown(reinterpret_cast<CGrafPtr>(ExperimentWindow.window), time);
}

namespace screen_test {
// Stimulus records that still point to a block must not be used afterwards, since the blocks are
// freed here.
void ResetPaletteSwitcher() {
  for (PaletteBlock* b = switcher.blocks; b;) {
    PaletteBlock* next = b->next;
    Free(b);
    b = next;
  }
  switcher = PaletteSwitcherType{};
  palette_switching = 0;
}
}  // namespace screen_test
