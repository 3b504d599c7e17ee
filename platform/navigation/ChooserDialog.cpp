// The navigation dialogs' session made and run: the dialog from an item
// list in memory, its two lists kept in step with the folder browser, the
// items it draws itself, where it starts and where the next one starts.
#include "platform/navigation/ChooserDialog.h"

#include <algorithm>
#include <vector>

#include "platform/files/Catalog.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/memory/Memory.h"
#include "platform/navigation/ChooserCells.h"
#include "platform/navigation/ChooserSession.h"
#include "platform/navigation/ChooserWatch.h"
#include "platform/system/Beep.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"

namespace {

// Builds and runs one dialog for each RunChooserDialog call. Build makes the window while it is
// hidden, attaches the drawing callback and the two lists, and picks a first folder; Run then
// loops on ModalDialog until Accept has an answer or the dialog is cancelled. The folder browser
// holds the true folder and selection, and Refill and ShowSelection copy them into the lists, so a
// change goes to the browser first. Callbacks receive only a DialogPtr and find their session in a
// shared list of live ones. The last folder outlives the sessions.
constexpr int16_t kTopAtLeast = 44;  // below the menu bar, title bar included

// The folder the last dialog ended in: the next one starts there.
struct FolderRef {
  // 0 means no folder is remembered; FolderExists turns it down without a lookup.
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
};
// Shared by the three kinds of dialog, so a save can start where an open ended.
FolderRef g_lastFolder;

const char* TitleOf(ChooserKind kind) {
  switch (kind) {
    case ChooserKind::kOpen: return "Open";
    case ChooserKind::kSave: return "Save";
    case ChooserKind::kFolder: return "Choose a Folder";
  }
  return "";
}

const char* ButtonOf(ChooserKind kind) {
  switch (kind) {
    case ChooserKind::kOpen: return "Open";
    case ChooserKind::kSave: return "Save";
    case ChooserKind::kFolder: return "Choose";
  }
  return "";
}

// The items: buttons first, so Return and Escape find theirs; the name's
// label and field only in the save dialog. Texts that may hold names are
// user items, so no parameter text is ever put into them.
Handle MakeItems(ChooserKind kind) {
  // Dialog items are numbered by their order in the template, so the order of these calls has to
  // agree with the kChooser item constants.
  std::vector<uint8_t> b;
  AppendTemplateItem(&b, ctrlItem + btnCtrl, ChooserItemRect(kChooserDefaultItem), ButtonOf(kind));
  AppendTemplateItem(&b, ctrlItem + btnCtrl, ChooserItemRect(kChooserCancelItem), "Cancel");
  for (int16_t item : {kChooserPromptItem, kChooserFolderPopupItem, kChooserPlacesItem, kChooserFilesItem,
                       kChooserMessageItem})
    AppendTemplateItem(&b, userItem | itemDisable, ChooserItemRect(item));
  int count = 7;
  if (kind == ChooserKind::kSave) {
    AppendTemplateItem(&b, statText | itemDisable, ChooserItemRect(kChooserNameLabelItem), "Name:");
    AppendTemplateItem(&b, editText, ChooserItemRect(kChooserNameItem));
    count = 9;
  }
  // An item list starts with its count less one as a big-endian word: 7 items give the bytes 0, 6
  // and the save dialog's 9 give 0, 8.
  b.insert(b.begin(), {static_cast<uint8_t>((count - 1) >> 8), static_cast<uint8_t>(count - 1)});
  Handle h = nullptr;
  if (PtrToHand(b.data(), &h, static_cast<Size>(b.size())) != noErr) return nullptr;
  return h;
}

// Centred on the main screen, a third of the way down.
Rect DialogBounds() {
  // Without a main device a screen of 640 by 480 is assumed.
  const Rect screen = GetMainDevice() ? (**GetMainDevice()).gdRect : Rect{0, 0, 480, 640};
  const int16_t left = static_cast<int16_t>(screen.left + (screen.right - screen.left - kChooserWidth) / 2);
  // On a screen 480 high, a dialog 300 high would start at 180 / 3 = 60; one 420 high would get
  // 20, so the minimum of 44 applies.
  const int16_t top = static_cast<int16_t>(
      std::max<int>(screen.top + kTopAtLeast, screen.top + (screen.bottom - screen.top - kChooserHeight) / 3));
  return Rect{top, left, static_cast<int16_t>(top + kChooserHeight), static_cast<int16_t>(left + kChooserWidth)};
}

// Lets StartFolder pass over a remembered folder that has since gone without the beep a failed
// Show gives.
bool FolderExists(SInt16 vRefNum, SInt32 dirID) {
  std::string path;
  return vRefNum != 0 && GetFolderPOSIXPath(vRefNum, dirID, &path) == noErr;
}

// The pointers are not owned: each session adds itself in its constructor and takes itself out in
// its destructor.
std::vector<navigation_internal::ChooserSession*>& Sessions() {
  static std::vector<navigation_internal::ChooserSession*> sessions;
  return sessions;
}

}  // namespace

namespace navigation_internal {

// Null for a dialog that belongs to no live session, which the callers here check for.
ChooserSession* SessionOf(DialogPtr d) {
  for (ChooserSession* s : Sessions())
    if (s->Dialog() == d) return s;
  return nullptr;
}

// Registers before Build runs, so the callbacks find the session as soon as `dialog_` is set. Only
// the save dialog starts with the keyboard in the name field; the others have no field, and their
// list keeps it throughout.
ChooserSession::ChooserSession(const ChooserSetup& setup)
    : setup_(setup), browser_(setup.judge), listFocus_(setup.kind != ChooserKind::kSave) {
  Sessions().push_back(this);
}

// Also cleans up after a Build that stopped halfway, hence the null tests. The lists were made in
// the dialog's window and so go before it, and the dialog is disposed only if it is still a dialog
// window, since it can vanish while Run is looping.
ChooserSession::~ChooserSession() {
  if (files_) LDispose(files_);
  if (places_) LDispose(places_);
  if (dialog_ && IsDialogWindow(dialog_)) DisposeDialog(dialog_);
  Sessions().erase(std::find(Sessions().begin(), Sessions().end(), this));
}

bool ChooserSession::Build() {
  Handle items = MakeItems(setup_.kind);
  if (!items) return false;
  Str255 title;
  StringToPString(TitleOf(setup_.kind), title);
  const Rect bounds = DialogBounds();
  // Made invisible, so that the lists and the folder are in place before Run shows it.
  dialog_ = NewColorDialog(nullptr, &bounds, title, false, movableDBoxProc, kFirstWindowOfClass, false, 0, items);
  if (!dialog_) {
    // The item list is still ours only when no dialog was made; otherwise the dialog has it.
    DisposeHandle(items);
    return false;
  }
  // The template gave these items rectangles but no drawing procedure; without this step the
  // prompt, pop-up, lists and message would not be drawn on an update.
  for (int16_t item : {kChooserPromptItem, kChooserFolderPopupItem, kChooserPlacesItem, kChooserFilesItem,
                       kChooserMessageItem}) {
    const Rect r = ChooserItemRect(item);
    SetDialogItem(dialog_, item, userItem | itemDisable, UserItemHandle(&ChooserSession::DrawItem), &r);
  }
  SetDialogDefaultItem(dialog_, kChooserDefaultItem);
  SetDialogCancelItem(dialog_, kChooserCancelItem);

  // Has to come before LNew, which is given the definition's ID.
  RegisterChooserCells();
  PortSwitch port(dialog_);
  const Rect placesView = ChooserPlacesView();
  const Rect filesView = ChooserFilesView();
  // No rows yet and one column, as wide as the view.
  const ListBounds none{0, 0, 0, 1};
  places_ = LNew(&placesView, &none, Point{kChooserCellHeight, static_cast<int16_t>(placesView.right - placesView.left)},
                 kChooserListDefID, dialog_, true, false, false, false);
  // Of the two lists only this one has a scroll bar, the vertical one.
  files_ = LNew(&filesView, &none, Point{kChooserCellHeight, static_cast<int16_t>(filesView.right - filesView.left)},
                kChooserListDefID, dialog_, true, false, false, true);
  if (!places_ || !files_) return false;
  SetListSelectionFlags(places_, lOnlyOne);
  SetListSelectionFlags(files_, lOnlyOne);

  // Row i of the list is placeList_[i]; Refill and ClickPlaces rely on that match.
  placeList_ = ChooserPlaces();
  LAddRow(static_cast<int16_t>(placeList_.size()), 0, places_);
  for (size_t i = 0; i < placeList_.size(); ++i) {
    const std::string bytes = ChooserCellBytes(placeList_[i].label, kChooserCellFolder);
    LSetCell(bytes.data(), static_cast<int16_t>(bytes.size()), Cell{static_cast<int16_t>(i), 0}, places_);
  }

  if (setup_.kind == ChooserKind::kSave) {
    Handle field = nullptr;
    GetDialogItem(dialog_, kChooserNameItem, nullptr, &field, nullptr);
    Str255 name;
    StringToPString(setup_.defaultName, name);
    SetDialogItemText(field, name);
    // 0 to 32767 covers the whole text, so the first key typed replaces the suggested name.
    SelectDialogItemText(dialog_, kChooserNameItem, 0, 32767);
  }
  // Last, because showing a folder refills both lists.
  StartFolder();
  return true;
}

// Where the dialog opens: the caller's folder (or the folder of the
// caller's file, with the file selected), else where the last dialog
// ended, else the script's folder, Documents, home, the default folder.
void ChooserSession::StartFolder() {
  if (setup_.startAt) {
    const FSSpec& at = *setup_.startAt;
    CatInfo info;
    // An empty name means that parID itself is the folder to show.
    if (at.name[0] == 0 && Show(at.vRefNum, at.parID)) return;
    if (at.name[0] && FSpGetCatInfo(&at, &info) == noErr) {
      if (info.isFolder && Show(at.vRefNum, info.dirID)) return;
      if (!info.isFolder && Show(at.vRefNum, at.parID)) {
        const std::string name = PStringToString(at.name);
        // Names are compared byte for byte. If none matches, the folder is still shown, only
        // without that file selected.
        for (size_t i = 0; i < browser_.Items().size(); ++i)
          if (browser_.Items()[i].name == name) browser_.Select(static_cast<int>(i));
        ShowSelection();
        return;
      }
    }
  }
  if (FolderExists(g_lastFolder.vRefNum, g_lastFolder.dirID) && Show(g_lastFolder.vRefNum, g_lastFolder.dirID))
    return;
  // The outer loop goes by kind, so the preference holds whatever order the places are listed in.
  for (PlaceKind kind : {PlaceKind::kScript, PlaceKind::kDocuments, PlaceKind::kHome})
    for (const ChooserPlace& p : placeList_)
      if (p.kind == kind && Show(p.vRefNum, p.dirID)) return;
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  if (HGetVol(nullptr, &vRefNum, &dirID) == noErr && Show(vRefNum, dirID)) return;
  Show(RootVolumeRefNum(), fsRtDirID);
}

bool ChooserSession::Show(SInt16 vRefNum, SInt32 dirID) {
  // On failure the lists are left alone, and the caller can go on to try another folder.
  if (browser_.Show(vRefNum, dirID) != noErr) {
    SysBeep(1);
    return false;
  }
  // Letters typed in the folder just left must not count towards a name in the new one.
  typeAhead_.Reset();
  Refill();
  return true;
}

// The file list from the browser, the places list marking the place shown.
void ChooserSession::Refill() {
  PortSwitch port(dialog_);
  // Drawing is off while the rows change, which avoids painting each one; the Redraw calls at the
  // end paint the result once.
  LSetDrawingMode(false, files_);
  // A count of 0 deletes all rows.
  LDelRow(0, 0, files_);
  const auto& items = browser_.Items();
  // Rows are numbered with 16 bits, so at most 32767 items are listed.
  LAddRow(static_cast<int16_t>(std::min<size_t>(items.size(), 32767)), 0, files_);
  for (size_t i = 0; i < items.size() && i < 32767; ++i) {
    uint8_t flags = items[i].isFolder ? kChooserCellFolder : 0;
    if (!items[i].enabled) flags |= kChooserCellDimmed;
    const std::string bytes = ChooserCellBytes(items[i].name, flags);
    LSetCell(bytes.data(), static_cast<int16_t>(bytes.size()), Cell{static_cast<int16_t>(i), 0}, files_);
  }
  LScroll(0, -32767, files_);
  LSetDrawingMode(true, files_);
  LSetDrawingMode(false, places_);
  for (size_t i = 0; i < placeList_.size(); ++i) {
    const ChooserPlace& p = placeList_[i];
    // A place is marked only when both volume and directory match; in a folder that is no place,
    // every mark is cleared.
    const bool here = p.vRefNum == browser_.VRefNum() && p.dirID == browser_.DirID();
    LSetSelect(here, Cell{static_cast<int16_t>(i), 0}, places_);
  }
  LSetDrawingMode(true, places_);
  ShowSelection();
  Redraw(kChooserFolderPopupItem);
  Redraw(kChooserPlacesItem);
  Redraw(kChooserFilesItem);
}

// The file list's selection from the browser's, scrolled into view.
void ChooserSession::ShowSelection() {
  PortSwitch port(dialog_);
  Cell c{0, 0};
  // LGetSelect moves `c` on to the next selected cell. Stepping past it after each find keeps the
  // loop from stopping at the cell that stays selected.
  while (LGetSelect(true, &c, files_)) {
    if (c.v != browser_.Selected()) LSetSelect(false, c, files_);
    ++c.v;
  }
  if (browser_.Selected() >= 0) {
    LSetSelect(true, Cell{static_cast<int16_t>(browser_.Selected()), 0}, files_);
    LAutoScroll(files_);
  }
}

void ChooserSession::Redraw(int16_t item) {
  // Guards against drawing into a dialog that has been disposed.
  if (!IsDialogWindow(dialog_)) return;
  PortSwitch port(dialog_);
  DrawOwn(item);
}

void ChooserSession::DrawItem(DialogPtr d, int16_t item) {
  if (ChooserSession* s = SessionOf(d)) {
    PortSwitch port(d);
    s->DrawOwn(item);
  }
}

// Draws into the current port, so both callers, Redraw and DrawItem, switch to the dialog first.
void ChooserSession::DrawOwn(int16_t item) {
  switch (item) {
    case kChooserPromptItem:
      DrawChooserText(ChooserItemRect(item), setup_.prompt);
      break;
    case kChooserMessageItem:
      DrawChooserText(ChooserItemRect(item), message_);
      break;
    case kChooserFolderPopupItem:
      DrawChooserPopup(ChooserItemRect(item), browser_.FolderName());
      break;
    case kChooserPlacesItem:
      DrawChooserListFrame(ChooserPlacesView());
      // The list can still be null if the item is drawn before Build has made it.
      if (places_) LUpdate(dialog_->visRgn, places_);
      break;
    case kChooserFilesItem:
      DrawChooserListFrame(ChooserFilesView());
      if (files_) LUpdate(dialog_->visRgn, files_);
      break;
    default:
      break;
  }
}

void ChooserSession::Say(const std::string& text) {
  // The text is kept as well as drawn, so later updates can repeat it; an empty one just erases
  // the box.
  message_ = text;
  Redraw(kChooserMessageItem);
}

// For the save dialog only: the other kinds have no such item.
std::string ChooserSession::TypedName() const {
  Handle field = nullptr;
  GetDialogItem(dialog_, kChooserNameItem, nullptr, &field, nullptr);
  Str255 text;
  GetDialogItemText(field, text);
  return PStringToString(text);
}

// In the save dialog the keyboard goes to the name field or to the list;
// the list shows it has the keyboard by its active look.
void ChooserSession::SetListFocus(bool on) {
  // Returning when nothing changes also means that a further click in the name field does not
  // select the whole name again.
  if (setup_.kind != ChooserKind::kSave || listFocus_ == on) return;
  listFocus_ = on;
  typeAhead_.Reset();
  if (on) {
    SelectDialogItemText(dialog_, 0, 0, 0);
  } else {
    SelectDialogItemText(dialog_, kChooserNameItem, 0, 32767);
  }
}

OSErr ChooserSession::Run(ChooserAnswer* answer) {
  if (!Build()) return memFullErr;
  ShowWindow(dialog_);
  SelectWindow(dialog_);
  int16_t hit = 0;
  bool done = false;
  while (!done) {
    ModalDialog(&ChooserSession::FilterOf, &hit);
    // The dialog can be disposed while ModalDialog runs; from then on neither it nor its lists may
    // be touched, so the last folder is not recorded either.
    if (!IsDialogWindow(dialog_)) return userCanceledErr;
    if (hit == kChooserCancelItem) break;
    // Accept may refuse or merely open a folder; the loop then goes on with the dialog still up.
    if (hit == kChooserDefaultItem) done = Accept();
    if (hit == kChooserNameItem) {
      SetListFocus(false);
      if (!message_.empty()) Say("");
    }
  }
  // Recorded after a cancel too, so browsing is not lost; `answer` is written only on success.
  g_lastFolder = {browser_.VRefNum(), browser_.DirID()};
  if (!done) return userCanceledErr;
  *answer = answer_;
  return noErr;
}

}  // namespace navigation_internal

using navigation_internal::ChooserSession;
using navigation_internal::SessionOf;

namespace navigation_test {
std::string ShownMessage(DialogPtr dialog) {
  const ChooserSession* s = SessionOf(dialog);
  return s ? s->Message() : std::string();
}
std::string ShownFolder(DialogPtr dialog) {
  const ChooserSession* s = SessionOf(dialog);
  return s ? s->Folder() : std::string();
}
// Puts back the zero volume number, so the next dialog skips the remembered folder.
void ForgetLastFolder() { g_lastFolder = {}; }
}  // namespace navigation_test

OSErr RunChooserDialog(const ChooserSetup& setup, ChooserAnswer* answer) {
  PortSwitch port;
  OSErr err;
  {
    // The inner block ends the session, and with it the lists and the dialog, before `port` goes
    // out of scope.
    ChooserSession session(setup);
    err = session.Run(answer);
  }
  return err;
}
