// Keyboard focus in dialogs: the records of dialogs with linked lists, the
// active item across edit fields and lists, Tab's search for the next
// item, activation, and enabling items without losing the focus.
#include "toolkit/dialogs/DialogFocus.h"

#include <cstdlib>

#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/textedit/TextEdit.h"
#include "platform/windows/Window.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/drawing/WindowRedraw.h"

// The active item is read from a dialog's record when it has one and from the platform's focused
// field when not, and the functions here go through that choice instead of asking either directly.
// SetActiveInDialog is where the focus changes hands: it updates the record or the platform, then
// settles the caret and the item procedures of the old and new items. Enabling and Tab's search
// end in it, while ActivateDialog only switches the present item's look on or off. Records start
// with NoteListLinked.
ZYMList activeItems = nullptr;

namespace {

constexpr SInt16 kRegistryGrowth = 4;
constexpr short kWholeText = 32767;
constexpr short kFieldFrame = 3;

SInt16 RecordCount() { return activeItems ? activeItems->count : 0; }

ActiveItemRecord* RecordAt(SInt16 i) { return static_cast<ActiveItemRecord*>(GetFromList(activeItems, i)); }

SInt16 IndexOfDialog(DialogPtr dial) {
  for (SInt16 i = 0; i < RecordCount(); ++i)
    if (RecordAt(i)->dial == dial) return i;
  return -1;
}

// Item 0 gives -1. Clearing the disable flag turns that into -129, which still equals no item
// type, so callers may mask the answer freely.
short TypeOf(DialogPtr dial, short which) { return which > 0 ? GetDItemType(dial, which) : -1; }

// Text editing of the dialog's fields shows its caret or not.
void SetTextActive(DialogPtr dial, bool on) {
  TEHandle te = GetDialogTextEditHandle(dial);
  if (!te || GetDialogKeyboardFocusItem(dial) == 0) return;
  if (on)
    TEActivate(te);
  else
    TEDeactivate(te);
}

// Whether the dialog's window counts as active for its caret.
bool DialogIsOn(DialogPtr dial) {
  // The record's own flag wins because ActivateDialog keeps it up to date; without a record the
  // window's highlight decides.
  if (ActiveItemRecord* rec = GetActiveItemRecord(dial)) return rec->on != 0;
  return IsWindowHilited(dial);
}

short EditItemCount(DialogPtr dial) {
  short n = 0;
  // The flag is masked off, so disabled fields count too: 16 and 16 + 128 = 144 are both edit
  // texts.
  for (short i = 1; i <= CountDITL(dial); ++i)
    if ((GetDItemType(dial, i) & ~itemDisable) == editText) ++n;
  return n;
}

}  // namespace

short GetActiveInDialog(DialogPtr dial) {
  if (!dial) return 0;
  if (ActiveItemRecord* rec = GetActiveItemRecord(dial)) return rec->item;
  return GetDialogKeyboardFocusItem(dial);
}

void SetActiveInDialog(DialogPtr dial, short which) {
  if (!dial) return;
  // The sign is read before it is dropped: -5 makes item 5 active with `keep` set, and neither
  // selection call below runs.
  const bool keep = which < 0;
  which = static_cast<short>(std::abs(which));
  PortSwitch port(dial);
  // Must be read before the record is overwritten, or the item losing the focus would be unknown.
  const short old = GetActiveInDialog(dial);
  const short oldType = old ? static_cast<short>(TypeOf(dial, old) & ~itemDisable) : -1;
  const short newType = TypeOf(dial, which);

  // The record changes before the item procedures run, so one that asks for the active item
  // already gets the new one.
  if (ActiveItemRecord* rec = GetActiveItemRecord(dial))
    rec->item = which;
  else if (!keep && (which == 0 || (newType & ~itemDisable) == editText))
    SelectDialogItemText(dial, which, 0, kWholeText);

  if (old) {
    // Between two edit fields the caret stays on, so it is turned off only when the focus leaves
    // the fields altogether, and on below only when it comes to them from elsewhere.
    if (oldType == editText && newType != editText) SetTextActive(dial, false);
    if (oldType == userItem) DialogListItemProc(dial, static_cast<int16_t>(-old));
  }
  if (which) {
    if (newType == editText) {
      if (!keep) SelectDialogItemText(dial, which, 0, kWholeText);
      if (oldType != editText && DialogIsOn(dial)) SetTextActive(dial, true);
    } else {
      DialogListItemProc(dial, static_cast<int16_t>(-which));
      SetTextActive(dial, false);
    }
  }
}

void ActivateDialog(WindowPtr window, short active) {
  DialogPtr dial = GetDialogFromWindow(window);
  if (!dial) return;
  ActiveItemRecord* rec = GetActiveItemRecord(dial);
  if (!rec) {
    if (EditItemCount(dial) > 0) SetTextActive(dial, active != 0);
    return;
  }
  // Set before the loop, so item procedures called from it find the new state.
  rec->on = active ? 1 : 0;
  const short item = rec->item;
  PortSwitch port(dial);
  for (SInt16 i = 0; dialogLists && i < dialogLists->count; ++i) {
    const ListDialogItem link = *static_cast<ListDialogItem*>(GetFromList(dialogLists, i));
    if (link.dial != dial) continue;
    // A focus-only handle is not passed to LActivate, though its item procedure is still called
    // when it is the active item.
    if (!IsFocusOnlyHandle(link.list)) LActivate(active != 0, link.list);
    if (link.which == item) DialogListItemProc(dial, static_cast<int16_t>(-link.which));
  }
  if (!active)
    SetTextActive(dial, false);
  else if (item && !FindItemLink(dial, item))
    SetTextActive(dial, true);
}

void EnableDialogItem(DialogPtr dial, short which, short enable) {
  if (!dial || which < 1 || which > CountDITL(dial)) return;
  const short type = GetDItemType(dial, which);
  const bool enabled = !(type & itemDisable);
  if (enabled == (enable != 0)) return;
  // The flag is bit 128: disabling makes an edit text's 16 into 144, and enabling brings it back
  // to 16.
  const short newType = static_cast<short>(enable ? type & ~itemDisable : type | itemDisable);
  Handle h = GetDItemCtl(dial, which);
  Rect box{};
  GetDItemRect(dial, which, &box);
  SetDialogItem(dial, which, newType, h, &box);
  if (newType & 1) return;
  if ((newType & ~itemDisable) == userItem) {
    PortSwitch port(dial);
    DialogListItemProc(dial, which);
  }
  const short active = GetActiveInDialog(dial);
  if (!enable && which == active) {
    // The item already carries its disable flag, so the search cannot choose it again; when
    // nothing else qualifies the focus is cleared.
    if (LookForNewActive(dial, which, 1, 0) == 0) SetActiveInDialog(dial, 0);
  } else if (enable && active == 0) {
    SetActiveInDialog(dial, which);
  } else if (enable && newType == editText) {
    // With a list active, a newly enabled field must not show a caret.
    if ((TypeOf(dial, active) & ~itemDisable) != editText) SetTextActive(dial, false);
  }
  // A disabled field must not keep the platform's focus, or typing would
  // still reach it, even after the active item moved on to a list.
  if (!enable && (newType & ~itemDisable) == editText && GetDialogKeyboardFocusItem(dial) == which &&
      LookForNewActive(dial, which, 1, -1) == 0)
    SelectDialogItemText(dial, 0, 0, 0);
}

void EnableEditTextItem(DialogPtr dial, short textItem, short grayItem, short enable) {
  if (!dial) return;
  PortSwitch port(dial);
  Rect area{};
  // The rectangle comes from whichever of the two is taken to be showing, as a hidden item's left
  // edge is moved away. The field's area is widened by 3 for its frame.
  if (!(GetDItemType(dial, textItem) & itemDisable)) {
    GetDItemRect(dial, textItem, &area);
    InsetRect(&area, -kFieldFrame, -kFieldFrame);
  } else {
    GetDItemRect(dial, grayItem, &area);
  }
  BeginWindowRedraw(&area, 1);
  if (enable) {
    // The field is shown before it is enabled, since enabling may give it the focus. Disabling
    // goes the other way round, so the focus leaves before the field is hidden.
    VisDItem(dial, grayItem, 0);
    VisDItem(dial, textItem, 1);
    EnableDialogItem(dial, textItem, 1);
  } else {
    EnableDialogItem(dial, textItem, 0);
    VisDItem(dial, textItem, 0);
    VisDItem(dial, grayItem, 1);
  }
  if (RgnHandle rgn = NewRgn()) {
    RectRgn(rgn, &area);
    UpdateDialog(dial, rgn);
    DisposeRgn(rgn);
  }
  EndWindowRedraw(0);
}

short LookForNewActive(DialogPtr dial, short start, short direction, short special) {
  if (!dial) return 0;
  const short n = CountDITL(dial);
  if (n <= 0) return 0;
  int i = start;
  for (short k = 0; k < n; ++k) {
    // Wraps within 1 to n. With n = 5, going forward from 5 gives 10 % 5 + 1 = 1, and going back
    // from 1 gives 4 % 5 + 1 = 5.
    i = (((i + direction + n - 1) % n) + n) % n + 1;
    const auto item = static_cast<short>(i);
    if (!IsShownDItem(dial, item)) continue;
    if (special == -1) {
      if (item != start && GetDItemType(dial, item) == editText) {
        // The empty selection moves the platform's focus alone; a dialog's record keeps its active
        // item.
        SelectDialogItemText(dial, item, 0, 0);
        return item;
      }
    } else if (IsFocusableItem(dial, item)) {
      SetActiveInDialog(dial, item);
      return item;
    }
  }
  return 0;
}

short CheckForOnlyOne(DialogPtr dial) { return EditItemCount(dial) == 0 ? 1 : 0; }

void FullSelection(WindowPtr wind, short which) {
  DialogPtr dial = GetDialogFromWindow(wind);
  // Zero is refused on its own, because it would match the answer for a dialog with no active
  // item.
  if (!dial || which == 0 || which != GetActiveInDialog(dial)) return;
  SelectDialogItemText(dial, which, 0, kWholeText);
}

bool IsFocusableItem(DialogPtr dial, short which) {
  const short type = GetDItemType(dial, which);
  // Compared with the flag left in, so a disabled field (144) or user item (128) does not qualify.
  if (type == editText) return true;
  return type == userItem && FindItemLink(dial, which) != nullptr;
}

ActiveItemRecord* GetActiveItemRecord(DialogPtr dial) {
  const SInt16 at = dial ? IndexOfDialog(dial) : -1;
  return at < 0 ? nullptr : RecordAt(at);
}

void NoteListLinked(DialogPtr dial) {
  if (ActiveItemRecord* rec = GetActiveItemRecord(dial)) {
    rec->onlyOne = 0;
    return;
  }
  if (!activeItems) activeItems = InitZYMList(sizeof(ActiveItemRecord), structure, kRegistryGrowth);
  // Without a registry the dialog goes on with the platform's focused field.
  if (!activeItems) return;
  // The record takes over the field that has the focus now, so linking the first list does not
  // move it.
  const ActiveItemRecord rec{dial, GetDialogKeyboardFocusItem(dial), CheckForOnlyOne(dial), 1};
  AddToZYMList(activeItems, &rec, 0);
}

void RemoveActiveItemRecord(DialogPtr dial) {
  const SInt16 at = IndexOfDialog(dial);
  // The registry itself stays, even when empty, for the next dialog that links a list.
  if (at >= 0) RemoveListItem(activeItems, at);
}
