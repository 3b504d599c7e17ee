// The scripts dialog (see the header): its two lists and their cells, the
// restore copies of the project's scripts, and what OK and Cancel keep.
#include "shell/scripts/ScriptsDialog.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "foundations/lists/ListUtils.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/controls/Control.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/port/Port.h"
#include "platform/lists/List.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "script/model/ScriptErrors.h"
#include "shell/scripts/Autoload.h"
#include "shell/scripts/ExperimentList.h"
#include "shell/scripts/ExperimentMenu.h"
#include "shell/scripts/ProjectScripts.h"
#include "shell/startup/DefaultPaths.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"

namespace {

// Runs the modal dialog that edits a project's scripts and experiments, working directly on the
// home resource file and on the experiment list in memory. Undo rests on two copies made at the
// start: a second experiment list, and a copy of the script records under another type, written to
// disk before the user can act. OK drops the copies and stores the edited list, while Cancel puts
// both back. The loop handles one hit per pass, then compares the selections with those last seen
// and refreshes what depends on them. Copies left by an unfinished run are restored before the
// next begins.
enum : short {
  kOK = 1,
  kDefaultOutline = 2,
  kDesignation = 4,
  kScriptList = 5,
  kExpList = 6,
  kRemove = 7,
  kAdd = 8,
  kDeactivate = 9,
  kActivate = 10,
  kProjectName = 12,
  kStartup = 13,
  kCancel = 14,
  kMakeCurrent = 199,  // asked for by a click in the script list
};

constexpr unsigned char kStartupMark = 0xA5;   // bullet
constexpr unsigned char kCurrentMark = 0xC3;   // check mark
constexpr unsigned char kInactiveMark = 0xD7;  // lozenge
constexpr unsigned char kActiveMark = '*';
// Bytes 1 and 2 hold the place of an absent mark. SpecText moves the pen over them instead of
// drawing, which keeps the names roughly in line.
constexpr unsigned char kNoStartupMark = 1;
constexpr unsigned char kNoCurrentMark = 2;
// Pen movement for bytes 1 and 2, indexed by the byte less one: 7 for an absent start-up mark, 11
// for an absent current mark.
constexpr short extra_sizes[2] = {7, 11};
// A click this far from the window's left edge is on the marks.
constexpr short kMarkColumnEnd = 39;
constexpr int kRowTextMax = 400;
constexpr short kRowHeight = 14;
constexpr unsigned short kRefuseFlags = 18;

// Command-keys only, then the universal filter (lists, type-ahead).
const unsigned char kScriptsKeys[] = {'*', 's', kActivate, '.', kCancel, 'w', kCancel, 'h', kDeactivate,
                                      'o', kAdd, 'a', kAdd, 'm', kStartup, 'n', kStartup, 0, 0};

// Called with 0 before the loop and then with the item hit after a pass that does not end the
// dialog.
scriptsdialog_test::PassHook passHook;

// Holds one run of the dialog. `rowIds` runs parallel to the rows of the script list and
// `expIndex` to those of the experiment list, so a row and its entry must come and go together.
struct ScriptsState {
  DialogPtr dial = nullptr;
  ListHandle scripts = nullptr;
  ListHandle exps = nullptr;
  ListDialogItemStruct record{};  // shared by both lists
  QDProcs procs{};
  // The list as it was at opening, owned here until Accept frees it or Cancel hands it back to
  // `exList`.
  ZYMList saved = nullptr;
  std::vector<SInt16> rowIds;    // 'CONF' id of each script row
  std::vector<SInt16> expIndex;  // working-list index of each experiment row
  short scriptSel = -1;
  short expSel = -1;
  // The values at opening let Accept skip writing what did not change. A start-up id of 0 means
  // none; a current id of -1 means none.
  SInt16 startupAtOpen = 0;
  SInt16 startup = 0;
  SInt16 currentAtOpen = -1;
  SInt16 current = -1;
  SInt32 scriptClick = 0;  // click times already seen
  SInt32 expClick = 0;
};

// The 2-byte 'stup' 0 through the chain; 0 when missing.
SInt16 ReadStartupID() {
  Handle h = GetResource('stup', 0);
  if (!h) return 0;
  SInt16 id = 0;
  if (GetHandleSize(h) >= 2)
    id = static_cast<SInt16>((static_cast<unsigned char>((*h)[0]) << 8) | static_cast<unsigned char>((*h)[1]));
  ReleaseResource(h);
  return id;
}

void WriteStartupID(SInt16 id) {
  Handle h = GetResource('stup', 0);
  if (!h) {
    h = NewHandleClear(2);
    if (!h) return;
    Str255 name;
    c2pstrcpy(name, "Startup script");
    // AddResource adds to the current resource file, so the home file has to be current first.
    UseResFile(HomeResource);
    AddResource(h, 'stup', 0, name);
    if (ResError() != noErr) {
      DisposeHandle(h);
      return;
    }
  }
  if (GetHandleSize(h) < 2) SetHandleSize(h, 2);
  // A handle that could not grow is left alone. Otherwise the id goes in high byte first, the
  // order ReadStartupID expects: 300 becomes 0x01 0x2C.
  if (GetHandleSize(h) < 2) return;
  (*h)[0] = static_cast<char>(static_cast<UInt16>(id) >> 8);
  (*h)[1] = static_cast<char>(id);
  ChangedResource(h);
  WriteResource(h);
  UpdateResFile(HomeResFile(h));
}

// The 'CONF' id of the script of the experiment that 'CUR#' 401 names;
// -1 when that position is beyond the list.
SInt16 ReadCurrentScriptID() {
  // The stored position counts from 0, so 2 is the third record. A missing or short resource
  // leaves 0, the first record.
  SInt16 position = 0;
  if (Handle h = GetAResource('CUR#', 401)) {
    if (GetHandleSize(h) >= 2)
      position =
          static_cast<SInt16>((static_cast<unsigned char>((*h)[0]) << 8) | static_cast<unsigned char>((*h)[1]));
    ReleaseResource(h);
  }
  ZYMList list = ExList();
  if (position < 0 || position >= list->count) return -1;
  return static_cast<ExpStruct*>(GetFromList(list, position))->confRef;
}

// Collects the handles before the caller changes anything, because indexes shift on removal: with
// three resources, removing number 1 makes number 2 the new 1. Only the current resource file is
// searched.
std::vector<Handle> ResourcesOf(ResType type) {
  std::vector<Handle> found;
  const SInt16 n = Count1Resources(type);
  for (SInt16 i = 1; i <= n; ++i)
    if (Handle h = Get1IndResource(type, i)) found.push_back(h);
  return found;
}

void RemoveAll(ResType type) {
  for (Handle h : ResourcesOf(type)) {
    RemoveResource(h);
    DisposeHandle(h);
  }
}

// Every 'TSCN' becomes the 'CONF' of its id and name again, after the
// 'CONF' records of the dialog went.
void CopiesBackToScripts() {
  RemoveAll(kConfigType);
  for (Handle h : ResourcesOf(kScriptCopyType)) {
    SInt16 id;
    ResType type;
    Str255 name;
    GetResInfo(h, &id, &type, name);
    // Detaching frees the block to be added again under the other type. The copy's own entry stays
    // in the map, so it is fetched by its id and removed separately.
    DetachResource(h);
    if (Handle old = Get1Resource(kScriptCopyType, id)) {
      RemoveResource(old);
      DisposeHandle(old);
    }
    AddResource(h, kConfigType, id, name);
    if (ResError() != noErr) DisposeHandle(h);
  }
  UpdateResFile(HomeResource);
}

std::string ResName(Handle h, SInt16* id) {
  ResType type;
  Str255 name;
  GetResInfo(h, id, &type, name);
  return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

void SetCellText(ListHandle list, short row, const std::string& text) {
  LSetCell(text.data(), static_cast<int16_t>(text.size()), Cell{row, 0}, list);
}

std::string CellText(ListHandle list, short row) {
  char buffer[kRowTextMax];
  // Goes in as the room in the buffer and comes back as the length of the cell's text; anything
  // past 400 bytes is cut.
  int16_t len = sizeof buffer;
  LGetCell(buffer, &len, Cell{row, 0}, list);
  return std::string(buffer, static_cast<size_t>(len < 0 ? 0 : len));
}

// Row layout: start-up mark in byte 0, current mark in byte 1, a space, then the name from byte 3.
// SetMark, RemoveScript and MatchStartOfWord count on these positions.
std::string ScriptRowText(const ScriptsState& s, SInt16 id, const std::string& name) {
  std::string text;
  text += static_cast<char>(id == s.startup ? kStartupMark : kNoStartupMark);
  text += static_cast<char>(id == s.current ? kCurrentMark : kNoCurrentMark);
  text += ' ';
  return text + name;
}

void SetMark(ListHandle list, short row, int at, unsigned char mark) {
  std::string text = CellText(list, row);
  if (static_cast<int>(text.size()) <= at) return;
  text[static_cast<size_t>(at)] = static_cast<char>(mark);
  SetCellText(list, row, text);
}

short AppendRow(ListHandle list, const std::string& text) {
  ListBounds bounds{};
  GetListDataBounds(list, &bounds);
  // `bottom` is one past the last row, so the new row goes at the end: with rows 0 to 4 it is 5.
  const short row = LAddRow(1, bounds.bottom, list);
  SetCellText(list, row, text);
  return row;
}

ListHandle MakeList(ScriptsState& s, short item) {
  Rect box{};
  GetDItemRect(s.dial, item, &box);
  ListHandle list = CreateList(s.dial, &box, 0, 1, static_cast<short>(box.right - box.left - kListScrollStrip),
                               kRowHeight, nullptr, 0);
  if (!list) return nullptr;
  SetListSelectionFlags(list, lOnlyOne);
  // Both lists share this record, so a hit in either shows in the same `hitFlag`.
  InitListRecord(&s.record, list, nullptr);
  s.record.moveable = 0;
  s.record.CompareProc = MatchStartOfWord;
  LinkListInDialog(s.dial, item, list);
  return list;
}

void SelectOnly(ListHandle list, short row) {
  Cell c{0, 0};
  // LGetSelect searches onward from the cell it is given, so the search starts again at the top
  // until no row is selected. A `row` of -1 then leaves the list without a selection.
  while (LGetSelect(true, &c, list)) {
    LSetSelect(false, c, list);
    c = Cell{0, 0};
  }
  if (row >= 0) LSetSelect(true, Cell{row, 0}, list);
}

void ShowDesignation(DialogPtr dial, SInt16 id) {
  std::string text;
  if (Handle h = Get1Resource(kConfigType, id)) {
    const Size n = GetHandleSize(h);
    text.assign(*h, static_cast<size_t>(n > 0 ? n : 0));
    // Cuts the padding after the NUL: a 1000-byte block holding 20 characters shrinks to 20.
    text.resize(std::strlen(text.c_str()));
    ReleaseResource(h);
  }
  Str255 p;
  c2pstrcpy(p, text.substr(0, 255).c_str());
  SetDItemText(dial, kDesignation, p);
}

// Goes from a visible row to its record in the working list: with `expIndex` {2, 5}, row 1 is
// record 5. No selection (-1) or a row past the end gives null. Callers change the record through
// this pointer, which edits the list in place.
ExpStruct* WorkingRecord(const ScriptsState& s, short row) {
  if (row < 0 || row >= static_cast<short>(s.expIndex.size())) return nullptr;
  return static_cast<ExpStruct*>(GetFromList(exList, s.expIndex[static_cast<size_t>(row)]));
}

void FillExperiments(ScriptsState& s) {
  // A count of 0 makes LDelRow delete all rows, so `expIndex` and the selection are reset with
  // them.
  LDelRow(0, 0, s.exps);
  s.expIndex.clear();
  s.expSel = -1;
  EnableDItem(s.dial, kDeactivate, 0);
  EnableDItem(s.dial, kActivate, 0);
  if (s.scriptSel < 0) {
    EnableDItem(s.dial, kRemove, 0);
    EnableDItem(s.dial, kStartup, 0);
    ChangeTitle(s.dial, kStartup, ConstantString(ZYM_SHELL_MESSAGES, __sgm_msb, "Make Start-up Script"));
    SetDItemText(s.dial, kDesignation, reinterpret_cast<const unsigned char*>(""));
    return;
  }
  const SInt16 id = s.rowIds[static_cast<size_t>(s.scriptSel)];
  EnableDItem(s.dial, kRemove, 1);
  EnableDItem(s.dial, kStartup, 1);
  ChangeTitle(s.dial, kStartup,
              id == s.startup ? ConstantString(ZYM_SHELL_MESSAGES, __sgm_nsb, "No Start-up Script")
                              : ConstantString(ZYM_SHELL_MESSAGES, __sgm_msb, "Make Start-up Script"));
  for (SInt16 i = 0; i < exList->count; ++i) {
    const auto* rec = static_cast<ExpStruct*>(GetFromList(exList, i));
    if (rec->confRef != id) continue;
    char text[64];
    // The same three-byte lead as a script row: the mark sits in byte 1, where SetMark changes it,
    // and the name starts at byte 3 for type-ahead.
    std::snprintf(text, sizeof text, " %c %s", rec->active ? kActiveMark : kInactiveMark, rec->name);
    AppendRow(s.exps, text);
    s.expIndex.push_back(i);
  }
  ShowDesignation(s.dial, id);
}

// At most one of the two buttons is enabled, the one that would change the selected record;
// without a selection both are off.
void FollowExperimentSelection(ScriptsState& s) {
  ExpStruct* rec = WorkingRecord(s, s.expSel);
  EnableDItem(s.dial, kDeactivate, rec && rec->active ? 1 : 0);
  EnableDItem(s.dial, kActivate, rec && !rec->active ? 1 : 0);
}

void Activate(ScriptsState& s) {
  ExpStruct* rec = WorkingRecord(s, s.expSel);
  if (!rec || rec->active) return;
  ExpStruct probe = *rec;
  // The comparison is switched for this one search and put back before the result is acted on,
  // because later searches use the same list.
  exList->compare = ExEnabledNameOnly;
  const bool clash = IsInList(exList, &probe) >= 0;
  exList->compare = ExCompare;
  if (clash) {
    char text[512];
    std::snprintf(text, sizeof text,
                  ConstantString(ZYM_SHELL_MESSAGES, __sgm_sanact, "Another active experiment is named \"%.100s\"."),
                  probe.name);
    MsgPrint(GlobalString(sc_FILE_ERROR), 7, text, kRefuseFlags, nullptr);
    return;
  }
  rec->active = 1;
  SetMark(s.exps, s.expSel, 1, kActiveMark);
  EnableDItem(s.dial, kDeactivate, 1);
  EnableDItem(s.dial, kActivate, 0);
}

void Deactivate(ScriptsState& s) {
  ExpStruct* rec = WorkingRecord(s, s.expSel);
  if (!rec) return;
  rec->active = 0;
  SetMark(s.exps, s.expSel, 1, kInactiveMark);
  EnableDItem(s.dial, kDeactivate, 0);
  EnableDItem(s.dial, kActivate, 1);
}

// -1 when no row has the id, as when no script is marked or the marked one is gone; callers then
// have no old mark to clear.
short RowOfID(const ScriptsState& s, SInt16 id) {
  for (size_t i = 0; i < s.rowIds.size(); ++i)
    if (s.rowIds[i] == id) return static_cast<short>(i);
  return -1;
}

// At most one script holds the mark: pressing again on its holder clears it, and another script
// takes it over. The choice stays in `s` until OK writes it.
void ToggleStartup(ScriptsState& s) {
  if (s.scriptSel < 0) return;
  const SInt16 id = s.rowIds[static_cast<size_t>(s.scriptSel)];
  if (id == s.startup) {
    SetMark(s.scripts, s.scriptSel, 0, kNoStartupMark);
    s.startup = 0;
    ChangeTitle(s.dial, kStartup, ConstantString(ZYM_SHELL_MESSAGES, __sgm_msb, "Make Start-up Script"));
    return;
  }
  const short old = RowOfID(s, s.startup);
  if (old >= 0) SetMark(s.scripts, old, 0, kNoStartupMark);
  SetMark(s.scripts, s.scriptSel, 0, kStartupMark);
  s.startup = id;
  ChangeTitle(s.dial, kStartup, ConstantString(ZYM_SHELL_MESSAGES, __sgm_nsb, "No Start-up Script"));
}

// Unlike the start-up mark, this one can't be switched off here: choosing the current script again
// changes nothing.
void MakeCurrent(ScriptsState& s) {
  if (s.scriptSel < 0) return;
  const SInt16 id = s.rowIds[static_cast<size_t>(s.scriptSel)];
  if (id == s.current) return;
  const short old = RowOfID(s, s.current);
  if (old >= 0) SetMark(s.scripts, old, 1, kNoCurrentMark);
  SetMark(s.scripts, s.scriptSel, 1, kCurrentMark);
  s.current = id;
}

// Adds a script the user chooses: true when one was added.
bool AddScript(ScriptsState& s) {
  const SInt16 id = NewAddConfig(nullptr, 0);
  if (id == 0) return false;
  // Only the name is wanted, so the handle is fetched without reading the data. Loading is
  // switched on again at once, because the setting applies to later resource calls too.
  SetResLoad(false);
  Handle h = Get1Resource(kConfigType, id);
  SetResLoad(true);
  SInt16 got = id;
  const std::string name = h ? ResName(h, &got) : std::string();
  if (h) ReleaseResource(h);
  const short row = AppendRow(s.scripts, ScriptRowText(s, id, name));
  s.rowIds.push_back(id);
  SelectOnly(s.scripts, row);
  return true;
}

void RemoveScript(ScriptsState& s) {
  if (s.scriptSel < 0) return;
  // Read before the row is deleted, since RemoveConfig finds the record by name. The name follows
  // the two marks and the space.
  const std::string text = CellText(s.scripts, s.scriptSel);
  const std::string name = text.size() > 3 ? text.substr(3) : std::string();
  // A script added later may be given the removed one's id: it must not
  // inherit the start-up or current mark.
  const SInt16 id = s.rowIds[static_cast<size_t>(s.scriptSel)];
  if (id == s.startup) s.startup = 0;
  if (id == s.current) s.current = -1;
  // Row and id go together: taking row 1 out of ids {5, 7, 9} leaves {5, 9}, still matching the
  // rows.
  LDelRow(1, s.scriptSel, s.scripts);
  s.rowIds.erase(s.rowIds.begin() + s.scriptSel);
  RemoveConfig(name.c_str());
}

// A double click, or a new click on a row's marks (an older click seen
// again through a key does not count).
bool ClickAsksForToggle(const ScriptsState& s, ListHandle list, SInt32* seenClick) {
  const SInt32 when = (**list).clikTime;
  // The time is stored below whatever the answer, so this click can't count as new on a later
  // pass.
  const bool newClick = when != *seenClick;
  *seenClick = when;
  if (s.record.hitFlag & kListHitOpened) return true;
  // A double click counts anywhere in the row; a single one needs a new click time, a selected row
  // and a position no further right than 39.
  Cell c{0, 0};
  return newClick && LGetSelect(true, &c, list) && (**list).clikLoc.h <= kMarkColumnEnd;
}

void CloseDialog(ScriptsState& s) {
  if (s.scripts) {
    // Unlinked before it is disposed of, so the dialog does not keep a handle to a freed list.
    RemoveListLink(s.scripts);
    LDispose(s.scripts);
  }
  if (s.exps) {
    RemoveListLink(s.exps);
    LDispose(s.exps);
  }
  s.scripts = s.exps = nullptr;
  if (s.dial) {
    // The drawing procedures live in `s`, so the port lets go of them before the window closes.
    s.dial->grafProcs = nullptr;
    CloseADialog(s.dial, kScriptsDialogID);
  }
  s.dial = nullptr;
}

void Cancel(ScriptsState& s) {
  Handle watch = PauseWatchCursor();
  SetUpWatchCursor();
  // The edited list is dropped before the saved one takes its place. PutExList then stores the
  // saved one over what was written meanwhile, for example by RemoveConfig.
  ForgetExList();
  exList = s.saved;
  s.saved = nullptr;
  PutExList();
  CopiesBackToScripts();
  EndWatchCursor();
  RestartWatchCursor(watch);
}

void Accept(ScriptsState& s, short reinit) {
  // Once the copies are gone from disk, a later start has nothing to restore and the edits to the
  // script records stand.
  RemoveAll(kScriptCopyType);
  UpdateResFile(HomeResource);
  if (s.saved) KillList(s.saved);
  s.saved = nullptr;
  // Sorted first, so the position names the record it will have in the
  // list as stored.
  PutExList();
  if (s.current != s.currentAtOpen && s.current >= 0) {
    for (SInt16 i = 0; i < exList->count; ++i) {
      if (static_cast<ExpStruct*>(GetFromList(exList, i))->confRef == s.current) {
        // The first record of the chosen script becomes current; positions count from 1 here,
        // hence i + 1.
        NewSetCurExp(static_cast<short>(i + 1));
        break;
      }
    }
  }
  if (s.startup != s.startupAtOpen) WriteStartupID(s.startup);
  // The experiment menu from the list; keeping the current experiment
  // belongs to the experiment switch.
  if (reinit) MakeExpMenu();
}

}  // namespace

// Draws text in which bytes 1 and 2 stand for blank space. Text with no byte below 3 goes to
// StdText in one call; otherwise it is drawn byte by byte, and the pen moves 7 for a 1, 11 for a 2
// and not at all for a 0. The bytes 1, '*', 'A' move the pen by 7 and then draw two characters.
void SpecText(int16_t count, const void* text, Point numer, Point denom) {
  const auto* bytes = static_cast<const unsigned char*>(text);
  if (!bytes || count <= 0) return;
  bool plain = true;
  for (int16_t i = 0; i < count; ++i)
    if (bytes[i] <= 2) plain = false;
  if (plain) {
    StdText(count, text, numer, denom);
    return;
  }
  for (int16_t i = 0; i < count; ++i) {
    if (bytes[i] > 2)
      StdText(1, bytes + i, numer, denom);
    else if (bytes[i] > 0)
      Move(extra_sizes[bytes[i] - 1], 0);
  }
}

// Adds to the standard width the same 7 or 11 that SpecText moves for a blank byte, so a row
// without either mark gains 18. The two must stay in step. The sum is kept in 32 bits and capped
// at 32767 to fit the result.
int16_t SpecTxMeas(int16_t count, const void* text, Point* numer, Point* denom, FontInfo* info) {
  int32_t width = StdTxMeas(count, text, numer, denom, info);
  const auto* bytes = static_cast<const unsigned char*>(text);
  for (int16_t i = 0; bytes && i < count; ++i)
    if (bytes[i] == 1 || bytes[i] == 2) width += extra_sizes[bytes[i] - 1];
  return static_cast<int16_t>(width > 32767 ? 32767 : width);
}

// Type-ahead test, where 0 means a match: `a` is the row, `b` the typed text, and case is ignored.
// The three lead bytes are skipped, so an 8-byte row has 5 left to compare and six typed letters
// can't match it.
int16_t MatchStartOfWord(Ptr a, Ptr b, int16_t lena, int16_t lenb) {
  constexpr int16_t kMarks = 3;
  if (!a || !b || lena - kMarks < lenb) return 1;
  return static_cast<int16_t>(strncasecmp(a + kMarks, b, static_cast<size_t>(lenb)) != 0);
}

void SetNeedUpdateFlag(DialogPtr dial, int16_t) { OutlineDefault(dial); }

void ChangeTitle(DialogPtr dial, short which, const char* newName) {
  auto button = reinterpret_cast<ControlHandle>(GetDItemCtl(dial, which));
  if (!button || !newName) return;
  Str255 now;
  GetControlTitle(button, now);
  Str255 title;
  c2pstrcpy(title, newName);
  // An unchanged title is not set again, which spares the button a redraw.
  if (now[0] == title[0] && std::memcmp(now + 1, title + 1, now[0]) == 0) return;
  SetControlTitle(button, title);
}

short RestoreScriptCopies() {
  if (HomeResource <= 0) return 0;
  ResFileScope files(HomeResource);
  const short copies = Count1Resources(kScriptCopyType);
  // Copies still present mean the last dialog ended by neither OK nor Cancel, since both take them
  // out.
  if (copies > 0) {
    CopiesBackToScripts();
    ZYMList list = ExList();
    std::vector<SInt16> scripts;
    for (Handle h : ResourcesOf(kConfigType)) {
      SInt16 id;
      ResName(h, &id);
      scripts.push_back(id);
      ReleaseResource(h);
    }
    // Runs from the end, so a removal does not shift records still to be visited: taking out
    // record 4 leaves 3 to 0 in place.
    for (SInt16 i = static_cast<SInt16>(list->count - 1); i >= 0; --i) {
      const SInt16 ref = static_cast<ExpStruct*>(GetFromList(list, i))->confRef;
      bool known = false;
      for (SInt16 id : scripts) known = known || id == ref;
      if (!known) RemoveListItem(list, i);
    }
    // A script removed in the unfinished dialog lost its records: its
    // file gives them again.
    for (SInt16 id : scripts) {
      bool listed = false;
      for (SInt16 i = 0; i < list->count; ++i)
        listed = listed || static_cast<ExpStruct*>(GetFromList(list, i))->confRef == id;
      FileRec file{};
      if (!listed && FigureConfigFile(id, &file) == 1) {
        // The script's existing id is passed in, where NewAddConfig passes 0 for a new script.
        SInt16 ref = id;
        AddThisFile(&file, &ref, 1);
      }
    }
    PutExList();
  }
  return copies;
}

short DoScriptsDialog(short reinit, short allowChangeScript) {
  if (HomeResource <= 0) return 0;
  Handle watch = PauseWatchCursor();
  ResFileScope files(HomeResource);
  RestoreScriptCopies();

  ScriptsState s;
  // The list is fetched twice: the first is set aside for Cancel, and emptying `exList` makes the
  // second call supply a separate one to edit.
  GetExList();
  s.saved = exList;
  exList = nullptr;
  GetExList();

  s.dial = OpenADialog(kScriptsDialogID, 0);
  if (!s.dial) {
    ForgetExList();
    exList = s.saved;
    UseResFile(files.saved());
    RestartWatchCursor(watch);
    return 0;
  }
  SetStdProcs(&s.procs);
  // Drawing and measuring are replaced together, because the rows contain the blank bytes 1 and 2
  // that the standard procedures would treat as characters.
  s.procs.textProc = SpecText;
  s.procs.txMeasProc = SpecTxMeas;
  s.dial->grafProcs = &s.procs;

  char project[kFileStrSize];
  // The default volume is the application's for this one conversion and is put back right after
  // it.
  const SInt16 savedVol = defaultVRefNum;
  defaultVRefNum = AppVRefNum;
  if (FileRec2Str(project, &ProjectFile, 0) != noErr) project[0] = 0;
  defaultVRefNum = savedVol;
  Str255 p;
  // A leading colon is not shown: ":Tests:Memory" appears as "Tests:Memory".
  c2pstrcpy(p, project[0] == ':' ? project + 1 : project);
  SetDItemText(s.dial, kProjectName, p);
  MentovaInitCursor();
  SetDItemProc(s.dial, kDefaultOutline, SetNeedUpdateFlag);

  s.scripts = MakeList(s, kScriptList);
  // Both ids are read before the rows are built, because ScriptRowText compares them with a row's
  // id to choose its marks.
  s.startupAtOpen = s.startup = ReadStartupID();
  s.currentAtOpen = s.current = ReadCurrentScriptID();

  RemoveAll(kScriptCopyType);
  for (Handle h : ResourcesOf(kConfigType)) {
    SInt16 id;
    const std::string name = ResName(h, &id);
    Str255 pname;
    c2pstrcpy(pname, name.c_str());
    // AddResource refuses a handle that is still a resource. Detaching leaves the 'CONF' entry in
    // the file and frees the block to be added as the copy.
    DetachResource(h);
    AddResource(h, kScriptCopyType, id, pname);
    if (ResError() != noErr) DisposeHandle(h);
    if (s.scripts) AppendRow(s.scripts, ScriptRowText(s, id, name));
    s.rowIds.push_back(id);
  }
  // On disk at once, so a dialog that never ends leaves its copies.
  UpdateResFile(HomeResource);
  s.exps = MakeList(s, kExpList);

  EnableDItem(s.dial, kRemove, 0);
  EnableDItem(s.dial, kStartup, 0);
  EnableDItem(s.dial, kDeactivate, 0);
  EnableDItem(s.dial, kActivate, 0);
  SetDialogDefaultItem(s.dial, kOK);
  SetActiveInDialog(s.dial, kScriptList);
  ShowWindow(s.dial);
  keyMapping = kScriptsKeys;
  if (passHook) passHook(s.dial, 0);

  short hit = 0;
  short next = 0;  // the hit the previous pass asked for
  bool toggle = false;
  // If either list could not be made the loop is not entered, `hit` stays 0 and the run ends as a
  // Cancel.
  while (s.scripts && s.exps) {
    if (next) {
      hit = next;
      next = 0;
    } else {
      int16_t got = 0;
      ZYMModalDialog(KeyFilter, &got);
      hit = got;
    }
    switch (hit) {
      case kAdd:
        // Asks for another Add on the next pass, so scripts can be added one after another until
        // the user cancels or one is not added.
        if (AddScript(s)) next = kAdd;
        break;
      case kActivate: Activate(s); break;
      case kDeactivate: Deactivate(s); break;
      case kStartup: ToggleStartup(s); break;
      case kMakeCurrent:
        if (allowChangeScript) MakeCurrent(s);
        break;
      // The toggle waits until the selection has been brought up to date below, because this click
      // may have moved it to another row.
      case kExpList: toggle = ClickAsksForToggle(s, s.exps, &s.expClick); break;
      case kScriptList:
        if (ClickAsksForToggle(s, s.scripts, &s.scriptClick) && allowChangeScript) next = kMakeCurrent;
        break;
      case kRemove: RemoveScript(s); break;
      default: break;
    }
    // Cleared once the hit is handled, so a double click does not count again on the next pass.
    s.record.hitFlag = 0;
    if (hit == kOK || hit == kCancel) break;

    // The script list is compared first: a change there refills the experiment list and sets
    // `expSel` to -1, and the comparison after it picks up the new state.
    const short scriptSel = GetDialogListSelect(s.dial, kScriptList);
    if (scriptSel != s.scriptSel) {
      s.scriptSel = scriptSel;
      FillExperiments(s);
    }
    const short expSel = GetDialogListSelect(s.dial, kExpList);
    if (expSel != s.expSel) {
      s.expSel = expSel;
      FollowExperimentSelection(s);
    }
    if (toggle) {
      toggle = false;
      // The change is made by the next pass as if its button had been pressed, so a click and a
      // button share one path.
      if (ExpStruct* rec = WorkingRecord(s, s.expSel)) next = rec->active ? kDeactivate : kActivate;
    }
    if (passHook) passHook(s.dial, hit);
  }

  CloseDialog(s);
  short result = 0;
  if (hit == kOK) {
    Accept(s, reinit);
    result = 1;
  } else {
    Cancel(s);
  }
  // The watch comes back with the caller's file current.
  UseResFile(files.saved());
  RestartWatchCursor(watch);
  return result;
}

void scriptsdialog_test::SetPassHook(PassHook hook) { passHook = std::move(hook); }
