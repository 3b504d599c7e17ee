// The file lists editor ("FileLists", 'FILE'): the experimenter picks the
// files of a script's file sets through the choosers instead of typing
// their designations, in the dialog "FileLists" or, with "JustOne", by one
// chooser straight into the entry. Owns the option text of the call, the
// settings of the set read last and the full-name display setting.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "attributes/AttributeModules.h"
#include "attributes/EditorFrame.h"
#include "attributes/lists/ListsCommon.h"
#include "attributes/lists/ListsEditors.h"
#include "foundations/files/FileChoosers.h"
#include "foundations/files/FileRec.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "platform/files/FileChooser.h"
#include "platform/lists/List.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/services/DialogRunner.h"
#include "shell/startup/DefaultPaths.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/ArrowKeys.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/drawing/PopUpMenus.h"
#include "toolkit/dialogs/WindowPosition.h"

char runMods[256] = "";
SInt16 curType = kOneFile;
SInt16 curDirec = 0;
SInt16 splitName = 0;
SInt16 reverseNote = 0;
SInt16 file_position = 0;
SInt16 fullName = 0;
SInt16 g_ForSoundfile = 0;

using lists_detail::AttrFirst;
using lists_detail::HasAttr;

namespace {

constexpr const char* kTemplateName = "FileLists";
constexpr SInt16 kSetMenuID = 480;
// A menu item holds 50 bytes: the title, one blank and the length byte.
constexpr size_t kSetTitleMax = 48;
constexpr short kRowHeight = 16;

enum : short {
  kOK = 1,
  kFileList = 2,
  kSetPopUp = 4,
  kChange = 5,
  kAdd = 6,
  kRemove = 7,
  kFullNames = 8,
  kCancel = 9,
  kPreviousSet = 100,  // Option-up, not an item
  kNextSet = 101,      // Option-down
};

// Command-C and Command-period Cancel, -F full names, -O Change, -A Add, -R Remove.
const unsigned char kKeyMap[] = {'#', 'c', kCancel, 'C', kCancel, '.', kCancel, 'f', kFullNames, 'F', kFullNames,
                                 'o', kChange, 'O', kChange, 'a', kAdd, 'A', kAdd, 'r', kRemove, 'R', kRemove, 0};

// The sound types offered for a "SoundFile" title.
constexpr const char* kSoundTypes = "MacType FSSDjB1 Sd2fAIFCAIFF Pos 0";

// The type list of the set read last.
std::vector<OSType> fileTypes;

struct FilesDialog {
  DialogPtr dial = nullptr;
  ListHandle list = nullptr;
  ListDialogItemStruct listRec{};
  MenuHandle menu = nullptr;
  std::vector<EntryRef*> sets;  // held for the call
  short current = 0;            // the set shown, from 1
  bool locked = false;          // "Enable" false
};
FilesDialog files;

// ---- Options ---------------------------------------------------------------------------------

int Lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

// Where `word` occurs in the option text, letter case ignored; null when not.
const char* FindOption(const char* word) {
  const size_t n = std::strlen(word);
  for (const char* p = runMods; *p; ++p) {
    size_t i = 0;
    while (i < n && p[i] && Lower(p[i]) == Lower(word[i])) ++i;
    if (i == n) return p;
  }
  return nullptr;
}

bool EndsTypeList(char c) { return c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ':'; }

OSType TypeOf(const char* four) {
  const auto* c = reinterpret_cast<const unsigned char*>(four);
  return (OSType(c[0]) << 24) | (OSType(c[1]) << 16) | (OSType(c[2]) << 8) | OSType(c[3]);
}

// The types written back to back after "MacType" in the option text.
std::vector<OSType> OptionTypes(const char* at) {
  std::vector<OSType> types;
  const char* p = at + std::strlen("MacType");
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ':') ++p;
  for (;;) {
    if (*p == '\'') ++p;
    if (EndsTypeList(*p)) break;
    // A type may hold a blank after its first character ('jB1 ').
    if (!p[1] || !p[2] || !p[3]) break;
    types.push_back(TypeOf(p));
    p += 4;
    if (*p == '\'') ++p;
  }
  return types;
}

// ---- Sets ------------------------------------------------------------------------------------

std::vector<std::string> Tokens(EntryRef* ref) {
  std::vector<std::string> out;
  SInt16 n = 0;
  TokenValue* toks = GetToksWithVersions(ref, &n, nullptr);
  for (SInt16 i = 0; toks && i < n; ++i) out.emplace_back(toks[i].result.string ? toks[i].result.string : "");
  if (toks) FreeToks(toks, n);
  return out;
}

void SetToken(EntryRef* set, SInt16 which, const std::string& text) {
  std::vector<char> t(text.begin(), text.end());
  t.push_back(0);
  SInt16 count = CountTokens(set);
  if (which > count) {
    char empty[] = "";
    FillToksUpTo(set, which, empty);
    count = CountTokens(set);
  }
  if (which < count)
    SetATok(set, which, t.data());
  else
    AddATok(set, -1, 0, t.data());
}

void InsertToken(EntryRef* set, SInt16 which, const std::string& text) {
  std::vector<char> t(text.begin(), text.end());
  t.push_back(0);
  if (which >= CountTokens(set))
    AddATok(set, -1, 0, t.data());
  else
    AddATok(set, which, 0, t.data());
}

// Where the last part of a designation starts: after the last ":" that
// more text follows, so a folder keeps its final ":".
size_t LastPartStart(const std::string& designation) {
  if (designation.size() < 2) return 0;
  const size_t colon = designation.rfind(':', designation.size() - 2);
  return colon == std::string::npos ? 0 : colon + 1;
}

std::string BeforeAt(const std::string& text) {
  std::string out = text.substr(0, text.find('@'));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The set's title: "Title", else "ItemName", else the entry's name.
std::string GetEntryTitle(EntryRef* set) {
  std::string title;
  if (AttrFirst(set, "Title", &title) || AttrFirst(set, "ItemName", &title)) return title;
  return lists_detail::NameOf(set);
}

// Set n of the menu, from 1; null outside.
EntryRef* GetTheEntry(short n) {
  if (n < 1 || n > static_cast<short>(files.sets.size())) return nullptr;
  return files.sets[n - 1];
}

// The set entries (the entry's references, or the entry itself with
// "OnlyOneSet") and the set menu of their titles; false when there is none.
bool MakeListMenu(EntryRef* entry, bool onlyOne) {
  files.sets.clear();
  if (onlyOne) {
    files.sets.push_back(entry);
  } else {
    SInt16 n = 0;
    TokenValue* refs = GetRefsWithVersions(entry, &n, nullptr);
    for (SInt16 i = 0; refs && i < n; ++i)
      if (refs[i].flags == reference_tok_info && refs[i].result.ref) files.sets.push_back(refs[i].result.ref);
    if (refs) FreeToks(refs, n);
  }
  for (EntryRef* r : files.sets) UntrashRef(r);
  if (files.sets.empty()) return false;
  Str255 title;
  CopyCStringToPascal("FileList", title);
  files.menu = NewMenu(kSetMenuID, title);
  for (size_t i = 0; i < files.sets.size(); ++i) {
    std::string text = GetEntryTitle(files.sets[i]);
    if (text.size() > kSetTitleMax) text.resize(kSetTitleMax);
    text += ' ';
    Str255 blank;
    CopyCStringToPascal(" ", blank);
    AppendMenu(files.menu, blank);  // the text is set apart so its characters are not read as menu marks
    StringToPString(text, title);
    SetMenuItemText(files.menu, static_cast<SInt16>(i + 1), title);
  }
  return true;
}

// Reads a set's settings in their order: types, kind, dialog, split,
// notation, position.
void SetTypes(EntryRef* set) {
  fileTypes.clear();
  if (HasAttr(set, "MacType")) {
    for (std::string t : Tokens(LocateAttrib(set, "MacType"))) {
      if (!t.empty() && t[0] == '\'') t.erase(0, 1);
      if (t.size() < 4 || fileTypes.size() == 4) continue;
      fileTypes.push_back(TypeOf(t.c_str()));
    }
  } else if (const char* at = FindOption("MacType")) {
    fileTypes = OptionTypes(at);
  }

  std::string kind;
  const char* kindName = HasAttr(set, "FileType") ? "FileType" : HasAttr(set, "Type") ? "Type" : nullptr;
  if (kindName) {
    AttrFirst(set, kindName, &kind);
    const char c = kind.empty() ? 0 : kind[0];
    curType = (c == 'D' || c == 'd') ? kFolder : (c && std::strchr("MmUu", c)) ? kSeveralFiles : kOneFile;
  } else {
    curType = FindOption("Dir") ? kFolder : (FindOption("Mult") || FindOption("Unlock")) ? kSeveralFiles : kOneFile;
  }

  std::string mode;
  if (HasAttr(set, "Mode")) {
    AttrFirst(set, "Mode", &mode);
    const char c = mode.empty() ? 0 : mode[0];
    if (c && std::strchr("CFNPcfnp", c)) curDirec = 1;
    if (c && std::strchr("GSTYgsty", c)) curDirec = 0;
  } else {
    curDirec = (FindOption("Put") || FindOption("Create")) ? 1 : 0;
  }

  splitName = AttribIsTrue(set, "SplitName") ? 1 : 0;
  if (!splitName) {
    if (HasAttr(set, "ReverseNotation"))
      reverseNote = AttribIsTrue(set, "ReverseNotation") ? 1 : 0;
    else
      reverseNote = FindOption("Reverse") ? 1 : 0;
  }

  file_position = 0;
  if (const char* at = FindOption("Pos")) {
    short pos = 0;
    if (std::sscanf(at + 3, "%hd", &pos) == 1) file_position = std::max<short>(pos, 0);
  }
}

// The system-modal bracket around a chooser, closed on every way out.
struct SystemModal {
  SystemModal() { StartSystemModal(); }
  ~SystemModal() { EndSystemModal(); }
  SystemModal(const SystemModal&) = delete;
  SystemModal& operator=(const SystemModal&) = delete;
};

// The chosen item as the script writes it; an item that cannot be
// written so is reported and nothing is written.
bool Designate(const FSSpec& spec, std::string* designation) {
  FileRec rec{};
  char text[kFileStrSize];
  if (FSSpecToFileRec(&spec, &rec) != noErr || FileRec2Str(text, &rec, reverseNote, sizeof text) != noErr) {
    MsgPrint("FileLists", 2, "The chosen item cannot be written as a file designation.", 18, LogFP);
    return false;
  }
  *designation = text;
  return true;
}

// The folder chooser; the folder's designation ends in ":", and one lying
// directly in the script's folder starts with ":" too.
bool DoDirectory(const std::string& prompt, std::string* designation) {
  ChooseFolderRequest request;
  request.prompt = prompt;
  FSSpec chosen{};
  {
    SystemModal modal;
    if (CurrentFileChooser().ChooseFolder(request, &chosen) != noErr) return false;
  }
  if (!Designate(chosen, designation)) return false;
  if (designation->find("::") == std::string::npos && chosen.vRefNum == defaultVRefNum &&
      chosen.parID == defaultProjectDir)
    designation->insert(0, ":");
  *designation += ':';
  return true;
}

// Runs the set's chooser: the designation of the chosen item and the text
// its row shows; false when cancelled.
bool DoEntry(EntryRef* set, std::string* designation, std::string* display) {
  const std::string prompt = "Set " + GetEntryTitle(set);
  if (curType == kFolder) {
    if (!DoDirectory(prompt, designation)) return false;
  } else {
    NavDialogOptions options;
    NavGetDefaultDialogOptions(&options);
    StringToPString(prompt, options.message);
    NavReplyRecord reply;
    FSSpec spec{};
    if (curDirec == 1) {
      SystemModal modal;
      const OSErr r = NavDesignateFile(&reply, kUnknownFileType, kUnknownFileType, nullptr, &options, nullptr);
      if (r != 0 && r != 2) return false;
    } else {
      // An empty type list shows every file.
      NavTypeListHandle types = NewNavTypeList('****', static_cast<SInt16>(fileTypes.size()), fileTypes.data());
      SystemModal modal;
      const OSErr r = NavChooseOneFile(&reply, types, &options, nullptr, nullptr, nullptr, nullptr);
      if (types) DisposeHandle(reinterpret_cast<Handle>(types));
      if (r != noErr) return false;
    }
    if (NavGetFileSpec(&spec, &reply) != noErr || !Designate(spec, designation)) return false;
  }
  *display = fullName ? *designation : designation->substr(LastPartStart(*designation));
  return true;
}

// The row text of file `row` of the set's tokens.
std::string RowText(const std::vector<std::string>& toks, size_t row) {
  if (splitName) {
    const std::string first = 2 * row < toks.size() ? toks[2 * row] : "";
    const std::string second = 2 * row + 1 < toks.size() ? toks[2 * row + 1] : "";
    return fullName ? first + second : second;
  }
  const std::string& tok = toks[row];
  if (fullName) return tok;
  if (reverseNote) return BeforeAt(tok);
  return tok.substr(LastPartStart(tok));
}

size_t FileCount(EntryRef* set) {
  const size_t n = Tokens(set).size();
  return splitName ? (n + 1) / 2 : n;
}

void SetRowText(short row, const std::string& text) {
  const std::string cut = text.substr(0, 255);
  LSetCell(cut.data(), static_cast<int16_t>(cut.size()), Cell{row, 0}, files.list);
}

void Enable(short item, bool on) { EnableDItem(files.dial, item, on ? 1 : 0); }

// The first selected row, -1 without one.
short OnCell() {
  Cell cell{0, 0};
  return LGetSelect(true, &cell, files.list) ? cell.v : -1;
}

// Remove follows the selection; Change needs a file to change.
void CheckSetAndRemove() {
  if (files.locked) return;
  const short count = static_cast<short>(FileCount(GetTheEntry(files.current)));
  const bool selected = OnCell() >= 0;
  Enable(kRemove, selected && count > 0);
  // A set of one file per token can always be given its first file.
  Enable(kChange, selected || count == 1 || (count == 0 && curType != kSeveralFiles));
}

// Fills the list for set `n` and shows the buttons its settings allow.
void CreateDialog(short n) {
  files.current = n;
  EntryRef* set = GetTheEntry(n);
  SetTypes(set);
  const std::vector<std::string> toks = Tokens(set);
  const short rows = static_cast<short>(splitName ? (toks.size() + 1) / 2 : toks.size());
  LSetDrawingMode(false, files.list);
  LDelRow(0, 0, files.list);
  if (rows) LAddRow(rows, 0, files.list);
  for (short r = 0; r < rows; ++r) SetRowText(r, RowText(toks, static_cast<size_t>(r)));
  if (rows) LSetSelect(true, Cell{0, 0}, files.list);
  LSetDrawingMode(true, files.list);
  UpdateDialogList(files.dial, kFileList);

  std::string enable;
  files.locked = HasAttr(set, "Enable") && AttrFirst(set, "Enable", &enable) && lists_detail::IsFalseWord(enable);
  VisDItem(files.dial, kChange, !files.locked);
  VisDItem(files.dial, kAdd, !files.locked && curType == kSeveralFiles);
  VisDItem(files.dial, kRemove, !files.locked && curType == kSeveralFiles);
  if (!files.locked) {
    Enable(kChange, rows > 0 || curType != kSeveralFiles);
    Enable(kRemove, rows > 0);
  }
}

// The pop-up box of the set menu: the current set's title and a triangle.
void Files_DrawMenu(DialogPtr dial, int16_t which) {
  if (files.menu) DrawPopUpMenu(dial, files.menu, which, files.current);
}

// The set chosen from the pop-up, or 0.
short Files_PopUpMenu() {
  const SInt32 choice = ClickPopUpMenu(files.dial, files.menu, kSetPopUp, 0, files.current);
  return static_cast<short>(choice & 0xFFFF);
}

// Redraws the pop-up box with the title of the set shown.
void UpdateFindDial() {
  Rect box{};
  GetDItemRect(files.dial, kSetPopUp, &box);
  InvalWindowRect(files.dial, &box);
  Files_DrawMenu(files.dial, kSetPopUp);
  OutlineDefault(files.dial);
}

// Option with an arrow steps through the sets; every other event goes to
// the dialog key filter.
Boolean LookForOption(WindowPtr wind, EventRecord* event, int16_t* hit) {
  if (event->what == keyDown && (event->modifiers & optionKey)) {
    const Arrow arrow = ArrowOfKeyCode(static_cast<short>((event->message & keyCodeMask) >> 8));
    if (arrow == Arrow::kUp || arrow == Arrow::kDown) {
      *hit = arrow == Arrow::kUp ? kPreviousSet : kNextSet;
      return true;
    }
  }
  return KeyFilter(GetDialogFromWindow(wind), event, hit);
}

// Shows set n when it exists.
void DoSet(short n) {
  if (n < 1 || n > static_cast<short>(files.sets.size()) || n == files.current) return;
  CreateDialog(n);
  UpdateFindDial();
}

// Change: a file for the selected row (the first when none is).
void DoChange() {
  EntryRef* set = GetTheEntry(files.current);
  short row = OnCell();
  if (row < 0) row = 0;
  std::string designation, display;
  if (!DoEntry(set, &designation, &display)) return;
  const size_t cut = LastPartStart(designation);
  if (splitName) {
    SetToken(set, static_cast<SInt16>(2 * row), designation.substr(0, cut));
    SetToken(set, static_cast<SInt16>(2 * row + 1), designation.substr(cut));
  } else {
    SetToken(set, row, designation);
  }
  ListBounds bounds{};
  GetListDataBounds(files.list, &bounds);
  if (row >= bounds.bottom) LAddRow(1, bounds.bottom, files.list);
  SetRowText(row, RowText(Tokens(set), static_cast<size_t>(row)));
  LSetSelect(true, Cell{row, 0}, files.list);
  CheckSetAndRemove();
}

// Add: a file appended as a new row.
void DoAdd() {
  EntryRef* set = GetTheEntry(files.current);
  std::string designation, display;
  if (!DoEntry(set, &designation, &display)) return;
  const short row = static_cast<short>(FileCount(set));
  const size_t cut = LastPartStart(designation);
  if (splitName) {
    InsertToken(set, static_cast<SInt16>(2 * row), designation.substr(0, cut));
    InsertToken(set, static_cast<SInt16>(2 * row + 1), designation.substr(cut));
  } else {
    InsertToken(set, row, designation);
  }
  LAddRow(1, row, files.list);
  SetRowText(row, RowText(Tokens(set), static_cast<size_t>(row)));
  DeselectExceptThisCell(Cell{row, 0}, files.list);
  LSetSelect(true, Cell{row, 0}, files.list);
  CheckSetAndRemove();
}

// Remove: the selected row with its token, or both of its pair.
void DoRemove() {
  EntryRef* set = GetTheEntry(files.current);
  const short row = OnCell();
  if (row < 0) return;
  if (splitName) {
    KillATok(set, static_cast<SInt16>(2 * row + 1), 1);
    KillATok(set, static_cast<SInt16>(2 * row), 1);
  } else {
    KillATok(set, row, 1);
  }
  LDelRow(1, row, files.list);
  CheckSetAndRemove();
}

// The "JustOne" road: one file into the entry at the "Pos" position.
SInt16 SetJustOne(DCODParams* params) {
  EntryRef* entry = params->entry;
  SetTypes(entry);
  std::string designation, display;
  if (!DoEntry(entry, &designation, &display)) return 0;
  if (splitName) {
    const size_t cut = LastPartStart(designation);
    SetToken(entry, file_position, designation.substr(0, cut));
    SetToken(entry, static_cast<SInt16>(file_position + 1), designation.substr(cut));
  } else {
    SetToken(entry, file_position, designation);
  }
  return 1;
}

SInt16 JustOneFile(DCODParams* params) {
  const std::string title = params->title ? params->title : "";
  g_ForSoundfile = title.find("SoundFile") != std::string::npos ? 1 : 0;
  if (g_ForSoundfile && !HasAttr(params->entry, "MacType")) {
    char* at = const_cast<char*>(FindOption("MacType"));
    if (at) {
      const size_t keep = static_cast<size_t>(at - runMods);
      nstrcpy_(at, kSoundTypes, static_cast<SInt32>(sizeof runMods - keep));
    }
  }
  return SetJustOne(params);
}

bool JustOneSet(EntryRef* entry) { return FindOption("JustOne") || AttribIsTrue(entry, "JustOne"); }

void FreeFilesDialog() {
  if (files.list) {
    RemoveListLink(files.list);
    LDispose(files.list);
  }
  if (files.menu) {
    DeleteMenu(kSetMenuID);
    DisposeMenu(files.menu);
  }
  if (files.dial) CloseNamedDialog(files.dial, kTemplateName);
  for (EntryRef* r : files.sets) TrashRef(r);
  files = FilesDialog{};
}

// A cancel unwinding through the dialog closes it as Cancel does.
void CloseOnCancel(LogicalAddress) { FreeFilesDialog(); }

short RunFilesDialog(DCODParams* params) {
  const bool onlyOne = FindOption("OnlyOneSet") || AttribIsTrue(params->entry, "OnlyOneSet");
  if (!MakeListMenu(params->entry, onlyOne)) {
    for (EntryRef* r : files.sets) TrashRef(r);
    files = FilesDialog{};
    return -1;
  }
  InsertMenu(files.menu, -1);
  files.dial = OpenNamedDialog(kTemplateName, 0);
  if (!files.dial) {
    FreeFilesDialog();
    return kCancel;
  }
  PushCancelProc(CloseOnCancel, nullptr);
  DialogPtr dial = files.dial;
  SetDialogDefaultItem(dial, kOK);
  Rect box{};
  GetDItemRect(dial, kFileList, &box);
  files.list = CreateList(dial, &box, 0, 1, static_cast<short>(box.right - box.left - kListScrollStrip), kRowHeight,
                          nullptr, 0);
  InitListRecord(&files.listRec, files.list, nullptr);
  files.listRec.moveable = 0;
  (*files.list)->selFlags = lOnlyOne;
  LinkListInDialog(dial, kFileList, files.list);
  SetDItemProc(dial, kSetPopUp, Files_DrawMenu);
  fullName = 1;
  SetDItemValue(dial, kFullNames, fullName);
  CreateDialog(1);
  if (params->title) {
    Str255 title;
    StringToPString(std::string(params->title).substr(0, 255), title);
    SetWTitle(dial, title);
  }
  CenterDial(dial, -1, -1);
  ShowWindow(dial);
  keyMapping = kKeyMap;
  lists_detail::NoteItem(dial, 0);

  short item = 0;
  for (;;) {
    item = 0;
    ZYMModalDialog(LookForOption, &item);
    if (item == 0) continue;  // an event of the window that hit nothing
    if (item == kOK || item == kCancel) break;
    switch (item) {
      case kFileList:
        if (files.locked) break;
        if (files.listRec.hitFlag & kListHitOpened) {
          files.listRec.hitFlag = 0;
          DoChange();
        }
        CheckSetAndRemove();
        break;
      case kSetPopUp:
        DoSet(Files_PopUpMenu());
        break;
      case kPreviousSet:
        DoSet(static_cast<short>(files.current - 1));
        break;
      case kNextSet:
        DoSet(static_cast<short>(files.current + 1));
        break;
      case kChange:
        if (!files.locked) DoChange();
        break;
      case kAdd:
        if (!files.locked) DoAdd();
        break;
      case kRemove:
        if (!files.locked) DoRemove();
        break;
      case kFullNames: {
        fullName = fullName ? 0 : 1;
        SetDItemValue(dial, kFullNames, fullName);
        const short row = OnCell();
        const short shown = files.current;
        files.current = 0;
        CreateDialog(shown);
        LSetSelect(false, Cell{0, 0}, files.list);
        if (row >= 0) LSetSelect(true, Cell{row, 0}, files.list);
        CheckSetAndRemove();
        break;
      }
      default:
        break;
    }
    lists_detail::NoteItem(dial, item);
  }
  PopCancelProc();
  FreeFilesDialog();
  return item;
}

SInt16 FilesRun(DCODParams* params, const char* options) {
  nstrcpy_(runMods, options ? options : "", sizeof runMods);
  if (JustOneSet(params->entry)) {
    params->returnValue = JustOneFile(params);
    return 1;
  }
  const short item = RunFilesDialog(params);
  if (item < 0) return 0;  // no set: not answered
  params->returnValue = item == kOK ? 1 : 0;
  return 1;
}

}  // namespace

SInt16 FilesMain(SInt32 msg, SInt16, void* data, SInt32) { return EditorFrameMain(msg, data, 'FILE', true, FilesRun); }

namespace lists_test {

void ResetState() {
  runMods[0] = 0;
  curType = kOneFile;
  curDirec = 0;
  splitName = 0;
  reverseNote = 0;
  file_position = 0;
  fullName = 0;
  g_ForSoundfile = 0;
  fileTypes.clear();
  typeMenuCurrent = 2;
}

}  // namespace lists_test
