// Palettes: a window's table of colour entries, each with a usage and a
// tolerance. On an indexed screen, activating a window's palette puts its
// animated and explicit entries into the screen's colour table; animating
// such an entry changes the screen's table, so
// every pixel of that index shows the new colour at once, without a copy.
// The picture utility `GetPixMapInfo` counts an image's colours.
// On direct screens the window repaints the pixels it drew as animated
// entries (palettes/AnimatedPixels.h).
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/pixels/PixMap.h"
#include "platform/graphics/port/Port.h"

struct PaletteEntry {
  RGBColor rgb;
  int16_t usage;
  int16_t tolerance;
};

struct Palette {
  int16_t pmEntries;
  PaletteEntry pmInfo[1];  // pmEntries of them
};
using PalettePtr = Palette*;
using PaletteHandle = Palette**;

// Usages, combined by adding.
enum : int16_t {
  pmCourteous = 0,
  pmTolerant = 2,
  pmAnimated = 4,
  pmExplicit = 8,
};

// `entries` entries from `srcColors` (its first ones; black beyond it, or
// all black without it), each with the usage and tolerance; null and
// MemError() -108 when memory is short.
PaletteHandle NewPalette(int16_t entries, CTabHandle srcColors, int16_t srcUsage, int16_t srcTolerance);
void DisposePalette(PaletteHandle palette);
int16_t GetPaletteEntries(PaletteHandle palette);

// An entry out of the palette is ignored (and reads black).
void SetEntryColor(PaletteHandle palette, int16_t entry, const RGBColor* rgb);
void GetEntryColor(PaletteHandle palette, int16_t entry, RGBColor* rgb);
void SetEntryUsage(PaletteHandle palette, int16_t entry, int16_t usage, int16_t tolerance);
void GetEntryUsage(PaletteHandle palette, int16_t entry, int16_t* usage, int16_t* tolerance);

// The window's palette (null: none). Disposing of the palette does not
// take it from the window; setting another or null does.
void SetPalette(WindowPtr window, PaletteHandle palette, Boolean cUpdates);
PaletteHandle GetPalette(WindowPtr window);

// Puts the animated and explicit entries of the window's palette into the
// colour tables of the indexed screens the window covers, and shows them.
// Explicit entries take their own index; entries that are only animated
// take indexes kept for them from 254 down, so the colours the rest of
// the screen is drawn with never animate.
void ActivatePalette(WindowPtr window);
// The screen index that shows the entry once the palette is active.
int16_t GetPaletteScreenIndex(WindowPtr window, int16_t entry);
// Sets an animated entry of the window's palette and, on the indexed
// screens the window covers, the screen colour of that index; an entry
// that is not animated changes nothing.
void AnimateEntry(WindowPtr window, int16_t dstEntry, const RGBColor* srcRGB);
// AnimateEntry for `dstLength` entries from `dstEntry`, with the colours of
// `srcCTab` from `srcIndex`.
void AnimatePalette(WindowPtr window, CTabHandle srcCTab, int16_t srcIndex, int16_t dstEntry, int16_t dstLength);

// What GetPixMapInfo tells of an image.
struct PictInfo {
  int16_t version;
  int32_t uniqueColors;   // distinct colours of the image
  CTabHandle theColorTable;  // returnColorTable: the distinct colours, in order of first appearance
  Fixed hRes;
  Fixed vRes;
  int16_t depth;
  Rect sourceRect;
};
enum : int16_t { returnColorTable = 1 };
// The distinct colours of the pixel map within its bounds; with
// returnColorTable a table of them (at most 2^depth entries, capped at
// 256) that the caller disposes of. paramErr for a map without pixels or
// deeper than 8 bits (only indexed images are asked about), -108 when
// memory is short.
OSErr GetPixMapInfo(PixMapHandle pixMap, PictInfo* info, int16_t verb, int16_t colorsRequested,
                    int16_t colorPickMethod, int16_t version);

namespace palette_test {
// Forgets every window's palette.
void ForgetPalettes();
}  // namespace palette_test
