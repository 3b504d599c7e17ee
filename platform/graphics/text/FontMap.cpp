// The font map. Every original font number maps to one outline file, and
// the monospaced font to bitmap strikes at its classic screen sizes, so that
// metrics do not depend on what a machine has installed beyond the named
// Debian packages (scripts/packages.txt):
//
//   xfonts-base        misc-fixed bitmaps (X11/misc)
//   fonts-dejavu-core  DejaVu Sans, Sans Bold, Serif, Sans Mono
//   fonts-urw-base35   the URW clones of the printer fonts (opentype)
//
// | no | name              | file                               | why
// |  0 | Chicago           | DejaVu Sans Bold                   | heavy sans of the menus and dialogs
// |  2 | New York          | DejaVu Serif                       | screen serif
// |  3 | Geneva (applFont) | DejaVu Sans                        | screen sans; also every unknown number
// |  4 | Monaco            | misc-fixed 6x12, 6x13, 7x14 at 9,  | bitmap cells of the classic sizes:
// |    |                   | 10, 12; DejaVu Sans Mono otherwise | 9 pt = 6 px a character on 12 px lines
// |  5 | Venice            | Z003 (chancery)                    | calligraphic
// |  6 | London            | C059                               | decorative serif
// |  7 | Athens            | URW Gothic Demi                    | geometric display sans
// |  8 | San Francisco     | Nimbus Sans Narrow Bold            | condensed display sans
// |  9 | Toronto           | URW Bookman Light                  | slab-like serif
// | 11 | Cairo             | D050000L (dingbats, byte-indexed)  | picture font
// | 12 | Los Angeles       | Z003                               | handwriting-like
// | 13 | Zapf Dingbats     | D050000L (byte-indexed)            | metric clone
// | 14 | Bookman           | URW Bookman Light                  | metric clone
// | 15 | Helvetica Narrow  | Nimbus Sans Narrow                 | metric clone
// | 16 | Palatino          | P052                               | metric clone
// | 18 | Zapf Chancery     | Z003                               | metric clone
// | 20 | Times             | Nimbus Roman                       | metric clone
// | 21 | Helvetica         | Nimbus Sans                        | metric clone
// | 22 | Courier           | Nimbus Mono PS                     | metric clone
// | 23 | Symbol            | Standard Symbols PS (byte-indexed) | metric clone, symbol encoding
// | 24 | Mobile            | D050000L (byte-indexed)            | picture font
// | 33 | Avant Garde       | URW Gothic Book                    | metric clone
// | 34 | New Century Schlbk| C059                               | metric clone
//
// Only the plain face of each font is used: bold, italic and the other
// faces are drawn from it as the original machine drew them for its bitmap
// fonts, so bold widens by one pixel in every font.
#include "platform/graphics/text/FontMap.h"

#include <cctype>
#include <cstring>
#include <iterator>

const char* const kFontRoot = "/usr/share/fonts/";

namespace {

#define URW "opentype/urw-base35/"
#define DEJAVU "truetype/dejavu/"

constexpr FontMapEntry kFontMap[] = {
    {systemFont, "Chicago", DEJAVU "DejaVuSans-Bold.ttf", false, {}},
    {kFontIDNewYork, "New York", DEJAVU "DejaVuSerif.ttf", false, {}},
    {kFontIDGeneva, "Geneva", DEJAVU "DejaVuSans.ttf", false, {}},
    {kFontIDMonaco,
     "Monaco",
     DEJAVU "DejaVuSansMono.ttf",
     false,
     {{9, "X11/misc/6x12.pcf.gz"}, {10, "X11/misc/6x13.pcf.gz"}, {12, "X11/misc/7x14.pcf.gz"}}},
    {kFontIDVenice, "Venice", URW "Z003-MediumItalic.otf", false, {}},
    {kFontIDLondon, "London", URW "C059-Roman.otf", false, {}},
    {kFontIDAthens, "Athens", URW "URWGothic-Demi.otf", false, {}},
    {kFontIDSanFrancisco, "San Francisco", URW "NimbusSansNarrow-Bold.otf", false, {}},
    {kFontIDToronto, "Toronto", URW "URWBookman-Light.otf", false, {}},
    {kFontIDCairo, "Cairo", URW "D050000L.otf", true, {}},
    {kFontIDLosAngeles, "Los Angeles", URW "Z003-MediumItalic.otf", false, {}},
    {kFontIDZapfDingbats, "Zapf Dingbats", URW "D050000L.otf", true, {}},
    {kFontIDBookman, "Bookman", URW "URWBookman-Light.otf", false, {}},
    {kFontIDHelveticaNarrow, "Helvetica Narrow", URW "NimbusSansNarrow-Regular.otf", false, {}},
    {kFontIDPalatino, "Palatino", URW "P052-Roman.otf", false, {}},
    {kFontIDZapfChancery, "Zapf Chancery", URW "Z003-MediumItalic.otf", false, {}},
    {kFontIDTimes, "Times", URW "NimbusRoman-Regular.otf", false, {}},
    {kFontIDHelvetica, "Helvetica", URW "NimbusSans-Regular.otf", false, {}},
    {kFontIDCourier, "Courier", URW "NimbusMonoPS-Regular.otf", false, {}},
    {kFontIDSymbol, "Symbol", URW "StandardSymbolsPS.otf", true, {}},
    {kFontIDMobile, "Mobile", URW "D050000L.otf", true, {}},
    {kFontIDAvantGarde, "Avant Garde", URW "URWGothic-Book.otf", false, {}},
    {kFontIDNewCenturySchlbk, "New Century Schlbk", URW "C059-Roman.otf", false, {}},
};

#undef URW
#undef DEJAVU

const FontMapEntry* FindEntry(int16_t fontNum) {
  if (fontNum == applFont) fontNum = kFontIDGeneva;
  for (const FontMapEntry& e : kFontMap)
    if (e.number == fontNum) return &e;
  return nullptr;
}

}  // namespace

const FontMapEntry& FontMapLookup(int16_t fontNum) {
  if (const FontMapEntry* e = FindEntry(fontNum)) return *e;
  return *FindEntry(kFontIDGeneva);
}

bool FontMapKnows(int16_t fontNum) { return FindEntry(fontNum) != nullptr; }

int16_t CountMappedFonts() { return static_cast<int16_t>(std::size(kFontMap)); }

const FontMapEntry& MappedFontAt(int16_t index) {
  if (index < 0 || index >= CountMappedFonts()) index = 0;
  return kFontMap[index];
}

void GetFNum(ConstStr255Param name, int16_t* familyID) {
  if (!familyID) return;
  *familyID = 0;
  if (!name) return;
  const size_t len = name[0];
  for (const FontMapEntry& e : kFontMap) {
    if (std::strlen(e.name) != len) continue;
    bool same = true;
    for (size_t i = 0; i < len && same; ++i)
      same = std::tolower(static_cast<unsigned char>(e.name[i])) == std::tolower(name[1 + i]);
    if (same) {
      *familyID = e.number;
      return;
    }
  }
}

void GetFontName(int16_t familyID, Str255 name) {
  if (!name) return;
  name[0] = 0;
  const FontMapEntry* e = FindEntry(familyID);
  if (!e) return;
  const size_t len = std::strlen(e->name);
  name[0] = static_cast<unsigned char>(len);
  std::memcpy(name + 1, e->name, len);
}

Boolean RealFont(int16_t fontNum, int16_t size) {
  // Every row has an outline file, so any positive size draws unscaled.
  return FontMapKnows(fontNum) && size >= 0;
}
