// Drawing dialogs: each shown item at its rectangle (controls through
// their definitions, texts wrapped with the parameter texts replaced, edit
// fields framed, icons, pictures, user items through their procedures) and
// the default button's outline.
#include <string>

#include "platform/controls/Control.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogState.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/icons/ColorIcon.h"
#include "platform/graphics/icons/Icons.h"
#include "platform/graphics/pictures/Picture.h"
#include "platform/graphics/text/TextDrawing.h"

namespace dialogs_internal {

namespace {

// The end of the line that starts at `pos` within `width`, and where the
// next line starts: breaks after the last space that fits, or within a
// word too long for the line.
void NextLine(const std::string& text, size_t pos, int16_t width, size_t* end, size_t* next) {
  // Each pass measures the text from `pos` up to and including character `i`, so the loop stops at
  // the first character that no longer fits.
  size_t lastSpace = std::string::npos;
  for (size_t i = pos; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      *end = i;
      *next = i + 1;
      return;
    }
    int16_t w = TextWidth(text.data(), static_cast<int16_t>(pos), static_cast<int16_t>(i - pos + 1));
    // The `i > pos` test lets one character through even when it is wider than the line, so
    // `*next` always moves on and DrawWrappedText cannot loop forever.
    if (w > width && i > pos) {
      // With "red green" and room for "red gre", the line ends at index 3 and the next starts at
      // 4, which drops the space.
      if (lastSpace != std::string::npos) {
        *end = lastSpace;
        *next = lastSpace + 1;
      } else {
        *end = i;
        *next = i;
      }
      return;
    }
    if (text[i] == ' ') lastSpace = i;
  }
  *end = text.size();
  *next = text.size();
}

// The control test is needed because the low two bits of a static text's type (8) are 0 too, the
// same as btnCtrl.
bool IsDefaultButton(DialogPtr d, int16_t itemNo, const DialogItem& item) {
  return Peek(d)->aDefItem == itemNo && IsControlItem(item) && (BaseType(item.type) & 3) == btnCtrl;
}

// The area an item covers on screen, outline and frame included.
Rect ItemArea(const DialogItem& item) {
  // Four pixels take in the edit frame, which DrawItem draws three pixels outside the rectangle.
  Rect r = item.rect;
  if (BaseType(item.type) == editText || IsControlItem(item)) InsetRect(&r, -4, -4);
  return r;
}

}  // namespace

void DrawWrappedText(const std::string& text, const Rect& r) {
  RgnHandle saved = NewRgn();
  RgnHandle clip = NewRgn();
  if (!saved || !clip) {
    if (saved) DisposeRgn(saved);
    if (clip) DisposeRgn(clip);
    return;
  }
  GetClip(saved);
  RectRgn(clip, &r);
  // Intersecting with the caller's clip keeps the text inside both the rectangle and whatever was
  // already being clipped to.
  SectRgn(clip, saved, clip);
  SetClip(clip);
  FontInfo fi;
  GetFontInfo(&fi);
  int16_t lineHeight = static_cast<int16_t>(fi.ascent + fi.descent + fi.leading);
  int16_t width = static_cast<int16_t>(r.right - r.left);
  // Kept in 32 bits so that adding line heights near the bottom of the coordinate range does not
  // wrap.
  int32_t baseline = r.top + fi.ascent;
  size_t pos = 0;
  // A line is drawn as long as its top is above the bottom edge; the clip cuts off what hangs
  // below.
  while (pos < text.size() && baseline - fi.ascent < r.bottom) {
    size_t end, next;
    NextLine(text, pos, width, &end, &next);
    MoveTo(r.left, static_cast<int16_t>(baseline));
    if (end > pos) DrawText(text.data(), static_cast<int16_t>(pos), static_cast<int16_t>(end - pos));
    pos = next;
    baseline += lineHeight;
  }
  SetClip(saved);
  DisposeRgn(clip);
  DisposeRgn(saved);
}

void DrawItem(DialogPtr d, int16_t itemNo) {
  DialogItem* it = ItemAt(d, itemNo);
  if (!it || IsHidden(*it)) return;
  PortSwitch scope(d);
  Rect r = it->rect;
  int16_t base = BaseType(it->type);
  if (IsControlItem(*it)) {
    ControlHandle c = ControlOf(*it);
    if (!c) return;
    Draw1Control(c);
    if (IsDefaultButton(d, itemNo, *it)) DrawDefaultButtonOutline(c);
  } else if (base == statText) {
    // Parameters are replaced at each drawing and the stored text keeps its ^0 to ^3, so a later
    // ParamText shows at the next redraw.
    DrawWrappedText(SubstituteParams(ItemText(*it)), r);
  } else if (base == editText) {
    Rect frame = r;
    InsetRect(&frame, -3, -3);
    PenState pen;
    GetPenState(&pen);
    PenNormal();
    FrameRect(&frame);
    SetPenState(&pen);
    DrawFieldText(d, itemNo, r);
  } else if (base == iconItem) {
    // The handle field has one type for every kind of item, so this flag alone tells a colour icon
    // from a plain one.
    if (it->colorIcon) {
      PlotCIcon(&r, reinterpret_cast<CIconHandle>(it->handle));
    } else if (it->handle) {
      PlotIconHandle(&r, kAlignNone, kTransformNone, it->handle);
    }
  } else if (base == picItem) {
    if (it->handle) DrawPicture(reinterpret_cast<PicHandle>(it->handle), &r);
  } else if (base == userItem) {
    if (UserItemProcPtr proc = UserItemProc(it->handle)) proc(d, itemNo);
  }
}

}  // namespace dialogs_internal

using namespace dialogs_internal;

void DrawDialog(DialogPtr theDialog) {
  if (!IsKnownDialog(theDialog)) return;
  int16_t n = CountDITL(theDialog);
  for (int16_t i = 1; i <= n; ++i) DrawItem(theDialog, i);
}

void UpdateDialog(DialogPtr theDialog, RgnHandle updateRgn) {
  if (!IsKnownDialog(theDialog)) return;
  int16_t n = CountDITL(theDialog);
  for (int16_t i = 1; i <= n; ++i) {
    DialogItem* it = ItemAt(theDialog, i);
    Rect area = ItemArea(*it);
    // A null region counts as "everything".
    if (!updateRgn || RectInRgn(&area, updateRgn)) DrawItem(theDialog, i);
  }
}
