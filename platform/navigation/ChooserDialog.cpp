// The navigation dialogs' session: the dialog made from an item list in
// memory, its two lists kept in step with the folder browser, the modal
// filter that takes the clicks and keys of the lists and the pop-up, and
// the checks before the dialog gives its answer.
//
// The browser is the truth about folder and selection; the lists only
// show it, so every change goes through the browser and then Refill or
// ShowSelection.
#include "platform/navigation/ChooserDialog.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/files/Catalog.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/lists/List.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/navigation/ChooserCells.h"
#include "platform/navigation/ChooserPlaces.h"
#include "platform/navigation/ChooserWatch.h"
#include "platform/navigation/FolderBrowser.h"
#include "platform/navigation/ReplaceQuestion.h"
#include "platform/navigation/SaveNameCheck.h"
#include "platform/navigation/TypeAhead.h"
#include "platform/system/Beep.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"

namespace {

constexpr SInt16 kFolderMenuID = 32100;
constexpr UInt8 kUpArrowKey = 126;
constexpr UInt8 kDownArrowKey = 125;
constexpr unsigned char kReturnChar = 13;
constexpr unsigned char kEnterChar = 3;
constexpr unsigned char kTabChar = 9;
constexpr int16_t kTopAtLeast = 44;  // below the menu bar, title bar included

// The folder the last dialog ended in: the next one starts there.
struct FolderRef {
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
};
FolderRef g_lastFolder;

void AddItem(std::vector<uint8_t>* bytes, uint8_t type, Rect r, const std::string& data = "") {
  bytes->insert(bytes->end(), 4, 0);
  for (int16_t v : {r.top, r.left, r.bottom, r.right}) {
    bytes->push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    bytes->push_back(static_cast<uint8_t>(v & 0xFF));
  }
  bytes->push_back(type);
  bytes->push_back(static_cast<uint8_t>(data.size()));
  bytes->insert(bytes->end(), data.begin(), data.end());
  if (data.size() & 1) bytes->push_back(0);
}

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
  std::vector<uint8_t> b;
  AddItem(&b, ctrlItem + btnCtrl, ChooserItemRect(kChooserDefaultItem), ButtonOf(kind));
  AddItem(&b, ctrlItem + btnCtrl, ChooserItemRect(kChooserCancelItem), "Cancel");
  for (int16_t item : {kChooserPromptItem, kChooserFolderPopupItem, kChooserPlacesItem, kChooserFilesItem,
                       kChooserMessageItem})
    AddItem(&b, userItem | itemDisable, ChooserItemRect(item));
  int count = 7;
  if (kind == ChooserKind::kSave) {
    AddItem(&b, statText | itemDisable, ChooserItemRect(kChooserNameLabelItem), "Name:");
    AddItem(&b, editText, ChooserItemRect(kChooserNameItem));
    count = 9;
  }
  b.insert(b.begin(), {static_cast<uint8_t>((count - 1) >> 8), static_cast<uint8_t>(count - 1)});
  Handle h = nullptr;
  if (PtrToHand(b.data(), &h, static_cast<Size>(b.size())) != noErr) return nullptr;
  return h;
}

// Centred on the main screen, a third of the way down.
Rect DialogBounds() {
  const Rect screen = GetMainDevice() ? (**GetMainDevice()).gdRect : Rect{0, 0, 480, 640};
  const int16_t left = static_cast<int16_t>(screen.left + (screen.right - screen.left - kChooserWidth) / 2);
  const int16_t top = static_cast<int16_t>(
      std::max<int>(screen.top + kTopAtLeast, screen.top + (screen.bottom - screen.top - kChooserHeight) / 3));
  return Rect{top, left, static_cast<int16_t>(top + kChooserHeight), static_cast<int16_t>(left + kChooserWidth)};
}

bool FolderExists(SInt16 vRefNum, SInt32 dirID) {
  std::string path;
  return vRefNum != 0 && GetFolderPOSIXPath(vRefNum, dirID, &path) == noErr;
}

class Session;

std::vector<Session*>& Sessions() {
  static std::vector<Session*> sessions;
  return sessions;
}

Session* SessionOf(DialogPtr d);

class Session {
 public:
  explicit Session(const ChooserSetup& setup)
      : setup_(setup), browser_(setup.judge), listFocus_(setup.kind != ChooserKind::kSave) {
    Sessions().push_back(this);
  }
  ~Session() {
    if (files_) LDispose(files_);
    if (places_) LDispose(places_);
    if (dialog_ && IsDialogWindow(dialog_)) DisposeDialog(dialog_);
    Sessions().erase(std::find(Sessions().begin(), Sessions().end(), this));
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  DialogPtr Dialog() const { return dialog_; }
  const std::string& Message() const { return message_; }
  const std::string& Folder() const { return browser_.FolderName(); }
  OSErr Run(ChooserAnswer* answer);

  static void DrawItem(DialogPtr d, int16_t item);
  static Boolean FilterOf(DialogPtr d, EventRecord* e, int16_t* itemHit);

 private:
  bool Build();
  void StartFolder();
  bool Show(SInt16 vRefNum, SInt32 dirID);
  void Refill();
  void ShowSelection();
  void Redraw(int16_t item);
  void DrawOwn(int16_t item);
  Boolean Filter(EventRecord* e, int16_t* itemHit);
  bool Key(const EventRecord& e);
  bool ClickFiles(Point local, const EventRecord& e);
  void ClickPlaces(Point local);
  void ClickPopup();
  bool OpenSelected();
  void Up();
  void Desktop();
  bool Accept();
  bool AcceptName();
  void Say(const std::string& text);
  void SetListFocus(bool on);
  std::string TypedName() const;

  ChooserSetup setup_;
  FolderBrowser browser_;
  std::vector<ChooserPlace> placeList_;
  TypeAhead typeAhead_;
  DialogPtr dialog_ = nullptr;
  ListHandle files_ = nullptr;
  ListHandle places_ = nullptr;
  bool listFocus_;
  std::string message_;
  int clickRow_ = -1;
  UInt32 clickTick_ = 0;
  ChooserAnswer answer_;
};

Session* SessionOf(DialogPtr d) {
  for (Session* s : Sessions())
    if (s->Dialog() == d) return s;
  return nullptr;
}

bool Session::Build() {
  Handle items = MakeItems(setup_.kind);
  if (!items) return false;
  Str255 title;
  StringToPString(TitleOf(setup_.kind), title);
  const Rect bounds = DialogBounds();
  dialog_ = NewColorDialog(nullptr, &bounds, title, false, movableDBoxProc, kFirstWindowOfClass, false, 0, items);
  if (!dialog_) {
    DisposeHandle(items);
    return false;
  }
  for (int16_t item : {kChooserPromptItem, kChooserFolderPopupItem, kChooserPlacesItem, kChooserFilesItem,
                       kChooserMessageItem}) {
    const Rect r = ChooserItemRect(item);
    SetDialogItem(dialog_, item, userItem | itemDisable, UserItemHandle(&Session::DrawItem), &r);
  }
  SetDialogDefaultItem(dialog_, kChooserDefaultItem);
  SetDialogCancelItem(dialog_, kChooserCancelItem);

  RegisterChooserCells();
  PortSwitch port(dialog_);
  const Rect placesView = ChooserPlacesView();
  const Rect filesView = ChooserFilesView();
  const ListBounds none{0, 0, 0, 1};
  places_ = LNew(&placesView, &none, Point{kChooserCellHeight, static_cast<int16_t>(placesView.right - placesView.left)},
                 kChooserListDefID, dialog_, true, false, false, false);
  files_ = LNew(&filesView, &none, Point{kChooserCellHeight, static_cast<int16_t>(filesView.right - filesView.left)},
                kChooserListDefID, dialog_, true, false, false, true);
  if (!places_ || !files_) return false;
  SetListSelectionFlags(places_, lOnlyOne);
  SetListSelectionFlags(files_, lOnlyOne);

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
    SelectDialogItemText(dialog_, kChooserNameItem, 0, 32767);
  }
  StartFolder();
  return true;
}

// Where the dialog opens: the caller's folder (or the folder of the
// caller's file, with the file selected), else where the last dialog
// ended, else the script's folder, Documents, home, the default folder.
void Session::StartFolder() {
  if (setup_.startAt) {
    const FSSpec& at = *setup_.startAt;
    CatInfo info;
    if (at.name[0] == 0 && Show(at.vRefNum, at.parID)) return;
    if (at.name[0] && FSpGetCatInfo(&at, &info) == noErr) {
      if (info.isFolder && Show(at.vRefNum, info.dirID)) return;
      if (!info.isFolder && Show(at.vRefNum, at.parID)) {
        const std::string name = PStringToString(at.name);
        for (size_t i = 0; i < browser_.Items().size(); ++i)
          if (browser_.Items()[i].name == name) browser_.Select(static_cast<int>(i));
        ShowSelection();
        return;
      }
    }
  }
  if (FolderExists(g_lastFolder.vRefNum, g_lastFolder.dirID) && Show(g_lastFolder.vRefNum, g_lastFolder.dirID))
    return;
  for (PlaceKind kind : {PlaceKind::kScript, PlaceKind::kDocuments, PlaceKind::kHome})
    for (const ChooserPlace& p : placeList_)
      if (p.kind == kind && Show(p.vRefNum, p.dirID)) return;
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  if (HGetVol(nullptr, &vRefNum, &dirID) == noErr && Show(vRefNum, dirID)) return;
  Show(RootVolumeRefNum(), fsRtDirID);
}

bool Session::Show(SInt16 vRefNum, SInt32 dirID) {
  if (browser_.Show(vRefNum, dirID) != noErr) {
    SysBeep(1);
    return false;
  }
  typeAhead_.Reset();
  Refill();
  return true;
}

// The file list from the browser, the places list marking the place shown.
void Session::Refill() {
  PortSwitch port(dialog_);
  LSetDrawingMode(false, files_);
  LDelRow(0, 0, files_);
  const auto& items = browser_.Items();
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
void Session::ShowSelection() {
  PortSwitch port(dialog_);
  Cell c{0, 0};
  while (LGetSelect(true, &c, files_)) {
    if (c.v != browser_.Selected()) LSetSelect(false, c, files_);
    ++c.v;
  }
  if (browser_.Selected() >= 0) {
    LSetSelect(true, Cell{static_cast<int16_t>(browser_.Selected()), 0}, files_);
    LAutoScroll(files_);
  }
}

void Session::Redraw(int16_t item) {
  if (!IsDialogWindow(dialog_)) return;
  PortSwitch port(dialog_);
  DrawOwn(item);
}

void Session::DrawItem(DialogPtr d, int16_t item) {
  if (Session* s = SessionOf(d)) {
    PortSwitch port(d);
    s->DrawOwn(item);
  }
}

void Session::DrawOwn(int16_t item) {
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

void Session::Say(const std::string& text) {
  message_ = text;
  Redraw(kChooserMessageItem);
}

std::string Session::TypedName() const {
  Handle field = nullptr;
  GetDialogItem(dialog_, kChooserNameItem, nullptr, &field, nullptr);
  Str255 text;
  GetDialogItemText(field, text);
  return PStringToString(text);
}

// In the save dialog the keyboard goes to the name field or to the list;
// the list shows it has the keyboard by its active look.
void Session::SetListFocus(bool on) {
  if (setup_.kind != ChooserKind::kSave || listFocus_ == on) return;
  listFocus_ = on;
  typeAhead_.Reset();
  if (on) {
    SelectDialogItemText(dialog_, 0, 0, 0);
  } else {
    SelectDialogItemText(dialog_, kChooserNameItem, 0, 32767);
  }
}

Boolean Session::FilterOf(DialogPtr d, EventRecord* e, int16_t* itemHit) {
  Session* s = SessionOf(d);
  return s ? s->Filter(e, itemHit) : false;
}

Boolean Session::Filter(EventRecord* e, int16_t* itemHit) {
  switch (e->what) {
    case nullEvent:
      navigation_internal::WatchIdle(dialog_);
      return false;
    case mouseDown: {
      WindowPtr w = nullptr;
      if (FindWindow(e->where, &w) != inContent || w != dialog_) return false;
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
bool Session::Key(const EventRecord& e) {
  const auto ch = static_cast<unsigned char>(e.message & charCodeMask);
  const auto key = static_cast<UInt8>((e.message & keyCodeMask) >> 8);
  const bool command = (e.modifiers & cmdKey) != 0;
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
    if (setup_.kind != ChooserKind::kSave || !listFocus_ || !item || !item->isFolder) return false;
    OpenSelected();
    return true;
  }
  if (ch < 0x20 || ch == 0x7F) return false;
  if (!listFocus_) {
    if (!message_.empty()) Say("");
    return false;
  }
  if (browser_.SelectTyped(typeAhead_.Add(static_cast<char>(ch), e.when))) ShowSelection();
  return true;
}

// A click in the file list: the scroll bar scrolls, a cell selects its
// item (a dimmed one only beeps), a second click on it soon after opens it.
// True when the click asks for the default button.
bool Session::ClickFiles(Point local, const EventRecord& e) {
  SetListFocus(true);
  const Rect view = ChooserFilesView();
  if (!PtInRect(local, &view)) {
    LClick(local, e.modifiers, files_);
    return false;
  }
  ListBounds visible;
  GetListVisibleCells(files_, &visible);
  const int row = visible.top + (local.v - view.top) / kChooserCellHeight;
  const bool twice = row == clickRow_ && e.when - clickTick_ <= GetDblTime();
  clickRow_ = row;
  clickTick_ = e.when;
  typeAhead_.Reset();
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
  clickRow_ = -1;
  const ChooserItem* item = browser_.SelectedItem();
  if (item->isFolder) {
    OpenSelected();
    return false;
  }
  return setup_.kind == ChooserKind::kOpen;
}

void Session::ClickPlaces(Point local) {
  const Rect view = ChooserPlacesView();
  if (!PtInRect(local, &view)) return;
  const size_t row = static_cast<size_t>((local.v - view.top) / kChooserCellHeight);
  if (row >= placeList_.size()) return;
  Show(placeList_[row].vRefNum, placeList_[row].dirID);
}

void Session::ClickPopup() {
  const std::vector<FolderStep> steps = browser_.EnclosingFolders();
  if (steps.empty()) return;
  Str255 title = {0};
  MenuHandle menu = NewMenu(kFolderMenuID, title);
  if (!menu) return;
  for (const FolderStep& step : steps) {
    Str255 text;
    StringToPString(step.name.empty() ? std::string(" ") : step.name, text);
    AppendMenuItemText(menu, text);
  }
  const Rect box = ChooserItemRect(kChooserFolderPopupItem);
  Point corner{box.top, box.left};
  LocalToGlobal(&corner);
  const SInt32 choice = PopUpMenuSelect(menu, corner.v, corner.h, 1);
  DisposeMenu(menu);
  const int item = choice & 0xFFFF;
  if ((choice >> 16) != kFolderMenuID || item < 2 || item > static_cast<int>(steps.size())) return;
  // The folder left is selected in the one shown, as going up one does.
  const SInt32 below = steps[static_cast<size_t>(item - 2)].dirID;
  const FolderStep& to = steps[static_cast<size_t>(item - 1)];
  if (!Show(to.vRefNum, to.dirID)) return;
  for (size_t i = 0; i < browser_.Items().size(); ++i)
    if (browser_.Items()[i].isFolder && browser_.Items()[i].dirID == below) browser_.Select(static_cast<int>(i));
  ShowSelection();
}

bool Session::OpenSelected() {
  if (!browser_.OpenSelected()) return false;
  typeAhead_.Reset();
  Refill();
  return true;
}

void Session::Up() {
  if (!browser_.Up()) {
    SysBeep(1);
    return;
  }
  typeAhead_.Reset();
  const int kept = browser_.Selected();
  Refill();
  browser_.Select(kept);
  ShowSelection();
}

void Session::Desktop() {
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  if (!ChooserDesktop(&vRefNum, &dirID)) {
    SysBeep(1);
    return;
  }
  Show(vRefNum, dirID);
}

// The default button: true when the dialog has its answer.
bool Session::Accept() {
  const ChooserItem* item = browser_.SelectedItem();
  switch (setup_.kind) {
    case ChooserKind::kOpen:
      if (!item) {
        SysBeep(1);
        return false;
      }
      if (item->isFolder) {
        OpenSelected();
        return false;
      }
      answer_.chosen = item->spec;
      return true;
    case ChooserKind::kFolder:
      if (item && item->isFolder) {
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

bool Session::AcceptName() {
  const SaveNameVerdict verdict = CheckSaveName(browser_.VRefNum(), browser_.DirID(), TypedName());
  if (!verdict.refusal.empty()) {
    Say(verdict.refusal);
    SysBeep(1);
    SetListFocus(false);
    SelectDialogItemText(dialog_, kChooserNameItem, 0, 32767);
    return false;
  }
  if (verdict.exists && setup_.confirmReplacement &&
      !AskToReplace(PStringToString(verdict.file.name), browser_.FolderName())) {
    SelectDialogItemText(dialog_, kChooserNameItem, 0, 32767);
    return false;
  }
  Say("");
  answer_.chosen = verdict.file;
  answer_.replacing = verdict.exists;
  return true;
}

OSErr Session::Run(ChooserAnswer* answer) {
  if (!Build()) return memFullErr;
  ShowWindow(dialog_);
  SelectWindow(dialog_);
  int16_t hit = 0;
  bool done = false;
  while (!done) {
    ModalDialog(&Session::FilterOf, &hit);
    if (!IsDialogWindow(dialog_)) return userCanceledErr;
    if (hit == kChooserCancelItem) break;
    if (hit == kChooserDefaultItem) done = Accept();
    if (hit == kChooserNameItem) {
      SetListFocus(false);
      if (!message_.empty()) Say("");
    }
  }
  g_lastFolder = {browser_.VRefNum(), browser_.DirID()};
  if (!done) return userCanceledErr;
  *answer = answer_;
  return noErr;
}

}  // namespace

namespace navigation_test {
std::string ShownMessage(DialogPtr dialog) {
  const Session* s = SessionOf(dialog);
  return s ? s->Message() : std::string();
}
std::string ShownFolder(DialogPtr dialog) {
  const Session* s = SessionOf(dialog);
  return s ? s->Folder() : std::string();
}
void ForgetLastFolder() { g_lastFolder = {}; }
}  // namespace navigation_test

OSErr RunChooserDialog(const ChooserSetup& setup, ChooserAnswer* answer) {
  GrafPtr saved;
  GetPort(&saved);
  OSErr err;
  {
    Session session(setup);
    err = session.Run(answer);
  }
  SetPort(saved);
  return err;
}
