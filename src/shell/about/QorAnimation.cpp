// The animated logo: its colour tables, the steps of the animation and the
// logo's picture drawn through the palette.
#include "shell/about/QorAnimation.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pixels/AnimatedPixels.h"
#include "platform/graphics/pictures/Picture.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/time/Clock.h"

// Animates a logo by changing palette entries instead of drawing it again. OpenAnimatedQor loads
// the colours into a QorRec with two further copies; each AnimateQor call then works out new
// colours in utilColors, pulses on the even entries and shifted base colours on the odd ones, and
// hands them to the palette. DrawQorPicture maps colours through UsePalleteColors, which compares
// with trueColors, the copy left as loaded. CloseAnimatedQor comes last and clears `animated` when
// that is the record it frees.
Rect animateBox{};
WindowPtr animate_window = nullptr;
QorRec* animated = nullptr;
UInt32 lastMove = 0;
const SInt16 scrollPattern[12] = {0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1};

namespace {

constexpr int kColors = 16;
constexpr int kPulse = 200;
constexpr uint16_t kBrightest = 65199;  // red up to which a brightening pulse goes on

const unsigned char kAnimationColors[] = "\x10" "Animation Colors";
const unsigned char kQorPicture[] = "\x03" "Qor";

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

CTabHandle NewTable(int entries) {
  // ColorTable already holds one ColorSpec, so 16 entries need room for 15 more, and ctSize is
  // likewise the last index, 15. Cleared memory leaves unset entries black.
  auto table = reinterpret_cast<CTabHandle>(
      NewHandleClear(static_cast<Size>(sizeof(ColorTable) + (entries - 1) * sizeof(ColorSpec))));
  if (table) (**table).ctSize = static_cast<int16_t>(entries - 1);
  return table;
}

// The 'clut' "Animation Colors" as a table of 16 entries (black past its
// end); null when it is missing or damaged.
CTabHandle LoadAnimationColors() {
  Handle res = GetNamedResource('clut', kAnimationColors);
  if (!res || !*res) return nullptr;
  const Size size = GetHandleSize(res);
  const auto* p = reinterpret_cast<const uint8_t*>(*res);
  if (size < 8) return nullptr;
  // The count is stored as one less than the number of entries, so 15 means 16. That many 8-byte
  // entries must follow the 8-byte header, 136 bytes in all for 16, or the table is refused.
  const int stored = static_cast<int16_t>(Be16(p + 6)) + 1;
  if (stored < 1 || size < 8 + Size{stored} * 8) return nullptr;
  CTabHandle table = NewTable(kColors);
  if (!table) return nullptr;
  p = reinterpret_cast<const uint8_t*>(*res);  // the new block may have moved it
  for (int i = 0; i < kColors && i < stored; ++i) {
    const uint8_t* e = p + 8 + i * 8;
    (**table).ctTable[i].value = static_cast<int16_t>(i);
    (**table).ctTable[i].rgb = RGBColor{Be16(e + 2), Be16(e + 4), Be16(e + 6)};
  }
  for (int i = stored; i < kColors; ++i) (**table).ctTable[i].value = static_cast<int16_t>(i);
  return table;
}

CTabHandle CopyTable(CTabHandle from) {
  Handle copy = reinterpret_cast<Handle>(from);
  if (HandToHand(&copy) != noErr) return nullptr;
  return reinterpret_cast<CTabHandle>(copy);
}

// Components are worked in 32 bits and kept within 0 to 65535, so none
// wraps from dark to bright.
uint16_t Clamp(int32_t v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 65535 ? 65535 : v); }

void Shift(RGBColor& c, int32_t by) {
  c.red = Clamp(int32_t{c.red} + by);
  c.green = Clamp(int32_t{c.green} + by);
  c.blue = Clamp(int32_t{c.blue} + by);
}

// Moves (a + b - 2c) / 60 of the colour from component a to component b.
void Drift(uint16_t& a, uint16_t& b, uint16_t c) {
  // A move leaves a + b and c as they were, so short of clamping the 60 steps of a phase are
  // equal: from a = 60000, b = 0, c = 0 each moves 1000, and a and b have changed places at the
  // end.
  const int32_t amount = (int32_t{a} + int32_t{b} - 2 * int32_t{c}) / 60;
  a = Clamp(int32_t{a} - amount);
  b = Clamp(int32_t{b} + amount);
}

void DisposeTable(CTabHandle& table) {
  if (table) DisposeHandle(reinterpret_cast<Handle>(table));
  table = nullptr;
}

void Release(QorRec* rec) {
  DisposeTable(rec->origColors);
  DisposeTable(rec->trueColors);
  DisposeTable(rec->utilColors);
  if (rec->colors) DisposePalette(rec->colors);
  delete rec;
}

}  // namespace

QorRec* OpenAnimatedQor(WindowPtr wind, Rect*) {
  auto* rec = new (std::nothrow) QorRec{};
  if (!rec) return nullptr;
  rec->origColors = LoadAnimationColors();
  // Each step runs only if the one before it succeeded, so a null palette at the end stands for a
  // failure anywhere in the chain.
  if (rec->origColors) rec->trueColors = CopyTable(rec->origColors);
  if (rec->trueColors) rec->utilColors = CopyTable(rec->origColors);
  if (rec->utilColors) rec->colors = NewPalette(kColors, rec->origColors, pmAnimated, 1);
  if (!rec->colors) {
    Release(rec);
    return nullptr;
  }
  ColorSpec* orig = (**rec->origColors).ctTable;
  // The base table's even entries 0 to 12 now keep their odd neighbour's loaded colour, to which
  // the drift returns once per cycle. The other two tables were copied before this and still have
  // the loaded colours.
  for (int i = 0; i < kColors - 2; i += 2) orig[i].rgb = orig[i + 1].rgb;
  SetPalette(wind, rec->colors, true);
  ActivatePalette(wind);
  rec->count = 0;
  rec->colorChange = 1;
  for (SInt16& d : rec->darker) d = 1;
  rec->allDarker = 1;
  for (int i = 0; i < kColors; ++i) rec->indices[i] = i;
  return rec;
}

void AnimateQor(WindowPtr wind, Ptr info, short delay) {
  auto* rec = reinterpret_cast<QorRec*>(info);
  if (!rec) return;
  rec->count = static_cast<SInt16>((rec->count + 1) % 12);
  ColorSpec* util = (**rec->utilColors).ctTable;
  ColorSpec* orig = (**rec->origColors).ctTable;

  for (int i = 0; i < 8; ++i) {
    RGBColor& c = util[2 * i].rgb;
    SInt16& d = rec->darker[i];
    if (d > 0) {
      // Red alone decides when a pulse ends; green and blue are just clamped. From red 1000 the
      // steps give 800, 600, 400 and 200, and the next call makes the pulse idle.
      if (c.red > kPulse) {
        Shift(c, -kPulse);
        ++d;
      } else {
        d = 0;
      }
    } else if (d < 0) {
      if (c.red <= kBrightest) {
        Shift(c, kPulse);
        --d;
      } else {
        d = 0;
      }
    } else if (i <= 6) {
      // An idle entry starts once the neighbour above it is more than 50 steps into its pulse, so
      // pulses run down the entries one behind the other.
      if (rec->darker[i + 1] > 50) d = 1;
      else if (rec->darker[i + 1] < -50) d = -1;
    }
  }

  // Six phases of 60 steps: the odd colours drift in phases 1, 3 and 5 and rest in the others.
  // Step 0 puts them back to their base, so rounding does not add up over the cycles.
  const int phase = rec->colorChange / 60;
  for (int i = 0; i < 7; ++i) {
    RGBColor& c = orig[2 * i + 1].rgb;
    switch (phase) {
      case 0:
        if (rec->colorChange == 0) c = orig[2 * i].rgb;
        break;
      case 1: Drift(c.red, c.blue, c.green); break;
      case 3: Drift(c.blue, c.green, c.red); break;
      case 5: Drift(c.green, c.red, c.blue); break;
      default: break;
    }
  }

  if (rec->darker[3] == 0 && rec->darker[7] == 0) {
    rec->darker[7] = static_cast<SInt16>(rec->allDarker ? -1 : 1);
    rec->allDarker = static_cast<SInt16>(!rec->allDarker);
  }
  rec->colorChange = static_cast<SInt16>((rec->colorChange + 1) % 360);
  // With count 3, f = 4 reads scrollPattern[7], which is 5, so util[9] gets orig[11].
  for (int f = 0; f < 7; ++f) util[2 * f + 1].rgb = orig[2 * scrollPattern[(rec->count + f) % 12] + 1].rgb;

  // Fifteen entries are animated, 0 to 14; entry 15 is left alone.
  AnimatePalette(wind, rec->utilColors, 0, 0, 15);
  if (delay) Delay(static_cast<UInt32>(delay), nullptr);
}

short CloseAnimatedQor(Ptr info, Rect* box, DialogPtr dial) {
  auto* rec = reinterpret_cast<QorRec*>(info);
  GrafPtr save = nullptr;
  GetPort(&save);
  if (animate_window) {
    PortSwitch port(animate_window);
    if (box) EraseRect(box);
    // The palette is taken off the window before Release disposes of it.
    SetPalette(animate_window, nullptr, false);
  }
  if (dial) {
    // The port must not be left on a window that goes.
    if (save == GetDialogWindow(dial)) {
      GetWMgrPort(&save);
      SetPort(save);
    }
    DisposeDialog(dial);
  }
  if (rec == animated) animated = nullptr;
  if (rec) Release(rec);
  animate_window = nullptr;
  return 1;
}

void DrawQorPicture(WindowPtr wind, Rect* box, short usePalette) {
  auto pic = reinterpret_cast<PicHandle>(GetNamedResource('PICT', kQorPicture));
  if (!pic || !box) return;
  PortSwitch port(wind);
  if (usePalette && animated)
    DrawPictureWithColorHook(pic, box, UsePalleteColors);
  else
    DrawPicture(pic, box);
}

Boolean UsePalleteColors(RGBColor* color, SInt32* index) {
  if (!animated || !animated->trueColors || !color) return false;
  // origColors would not do here, since its even entries were overwritten at the start and its odd
  // ones drift.
  const ColorSpec* colors = (**animated->trueColors).ctTable;
  int32_t best = INT32_MAX;
  int nearest = 0;
  for (int i = 0; i < kColors; ++i) {
    const int32_t d = std::abs(int32_t{colors[i].rgb.red} - color->red) +
                      std::abs(int32_t{colors[i].rgb.green} - color->green) +
                      std::abs(int32_t{colors[i].rgb.blue} - color->blue);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  if (index) *index = animated->indices[nearest];
  return true;
}
