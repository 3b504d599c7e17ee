// Dialog events: the modal dialog call with its filter, the standard
// filter's Return, Enter, Escape and Command-period, modeless dialog
// events (updates, activation, clicks in items, typing in edit fields) and
// the edit commands on the focused field.
#include "platform/controls/Control.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogState.h"
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/system/Beep.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"

namespace dialogs_internal {

namespace {

constexpr unsigned char kEnterChar = 3;
constexpr unsigned char kTabChar = 9;
constexpr unsigned char kReturnChar = 13;
constexpr unsigned char kEscapeChar = 27;
constexpr uint8_t kEscapeKey = 53;
constexpr UInt32 kFlashTicks = 8;
constexpr UInt32 kModalSleep = 5;

unsigned char CharOf(const EventRecord& e) { return static_cast<unsigned char>(e.message & charCodeMask); }
uint8_t KeyOf(const EventRecord& e) { return static_cast<uint8_t>((e.message & keyCodeMask) >> 8); }

}  // namespace

// What a press of item `itemNo` by key does: answers 1 when it counts as a
// hit (after flashing its button), -1 when the item is there but cannot be
// pressed (an inactive or hidden button: the key is swallowed), 0 when the
// dialog has no such item.
int PressByKey(DialogPtr d, int16_t itemNo) {
  DialogItem* it = ItemAt(d, itemNo);
  if (!it) return 0;
  if (IsHidden(*it)) return -1;
  if (ControlHandle c = ControlOf(*it)) {
    if (!IsControlActive(c)) return -1;
    HiliteControl(c, inButton);
    Delay(kFlashTicks, nullptr);
    HiliteControl(c, kControlNoHilite);
  }
  return 1;
}

}  // namespace dialogs_internal

using namespace dialogs_internal;

Boolean StdFilterProc(DialogPtr theDialog, EventRecord* event, int16_t* itemHit) {
  if (!IsKnownDialog(theDialog) || !event || event->what != keyDown) return false;
  unsigned char ch = CharOf(*event);
  bool cmd = (event->modifiers & cmdKey) != 0;
  int16_t item = 0;
  if ((ch == kReturnChar || ch == kEnterChar) && !cmd) {
    item = Peek(theDialog)->aDefItem;
  } else if ((ch == kEscapeChar && KeyOf(*event) == kEscapeKey) || (cmd && ch == '.')) {
    item = Peek(theDialog)->state->cancelItem;
  } else {
    return false;
  }
  if (item <= 0) return false;
  int pressed = PressByKey(theDialog, item);
  if (pressed < 0) {
    event->what = nullEvent;  // taken: it must not type into a field either
    return false;
  }
  if (pressed == 0) return false;
  if (itemHit) *itemHit = item;
  return true;
}

OSErr GetStdFilterProc(ModalFilterUPP* theProc) {
  if (!theProc) return paramErr;
  *theProc = StdFilterProc;
  return noErr;
}

Boolean IsDialogEvent(const EventRecord* theEvent) {
  if (!theEvent) return false;
  switch (theEvent->what) {
    case updateEvt:
    case activateEvt:
      return IsDialogWindow(GetEventWindow(theEvent));
    case mouseDown: {
      WindowPtr w = nullptr;
      int16_t part = FindWindow(theEvent->where, &w);
      return part == inContent && IsDialogWindow(w) && w == FrontWindow();
    }
    default:
      return IsDialogWindow(FrontWindow());
  }
}

namespace {

bool ClickInDialog(DialogPtr d, const EventRecord& e, int16_t* itemHit) {
  PortSwitch scope(d);
  Point local = e.where;
  GlobalToLocal(&local);
  int16_t itemNo = static_cast<int16_t>(FindDialogItem(d, local) + 1);
  DialogItem* it = ItemAt(d, itemNo);
  if (!it) return false;
  if (ControlHandle c = ControlOf(*it)) {
    if (!TrackControl(c, local, kControlUseActionProc)) return false;
  } else if (BaseType(it->type) == editText) {
    if (GetDialogKeyboardFocusItem(d) != itemNo) FocusField(d, itemNo, false);
    ClickInField(d, local, (e.modifiers & shiftKey) != 0);
  }
  it = ItemAt(d, itemNo);  // tracking may have called out
  if (!it || !IsEnabled(*it)) return false;
  *itemHit = itemNo;
  return true;
}

// Command-X, C and V cut, copy and paste in the focused field through the
// private text scrap; cutting and pasting change the field, so they count
// as its hit. Other Command keys are the caller's.
bool CommandKeyInField(DialogPtr d, int16_t focus, unsigned char ch, int16_t* itemHit) {
  switch (ch | 0x20) {
    case 'x': EditField(d, EditCommand::kCut); break;
    case 'c': EditField(d, EditCommand::kCopy); return false;
    case 'v': EditField(d, EditCommand::kPaste); break;
    default: return false;
  }
  DialogItem* it = ItemAt(d, focus);
  if (!it || !IsEnabled(*it)) return false;
  *itemHit = focus;
  return true;
}

bool KeyInDialog(DialogPtr d, const EventRecord& e, int16_t* itemHit) {
  int16_t focus = GetDialogKeyboardFocusItem(d);
  if (!focus) return false;
  unsigned char ch = CharOf(e);
  if (e.modifiers & cmdKey) return CommandKeyInField(d, focus, ch, itemHit);
  if (ch == kTabChar) {
    int16_t next = NextEditField(d, focus, (e.modifiers & shiftKey) ? -1 : 1);
    if (next) FocusField(d, next, true);
    return false;
  }
  KeyIntoField(d, ch);
  DialogItem* it = ItemAt(d, focus);
  if (!it || !IsEnabled(*it)) return false;
  *itemHit = focus;
  return true;
}

}  // namespace

Boolean DialogSelect(const EventRecord* theEvent, DialogPtr* theDialog, int16_t* itemHit) {
  if (!theEvent) return false;
  const EventRecord& e = *theEvent;
  switch (e.what) {
    case updateEvt: {
      auto w = GetEventWindow(&e);
      if (!IsDialogWindow(w)) return false;
      if (theDialog) *theDialog = w;
      BeginUpdate(w);
      {
        PortSwitch scope(w);
        UpdateDialog(w, w->visRgn);
      }
      EndUpdate(w);
      return false;
    }
    case activateEvt: {
      auto w = GetEventWindow(&e);
      if (!IsDialogWindow(w)) return false;
      if (theDialog) *theDialog = w;
      ActivateText(w, (e.modifiers & activeFlag) != 0);
      return false;
    }
    case mouseDown: {
      WindowPtr w = nullptr;
      if (FindWindow(e.where, &w) != inContent || !IsDialogWindow(w)) return false;
      if (theDialog) *theDialog = w;
      int16_t hit = 0;
      if (!ClickInDialog(w, e, &hit)) return false;
      if (itemHit) *itemHit = hit;
      return true;
    }
    case keyDown:
    case autoKey: {
      WindowPtr w = FrontWindow();
      if (!IsDialogWindow(w)) return false;
      if (theDialog) *theDialog = w;
      int16_t hit = 0;
      if (!KeyInDialog(w, e, &hit)) return false;
      if (itemHit) *itemHit = hit;
      return true;
    }
    default: {
      WindowPtr w = FrontWindow();
      if (IsDialogWindow(w)) {
        if (theDialog) *theDialog = w;
        IdleText(w);
      }
      return false;
    }
  }
}

namespace {

// The dialog ModalDialog runs: the front window, or when that is no
// dialog (the dialog is not shown yet), the first dialog in the list.
DialogPtr ModalTarget() {
  WindowPtr front = FrontWindow();
  if (IsDialogWindow(front)) return front;
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
    if (IsDialogWindow(w)) return w;
  }
  return nullptr;
}

// Events that the dialog does not take while it runs modally.
void HandleForeignEvent(DialogPtr d, EventRecord& e) {
  if (e.what == updateEvt) {
    // An update left pending would come back on every pass and starve
    // the loop, so the window is brought up to date here.
    auto w = GetEventWindow(&e);
    if (IsDialogWindow(w)) {
      DialogSelect(&e, nullptr, nullptr);
    } else if (IsValidWindowPtr(w)) {
      BeginUpdate(w);
      EndUpdate(w);
    }
  } else if (e.what == mouseDown) {
    WindowPtr w = nullptr;
    int16_t part = FindWindow(e.where, &w);
    if (w == d && part == inDrag) {
      Rect limit = (**GetGrayRgn()).rgnBBox;
      DragWindow(d, e.where, &limit);
    } else {
      SysBeep(1);
    }
  }
}

}  // namespace

void ModalDialog(ModalFilterUPP modalFilter, int16_t* itemHit) {
  int16_t unused = 0;
  if (!itemHit) itemHit = &unused;
  *itemHit = 0;
  DialogPtr d = ModalTarget();
  if (!d) return;
  PortSwitch port;
  for (;;) {
    EventRecord e;
    WaitNextEvent(everyEvent, &e, kModalSleep, nullptr);
    SetPort(d);
    if (modalFilter) {
      int16_t hit = 0;
      if (modalFilter(d, &e, &hit)) {
        *itemHit = hit;
        break;
      }
    }
    int16_t hit = 0;
    if (StdFilterProc(d, &e, &hit)) {
      *itemHit = hit;
      break;
    }
    bool mine = false;
    switch (e.what) {
      case mouseDown: {
        WindowPtr w = nullptr;
        mine = FindWindow(e.where, &w) == inContent && w == d;
        break;
      }
      case updateEvt:
      case activateEvt:
        mine = GetEventWindow(&e) == d;
        break;
      case keyDown:
      case autoKey:
        // Command keys belong to the filter (menus are not reached here).
        mine = !(e.modifiers & cmdKey);
        break;
      case nullEvent:
        IdleText(d);
        continue;
      default:
        continue;
    }
    if (!mine) {
      HandleForeignEvent(d, e);
      continue;
    }
    DialogPtr which = nullptr;
    if (DialogSelect(&e, &which, &hit) && which == d) {
      *itemHit = hit;
      break;
    }
  }
}

void DialogCut(DialogPtr theDialog) { EditField(theDialog, EditCommand::kCut); }
void DialogCopy(DialogPtr theDialog) { EditField(theDialog, EditCommand::kCopy); }
void DialogPaste(DialogPtr theDialog) { EditField(theDialog, EditCommand::kPaste); }
void DialogDelete(DialogPtr theDialog) { EditField(theDialog, EditCommand::kClear); }
