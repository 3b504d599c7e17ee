// Dialog item operations: accessors, showing and enabling, moving and
// resizing, the key-press flash, the dimmed text of a disabled field and
// the event-ownership test of modeless windows.
#include "toolkit/dialogs/DialogItems.h"

#include <algorithm>
#include <cstring>

#include "foundations/messages/InterfaceHelpers.h"
#include "platform/controls/Control.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/text/PascalStrings.h"
#include "platform/textedit/TextEdit.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "toolkit/drawing/ColorDepth.h"
#include "toolkit/drawing/OffscreenRedraw.h"

namespace {

// Each call reads an item's type, handle and rectangle afresh through ReadItem, and a change goes
// back through SetDialogItem with the untouched parts as they were read. The type decides what the
// handle may be used as: controls are recognised by a bit, texts by their exact code once the
// disable flag is masked off. Moving an item also brings its control, or the focused field's text,
// into line with the stored rectangle. The drawing calls depend on the current port, which
// OffsetDItem switches for itself and DrawGrayTextBox takes as it finds it.
constexpr short kHiliteOfUserItem = 10;
constexpr short kFieldFrame = 3;

// The defaults stand for whatever GetDialogItem does not fill in: type 0, no handle and an empty
// rectangle.
struct Item {
  int16_t type = 0;
  Handle handle = nullptr;
  Rect box{};
};

Item ReadItem(DialogPtr dial, short which) {
  Item it;
  GetDialogItem(dial, which, &it.type, &it.handle, &it.box);
  return it;
}

// A bit test, so variants and flags do not matter: a checkbox is 4 + 1 = 5 and a disabled one 133,
// and both have bit 4, while static text (8) and edit text (16) do not.
bool IsControlType(short type) { return (type & ctrlItem) != 0; }

// The text handle of a static or edit text; any other item's handle is a
// control, a resource or a procedure and must not be read as text.
Handle TextHandle(DialogPtr dial, short which) {
  Item it = ReadItem(dial, which);
  const short base = static_cast<short>(it.type & ~itemDisable);
  return base == statText || base == editText ? it.handle : nullptr;
}

// The item's handle when it is one of the window's own controls.
ControlHandle ValidControl(DialogPtr dial, Handle handle) {
  if (!handle) return nullptr;
  // Handles are only compared, so one that is no control is never followed; only the window's own
  // list is walked.
  for (ControlHandle c = reinterpret_cast<WindowPeek>(dial)->controlList; c; c = (**c).nextControl)
    if (reinterpret_cast<Handle>(c) == handle) return c;
  return nullptr;
}

// Erases and invalidates what `rgn` covers of the window, unless an
// off-screen redraw will put the window's pixels up itself.
void EraseAndInvalidate(RgnHandle rgn, bool erase) {
  if (erase) EraseRgn(rgn);
  if (!OffscreenOn()) InvalRgn(rgn);
}

// Where a moved or resized edit field's frame was and is, brought up to
// date within the visible region of the port.
void RefreshFieldFrame(const Rect& oldBox, const Rect& newBox) {
  RgnHandle was = NewRgn(), now = NewRgn(), visible = NewRgn();
  if (was && now && visible) {
    Rect oldArea = oldBox, newArea = newBox;
    InsetRect(&oldArea, -kFieldFrame, -kFieldFrame);
    InsetRect(&newArea, -kFieldFrame, -kFieldFrame);
    RectRgn(was, &oldArea);
    // Here the new box goes in without its frame. With an old box from 10 to 50 across moved right
    // by 20, the old area 7 to 53 less 30 to 70 leaves 7 to 30 to erase, and the inside of the new
    // box is kept.
    RectRgn(now, &newBox);
    CopyRgn(qd.thePort->visRgn, visible);
    DiffRgn(was, now, was);
    SectRgn(was, visible, was);
    EraseAndInvalidate(was, true);
    // The region is used again, now with the frame: 27 to 73 in the same example, marked for
    // update but not erased.
    RectRgn(now, &newArea);
    SectRgn(now, visible, now);
    if (!OffscreenOn()) InvalRgn(now);
  }
  // Each region is tested by itself, since one may have been made when another was not.
  if (was) DisposeRgn(was);
  if (now) DisposeRgn(now);
  if (visible) DisposeRgn(visible);
}

}  // namespace

void GetDItemRect(DialogPtr dial, short which, Rect* box) {
  Item it = ReadItem(dial, which);
  if (box) *box = it.box;
}

void InvalDItem(DialogPtr dial, short which) {
  if (!dial) return;
  Rect box{};
  GetDItemRect(dial, which, &box);
  InvalWindowRect(GetDialogWindow(dial), &box);
}

void SetDItemRect(DialogPtr dial, short which, const Rect* box) {
  Item it = ReadItem(dial, which);
  SetDialogItem(dial, which, it.type, it.handle, box);
}

short GetDItemType(DialogPtr dial, short which) { return ReadItem(dial, which).type; }

Handle GetDItemCtl(DialogPtr dial, short which) { return ReadItem(dial, which).handle; }

void SetDItemProc(DialogPtr dial, short which, UserItemProcPtr proc) {
  Item it = ReadItem(dial, which);
  SetDialogItem(dial, which, it.type, UserItemHandle(proc), &it.box);
}

void SetDItemText(DialogPtr dial, short which, ConstStr255Param text) {
  if (Handle h = TextHandle(dial, which)) SetDialogItemText(h, text);
}

void SetDItemNewText(DialogPtr dial, short which, ConstStr255Param text) {
  Handle h = TextHandle(dial, which);
  if (!h || !text) return;
  Str255 present;
  GetDialogItemText(h, present);
  // The length bytes are compared first, so memcmp looks at no more than both strings hold.
  if (present[0] == text[0] && std::memcmp(present + 1, text + 1, text[0]) == 0) return;
  SetDialogItemText(h, text);
}

void GetDItemText(DialogPtr dial, short which, Str255 text) {
  if (!text) return;
  // Emptied first, so an item that is no text reads as an empty string.
  text[0] = 0;
  if (Handle h = TextHandle(dial, which)) GetDialogItemText(h, text);
}

void SetDItemCText(DialogPtr dial, short which, const char* text) {
  Str255 p = {0};
  CopyCStringToPascal(text, p);
  SetDItemText(dial, which, p);
}

void GetDItemCText(DialogPtr dial, short which, char* out) {
  Str255 p = {0};
  GetDItemText(dial, which, p);
  std::memcpy(out, p + 1, p[0]);
  // The length byte is at most 255, so the ending zero falls at index 255 at the furthest, within
  // the 256 bytes.
  out[p[0]] = 0;
}

void SetDItemValue(DialogPtr dial, short which, short value) {
  Item it = ReadItem(dial, which);
  if (!IsControlType(it.type) || !it.handle) return;
  // Only the upper side is limited: 5 becomes 1, while 0 and negative values pass unchanged.
  SetControlValue(reinterpret_cast<ControlHandle>(it.handle), value > 1 ? 1 : value);
}

void VisDItem(DialogPtr dial, short which, short show) {
  if (show)
    ShowDialogItem(dial, which);
  else
    HideDialogItem(dial, which);
}

// Hiding adds 16384, so an item at 20 moves to 16404, well past the limit of 8191.
Boolean IsShownDItem(DialogPtr dial, short which) { return ReadItem(dial, which).box.left <= kHiddenLeftEdge; }

void EnableDItem(DialogPtr dial, short which, short enable) {
  if (which < 1 || which > CountDITL(dial)) return;
  Item it = ReadItem(dial, which);
  ControlHandle c = ValidControl(dial, it.handle);
  if (!c) return;
  short type;
  if (enable) {
    HiliteControl(c, it.type == userItem ? kHiliteOfUserItem : short{kControlNoHilite});
    // A button's 4 becomes 12, which still has the control bit but is not static text's 8, so the
    // text calls go on refusing it. Disabling masks 12 back to 4 and drops the 128 flag as well.
    type = static_cast<short>(it.type | statText);
  } else {
    HiliteControl(c, kInactiveHilite);
    type = static_cast<short>(it.type & 7);
  }
  SetDialogItem(dial, which, type, it.handle, &it.box);
  if (which == GetDialogDefaultItem(dial)) OutlineDefault(dial);
}

short IsEnabledDItem(DialogPtr dial, short which) {
  Item it = ReadItem(dial, which);
  // The control's highlight is asked, not the type, because EnableDItem records the disabled state
  // there.
  if (IsControlType(it.type) && it.handle)
    return GetControlHilite(reinterpret_cast<ControlHandle>(it.handle)) != kInactiveHilite ? 1 : 0;
  return (it.type & itemDisable) ? 0 : 1;
}

void OffsetDItem(WindowPtr wind, short which, short dh, short dv, short extend) {
  DialogPtr dial = GetDialogFromWindow(wind);
  if (!dial || which < 1 || which > CountDITL(dial)) return;
  Item it = ReadItem(dial, which);
  const Rect old = it.box;
  Rect box = old;
  if (extend == 0) {
    OffsetRect(&box, dh, dv);
  } else {
    // The two directions are decided separately. For a box from 10 to 30 down and dv -5, a
    // negative `extend` moves the top to 5 and a positive one the bottom to 25; with dv 5 the
    // bottom goes to 35 either way.
    if (dv < 0 && extend < 0)
      box.top = static_cast<short>(box.top + dv);
    else
      box.bottom = static_cast<short>(box.bottom + dv);
    if (dh < 0 && extend < 0)
      box.left = static_cast<short>(box.left + dh);
    else
      box.right = static_cast<short>(box.right + dh);
  }
  SetDialogItem(dial, which, it.type, it.handle, &box);

  if (IsControlType(it.type)) {
    if (auto c = reinterpret_cast<ControlHandle>(it.handle)) {
      MoveControl(c, box.left, box.top);
      SizeControl(c, static_cast<short>(box.right - box.left), static_cast<short>(box.bottom - box.top));
    }
    return;
  }
  // Any other item that is not a control has only its stored rectangle changed; nothing is redrawn
  // for it here.
  if ((it.type & ~itemDisable) != editText) return;

  // RefreshFieldFrame reads the visible region of the current port, so the dialog's port must be
  // set first.
  PortSwitch port(dial);
  RefreshFieldFrame(old, box);
  TEHandle te = GetDialogTextEditHandle(dial);
  // The dialog's text record holds the focused field's text, so it may follow only when that field
  // is the one moved.
  if (te && GetDialogKeyboardFocusItem(dial) == which) {
    // The text's rectangle moves each edge as the item's did, so a field
    // widened to the left wraps to its new width too.
    TERec& r = **te;
    r.destRect.top = static_cast<short>(r.destRect.top + box.top - old.top);
    r.destRect.left = static_cast<short>(r.destRect.left + box.left - old.left);
    r.destRect.bottom = static_cast<short>(r.destRect.bottom + box.bottom - old.bottom);
    r.destRect.right = static_cast<short>(r.destRect.right + box.right - old.right);
    r.viewRect = box;
    // The line breaks depend on the width of destRect, so they are worked out again before the
    // text is drawn.
    TECalText(te);
    TEUpdate(&box, te);
    // The text has just been drawn, so its box leaves the update region; the frame around it stays
    // marked for the next update.
    ValidRect(&box);
  }
}

void FakeClick(DialogPtr dial, short which) {
  Item it = ReadItem(dial, which);
  if (!IsControlType(it.type) || !it.handle) return;
  auto c = reinterpret_cast<ControlHandle>(it.handle);
  if (GetControlHilite(c) == kInactiveHilite) return;
  HiliteControl(c, 1);
  // The wait holds up the caller for 7 ticks, about an eighth of a second; without it the pressed
  // look would hardly be seen.
  Delay(kButtonFlashTicks, nullptr);
  HiliteControl(c, kControlNoHilite);
}

void OutlineDefault(DialogPtr) {}

void OutlineDefaultItemProc(DialogPtr, int16_t) {}

void DrawGrayTextBox(DialogPtr dial, short which, short real) {
  Str255 text;
  GetDItemText(dial, real, text);
  Rect box{};
  GetDItemRect(dial, which, &box);
  const short trueGrey = SetColorGrayForBox(&box);
  if ((GetDItemType(dial, real) & ~itemDisable) == editText) {
    DrawImage(0, 0, &box);
    // The inset keeps the erasing and the text below off the frame just drawn.
    InsetRect(&box, kFieldFrame, kFieldFrame);
  }
  EraseRect(&box);
  TETextBox(text + 1, text[0], &box, teFlushDefault);
  // Without a true grey the text was drawn in full, so painting with patBic clears the dots under
  // the pen's pattern and thins it. The mode is put back to patCopy for whatever draws next.
  if (!trueGrey) {
    PenMode(patBic);
    PaintRect(&box);
    PenMode(patCopy);
  }
  ResetColor(trueGrey);
}

short EventOutsideWindow(WindowPtr wind, const EventRecord* event) {
  if (!event) return 1;
  switch (event->what) {
    case mouseDown: {
      WindowPtr hit = nullptr;
      // Both must hold: a click in the window's title bar, or in the content of another window,
      // answers 1.
      return FindWindow(event->where, &hit) == inContent && hit == wind ? 0 : 1;
    }
    case keyDown:
    case autoKey:
      return 0;
    case updateEvt:
    case activateEvt:
      return GetEventWindow(event) == wind ? 0 : 1;
    default:
      return 1;
  }
}
