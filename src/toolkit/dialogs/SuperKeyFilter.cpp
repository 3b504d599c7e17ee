// The universal dialog filter: the program's own answers to keys and
// clicks in dialogs, applied to the dialog's active item (an edit field or
// a linked list), before the platform's dialog selection sees the rest.
#include <algorithm>
#include <cstring>

#include "platform/clipboard/Scrap.h"
#include "platform/controls/Control.h"
#include "platform/graphics/port/Port.h"
#include "platform/system/Beep.h"
#include "platform/textedit/TextEdit.h"
#include "toolkit/dialogs/ArrowKeys.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ListClicks.h"
#include "toolkit/drawing/WindowRedraw.h"

namespace {

constexpr unsigned char kEnterChar = 3;
constexpr unsigned char kTabChar = 9;
constexpr unsigned char kReturnChar = 13;
constexpr unsigned char kForwardDeleteChar = 127;
constexpr short kCaretEnd = 32767;

// Working results besides an item number: 0 passes the event on.
constexpr short kSwallowed = -1;
constexpr short kOnActive = -2;

bool IsKeyEvent(const EventRecord* e) { return e->what == keyDown || e->what == autoKey; }

// What the filter knows of the event and the dialog.
struct Context {
  DialogPtr dial;
  EventRecord* event;
  short active;
  short activeType;  // as stored, disable flag included; 0 without an active item
  unsigned char ch;
  short keyCode;
  bool command, shift, option;

  bool EditActive() const { return active && activeType == editText; }
  TEHandle Text() const { return GetDialogTextEditHandle(dial); }
};

// The selection before a Shift-arrow in a field, so the move grows it.
struct GrowingSelection {
  bool on = false;
  int16_t start = 0;
  int16_t end = 0;
};

short DefaultItemPress(DialogPtr dial) {
  const short item = GetDialogDefaultItem(dial);
  if (item <= 0) return kSwallowed;
  if (auto c = reinterpret_cast<ControlHandle>(GetDItemCtl(dial, item));
      c && (GetDItemType(dial, item) & ctrlItem) && GetControlHilite(c) == kInactiveHilite)
    return kSwallowed;
  FakeClick(dial, item);
  return item;
}

// Types a character into the focused field as the platform would, within
// the field's room.
void TypeIntoField(const Context& k, unsigned char ch) {
  TEHandle te = k.Text();
  if (!te) return;
  const TERec& r = **te;
  if (r.teLength - (r.selEnd - r.selStart) + 1 > kMaxFieldText) {
    SysBeep(1);
    return;
  }
  TEKey(ch, te);
}

short ArrowInField(const Context& k, Arrow arrow, GrowingSelection* grow) {
  TEHandle te = k.Text();
  if (!te) return 0;
  if (k.shift) {
    grow->on = true;
    grow->start = (**te).selStart;
    grow->end = (**te).selEnd;
    Rect view = (**te).viewRect;
    BeginWindowRedraw(&view, 1);
  }
  if (!k.option) return 0;  // the platform moves the caret
  const int16_t at = (arrow == Arrow::kLeft || arrow == Arrow::kUp) ? 0 : kCaretEnd;
  TESetSelect(at, at, te);
  return kSwallowed;
}

short ArrowInList(const Context& k, ListHandle list) {
  Cell first{0, 0};
  if (k.command && ArrowOfKeyCode(k.keyCode) == Arrow::kDown && LGetSelect(true, &first, list)) {
    // The keyboard's double click: the dialog opens the selection.
    if (ListDialogItemStruct* rec = GetListDialogRecord(list))
      rec->hitFlag = static_cast<int16_t>(rec->hitFlag + kListHitOpened);
    (**list).lastClick = kNoCellClicked;
    return k.active;
  }
  MoveListSelection(list, k.keyCode, k.event->modifiers, false);
  return kOnActive;
}

short ForwardDelete(const Context& k) {
  TEHandle te = k.Text();
  if (!te) return k.active;
  if ((**te).selStart == (**te).selEnd) {
    const int16_t at = (**te).selStart;
    TESetSelect(at, std::min<int32_t>(at + 1, (**te).teLength), te);
  }
  TEDelete(te);
  return k.active;
}

// Keys that are neither Return, Enter, Tab nor an arrow of the active item.
short OtherKey(const Context& k) {
  if (k.ch == kForwardDeleteChar && k.EditActive()) return ForwardDelete(k);
  if (k.command && k.ch == 'z' && k.EditActive() && UndoTextProc && UndoTextProc(k.dial)) return k.active;
  if (k.active && k.activeType == userItem) {
    ListHandle list = GetDialogList(k.dial, k.active);
    ListDialogItemStruct* rec = list ? GetListDialogRecord(list) : nullptr;
    if (rec && rec->search) return ListTypeAhead(list, k.ch, k.event->when);
    return kSwallowed;
  }
  return 0;
}

short KeyEvent(const Context& k, GrowingSelection* grow) {
  if (k.ch == kReturnChar || k.ch == kEnterChar) {
    if (k.option) {
      // The platform then types the Return into the field.
      k.event->modifiers = static_cast<EventModifiers>(k.event->modifiers & ~optionKey);
      return 0;
    }
    return DefaultItemPress(k.dial);
  }
  if (k.ch == kTabChar && k.active) {
    if (k.option && k.EditActive()) {
      TypeIntoField(k, kTabChar);
      return kOnActive;
    }
    LookForNewActive(k.dial, k.active, k.shift ? -1 : 1, 0);
    return kSwallowed;
  }
  const Arrow arrow = ArrowOfKeyCode(k.keyCode);
  if (arrow != Arrow::kNone && k.active) {
    if (k.EditActive()) return ArrowInField(k, arrow, grow);
    if (ListHandle list = GetDialogList(k.dial, k.active)) return ArrowInList(k, list);
    return 0;
  }
  return OtherKey(k);
}

bool IsScrollBarControl(ControlHandle c) {
  if (!c) return false;
  Str255 title;
  GetControlTitle(c, title);
  return title[0] == 3 && std::memcmp(title + 1, "_sb", 3) == 0;
}

// A click in a linked list by the program's rules: a click on an already
// selected cell soon after one on the same cell opens it, any other drags
// its row in a moveable list; the scroll-bar strip is the list's own.
void ClickInList(const Context& k, ListHandle list, short item, Point local) {
  Rect box{};
  GetDItemRect(k.dial, item, &box);
  ListDialogItemStruct* rec = GetListDialogRecord(list);
  if (local.h >= box.right - kListScrollStrip) {
    (**list).lastClick = kNoCellClicked;
    LClick(local, k.event->modifiers, list);
  } else {
    const Cell before = (**list).lastClick;
    const auto previousTime = static_cast<UInt32>((**list).clikTime);
    Boolean selected = false;
    Rect cellRect{};
    const Cell cell = ApplyListClick(list, local, k.event->modifiers, &selected, &cellRect);
    if (cell.v <= -1) {
      (**list).lastClick = kNoCellClicked;
    } else {
      (**list).lastClick = cell;
      // A double click is two clicks on one cell: an earlier click on
      // another selected cell, the scroll bar or a key does not count.
      if (selected && before == cell && k.event->when - previousTime <= GetDblTime()) {
        if (rec) rec->hitFlag = static_cast<int16_t>(rec->hitFlag + kListHitOpened);
      } else if (rec && rec->moveable) {
        DragListRow(list, &box, cell, &cellRect);
      }
    }
  }
  (**list).clikTime = static_cast<int32_t>(k.event->when);
  (**list).clikLoc = local;
}

short MouseDown(const Context& k) {
  Point local = k.event->where;
  GlobalToLocal(&local);
  const auto item = static_cast<short>(FindDialogItem(k.dial, local) + 1);
  if (item <= 0) return 0;
  const short type = GetDItemType(k.dial, item);
  if (type == editText) {
    if (item != k.active) SetActiveInDialog(k.dial, static_cast<short>(-item));
    return 0;  // the platform places the caret
  }
  if ((type & ~itemDisable) == ctrlItem + resCtrl) {
    auto c = reinterpret_cast<ControlHandle>(GetDItemCtl(k.dial, item));
    if (!IsScrollBarControl(c) || TestControl(c, local) != inThumb) return 0;
    // The thumb follows as an outline; the dialog reads the value after.
    TrackControl(c, local, nullptr);
    return item;
  }
  if (!FindItemLink(k.dial, item)) return 0;
  if (item != k.active) SetActiveInDialog(k.dial, item);
  if (ListHandle list = GetDialogList(k.dial, item)) ClickInList(k, list, item, local);
  return item;
}

// The window an event is aimed at, as the platform's dialog events see it.
WindowPtr EventWindow(const EventRecord* e) {
  switch (e->what) {
    case updateEvt:
    case activateEvt:
      return GetEventWindow(e);
    case mouseDown: {
      WindowPtr w = nullptr;
      FindWindow(e->where, &w);
      return w;
    }
    default:
      return FrontWindow();
  }
}

bool IsEventOfDialog(DialogPtr dial, const EventRecord* e) {
  return IsDialogEvent(e) && EventWindow(e) == GetDialogWindow(dial);
}

// Hands the event to the platform's dialog selection with the program's
// clipboard handling around Command-V, C and X in fields.
short PassToPlatform(const Context& k, bool* dialogEvent) {
  // Shift may be held with the command: the platform takes 'V' for 'v' too.
  const bool editCommand = k.event->what == keyDown && k.command && k.EditActive();
  const auto lower = static_cast<unsigned char>(k.ch | 0x20);
  if (editCommand && lower == 'v') TEFromScrap();
  short h = 0;
  *dialogEvent = IsEventOfDialog(k.dial, k.event);
  if (*dialogEvent) {
    DialogPtr which = nullptr;
    int16_t item = 0;
    if (DialogSelect(k.event, &which, &item) && which == k.dial) h = item;
  }
  if (editCommand && (lower == 'c' || lower == 'x')) {
    ZeroScrap();
    TEToScrap();
  }
  return h;
}

}  // namespace

Boolean SuperKeyFilter(WindowPtr wind, EventRecord* event, int16_t* hit) {
  if (!event || event->what == nullEvent) return false;
  DialogPtr dial = GetDialogFromWindow(wind);
  if (!dial) return false;
  PortSwitch port(dial);

  Context k{};
  k.dial = dial;
  k.event = event;
  k.active = GetActiveInDialog(dial);
  if (!k.active) k.active = LookForNewActive(dial, 0, 1, 0);
  k.activeType = k.active ? GetDItemType(dial, k.active) : 0;
  if (IsKeyEvent(event)) {
    k.ch = static_cast<unsigned char>(event->message & charCodeMask);
    k.keyCode = static_cast<short>((event->message & keyCodeMask) >> 8);
  }
  k.command = (event->modifiers & cmdKey) != 0;
  k.shift = (event->modifiers & shiftKey) != 0;
  k.option = (event->modifiers & optionKey) != 0;

  GrowingSelection grow;
  short h = IsKeyEvent(event) ? KeyEvent(k, &grow) : 0;
  if (h == 0 && event->what == mouseDown) h = MouseDown(k);
  bool dialogEvent = false;
  if (h == 0) h = PassToPlatform(k, &dialogEvent);
  if (grow.on) {
    if (TEHandle te = k.Text())
      TESetSelect(std::min((**te).selStart, grow.start), std::max((**te).selEnd, grow.end), te);
    EndWindowRedraw(0);
  }

  if (h == kSwallowed) h = 0;
  if (h == kOnActive) h = k.active;
  if (h == 0 && !dialogEvent) return false;
  if (hit) *hit = h;
  return true;
}
