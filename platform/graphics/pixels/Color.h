// Colours and colour tables: RGB colours with 16-bit components, the
// classic colour table record, the standard tables of 1, 2, 4 and 8 bits,
// and the mapping between colours and table indexes.
#pragma once

#include "platform/base/Types.h"

struct RGBColor {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
  friend bool operator==(const RGBColor&, const RGBColor&) = default;
};

struct ColorSpec {
  int16_t value;  // index, or the entry's position for device tables
  RGBColor rgb;
};

struct ColorTable {
  int32_t ctSeed;   // changes whenever the table's colours change
  int16_t ctFlags;  // kDeviceColorTableFlag for a device's table
  int16_t ctSize;   // number of entries minus one
  ColorSpec ctTable[1];
};
using CTabPtr = ColorTable*;
using CTabHandle = ColorTable**;

// In ctFlags: the entries' `value` fields are ignored, the position is the index.
constexpr int16_t kDeviceColorTableFlag = static_cast<int16_t>(0x8000);

// Old-style colours for ForeColor/BackColor and black-and-white ports.
enum : int32_t {
  whiteColor = 30,
  blackColor = 33,
  yellowColor = 69,
  magentaColor = 137,
  redColor = 205,
  cyanColor = 273,
  greenColor = 341,
  blueColor = 409,
};
RGBColor OldColorToRGB(int32_t oldColor);
int32_t RGBToOldColor(const RGBColor& c);

// The standard table for a depth of 1, 2, 4 or 8 bits (ids 1, 2, 4, 8; and
// 33, 34, 36, 40 for the grey tables). The caller disposes of it. Null and
// MemError() -192 for other ids, -108 when memory is short.
CTabHandle GetCTable(int16_t ctID);
void DisposeCTable(CTabHandle ctab);
// A fresh seed for a changed table.
int32_t GetCTSeed();
void CTabChanged(CTabHandle ctab);

// The index of the nearest colour of the current device's table, or the
// pixel value of its depth for a direct device.
int32_t Color2Index(const RGBColor* rgb);
void Index2Color(int32_t index, RGBColor* rgb);
void InvertColor(RGBColor* rgb);
Boolean RealColor(const RGBColor* rgb);

// The entries a table really holds: its count (ctSize + 1), but never more
// than its block has room for; 0 for an empty, damaged or missing table.
// Every lookup goes no further, whatever ctSize says.
int32_t ColorTableEntries(CTabHandle ctab);

// Nearest entry of a given table (exact matches first, ties to the lowest
// index); 0 for a table without entries.
int32_t NearestColorIndex(CTabHandle ctab, const RGBColor& rgb);

// The hilite colour used by the hilite transfer mode.
void LMGetHiliteRGB(RGBColor* rgb);
void LMSetHiliteRGB(const RGBColor* rgb);
