// The navigation dialogs' input: the modal filter that takes the clicks
// in the lists and the pop-up and the dialog's own keys, the moves between
// folders they ask for, and the checks before the dialog gives its answer.
#include "platform/files/Catalog.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/navigation/ChooserSession.h"
#include "platform/navigation/ChooserWatch.h"
#include "platform/navigation/ReplaceQuestion.h"
#include "platform/navigation/SaveNameCheck.h"
#include "platform/system/Beep.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"

namespace {

// Decides what each event means before the dialog service sees it. Filter sorts clicks by item and
// keys through Key, and an event used up here is turned into a nullEvent so the service does not
// act on it again. The handlers change the browser first and then bring the lists into line
// through Show, Refill or ShowSelection. A double-click on a file reports the default button,
// which leads Run to Accept, the one place where the answer is filled in.
constexpr SInt16 kFolderMenuID = 32100;
constexpr UInt8 kUpArrowKey = 126;
constexpr UInt8 kDownArrowKey = 125;
constexpr unsigned char kReturnChar = 13;
constexpr unsigned char kEnterChar = 3;
constexpr unsigned char kTabChar = 9;

}  // namespace

namespace navigation_internal {

// ModalDialog takes a plain function, so the session is looked up from the dialog; without one the
// event passes through untouched.
Boolean ChooserSession::FilterOf(DialogPtr d, EventRecord* e, int16_t* itemHit) {
  ChooserSession* s = SessionOf(d);
  return s ? s->Filter(e, itemHit) : false;
}

// Answers true only for a double-click that stands for the default button, with `itemHit` set. In
// every other case it returns false, and `e->what` tells whether the event was used up.
Boolean ChooserSession::Filter(EventRecord* e, int16_t* itemHit) {
  switch (e->what) {
    case nullEvent:
      navigation_internal::WatchIdle(dialog_);
      return false;
    case mouseDown: {
      WindowPtr w = nullptr;
      // Clicks outside the content, such as a drag of the title bar, or in another window are left
      // to the dialog service.
      if (FindWindow(e->where, &w) != inContent || w != dialog_) return false;
      // GlobalToLocal converts for the current port, so the switch has to come first.
      PortSwitch port(dialog_);
      Point local = e->where;
      GlobalToLocal(&local);
      const Rect filesItem = ChooserItemRect(kChooserFilesItem);
      const Rect placesItem = ChooserItemRect(kChooserPlacesItem);
      const Rect popup = ChooserItemRect(kChooserFolderPopupItem);
      if (PtInRect(local, &filesItem)) {
        e->what = nullEvent;
        if (ClickFiles(local, *e)) {
          *itemHit = kChooserDefaultItem;
          return true;
        }
      } else if (PtInRect(local, &placesItem)) {
        e->what = nullEvent;
        ClickPlaces(local);
      } else if (PtInRect(local, &popup)) {
        e->what = nullEvent;
        ClickPopup();
      } else if (setup_.kind == ChooserKind::kSave) {
        const Rect name = ChooserItemRect(kChooserNameItem);
        // The click is not used up: the keyboard moves to the field here and the dialog service
        // still gets the click.
        if (PtInRect(local, &name)) SetListFocus(false);
      }
      return false;
    }
    case keyDown:
    case autoKey:
      if (Key(*e)) e->what = nullEvent;
      return false;
    case activateEvt:
      if (GetEventWindow(e) == dialog_) {
        const bool active = (e->modifiers & activeFlag) != 0;
        PortSwitch port(dialog_);
        LActivate(active, files_);
        LActivate(active, places_);
      }
      return false;
    default:
      return false;
  }
}

// The dialog's own keys; false leaves the key to the dialog service
// (Return, Escape, Command-period, typing into the name field).
bool ChooserSession::Key(const EventRecord& e) {
  // The low byte is the character, the next one the key: 0x7E1E gives ch 0x1E and key 126, the up
  // arrow.
  const auto ch = static_cast<unsigned char>(e.message & charCodeMask);
  const auto key = static_cast<UInt8>((e.message & keyCodeMask) >> 8);
  const bool command = (e.modifiers & cmdKey) != 0;
  // Handled ahead of the plain keys, so Command with an arrow moves between folders instead of
  // stepping the selection. Setting bit 0x20 makes 'D' and 'd' alike.
  if (command) {
    if (key == kUpArrowKey) {
      Up();
    } else if (key == kDownArrowKey) {
      if (!OpenSelected()) SysBeep(1);
    } else if ((ch | 0x20) == 'd') {
      Desktop();
    } else if (setup_.kind == ChooserKind::kSave && !listFocus_) {
      // The modal loop leaves Command keys to its filter: the name field's
      // editing keys are served here.
      switch (ch | 0x20) {
        case 'x': DialogCut(dialog_); break;
        case 'c': DialogCopy(dialog_); break;
        case 'v': DialogPaste(dialog_); break;
        case 'a': SelectDialogItemText(dialog_, kChooserNameItem, 0, 32767); break;
        default: return false;
      }
    } else {
      return false;
    }
    return true;
  }
  // Arrows are told by key code, and before the control characters are passed on below. The key is
  // used up even when the selection cannot move.
  if (key == kUpArrowKey || key == kDownArrowKey) {
    if (browser_.Step(key == kUpArrowKey ? -1 : 1)) ShowSelection();
    typeAhead_.Reset();
    return true;
  }
  if (ch == kTabChar && setup_.kind == ChooserKind::kSave) {
    SetListFocus(!listFocus_);
    return true;
  }
  if (ch == kReturnChar || ch == kEnterChar) {
    // The keyboard in the save dialog's list opens the folder selected;
    // the Save button itself always saves.
    const ChooserItem* item = browser_.SelectedItem();
    // Anything but a selected folder under the save list's keyboard goes on to the dialog service,
    // which presses the default button; in the open dialog Accept then opens a selected folder.
    if (setup_.kind != ChooserKind::kSave || !listFocus_ || !item || !item->isFolder) return false;
    OpenSelected();
    return true;
  }
  // Control characters and Delete are no part of a typed name, so they go to the dialog service.
  if (ch < 0x20 || ch == 0x7F) return false;
  if (!listFocus_) {
    // Typing a new name clears the reason the last one was refused.
    if (!message_.empty()) Say("");
    return false;
  }
  if (browser_.SelectTyped(typeAhead_.Add(static_cast<char>(ch), e.when))) ShowSelection();
  return true;
}

// A click in the file list: the scroll bar scrolls, a cell selects its
// item (a dimmed one only beeps), a second click on it soon after opens it.
// True when the click asks for the default button.
bool ChooserSession::ClickFiles(Point local, const EventRecord& e) {
  SetListFocus(true);
  const Rect view = ChooserFilesView();
  // The item is larger than the view; a click outside the cells goes to the list itself for its
  // scroll bar.
  if (!PtInRect(local, &view)) {
    LClick(local, e.modifiers, files_);
    return false;
  }
  ListBounds visible;
  GetListVisibleCells(files_, &visible);
  // Counts from the first visible row: with row 12 on top and cells 16 high, a click 40 pixels
  // down is 12 + 2 = row 14.
  const int row = visible.top + (local.v - view.top) / kChooserCellHeight;
  // Both clicks must hit the same row within the system's double-click time, in ticks.
  const bool twice = row == clickRow_ && e.when - clickTick_ <= GetDblTime();
  clickRow_ = row;
  clickTick_ = e.when;
  typeAhead_.Reset();
  // A click below the last item clears the selection.
  if (row >= static_cast<int>(browser_.Items().size())) {
    browser_.Select(-1);
    ShowSelection();
    return false;
  }
  if (!browser_.Select(row)) {
    SysBeep(1);
    return false;
  }
  ShowSelection();
  if (!twice) return false;
  // Forgets the row so that a third quick click does not count as another double-click, perhaps on
  // a different item now that a folder has opened.
  clickRow_ = -1;
  const ChooserItem* item = browser_.SelectedItem();
  if (item->isFolder) {
    OpenSelected();
    return false;
  }
  // In the other dialogs a double-click on a file only selects it.
  return setup_.kind == ChooserKind::kOpen;
}

void ChooserSession::ClickPlaces(Point local) {
  const Rect view = ChooserPlacesView();
  if (!PtInRect(local, &view)) return;
  // This list has no scroll bar, so the distance from the top gives the index directly.
  const size_t row = static_cast<size_t>((local.v - view.top) / kChooserCellHeight);
  if (row >= placeList_.size()) return;
  // The row is not selected here; Refill marks it once the folder is really shown, and after a
  // failure the old mark stays.
  Show(placeList_[row].vRefNum, placeList_[row].dirID);
}

void ChooserSession::ClickPopup() {
  const std::vector<FolderStep> steps = browser_.EnclosingFolders();
  if (steps.empty()) return;
  Str255 title = {0};
  MenuHandle menu = NewMenu(kFolderMenuID, title);
  if (!menu) return;
  for (const FolderStep& step : steps) {
    Str255 text;
    // Every step adds one item, an unnamed one as a space, which keeps menu item n at steps[n -
    // 1].
    StringToPString(step.name.empty() ? std::string(" ") : step.name, text);
    AppendMenuItemText(menu, text);
  }
  const Rect box = ChooserItemRect(kChooserFolderPopupItem);
  Point corner{box.top, box.left};
  // The menu is placed in global coordinates; the conversion relies on Filter having switched to
  // the dialog's port.
  LocalToGlobal(&corner);
  const SInt32 choice = PopUpMenuSelect(menu, corner.v, corner.h, 1);
  DisposeMenu(menu);
  const int item = choice & 0xFFFF;
  // The high word is the menu's ID and the low word the item, both 0 when nothing is chosen. Item
  // 1 is the folder already shown, so there is nothing to do for it.
  if ((choice >> 16) != kFolderMenuID || item < 2 || item > static_cast<int>(steps.size())) return;
  // The folder left is selected in the one shown, as going up one does.
  const SInt32 below = steps[static_cast<size_t>(item - 2)].dirID;
  const FolderStep& to = steps[static_cast<size_t>(item - 1)];
  if (!Show(to.vRefNum, to.dirID)) return;
  for (size_t i = 0; i < browser_.Items().size(); ++i)
    if (browser_.Items()[i].isFolder && browser_.Items()[i].dirID == below) browser_.Select(static_cast<int>(i));
  ShowSelection();
}

// Does not beep on failure; that is left to the caller, as Key does for Command-down.
bool ChooserSession::OpenSelected() {
  if (!browser_.OpenSelected()) return false;
  typeAhead_.Reset();
  Refill();
  return true;
}

void ChooserSession::Up() {
  if (!browser_.Up()) {
    SysBeep(1);
    return;
  }
  typeAhead_.Reset();
  // Read before the refill and set again after it, so the selection left by going up ends up in
  // view.
  const int kept = browser_.Selected();
  Refill();
  browser_.Select(kept);
  ShowSelection();
}

void ChooserSession::Desktop() {
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  // The beep here is for having no Desktop folder at all; Show beeps itself when the folder cannot
  // be shown.
  if (!ChooserDesktop(&vRefNum, &dirID)) {
    SysBeep(1);
    return;
  }
  Show(vRefNum, dirID);
}

// The default button: true when the dialog has its answer.
bool ChooserSession::Accept() {
  const ChooserItem* item = browser_.SelectedItem();
  switch (setup_.kind) {
    case ChooserKind::kOpen:
      if (!item) {
        SysBeep(1);
        return false;
      }
      // The default button goes into a selected folder rather than answering with it, so the
      // dialog stays up.
      if (item->isFolder) {
        OpenSelected();
        return false;
      }
      answer_.chosen = item->spec;
      return true;
    case ChooserKind::kFolder:
      if (item && item->isFolder) {
        // A selected folder is the answer; with nothing or a file selected it is the folder being
        // shown, whose spec is made from its own directory ID without a name.
        answer_.chosen = item->spec;
      } else if (FSMakeFSSpec(browser_.VRefNum(), browser_.DirID(), nullptr, &answer_.chosen) != noErr) {
        SysBeep(1);
        return false;
      }
      return true;
    case ChooserKind::kSave:
      return AcceptName();
  }
  return false;
}

bool ChooserSession::AcceptName() {
  const SaveNameVerdict verdict = CheckSaveName(browser_.VRefNum(), browser_.DirID(), TypedName());
  // A refused name is dealt with before the replace question, so that question is only asked about
  // a name that can be used.
  if (!verdict.refusal.empty()) {
    Say(verdict.refusal);
    SysBeep(1);
    SetListFocus(false);
    // Needed besides SetListFocus, which does nothing when the field already has the keyboard.
    SelectDialogItemText(dialog_, kChooserNameItem, 0, 32767);
    return false;
  }
  // The tests run left to right, so the question appears only for an existing file and only if the
  // caller wants it asked.
  if (verdict.exists && setup_.confirmReplacement &&
      !AskToReplace(PStringToString(verdict.file.name), browser_.FolderName())) {
    SelectDialogItemText(dialog_, kChooserNameItem, 0, 32767);
    return false;
  }
  Say("");
  answer_.chosen = verdict.file;
  // Set even when no question was asked, so a caller that turned it off can ask its own.
  answer_.replacing = verdict.exists;
  return true;
}

}  // namespace navigation_internal
