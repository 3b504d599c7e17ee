// Fitting strings into widths.
#include "toolkit/drawing/FittedStrings.h"

#include <cstring>

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/port/TextTypes.h"
#include "platform/graphics/text/TextDrawing.h"

namespace {

// DrawWideString shortens a private copy of the text until it fits, then draws at the pen and puts
// the text face back. DrawClickable builds on it, drawing a bullet first and leaving the pen where
// the label starts.
constexpr short kMonacoFont = 4;
constexpr short kClickableSize = 9;
constexpr unsigned char kBulletChar = 0xA5;  // '•' in Mac Roman
const unsigned char kBulletLabel[] = {2, kBulletChar, ' '};

}  // namespace

short DrawWideString(ConstStr255Param str, short width, short condenseOK) {
  GrafPtr port = qd.thePort;
  if (!port || !str) return 0;
  Str255 text;
  std::memcpy(text, str, static_cast<size_t>(str[0]) + 1);
  const Style face = port->txFace;
  short measured = StringWidth(text);
  if (measured > width) {
    // A positive value or -1 permits condensing, 0 or anything below -1 does not; the sign
    // separately picks the alignment.
    if (condenseOK != 0 && condenseOK >= -1) {
      TextFace(static_cast<StyleParameter>(face | condense));
      measured = StringWidth(text);
    }
    while (text[0] > 0 && measured > width) {
      --text[0];
      // The ellipsis takes the last remaining place: "Hello" becomes "Hel…", then "He…", until it
      // fits or nothing is left.
      if (text[0] > 0) text[text[0]] = kEllipsisChar;
      measured = StringWidth(text);
    }
  }
  // Negative values align right: text 60 wide in a width of 100 starts 40 further on.
  if (condenseOK < 0) Move(static_cast<short>(width - measured), 0);
  if (text[0] == 0)
    Line(0, 0);
  else
    DrawString(text);
  TextFace(face);
  return measured;
}

void DrawClickable(const Rect* box, ConstStr255Param str, short style) {
  GrafPtr port = qd.thePort;
  if (!port || !box || !str) return;
  const short font = port->txFont, size = port->txSize;
  const Style face = port->txFace;
  EraseRect(box);
  TextFont(kMonacoFont);
  TextSize(kClickableSize);
  TextFace(normal);
  MoveTo(static_cast<short>(box->left + 3), static_cast<short>(box->top + 10));
  DrawString(kBulletLabel);
  TextFace(static_cast<StyleParameter>(style));
  // Measured in the label's style, which is already set here.
  const short room = static_cast<short>(box->right - box->left - StringWidth(kBulletLabel));
  DrawWideString(str, room, 0);
  TextFont(font);
  TextSize(size);
  TextFace(face);
}
