// Palettes, their windows, activation and animation on indexed screens,
// and the colour count of pixel maps.
#include "platform/graphics/pixels/Palette.h"

#include <map>
#include <vector>

#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/pixels/AnimatedPixels.h"
#include "platform/memory/Memory.h"
#include "platform/screen/Screen.h"

namespace {

// Windows have no field for it, so the layer keeps the association.
std::map<WindowPtr, PaletteHandle>& WindowPalettes() {
  static std::map<WindowPtr, PaletteHandle> m;
  return m;
}

PaletteEntry* EntryOf(PaletteHandle palette, int16_t entry) {
  if (!palette || !*palette || entry < 0 || entry >= (**palette).pmEntries) return nullptr;
  return &(**palette).pmInfo[entry];
}

// The window's rectangle in global coordinates.
Rect GlobalRect(WindowPtr window) {
  // Starts from the port rectangle in local coordinates. Subtracting the bounds' origin makes it
  // global: with bounds.left at -100, a port left of 0 becomes 100.
  Rect r = window->portRect;
  Rect bounds = window->portBits.bounds;
  // A colour port keeps its bounds in its pixel map, so those replace the ones read from portBits.
  if ((window->portBits.rowBytes & kColorPortVersion) == kColorPortVersion && window->portPixMap)
    bounds = (**window->portPixMap).bounds;
  OffsetRect(&r, static_cast<int16_t>(-bounds.left), static_cast<int16_t>(-bounds.top));
  return r;
}

// Entries animated without being explicit get screen indexes of their own,
// from 254 down, so animating them never recolours the white, black and
// other colours the rest of the screen is drawn with.
std::map<WindowPtr, std::vector<int16_t>>& ReservedIndexes() {
  static std::map<WindowPtr, std::vector<int16_t>> m;
  return m;
}

// True when an entry is shown at its own number: explicit entries, even if also animated, and
// entries that are not animated. Only animated entries without pmExplicit need a reserved index.
bool OwnIndex(const PaletteEntry& e) { return (e.usage & pmExplicit) || !(e.usage & pmAnimated); }

// The screen index that shows `entry` of the window's palette.
int16_t ScreenIndex(WindowPtr window, PaletteHandle palette, int16_t entry) {
  const PaletteEntry* e = EntryOf(palette, entry);
  if (!e || OwnIndex(*e)) return entry;
  const auto it = ReservedIndexes().find(window);
  // Until ActivatePalette has built the window's map, or for an entry beyond that map, the entry
  // number itself is the answer.
  if (it == ReservedIndexes().end() || static_cast<size_t>(entry) >= it->second.size()) return entry;
  return it->second[static_cast<size_t>(entry)];
}

// Rebuilds the window's whole map from the current usages; the palette must be non-null. Usages 0,
// 4, 12 and 4 give indexes 0, 254, 2 and 253, since 12 includes pmExplicit.
void ReserveIndexes(WindowPtr window, PaletteHandle palette) {
  std::vector<int16_t>& map = ReservedIndexes()[window];
  map.assign(static_cast<size_t>((**palette).pmEntries), -1);
  int16_t next = 254;
  // Reserved indexes run from 254 down to 1, so 255 and 0 are not handed out. Once they are used
  // up, further animated entries fall back to their own numbers.
  for (int16_t i = 0; i < (**palette).pmEntries; ++i)
    map[static_cast<size_t>(i)] = OwnIndex((**palette).pmInfo[i]) ? i : next > 0 ? next-- : i;
}

std::vector<GDHandle> IndexedScreens(WindowPtr window);
bool SetScreenColor(GDHandle gd, int16_t index, const RGBColor& rgb);
void ShowScreen(GDHandle gd);

// The kept indexes get their standard colours back.
void ReleaseIndexes(WindowPtr window) {
  const auto it = ReservedIndexes().find(window);
  if (it == ReservedIndexes().end()) return;
  for (GDHandle gd : IndexedScreens(window)) {
    // The standard table for this screen's depth supplies the colours to restore. It is only a
    // source here and is disposed of before the next screen.
    CTabHandle standard = GetCTable((**(**gd).gdPMap).pixelSize);
    if (!standard) continue;
    const int32_t n = ColorTableEntries(standard);
    for (size_t entry = 0; entry < it->second.size(); ++entry) {
      const int16_t index = it->second[entry];
      // An index equal to its entry number counts as the entry's own and keeps its colour; only
      // differing ones are restored. With entry 1 at 254 and entry 2 at 2, only 254 is reset.
      if (index != static_cast<int16_t>(entry) && index >= 0 && index < n)
        SetScreenColor(gd, index, (**standard).ctTable[index].rgb);
    }
    DisposeCTable(standard);
    ShowScreen(gd);
  }
  // The map goes last because the loop above reads the indexes from it.
  ReservedIndexes().erase(it);
}

// The indexed screens the window covers.
std::vector<GDHandle> IndexedScreens(WindowPtr window) {
  std::vector<GDHandle> out;
  const Rect g = GlobalRect(window);
  for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
    Rect common;
    const PixMapHandle pm = (**gd).gdPMap;
    // Only screens of at most 8 bits with a colour table qualify, so callers can use pmTable
    // without testing it again.
    if (!pm || (**pm).pixelSize > 8 || !(**pm).pmTable) continue;
    if (SectRect(&(**gd).gdRect, &g, &common)) out.push_back(gd);
  }
  return out;
}

// Sets the screen colour of `index`; false when the table has no such entry.
bool SetScreenColor(GDHandle gd, int16_t index, const RGBColor& rgb) {
  // The index is a position in ctTable, not a match on the value field. The edit stays in the
  // table until the caller runs ShowScreen, which lets several entries change before one repaint.
  CTabHandle table = (**(**gd).gdPMap).pmTable;
  if (index < 0 || index >= ColorTableEntries(table)) return false;
  (**table).ctTable[index].rgb = rgb;
  return true;
}

// The screen shows its new colours: every pixel is read again.
void ShowScreen(GDHandle gd) {
  // The table is marked as changed before the flush, so that the repaint works from the new
  // colours.
  CTabChanged((**(**gd).gdPMap).pmTable);
  FlushScreenRect(&(**gd).gdRect);
}

}  // namespace

PaletteHandle NewPalette(int16_t entries, CTabHandle srcColors, int16_t srcUsage, int16_t srcTolerance) {
  if (entries < 0) entries = 0;
  // Palette already holds one PaletteEntry, so only entries - 1 more are added: 3 entries need
  // room for 2 extra. An empty palette still gets the whole struct.
  const Size size = static_cast<Size>(sizeof(Palette) + (entries > 0 ? entries - 1 : 0) * sizeof(PaletteEntry));
  auto palette = reinterpret_cast<PaletteHandle>(NewHandleClear(size));
  if (!palette) return nullptr;
  (**palette).pmEntries = entries;
  const int32_t given = ColorTableEntries(srcColors);
  for (int16_t i = 0; i < entries; ++i) {
    PaletteEntry& e = (**palette).pmInfo[i];
    // srcColors is dereferenced only for positions below its own count; later entries become
    // black.
    e.rgb = i < given ? (**srcColors).ctTable[i].rgb : RGBColor{};
    e.usage = srcUsage;
    e.tolerance = srcTolerance;
  }
  return palette;
}

void DisposePalette(PaletteHandle palette) {
  if (palette) DisposeHandle(reinterpret_cast<Handle>(palette));
}

int16_t GetPaletteEntries(PaletteHandle palette) { return palette && *palette ? (**palette).pmEntries : 0; }

// Changes the palette record alone. Screens keep the old colour until ActivatePalette puts the
// entry into their tables.
void SetEntryColor(PaletteHandle palette, int16_t entry, const RGBColor* rgb) {
  if (PaletteEntry* e = EntryOf(palette, entry); e && rgb) e->rgb = *rgb;
}

void GetEntryColor(PaletteHandle palette, int16_t entry, RGBColor* rgb) {
  if (!rgb) return;
  const PaletteEntry* e = EntryOf(palette, entry);
  *rgb = e ? e->rgb : RGBColor{};
}

// Reserved indexes are not reassigned here. An entry that becomes animated after activation gets
// one only at the next ActivatePalette.
void SetEntryUsage(PaletteHandle palette, int16_t entry, int16_t usage, int16_t tolerance) {
  if (PaletteEntry* e = EntryOf(palette, entry)) {
    e->usage = usage;
    e->tolerance = tolerance;
  }
}

void GetEntryUsage(PaletteHandle palette, int16_t entry, int16_t* usage, int16_t* tolerance) {
  const PaletteEntry* e = EntryOf(palette, entry);
  // Either output pointer may be null to skip it; an entry out of range reports 0 for both.
  if (usage) *usage = e ? e->usage : 0;
  if (tolerance) *tolerance = e ? e->tolerance : 0;
}

void SetPalette(WindowPtr window, PaletteHandle palette, Boolean) {
  if (!window) return;
  // Setting the same palette again keeps its reserved indexes and animated pixels. A different
  // one, or null, gives them up first, which also restores the reserved screen colours. The new
  // palette's colours reach the screens only through ActivatePalette.
  if (GetPalette(window) != palette) {
    ForgetAnimatedPixels(window);
    ReleaseIndexes(window);
  }
  if (palette)
    WindowPalettes()[window] = palette;
  else
    WindowPalettes().erase(window);
}

int16_t GetPaletteScreenIndex(WindowPtr window, int16_t entry) {
  return ScreenIndex(window, GetPalette(window), entry);
}

PaletteHandle GetPalette(WindowPtr window) {
  // Looks up with find rather than the subscript operator, so asking about a window does not add
  // an entry for it.
  const auto it = WindowPalettes().find(window);
  return it == WindowPalettes().end() ? nullptr : it->second;
}

void ActivatePalette(WindowPtr window) {
  PaletteHandle palette = GetPalette(window);
  if (!palette || !*palette) return;
  // Must come before the loop, because ScreenIndex reads the map built here.
  ReserveIndexes(window, palette);
  for (GDHandle gd : IndexedScreens(window)) {
    for (int16_t i = 0; i < (**palette).pmEntries; ++i) {
      const PaletteEntry& e = (**palette).pmInfo[i];
      // Entries that are merely courteous or tolerant are not written to the screen's table.
      if (e.usage & (pmAnimated | pmExplicit)) SetScreenColor(gd, ScreenIndex(window, palette, i), e.rgb);
    }
    // Shown once per screen, after all its entries are in place, rather than once per entry.
    ShowScreen(gd);
  }
}

void AnimateEntry(WindowPtr window, int16_t dstEntry, const RGBColor* srcRGB) {
  if (!srcRGB) return;
  PaletteHandle palette = GetPalette(window);
  PaletteEntry* e = EntryOf(palette, dstEntry);
  if (!e || !(e->usage & pmAnimated)) return;
  // The palette is updated before the screens and before RecompositeAnimatedPixels, so both steps
  // follow the new colour.
  e->rgb = *srcRGB;
  const int16_t index = ScreenIndex(window, palette, dstEntry);
  // A screen whose table is too short for the index is not repainted.
  for (GDHandle gd : IndexedScreens(window))
    if (SetScreenColor(gd, index, *srcRGB)) ShowScreen(gd);
  RecompositeAnimatedPixels(window);
}

void AnimatePalette(WindowPtr window, CTabHandle srcCTab, int16_t srcIndex, int16_t dstEntry, int16_t dstLength) {
  if (!srcCTab) return;
  PaletteHandle palette = GetPalette(window);
  if (!palette) return;
  const int32_t given = ColorTableEntries(srcCTab);
  // The screens are looked up once, since the window does not move during the loop.
  const std::vector<GDHandle> screens = IndexedScreens(window);
  bool changed = false;
  for (int16_t k = 0; k < dstLength; ++k) {
    // The sum is held in 32 bits, so it cannot wrap before the range test. With srcIndex 5 and
    // dstEntry 10, step k = 2 copies colour 7 to entry 12.
    const int32_t from = srcIndex + k;
    PaletteEntry* e = EntryOf(palette, static_cast<int16_t>(dstEntry + k));
    // An unsuitable pair is skipped on its own; the remaining steps still run.
    if (from < 0 || from >= given || !e || !(e->usage & pmAnimated)) continue;
    e->rgb = (**srcCTab).ctTable[from].rgb;
    const int16_t index = ScreenIndex(window, palette, static_cast<int16_t>(dstEntry + k));
    // SetScreenColor stands left of the || so that it runs for every screen. The other way round,
    // the first success would stop all later colours from being set.
    for (GDHandle gd : screens) changed = SetScreenColor(gd, index, e->rgb) || changed;
  }
  // All colours change before any repaint, so each screen is flushed at most once per call.
  if (changed)
    for (GDHandle gd : screens) ShowScreen(gd);
  RecompositeAnimatedPixels(window);
}

OSErr GetPixMapInfo(PixMapHandle pixMap, PictInfo* info, int16_t verb, int16_t, int16_t, int16_t version) {
  if (!pixMap || !*pixMap || !info) return paramErr;
  const PixelTarget t = ResolvePixMap(pixMap);
  // Rejects a map without pixels and direct depths before info is touched.
  if (!t.base || t.depth > 8) return paramErr;
  *info = PictInfo{};
  info->version = version;
  info->depth = t.depth;
  info->sourceRect = t.bounds;
  info->hRes = (**pixMap).hRes;
  info->vRes = (**pixMap).vRes;
  std::vector<RGBColor> colors;
  for (int32_t v = t.bounds.top; v < t.bounds.bottom; ++v)
    for (int32_t h = t.bounds.left; h < t.bounds.right; ++h) {
      // Distinctness is judged by colour, not pixel value, so two indexes with the same RGB count
      // once. At 8 bits or less the list holds at most 256 colours, which bounds the linear
      // search.
      const RGBColor c = PixelValueToRGB(t, GetPixelValue(t, h, v));
      bool known = false;
      for (const RGBColor& k : colors) known = known || k == c;
      if (!known) colors.push_back(c);
    }
  info->uniqueColors = static_cast<int32_t>(colors.size());
  if (!(verb & returnColorTable)) return noErr;
  // The table has one entry for each possible pixel value, whatever the number of colours found:
  // depth 2 gives 4 entries and a ctSize of 3. Entries past the found colours are black.
  const size_t room = size_t{1} << t.depth;
  const size_t n = room > 256 ? 256 : room;
  auto table = reinterpret_cast<CTabHandle>(
      NewHandleClear(static_cast<Size>(sizeof(ColorTable) + (n - 1) * sizeof(ColorSpec))));
  // On this failure the other fields of info are already filled in and theColorTable is still
  // null.
  if (!table) return -108;
  (**table).ctSeed = GetCTSeed();
  (**table).ctSize = static_cast<int16_t>(n - 1);
  for (size_t i = 0; i < n; ++i) {
    (**table).ctTable[i].value = static_cast<int16_t>(i);
    (**table).ctTable[i].rgb = i < colors.size() ? colors[i] : RGBColor{};
  }
  info->theColorTable = table;
  return noErr;
}

namespace palette_test {
void ForgetPalettes() {
  // Unlike SetPalette, this drops the reserved indexes without putting the standard screen colours
  // back.
  for (const auto& [window, palette] : WindowPalettes()) ForgetAnimatedPixels(window);
  WindowPalettes().clear();
  ReservedIndexes().clear();
}
}  // namespace palette_test
