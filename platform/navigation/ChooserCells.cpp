// Drawing the file dialogs' cells, list frames and folder pop-up with the
// ordinary drawing calls, in the black-and-white look of the other
// dialogs; only dimmed names are grey.
#include "platform/navigation/ChooserCells.h"

#include <algorithm>

#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/lists/List.h"

namespace {

// Packs what a list row needs into one byte string and turns it back into pixels. ChooserCellBytes
// puts a flags byte before the name, the list stores those bytes, and ChooserListDef reads them at
// draw time to choose the glyph, the colour and how much of the name fits. RegisterChooserCells
// has to run before a list is made with this definition. The other drawing functions paint
// straight into the current port with its current font, and no state is kept here between calls.
constexpr int16_t kGlyphLeft = 4;
constexpr int16_t kNameLeft = 22;
constexpr RGBColor kDimGrey{0x8000, 0x8000, 0x8000};
constexpr RGBColor kBlack{0, 0, 0};

// A folder: a body with a tab on its upper left, 14 by 11 pixels.
void DrawFolderGlyph(int16_t left, int16_t top) {
  // FrameRect draws inside the rectangle, so the body covers rows top + 2 to top + 10; the tab's
  // line sits on row top + 1, just above it.
  Rect body{static_cast<int16_t>(top + 2), left, static_cast<int16_t>(top + 11), static_cast<int16_t>(left + 14)};
  FrameRect(&body);
  MoveTo(static_cast<int16_t>(left + 1), static_cast<int16_t>(top + 1));
  LineTo(static_cast<int16_t>(left + 5), static_cast<int16_t>(top + 1));
  LineTo(static_cast<int16_t>(left + 6), static_cast<int16_t>(top + 2));
}

// A document: a page of 10 by 13 pixels with its upper right corner folded.
void DrawDocumentGlyph(int16_t left, int16_t top) {
  // Lines cover both end pixels, so the offsets 9 and 12 give a page 10 wide and 13 high.
  const int16_t right = static_cast<int16_t>(left + 9), bottom = static_cast<int16_t>(top + 12);
  MoveTo(left, top);
  LineTo(static_cast<int16_t>(right - 3), top);
  LineTo(right, static_cast<int16_t>(top + 3));
  LineTo(right, bottom);
  LineTo(left, bottom);
  LineTo(left, top);
  MoveTo(static_cast<int16_t>(right - 3), top);
  LineTo(static_cast<int16_t>(right - 3), static_cast<int16_t>(top + 3));
  LineTo(right, static_cast<int16_t>(top + 3));
}

// Draws `text` from (h, v) cut to end before `right`.
void DrawClipped(const std::string& text, int16_t h, int16_t v, int16_t right) {
  // Drops one byte at a time from the end until the text fits. At 0 nothing is drawn, which also
  // covers an empty text or a start already past `right`.
  int16_t n = static_cast<int16_t>(std::min<size_t>(text.size(), 255));
  while (n > 0 && h + TextWidth(text.data(), 0, n) > right) --n;
  MoveTo(h, v);
  if (n > 0) DrawText(text.data(), 0, n);
}

void ChooserListDef(int16_t message, Boolean selected, Rect* r, Cell, int32_t offset, int16_t length,
                    ListHandle list) {
  switch (message) {
    case lInitMsg: {
      // The indent is worked out once per list from the font of the port at that time; lDrawMsg
      // uses it as the name's offset from the cell's corner.
      FontInfo fi;
      GetFontInfo(&fi);
      (**list).indent = Point{static_cast<int16_t>(fi.ascent + 1), kNameLeft};
      break;
    }
    case lDrawMsg: {
      EraseRect(r);
      // A cell not yet set has no flags byte to read, so it stays blank.
      if (length < 1) break;
      const char* bytes = *(**list).cells + offset;
      const auto flags = static_cast<uint8_t>(bytes[0]);
      // The name is copied out of the cells' handle before any drawing, so nothing below depends
      // on that block staying where it is.
      const std::string name(bytes + 1, static_cast<size_t>(length - 1));
      if (flags & kChooserCellDimmed) RGBForeColor(&kDimGrey);
      const int16_t glyphTop = static_cast<int16_t>(r->top + 2);
      if (flags & kChooserCellFolder) {
        DrawFolderGlyph(static_cast<int16_t>(r->left + kGlyphLeft), glyphTop);
      } else {
        // The page is 4 pixels narrower than the folder; 2 more on the left centres it in the same
        // column.
        DrawDocumentGlyph(static_cast<int16_t>(r->left + kGlyphLeft + 2), glyphTop);
      }
      DrawClipped(name, static_cast<int16_t>(r->left + (**list).indent.h),
                  static_cast<int16_t>(r->top + (**list).indent.v), static_cast<int16_t>(r->right - 2));
      // Black comes back before the inversion and before the next cell, which sets no colour of
      // its own unless it is dimmed.
      if (flags & kChooserCellDimmed) RGBForeColor(&kBlack);
      if (selected) InvertRect(r);
      break;
    }
    case lHiliteMsg:
      // Inverting twice restores the pixels, so the same call serves for selecting and
      // deselecting.
      InvertRect(r);
      break;
    default:
      break;
  }
}

}  // namespace

std::string ChooserCellBytes(const std::string& name, uint8_t flags) {
  // The name is cut at 254 bytes so that a cell is at most 255 with its flags. "Docs" as a dimmed
  // folder becomes 5 bytes: 3, then the four letters.
  return std::string(1, static_cast<char>(flags)) + name.substr(0, 254);
}

void RegisterChooserCells() { RegisterListDefProc(kChooserListDefID, ChooserListDef); }

void DrawChooserListFrame(const Rect& view) {
  Rect frame = view;
  InsetRect(&frame, -1, -1);
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  FrameRect(&frame);
  SetPenState(&pen);
}

void DrawChooserText(const Rect& box, const std::string& text) {
  EraseRect(&box);
  FontInfo fi;
  GetFontInfo(&fi);
  const int16_t lineHeight = static_cast<int16_t>(fi.ascent + fi.descent + fi.leading);
  const int16_t width = static_cast<int16_t>(box.right - box.left);
  int16_t baseline = static_cast<int16_t>(box.top + fi.ascent);
  size_t pos = 0;
  // A line is drawn only if its descenders also fit in the box; the text that remains is dropped.
  while (pos < text.size() && baseline + fi.descent <= box.bottom) {
    // The longest run from `pos` that fits, broken after a space when one is in it.
    size_t end = pos, lastSpace = std::string::npos;
    while (end < text.size() &&
           TextWidth(text.data(), static_cast<int16_t>(pos), static_cast<int16_t>(end - pos + 1)) <= width) {
      if (text[end] == ' ') lastSpace = end;
      ++end;
    }
    // With room for 10 characters, "Save the file" stops at end = 10 with the last space at 8, so
    // end becomes 9: "Save the " is drawn and the next line starts at "file".
    if (end < text.size() && lastSpace != std::string::npos) end = lastSpace + 1;
    // A box narrower than one character still takes one per line; without this `pos` would stay
    // put and the loop would not end.
    if (end == pos) end = pos + 1;
    MoveTo(box.left, baseline);
    DrawText(text.data(), static_cast<int16_t>(pos), static_cast<int16_t>(end - pos));
    pos = end;
    baseline = static_cast<int16_t>(baseline + lineHeight);
  }
}

void DrawChooserPopup(const Rect& box, const std::string& folderName) {
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  Rect r = box;
  // The frame gives up the box's last row and column, which the shadow then fills.
  r.bottom = static_cast<int16_t>(r.bottom - 1);
  r.right = static_cast<int16_t>(r.right - 1);
  EraseRect(&box);
  FrameRect(&r);
  // The drop shadow of a pop-up.
  MoveTo(static_cast<int16_t>(r.left + 2), r.bottom);
  LineTo(r.right, r.bottom);
  LineTo(r.right, static_cast<int16_t>(r.top + 2));
  DrawFolderGlyph(static_cast<int16_t>(r.left + 5), static_cast<int16_t>(r.top + 4));
  FontInfo fi;
  GetFontInfo(&fi);
  // Centres the span from ascent to descent: with top 10, bottom 28, ascent 12 and descent 3 the
  // baseline is (38 + 9) / 2 = 23.
  const int16_t baseline = static_cast<int16_t>((r.top + r.bottom + fi.ascent - fi.descent) / 2);
  const int16_t triangleLeft = static_cast<int16_t>(r.right - 18);
  DrawClipped(folderName, static_cast<int16_t>(r.left + 24), baseline, static_cast<int16_t>(triangleLeft - 4));
  // The triangle pointing down, 11 pixels wide.
  const int16_t top = static_cast<int16_t>((r.top + r.bottom) / 2 - 3);
  // Each row loses a pixel at both ends: 11 pixels at i = 0, 1 pixel at i = 5.
  for (int16_t i = 0; i < 6; ++i) {
    MoveTo(static_cast<int16_t>(triangleLeft + i), static_cast<int16_t>(top + i));
    LineTo(static_cast<int16_t>(triangleLeft + 10 - i), static_cast<int16_t>(top + i));
  }
  SetPenState(&pen);
}
