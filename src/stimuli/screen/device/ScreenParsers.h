// The parsers every screen stimulus reads its attributes with: positions,
// text faces, transfer modes, colours and pixel depths. They never fail:
// what they do not recognise gives the stated defaults.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/Color.h"

struct PositionRecord {
  SInt16 inX;  // pixels, or a percentage when h_pos is 4
  SInt16 inY;
  UInt8 v_pos : 3;  // position codes (StimPorts.h)
  UInt8 h_pos : 3;
  UInt8 v_rel : 2;  // 0 none, 1 the port word, 2 the parent word
  UInt8 h_rel : 2;
  UInt8 v_align : 3;
  UInt8 h_align : 3;
};

// One position token into a number and a kind code; `where` may be null.
void ScreenFigureNumberOrPos(const char* string, SInt16* where, SInt16* pos, SInt16 defWhere, SInt16 defPos);
// One axis (0 horizontal, 1 vertical) of a position. `ta_num` nonzero
// reads `loc_str` afresh for the vertical axis; zero goes on after the
// horizontal tokens. `loc_str` is cut into tokens in place.
void ReadPosition(char* loc_str, PositionRecord* pos, SInt16 ta_num, SInt16 axis);
void ReadStyleFace(const char* temp, UInt8* face);
void ReadStyleMode(const char* temp, UInt8* mode);
// 0 when the text named a colour, 1 when not (the caller then keeps its default).
SInt16 ReadStyleColor(const char* string, RGBColor* color);
// Reads a depth; one the screen cannot show is reported and, when the user
// goes on, replaced by the screen depth.
void SetDepthVar(SInt16* depth, const char* str);
// The smallest pixel depth that can index `n` colours.
SInt16 MinDepth(SInt32 n);
