// Colour tables: the standard tables, seeds, and nearest-colour mapping.
#include "platform/graphics/pixels/Color.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/memory/Memory.h"

namespace {

// Seeds below 1024 are the standard tables' own (their id), as callers
// compare a table's seed with the depth to spot a standard table.
std::atomic<int32_t> g_nextSeed{1024};
// Shared by the whole program; black until LMSetHiliteRGB is called.
RGBColor g_hilite{0, 0, 0};

RGBColor Gray(uint16_t v) { return RGBColor{v, v, v}; }

// Entries come in index order, white first and black last. An unknown id gives an empty list,
// which GetCTable reports as an error.
std::vector<RGBColor> StandardColors(int16_t id) {
  std::vector<RGBColor> c;
  switch (id) {
    case 1:
    case 33:
      c = {Gray(0xFFFF), Gray(0)};
      break;
    case 2:
      c = {Gray(0xFFFF), Gray(0xAAAA), Gray(0x5555), Gray(0)};
      break;
    case 34:
      c = {Gray(0xFFFF), Gray(0xAAAA), Gray(0x5555), Gray(0)};
      break;
    case 4:
      c = {{0xFFFF, 0xFFFF, 0xFFFF}, {0xFC00, 0xF37D, 0x052F}, {0xFFFF, 0x648A, 0x028C},
           {0xDD6B, 0x08C2, 0x06A2}, {0xF2D7, 0x0856, 0x84EC}, {0x46E3, 0x0000, 0xA53E},
           {0x0000, 0x0000, 0xD400}, {0x0241, 0xAB54, 0xEAFF}, {0x1F21, 0xB793, 0x1431},
           {0x0000, 0x64AF, 0x11B0}, {0x5600, 0x2C9D, 0x0524}, {0x90D7, 0x7160, 0x3A34},
           {0xC000, 0xC000, 0xC000}, {0x8000, 0x8000, 0x8000}, {0x4000, 0x4000, 0x4000},
           {0x0000, 0x0000, 0x0000}};
      break;
    case 36:
      // 15 * 0x1111 is 0xFFFF, so sixteen even steps run from white to black.
      for (int k = 15; k >= 0; --k) c.push_back(Gray(static_cast<uint16_t>(k * 0x1111)));
      break;
    case 8: {
      // The 6x6x6 cube from white down (black last), then ten steps each of
      // red, green, blue and grey without the cube's values, then black.
      const uint16_t cube[6] = {0xFFFF, 0xCCCC, 0x9999, 0x6666, 0x3333, 0x0000};
      // Blue varies fastest, so a cube colour sits at 36 * r + 6 * g + b. Leaving out black gives
      // 215 colours, indexes 0 to 214.
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b)
            if (r != 5 || g != 5 || b != 5) c.push_back({cube[r], cube[g], cube[b]});
      // The multiples of 0x1111 that the cube lacks. Four ramps of ten fill indexes 215 to 254,
      // which leaves 255 for black.
      const uint16_t ramp[10] = {0xEEEE, 0xDDDD, 0xBBBB, 0xAAAA, 0x8888,
                                 0x7777, 0x5555, 0x4444, 0x2222, 0x1111};
      for (uint16_t v : ramp) c.push_back({v, 0, 0});
      for (uint16_t v : ramp) c.push_back({0, v, 0});
      for (uint16_t v : ramp) c.push_back({0, 0, v});
      for (uint16_t v : ramp) c.push_back(Gray(v));
      c.push_back(Gray(0));
      break;
    }
    case 40:
      for (int k = 255; k >= 0; --k) c.push_back(Gray(static_cast<uint16_t>(k * 0x0101)));
      break;
    default:
      break;
  }
  return c;
}

// Squared distance in 64 bits: three squares of 65535 add up to about 12.9 billion, more than 32
// bits hold.
uint64_t Distance(const RGBColor& a, const RGBColor& b) {
  int64_t dr = int64_t{a.red} - b.red, dg = int64_t{a.green} - b.green, db = int64_t{a.blue} - b.blue;
  return static_cast<uint64_t>(dr * dr + dg * dg + db * db);
}

}  // namespace

CTabHandle GetCTable(int16_t ctID) {
  std::vector<RGBColor> colors = StandardColors(ctID);
  if (colors.empty()) {
    LMSetMemErr(-192);
    return nullptr;
  }
  // ColorTable already contains one ColorSpec, so only the remaining entries are added.
  Size size = static_cast<Size>(sizeof(ColorTable) + (colors.size() - 1) * sizeof(ColorSpec));
  Handle h = NewHandleClear(size);
  if (!h) return nullptr;
  CTabHandle ct = reinterpret_cast<CTabHandle>(h);
  ColorTable& t = **ct;
  // The id doubles as the seed, which marks the table as standard until CTabChanged gives it a new
  // one.
  t.ctSeed = ctID;
  t.ctFlags = 0;
  t.ctSize = static_cast<int16_t>(colors.size() - 1);
  for (size_t k = 0; k < colors.size(); ++k) {
    // Value equals position, so lookups agree whether or not the table is flagged as a device
    // table.
    t.ctTable[k].value = static_cast<int16_t>(k);
    t.ctTable[k].rgb = colors[k];
  }
  return ct;
}

void DisposeCTable(CTabHandle ctab) {
  if (ctab) DisposeHandle(reinterpret_cast<Handle>(ctab));
}

// Returns the number before the increment, so the first seed given out is 1024 and concurrent
// callers get different ones.
int32_t GetCTSeed() { return g_nextSeed.fetch_add(1); }

void CTabChanged(CTabHandle ctab) {
  if (ctab) (**ctab).ctSeed = GetCTSeed();
}

int32_t ColorTableEntries(CTabHandle ctab) {
  if (!ctab || !*ctab) return 0;
  // Asking the block's size must not disturb a caller's memory error.
  const OSErr saved = LMGetMemErr();
  const Size bytes = GetHandleSize(reinterpret_cast<Handle>(ctab));
  LMSetMemErr(saved);
  constexpr Size kHead = offsetof(ColorTable, ctTable);
  // A block too short for the table's head has no readable ctSize, so this test comes before
  // ctSize is used.
  if (bytes < kHead) return 0;
  const int32_t room = static_cast<int32_t>((bytes - kHead) / static_cast<Size>(sizeof(ColorSpec)));
  // A ctSize of 255 in a block with room for 16 entries gives 16; a ctSize of -1 gives 0.
  return std::clamp(int32_t{(**ctab).ctSize} + 1, int32_t{0}, room);
}

// Scans the whole table by squared RGB distance. The result is an entry's value field for ordinary
// tables and its position for device tables.
int32_t NearestColorIndex(CTabHandle ctab, const RGBColor& rgb) {
  const int32_t entries = ColorTableEntries(ctab);
  if (entries == 0) return 0;
  const ColorTable& t = **ctab;
  bool device = (t.ctFlags & kDeviceColorTableFlag) != 0;
  int32_t best = 0;
  uint64_t bestDist = UINT64_MAX;
  for (int32_t k = 0; k < entries; ++k) {
    uint64_t d = Distance(t.ctTable[k].rgb, rgb);
    int32_t index = device ? k : t.ctTable[k].value;
    // On equal distance the lower index wins, which matters when value fields are not in rising
    // order.
    if (d < bestDist || (d == bestDist && index < best)) {
      best = index;
      bestDist = d;
      // Positions only rise, so the first exact match in a device table is the lowest. In other
      // tables a later duplicate may carry a lower value, so the scan goes on.
      if (d == 0 && device) break;
    }
  }
  return best;
}

// Gives 0 when there is no current device or it has no pixel map.
int32_t Color2Index(const RGBColor* rgb) {
  GDHandle gd = GetGDevice();
  if (!gd || !(**gd).gdPMap) return 0;
  PixelTarget t = ResolvePixMap((**gd).gdPMap);
  return static_cast<int32_t>(RGBToPixelValue(t, *rgb));
}

void Index2Color(int32_t index, RGBColor* rgb) {
  GDHandle gd = GetGDevice();
  if (!gd || !(**gd).gdPMap) {
    *rgb = RGBColor{};
    return;
  }
  PixelTarget t = ResolvePixMap((**gd).gdPMap);
  *rgb = PixelValueToRGB(t, static_cast<uint32_t>(index));
}

// Flips each component bit by bit: 0xFC00 becomes 0x03FF, and applying it twice restores the
// colour.
void InvertColor(RGBColor* rgb) {
  rgb->red = static_cast<uint16_t>(~rgb->red);
  rgb->green = static_cast<uint16_t>(~rgb->green);
  rgb->blue = static_cast<uint16_t>(~rgb->blue);
}

// Sends the colour to a pixel value and back, and checks whether the device returns nearly the
// same colour.
Boolean RealColor(const RGBColor* rgb) {
  RGBColor got;
  Index2Color(Color2Index(rgb), &got);
  // Equal at the precision the original compared: the top 5 bits.
  return (got.red >> 11) == (rgb->red >> 11) && (got.green >> 11) == (rgb->green >> 11) &&
         (got.blue >> 11) == (rgb->blue >> 11);
}

RGBColor OldColorToRGB(int32_t oldColor) {
  switch (oldColor) {
    case whiteColor: return {0xFFFF, 0xFFFF, 0xFFFF};
    case blackColor: return {0, 0, 0};
    case yellowColor: return {0xFC00, 0xF37D, 0x052F};
    case magentaColor: return {0xF2D7, 0x0856, 0x84EC};
    case redColor: return {0xDD6B, 0x08C2, 0x06A2};
    case cyanColor: return {0x0241, 0xAB54, 0xEAFF};
    case greenColor: return {0x0000, 0x8000, 0x11B0};
    case blueColor: return {0x0000, 0x0000, 0xD400};
    default: return {0, 0, 0};
  }
}

// The inverse of OldColorToRGB for the eight constants. Other colours go to the nearest one, and
// on a tie the one listed earlier in kOld stays.
int32_t RGBToOldColor(const RGBColor& c) {
  static const int32_t kOld[] = {whiteColor, blackColor, yellowColor, magentaColor,
                                 redColor,   cyanColor,  greenColor,  blueColor};
  int32_t best = blackColor;
  uint64_t bestDist = UINT64_MAX;
  for (int32_t o : kOld) {
    uint64_t d = Distance(OldColorToRGB(o), c);
    if (d < bestDist) {
      bestDist = d;
      best = o;
    }
  }
  return best;
}

void LMGetHiliteRGB(RGBColor* rgb) { *rgb = g_hilite; }
void LMSetHiliteRGB(const RGBColor* rgb) { g_hilite = *rgb; }
