// The fixed map from the original font numbers and names to font files of
// named Debian packages, and the font calls that read it (GetFNum,
// GetFontName, RealFont). The same files on every machine give the same
// metrics everywhere.
#pragma once

#include "platform/base/Types.h"

// Font numbers that callers name.
enum : int16_t {
  systemFont = 0,
  applFont = 1,
  kFontIDNewYork = 2,
  kFontIDGeneva = 3,
  kFontIDMonaco = 4,
  kFontIDVenice = 5,
  kFontIDLondon = 6,
  kFontIDAthens = 7,
  kFontIDSanFrancisco = 8,
  kFontIDToronto = 9,
  kFontIDCairo = 11,
  kFontIDLosAngeles = 12,
  kFontIDZapfDingbats = 13,
  kFontIDBookman = 14,
  kFontIDHelveticaNarrow = 15,
  kFontIDPalatino = 16,
  kFontIDZapfChancery = 18,
  kFontIDTimes = 20,
  kFontIDHelvetica = 21,
  kFontIDCourier = 22,
  kFontIDSymbol = 23,
  kFontIDMobile = 24,
  kFontIDAvantGarde = 33,
  kFontIDNewCenturySchlbk = 34,
};

// Point size used when a port asks for size 0.
constexpr int16_t kDefaultFontSize = 12;

// One bitmap strike: a file drawn unscaled at exactly this point size.
struct FontStrikeFile {
  int16_t size;
  const char* file;  // under kFontRoot
};

// One row of the map.
struct FontMapEntry {
  int16_t number;
  const char* name;
  const char* scalable;          // outline file for every other size
  bool byteEncoded;              // glyphs indexed by the byte itself (symbol fonts)
  FontStrikeFile strikes[3];     // unused slots have size 0
};

// Directory the map's file names are relative to.
extern const char* const kFontRoot;

// The row for `fontNum` after applFont is resolved; unknown numbers get the
// application font's row, as the original machine substituted.
const FontMapEntry& FontMapLookup(int16_t fontNum);
// Whether the map has a row of its own for `fontNum`.
bool FontMapKnows(int16_t fontNum);

// The number of the font called `name` (case-insensitive); 0 when unknown.
void GetFNum(ConstStr255Param name, int16_t* familyID);
// The name of font `familyID`, or the empty string when unknown.
void GetFontName(int16_t familyID, Str255 name);
// The installed fonts are the map's rows: their count and row `index`
// (from 0), for the font menus built from 'FOND' names.
int16_t CountMappedFonts();
const FontMapEntry& MappedFontAt(int16_t index);
// Whether `fontNum` at `size` draws without scaling: a bitmap strike of
// that size, or an outline font (any size).
Boolean RealFont(int16_t fontNum, int16_t size);
