// The automatic data-file name dialog: its set-up entries, the name-part
// edits, the list of parts with its initials column, the folder, the
// fixed-name mode, the moment pop-up, the loop and the closing.
#include "builder_factors/setup/DataFileDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/attributes/AttributesWindow.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_factors/forms/FormTokens.h"
#include "builder_factors/setup/SubjectInfoEntries.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/port/TextTypes.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "script/edit/ChangeRecords.h"
#include "script/edit/EditInterface.h"
#include "script/edit/ScriptWrite.h"
#include "script/read/ChangeRecording.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/services/DialogRunner.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/drawing/CheckMarkTracking.h"
#include "toolkit/drawing/PopUpMenus.h"

using namespace forms;

namespace {

// The template name is used both to open and to close the dialog, so the two calls must keep
// sharing this constant.
constexpr const char* kTemplate = "Datafile";
constexpr const char* kEntryName = "AutoDatafile";    // the entry and the time entries' token
// Differs from kEntryName just in letter case. The name comparisons made here go through
// stricmp_2, which ignores case, but each spelling is written to the script as it stands.
constexpr const char* kRunAfterName = "AutoDataFile"; // the items' "RunAfter" token
constexpr const char* kNeverText = "Never (Only After Changes)";
// Divides the name from the folder in token 0 of the entry; NameOnly cuts at its first occurrence.
constexpr const char* kFolderSep = " @ ";

// Item numbers of the dialog template, so a value can change only together with the template.
// kRefresh is made the default item, and Loop has no case for it: its hit changes nothing by
// itself and just leads to Refresh.
enum : short {
  kOK = 1,
  kCancel = 2,
  kRefresh = 3,
  kParts = 4,
  kItems = 5,
  kAdd = 6,
  kDelete = 7,
  kSeparator = 8,
  kComputedName = 9,
  kComputed = 12,
  kUseFolder = 13,
  kFixed = 14,
  kFixedName = 15,
  kInitials = 16,
  kLabels = 17,
  kRowGuide = 18,
  kFolderName = 19,
  kChooseFolder = 20,
  kWhen = 22,
  kComputedOnly = 23,
  kGrayName = 24,
};

// Command-period and Command-C cancel, Command-O accepts; the rest press
// their buttons.
const unsigned char kKeys[] = {'#', '.', kCancel, 'c', kCancel, 'o', kOK, 'a', kAdd, 'd', kDelete,
                               's', kSeparator, 'n', kFixed, 'f', kUseFolder, 0};

// One run of the dialog.
struct Datafile {
  // Set before the lists are made, because DatafileListProc draws nothing while this is null.
  DialogPtr dial = nullptr;
  EntryRef* entry = nullptr;
  EntryRef* strings = nullptr;
  EntryRef* folder = nullptr;
  EntryRef* useDir = nullptr;
  ListHandle parts = nullptr;
  ListHandle items = nullptr;
  ListDialogItemStruct partsRec{};
  ListDialogItemStruct itemsRec{};
  MenuHandle moments = nullptr;
  // A one-based item of the moments menu. Item 1 is the "Never" text, so values below 2 name no
  // time entry.
  short when = 1;
  bool fixed = false;
  bool useFolder = false;  // the box as shown
  std::string folderText;
  // Handed from DatafileKeyFilter to Loop, which passes it to DealWithListClick and sets it back
  // to -1 so that one click is acted on once.
  short clickedRow = -1;  // the row of a click the filter took as item 16
  Point clickedAt{};
};
// The drawing procedures and the key filter get no pointer to the run, so they reach it through
// this one object. DoDatafileDialog resets it before and after each run, which means two runs
// cannot overlap.
Datafile df;

// Byte 0 of a Pascal string is its length and the characters follow: {3,'a','b','c'} gives "abc".
std::string PText(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

void SetText(DialogPtr d, short item, const std::string& text) {
  Str255 p;
  // The length byte of a Str255 holds at most 255, so longer text is cut here.
  StringToPString(text.substr(0, 255), p);
  SetDItemText(d, item, p);
}

std::string GetText(DialogPtr d, short item) {
  Str255 p{};
  GetDItemText(d, item, p);
  return PText(p);
}

// A part as written; an item reference shows its entry's name, a quoted
// separator its text.
std::string PartText(EntryRef* strings, short which) {
  // The order of the two steps matters: @"My Item" first loses the "@" and then its quotes, giving
  // My Item, while "-" in quotes gives a bare -. A single quote mark is left alone because the
  // size must be at least 2.
  std::string text = TokenText(strings, which);
  if (!text.empty() && text[0] == '@') text.erase(0, 1);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

bool IsItemReference(EntryRef* strings, short which) {
  // Tests the token as written, since PartText has already dropped the "@". A separator whose text
  // starts with "@" is stored in quotes, so its first character is a quote and it is not taken for
  // a reference.
  const std::string text = TokenText(strings, which);
  return !text.empty() && text[0] == '@';
}

void WriteExpression(EntryRef* ref, short which, const std::string& text) {
  std::vector<char> buffer(text.begin(), text.end());
  // GetOrSetExpression takes a writable buffer with its size, so the text is copied and padded
  // with zeros to at least 256 bytes, with room for one terminating zero: 10 characters give 256
  // bytes, 300 give 301.
  buffer.resize(std::max<size_t>(buffer.size() + 1, 256), 0);
  GetOrSetExpression(ref, which, buffer.data(), static_cast<SInt16>(buffer.size()), expr_WRITE_EXPR);
}

// A separator is always written quoted: a bare "-" ending the line would
// join the next line to it, and a typed text could otherwise become a
// reference or split into several parts. False (and reported) for a text
// the script cannot hold in quotes.
bool WriteSeparator(EntryRef* strings, short which, const std::string& text) {
  std::string written;
  if (text.empty()) return false;  // nothing to separate with
  if (!QuoteName(text.c_str(), &written)) {
    MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_NAME_CANT_BE_QUOTED), ALLOW_OK | OK_DEFAULT, LogFP);
    return false;
  }
  WriteExpression(strings, which, written);
  return true;
}

void SetRow(ListHandle list, short row, const std::string& text) {
  // A null list is ignored, which lets the functions that edit the parts run without a dialog.
  // Cells are cut to 255 bytes.
  if (list) LSetCell(text.data(), static_cast<int16_t>(std::min<size_t>(text.size(), 255)), Cell{row, 0}, list);
}

short AddRow(ListHandle list, const std::string& text) {
  if (!list) return -1;
  ListBounds b{};
  GetListDataBounds(list, &b);
  // The bottom bound is one past the last row, so the row is added at the end: with three rows,
  // bottom is 3 and the new row is 3.
  const short row = LAddRow(1, b.bottom, list);
  SetRow(list, row, text);
  return row;
}

// Appends a placeholder part "x_<count>" and gives it `expr`.
short AppendPart(EntryRef* strings, const std::string& expr, bool separator) {
  char placeholder[32];
  // The number is the count after appending, so a list of two parts gets "x_3". The placeholder
  // gives the expression a token position to be written to.
  std::snprintf(placeholder, sizeof placeholder, "%s_%hd", "x", static_cast<short>(TokenCount(strings) + 1));
  AppendToken(strings, placeholder);
  const short at = static_cast<short>(TokenCount(strings) - 1);
  if (separator) {
    if (!WriteSeparator(strings, at, expr)) {
      // A refused separator takes its placeholder with it, so the script is left with the parts it
      // had.
      KillToken(strings, at);
      return -1;
    }
  } else {
    WriteExpression(strings, at, expr);
  }
  return at;
}

// Whether a part other than `except` names the entry `item`.
bool OtherPartNames(EntryRef* strings, short except, EntryRef* item) {
  // Compares by entry name without regard to case. DeleteFromAutoDatafile calls this while the
  // part being deleted is still in the list, which is why that part has to be passed as `except`.
  char name[256] = "";
  GetEntryName(name, item);
  for (short i = 0; i < TokenCount(strings); ++i) {
    if (i == except || !IsItemReference(strings, i)) continue;
    if (stricmp_2(PartText(strings, i).c_str(), name) == 0) return true;
  }
  return false;
}

// A null entry and an entry without tokens both give an empty string, so the result of Sub can be
// passed in unchecked.
std::string EntryValue(EntryRef* ref) { return ref && TokenCount(ref) > 0 ? TokenText(ref, 0) : ""; }

// Token 0 of the entry up to the folder.
std::string NameOnly() {
  std::string name = ValueText(df.entry, 0);
  // "S01 @ HD:Data" gives "S01"; a token without the separator is returned whole.
  const size_t at = name.find(kFolderSep);
  return at == std::string::npos ? name : name.substr(0, at);
}

bool FolderUsed() { return stricmp_2(EntryValue(df.useDir).c_str(), "TRUE") == 0; }

Rect ItemBox(DialogPtr d, short item) {
  Rect r{};
  GetDItemRect(d, item, &r);
  return r;
}

// Item 16's rectangle moved to the row of `cell`.
Rect InitialsBox(DialogPtr d, const Rect& cell) {
  // Left, right and height come from the template item, and the top from the cell: an item from 40
  // to 56 on a cell starting at 72 gives 72 to 88. Drawing, click detection and tracking all use
  // this box, so the mark is hit where it is drawn.
  Rect r = ItemBox(d, kInitials);
  const short h = static_cast<short>(r.bottom - r.top);
  r.top = cell.top;
  r.bottom = static_cast<short>(cell.top + h);
  return r;
}

void ShowFolderItems(DialogPtr d, bool on) {
  VisDItem(d, kFolderName, on ? 1 : 0);
  VisDItem(d, kChooseFolder, on ? 1 : 0);
}

void SetUseDir(bool on) { SetToken(df.useDir, 0, on ? "TRUE" : "FALSE"); }

// The folder chooser: false when it was cancelled.
bool ChooseFolder() {
  // Two conditions have to hold: the chooser reports success, and the "Folder" attribute has a
  // token afterwards.
  return RunDCODCommand(df.folder, "FileLists", "JustOne Directory") > 0 && TokenCount(df.folder) > 0;
}

void ShowMode(DialogPtr d) {
  // Brings the buttons and the two name fields in line with df.fixed, so callers set that flag
  // first. The script is not touched here.
  SetDItemValue(d, kComputed, df.fixed ? 0 : 1);
  SetDItemValue(d, kFixed, df.fixed ? 1 : 0);
  VisDItem(d, kFixedName, df.fixed ? 1 : 0);
  VisDItem(d, kComputedName, df.fixed ? 0 : 1);
  VisDItem(d, kComputedOnly, df.fixed ? 0 : 1);
}

void ToComputed(DialogPtr d) {
  if (!df.fixed) return;
  df.fixed = false;
  SetText(d, kComputedName, NameOnly());
  ShowMode(d);
  // The "Dialog" token is where the mode is kept: the next opening treats "NULL" as a fixed name
  // and anything else as a computed one.
  SetToken(SubOrCreate(df.entry, "Dialog"), 0, "MakeFileName");
}

void ToFixed(DialogPtr d) {
  if (df.fixed) return;
  df.fixed = true;
  // The fixed name starts as the computed one without its folder, and is selected below so that
  // typing replaces it.
  const std::string name = NameOnly();
  SetText(d, kFixedName, name);
  ShowMode(d);
  SetActiveInDialog(d, kFixedName);
  SelectDialogItemText(d, kFixedName, 0, 32767);
  SetToken(SubOrCreate(df.entry, "Dialog"), 0, "NULL");
}

// After every hit: the computed name and the folder as the script now has them.
void Refresh(DialogPtr d) {
  // In fixed mode the editor is not run, so it cannot replace the name the user typed.
  if (!df.fixed) RunDCODCommand(df.entry, "MakeFileName", nullptr);
  SetText(d, kComputedName, NameOnly());
  // OutputFolderName draws from this copy, so it has to be updated before the item is invalidated.
  df.folderText = ValueText(df.folder, 0);
  if (FolderUsed()) InvalDItem(d, kFolderName);
}

void MakeLists(DialogPtr d, AttribWindow* aw) {
  Rect box = ItemBox(d, kParts);
  const Rect guide = ItemBox(d, kRowGuide);
  // The row height is taken from the template's guide item, so the template decides the spacing of
  // the parts.
  const short rowHeight = static_cast<short>(guide.bottom - guide.top);
  const short width = static_cast<short>(box.right - box.left - kListScrollStrip);
  const short count = TokenCount(df.strings);
  df.parts = CreateList(d, &box, count, 1, width, rowHeight, DatafileListProc, 0);
  if (df.parts) {
    InitListRecord(&df.partsRec, df.parts, nullptr);
    // Lets rows be dragged; Loop turns a finished drag into a new order of the script's tokens.
    df.partsRec.moveable = 1;
    df.partsRec.search = 0;
    for (short i = 0; i < count; ++i) SetRow(df.parts, i, PartText(df.strings, i));
    LinkListInDialog(d, kParts, df.parts);
  }
  box = ItemBox(d, kItems);
  // Without a window record there are no items to offer, and the list is made empty.
  const short rows = aw ? aw->itemCount : 0;
  df.items = CreateList(d, &box, rows, 1, static_cast<short>(box.right - box.left - kListScrollStrip), 16, nullptr, 0);
  if (df.items) {
    InitListRecord(&df.itemsRec, df.items, nullptr);
    df.itemsRec.moveable = 0;
    // One item at most can be selected here, since Add takes a single row.
    SetListSelectionFlags(df.items, static_cast<uint8_t>(GetListSelectionFlags(df.items) | lOnlyOne));
    for (short i = 0; i < rows; ++i) SetRow(df.items, i, aw->items[i].name);
    LinkListInDialog(d, kItems, df.items);
  }
}

void DisposeLists() {
  for (ListHandle* list : {&df.parts, &df.items}) {
    if (!*list) continue;
    // Unlinked before it is disposed of, so that the dialog is not left pointing at a freed list.
    // This has to happen while the window still exists, because a list's scroll bars belong to it.
    RemoveListLink(*list);
    LDispose(*list);
    *list = nullptr;
  }
}

void DrawGrayName(DialogPtr d, int16_t item) {
  // ShowMode hides kComputedOnly in fixed mode, so the gray box disappears together with the
  // computed name.
  if (IsShownDItem(d, kComputedOnly)) DrawGrayTextBox(d, item, kFixedName);
}

// The moment chosen on OK: the old moment's time entry loses the entry's
// token, the new one (unless "Never") gets it.
void MoveMoment(short from, short to) {
  // Changing 3 to 1 takes the token out of the entry named by prompts[2] and adds nothing;
  // changing 1 to 3 removes nothing and lists the token in TimeEntry(2). An unchanged moment
  // leaves both lists and their order alone.
  if (from == to) return;
  if (from >= 2) {
    char token[] = "AutoDatafile";
    if (EntryRef* old = Entry(prompts[from - 1])) KillTokenInList(old, token, 1);
  }
  if (to >= 2) AppendUnlisted(TimeEntry(static_cast<short>(to - 1)), kEntryName);
}

void PointDataFileAtEntry() {
  EntryRef* exp = GetCurExpEntry(-1);
  if (!exp) return;
  EntryRef* file = SubOrCreate(exp, "DataFile");
  if (!file) return;
  // The expression is written over an existing token, so an empty "DataFile" first gets one at
  // position 0.
  if (TokenCount(file) == 0) AppendToken(file, "x");
  WriteExpression(file, 0, "@AutoDataFile");
}

// Runs the dialog until OK or Cancel.
short Loop(DialogPtr d, AttribWindow* aw) {
  for (;;) {
    DFCheckDelEnabled(d);
    int16_t hit = 0;
    // Set again on each pass, so a mapping left by something run during the previous pass does not
    // stay in force.
    keyMapping = kKeys;
    ZYMModalDialog(DatafileKeyFilter, &hit);
    // Returns before Refresh. What the hits changed is already in the script, and the caller
    // either keeps it or undoes it.
    if (hit == kOK || hit == kCancel) return hit;
    switch (hit) {
      case kParts:
        if (df.partsRec.hitFlag & kListHitMoved) {
          RearrangeExpOrder(df.strings, df.partsRec.itemMoved, df.partsRec.toBefore);
          // The drag is applied to the script's tokens and the rows are then rewritten from them,
          // so the list shows the order the script really has. The number of rows stays the same.
          for (short i = 0; i < TokenCount(df.strings); ++i) SetRow(df.parts, i, PartText(df.strings, i));
          InvalDItem(d, kParts);
        } else if (df.partsRec.hitFlag & kListHitOpened) {
          // An opened row is edited if it is a separator; EditSeparator turns item references
          // away.
          EditSeparator(df.strings, df.parts, GetSelectedCell(df.parts));
        }
        df.partsRec.hitFlag = 0;
        break;
      case kItems:
        // A plain click just selects the item. An opened row falls through and is added as if Add
        // had been pressed.
        if (!(df.itemsRec.hitFlag & kListHitOpened)) {
          df.itemsRec.hitFlag = 0;
          break;
        }
        df.itemsRec.hitFlag = 0;
        [[fallthrough]];
      case kAdd: {
        const short row = GetSelectedCell(df.items);
        if (aw && row >= 0 && row < aw->itemCount) AddToAutoDatafile(df.entry, aw->items[row].name, df.parts);
        break;
      }
      case kDelete: {
        const short row = GetSelectedCell(df.parts);
        if (row >= 0) DeleteFromAutoDatafile(df.entry, row, df.parts);
        break;
      }
      case kSeparator: AddTextToAutoDataFile(df.entry, df.parts); break;
      case kComputed: ToComputed(d); break;
      case kFixed: ToFixed(d); break;
      case kUseFolder: {
        // The new state is worked out from df.useFolder and not from the control, and is stored
        // once a folder is known to exist.
        const bool on = !df.useFolder;
        // A folder chooser left without a folder leaves the box off.
        if (on && TokenCount(df.folder) == 0 && !ChooseFolder()) break;
        df.useFolder = on;
        SetDItemValue(d, kUseFolder, on ? 1 : 0);
        ShowFolderItems(d, on);
        SetUseDir(on);
        break;
      }
      case kChooseFolder: ChooseFolder(); break;
      case kFixedName:
        // Typed text goes to the script at each hit on the field, so OK has nothing left to
        // collect.
        if (df.fixed) SetToken(df.entry, 0, GetText(d, kFixedName));
        break;
      case kInitials:
        if (df.clickedRow >= 0) DealWithListClick(d, df.clickedRow, df.clickedAt, 0, df.parts);
        df.clickedRow = -1;
        break;
      case kWhen: {
        if (!df.moments) break;
        const SInt32 choice = ClickPopUpMenu(d, df.moments, kWhen, 0, df.when);
        // The low 16 bits are the chosen item: 0x03010004 gives 4, and 0 means that nothing was
        // chosen. The choice stays in df.when until OK, when MoveMoment applies it.
        const short chosen = static_cast<short>(choice & 0xFFFF);
        if (chosen > 0 && chosen != df.when) {
          df.when = chosen;
          InvalDItem(d, kWhen);
        }
        break;
      }
      default: break;
    }
    if (hit) {
      // Many of the cases above change what the name is made from, so it is computed again after
      // any nonzero hit.
      Refresh(d);
      DFCheckDelEnabled(d);
    }
  }
}

}  // namespace

EntryRef* GetAutoDataFileEntry() {
  EntryRef* entry = Entry(kEntryName);
  if (!entry) entry = NewEntryInBlock(kEntryName, "OtherConfiguration");
  if (!entry) return nullptr;
  EntryRef* dialog = SubOrCreate(entry, "Dialog");
  // A token already there is kept, so an entry left in fixed-name mode, with "NULL", stays in that
  // mode.
  if (dialog && TokenCount(dialog) == 0) AppendToken(dialog, "MakeFileName");
  return entry;
}

void GetDatafileEntries(EntryRef* autoData, EntryRef** strings, EntryRef** folder, EntryRef** useDir) {
  // Each output pointer may be null when the caller has no use for that attribute; it is then not
  // created either.
  if (strings) *strings = SubOrCreate(autoData, "Strings");
  if (folder) *folder = SubOrCreate(autoData, "Folder");
  if (useDir) *useDir = SubOrCreate(autoData, "UseDir");
}

void AddToAutoDatafile(EntryRef* autoData, char* itemName, ListHandle list) {
  EntryRef* strings = Sub(autoData, "Strings");
  std::string quoted;
  // The name is quoted so that one with spaces stays a single token behind the "@".
  if (!strings || !QuoteName(itemName, &quoted)) {
    if (strings) MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_NAME_CANT_BE_QUOTED), ALLOW_OK | OK_DEFAULT, LogFP);
    return;
  }
  AppendPart(strings, "@" + quoted, false);
  EntryRef* item = Entry(itemName);
  if (!item) return;
  // Listed beside what the item runs already, so that the name follows
  // every change of the item.
  AppendUnlisted(SubOrCreate(item, "RunAfter"), kRunAfterName);
  AddRow(list, itemName);
}

void DeleteFromAutoDatafile(EntryRef* autoData, short which, ListHandle list) {
  EntryRef* strings = Sub(autoData, "Strings");
  if (!strings || which < 0 || which >= TokenCount(strings)) return;
  // Has to come before the part is overwritten below, since the item's name is read from that
  // part. Separators give null here and skip the "RunAfter" work.
  if (EntryRef* item = GetItemEntryFromAtThing(strings, which)) {
    // The item keeps what else it runs, and its token while another part
    // still names it.
    EntryRef* after = Sub(item, "RunAfter");
    if (after && !OtherPartNames(strings, which, item)) {
      char token[] = "AutoDataFile";
      KillTokenInList(after, token, 1);
      // An attribute left without tokens is removed altogether, so the item does not keep an empty
      // "RunAfter".
      if (TokenCount(after) == 0) KillAttribType(item, "RunAfter");
    }
  }
  // The part becomes a plain "x" first, so that the removal acts on a literal token and not on a
  // reference.
  WriteExpression(strings, which, "x");
  KillATok(strings, which, 1);
  if (list) LDelRow(1, which, list);
}

short AddTextToAutoDataFile(EntryRef* autoData, ListHandle list) {
  EntryRef* strings = Sub(autoData, "Strings");
  if (!strings) return 0;
  // Offers "-" as the starting text. Cancelling, or a text WriteSeparator refuses, returns 0 with
  // no part and no row added.
  char text[256] = "-";
  if (!GetAString(text, "Separator:", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) return 0;
  if (AppendPart(strings, text, true) < 0) return 0;
  // The row shows the text without quotes, the same form PartText gives when rows are rebuilt.
  AddRow(list, text);
  return 1;
}

short EditSeparator(EntryRef* strings, ListHandle list, short selected) {
  if (!strings || selected < 0 || selected >= TokenCount(strings) || IsItemReference(strings, selected)) return 0;
  char text[256];
  // Editing starts from the unquoted text, cut to the buffer; WriteSeparator puts the quotes back.
  nstrcpy(text, PartText(strings, selected).c_str(), sizeof text);
  if (!GetAString(text, "Separator:", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) return 0;
  if (!WriteSeparator(strings, selected, text)) return 0;
  SetRow(list, selected, text);
  return 1;
}

void RearrangeExpOrder(EntryRef* stringAttrib, short which, short where) {
  const short n = TokenCount(stringAttrib);
  if (which < 0 || which >= n || where < 0) return;
  if (where > n) where = n;
  // Dropped just below itself, a part stays where it is.
  const short to = where > which ? static_cast<short>(where - 1) : where;
  if (to == which) return;
  // All texts are read before the first write, because the writes below overwrite tokens that are
  // still needed.
  std::vector<std::string> texts = TokenTexts(stringAttrib);
  const std::string moved = texts[which];
  texts.erase(texts.begin() + which);
  texts.insert(texts.begin() + to, moved);
  const short lo = std::min(which, to), hi = std::max(which, to);
  // Parts outside the span between the old and the new position keep their place and are not
  // rewritten: in the example above, 0 to 2 are written and D is left alone.
  for (short i = lo; i <= hi; ++i) WriteExpression(stringAttrib, i, texts[i]);
}

EntryRef* GetItemEntryFromAtThing(EntryRef* strings, short which) {
  if (!IsItemReference(strings, which)) return nullptr;
  const std::string name = PartText(strings, which);
  // Also null when the part is a reference but no entry has that name, so callers must test the
  // result.
  return Entry(name.c_str());
}

void DealWithListClick(DialogPtr dial, short which, Point where, short notrack, ListHandle list) {
  if (!list || which < 0) return;
  Rect cell{};
  LRect(&cell, Cell{which, 0}, list);
  Rect box = InitialsBox(dial, cell);
  // The template item can be narrower than the cell, so a point in the right row may still miss
  // the initials box.
  if (!PtInRect(where, &box)) return;
  // The tracking reads the mouse in the dialog's coordinates.
  bool inside = true;
  {
    PortSwitch port(dial);
    // With `notrack` the click counts at once; otherwise the mouse must be tracked to a release
    // that counts as inside.
    inside = notrack || ManualCheckMarkTracking(&box, nullptr);
  }
  if (!inside) return;
  EntryRef* item = GetItemEntryFromAtThing(df.strings, which);
  if (!item) return;
  if (Sub(item, "UseInitials")) {
    // Unticking removes the attribute instead of writing a false value; DatafileListProc draws a
    // missing attribute as unticked.
    KillAttribType(item, "UseInitials");
  } else {
    DeepAppendToken(SubOrCreate(item, "UseInitials"), "TRUE");
  }
  // The mark is not drawn here; the redraw of the list reads the new state from the script.
  InvalDItem(dial, kParts);
}

Boolean DatafileKeyFilter(DialogPtr dial, EventRecord* event, int16_t* hit) {
  // Takes clicks in the initials column before the list sees them, so ticking a box neither
  // selects nor drags the row. Returning true ends the modal call with item 16, and Loop then does
  // the toggling.
  if (event && event->what == mouseDown && df.parts) {
    Point local = event->where;
    {
      PortSwitch port(dial);
      // The event holds global coordinates, while the list's rectangles are in those of the
      // dialog.
      GlobalToLocal(&local);
    }
    Rect view{};
    GetListViewBounds(df.parts, &view);
    ListBounds b{};
    GetListDataBounds(df.parts, &b);
    if (PtInRect(local, &view)) {
      for (short row = 0; row < b.bottom; ++row) {
        Rect cell{};
        LRect(&cell, Cell{row, 0}, df.parts);
        Rect box = InitialsBox(dial, cell);
        // Rows scrolled out of view are passed over, since their boxes could otherwise claim a
        // click meant for something else.
        if (cell.bottom <= view.top || cell.top >= view.bottom || !PtInRect(local, &box)) continue;
        df.clickedRow = row;
        df.clickedAt = local;
        *hit = kInitials;
        return true;
      }
    }
  }
  // Everything else goes to the common filter, which applies the key mapping Loop has set.
  return KeyFilter(dial, event, hit);
}

void DatafileListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t, int16_t,
                      ListHandle lHandle) {
  // The list's opening and closing messages need no work here.
  if (lMessage != lDrawMsg && lMessage != lHiliteMsg) return;
  DialogPtr d = df.dial;
  if (!d || lHandle != df.parts) return;
  const Rect check = InitialsBox(d, *lRect);
  Rect text = *lRect;
  // The text area stops one pixel short of the check column: a check box starting at 200 makes the
  // text end at 199, where the dividing line is drawn.
  text.right = static_cast<short>(check.left - 1);
  if (lMessage == lHiliteMsg) {
    // Inverts just the text area, so the check mark looks the same in selected and unselected
    // rows.
    InvertRect(&text);
    return;
  }
  EraseRect(lRect);
  // A row beyond the script's tokens is drawn blank, which can happen while the list and the
  // script differ in length.
  if (lCell.v < TokenCount(df.strings)) {
    const std::string part = PartText(df.strings, lCell.v).substr(0, 256);
    Str255 p;
    StringToPString(part.substr(0, 255), p);
    TextFont(3);
    TextSize(9);
    // The width is measured in the font and size just set; text wider than 91 pixels is drawn
    // condensed.
    if (StringWidth(p) > 91) TextFace(condense);
    MoveTo(static_cast<short>(lRect->left + 5), static_cast<short>(lRect->bottom - 4));
    DrawString(p);
    TextFace(0);
    TextFont(0);
    TextSize(0);
    if (EntryRef* item = GetItemEntryFromAtThing(df.strings, lCell.v)) {
      Rect mark = check;
      const bool on = stricmp_2(EntryValue(Sub(item, "UseInitials")).c_str(), "TRUE") == 0;
      DrawCheckMark(&mark, on ? 1 : 0);
    }
  }
  // Drawing has erased any earlier highlight, so a selected row has to be inverted again.
  if (lSelect) InvertRect(&text);
  RGBColor saved{}, gray{0x8000, 0x8000, 0x8000};
  // The foreground colour is shared by the whole port, so it is saved here and put back after the
  // rules are drawn.
  GetForeColor(&saved);
  RGBForeColor(&gray);
  MoveTo(lRect->left, static_cast<short>(lRect->bottom - 1));
  LineTo(static_cast<short>(lRect->right - 1), static_cast<short>(lRect->bottom - 1));
  MoveTo(static_cast<short>(check.left - 1), lRect->top);
  LineTo(static_cast<short>(check.left - 1), static_cast<short>(lRect->bottom - 1));
  MoveTo(check.right, lRect->top);
  LineTo(check.right, static_cast<short>(lRect->bottom - 1));
  RGBForeColor(&saved);
}

void DrawDatafileLabels(DialogPtr dial, int16_t item) {
  const Rect box = ItemBox(dial, item);
  TextFont(3);
  TextSize(9);
  Str255 p;
  const short left = static_cast<short>(box.left + 3);
  StringToPString("Use", p);
  MoveTo(left, static_cast<short>(box.bottom - 12));
  DrawString(p);
  StringToPString("Initials", p);
  MoveTo(left, static_cast<short>(box.bottom - 2));
  DrawString(p);
  // Font and size go back to 0 so that items drawn afterwards do not inherit the small label text.
  TextFont(0);
  TextSize(0);
}

void OutlineGrayBox(const Rect* box) {
  RGBColor saved{}, gray{0x8000, 0x8000, 0x8000};
  GetForeColor(&saved);
  RGBForeColor(&gray);
  FrameRect(box);
  RGBForeColor(&saved);
}

void OutputFolderName(DialogPtr dial, int16_t item) {
  Rect box = ItemBox(dial, item);
  EraseRect(&box);
  OutlineGrayBox(&box);
  Rect inside = box;
  InsetRect(&inside, 2, 2);
  // A long folder name is cut at the inside of the frame and does not run over the border.
  ClipRect(&inside);
  TextFont(3);
  TextSize(9);
  Str255 p;
  StringToPString(df.folderText.substr(0, 255), p);
  MoveTo(inside.left, static_cast<short>(inside.bottom - 3));
  DrawString(p);
  TextFont(0);
  TextSize(0);
  // The clip is opened to the full coordinate range; an earlier clip region is not saved or put
  // back.
  Rect all{-32767, -32767, 32767, 32767};
  ClipRect(&all);
}

void DrawDataFileWhenPopup(DialogPtr dial, int16_t item) {
  if (df.moments) DrawPopUpMenu(dial, df.moments, item, df.when);
}

void DFCheckDelEnabled(DialogPtr dial) {
  EnableDItem(dial, kAdd, GetSelectedCell(df.items) >= 0 ? 1 : 0);
  EnableDItem(dial, kDelete, GetSelectedCell(df.parts) >= 0 ? 1 : 0);
}

short GetSelectedCell(ListHandle list) {
  if (!list) return -1;
  Cell cell{0, 0};
  // Given true, LGetSelect searches from the passed cell onward and writes back the one it finds,
  // so starting at row 0 yields the topmost selection.
  return LGetSelect(true, &cell, list) ? cell.v : static_cast<short>(-1);
}

short DoDatafileDialog(WindowPtr wind) {
  AttribWindow* aw = GetAttribWindow(wind);
  DialogPtr owner = wind ? GetDialogFromWindow(wind) : nullptr;
  // The undo step and the recording begin before the entries are fetched, because fetching can
  // create them and Cancel has to take that back too.
  StartScriptUndoable(owner, "Data File");
  ChangesRecord changes = NewChangesRecord();
  StartRememberingChanges(changes);

  df = Datafile{};
  df.entry = GetAutoDataFileEntry();
  if (df.entry) GetDatafileEntries(df.entry, &df.strings, &df.folder, &df.useDir);
  // Without the entry or its parts the dialog is not opened. `hit` then stays kCancel, and the end
  // of the function undoes what was created.
  DialogPtr d = df.entry && df.strings ? OpenNamedDialog(kTemplate, 0) : nullptr;
  short hit = kCancel;
  if (!d)
    MsgPrint(BuilderString(_SB_ERROR), 0, "The data file name dialog cannot be opened.", ALLOW_OK | OK_DEFAULT, LogFP);
  if (d) {
    df.dial = d;
    PortSwitch port(d);
    // The references are kept in an array of their own, so the ones released at the end are
    // exactly the ones held here.
    EntryRef* held[] = {aw ? aw->ref : nullptr, df.entry, df.strings};
    for (EntryRef* ref : held)
      if (ref) UntrashRef(ref);
    SetDialogDefaultItem(d, kRefresh);
    SetDItemProc(d, kLabels, DrawDatafileLabels);
    SetDItemProc(d, kFolderName, OutputFolderName);
    SetDItemProc(d, kWhen, DrawDataFileWhenPopup);
    SetDItemProc(d, kGrayName, DrawGrayName);
    char token[] = "AutoDataFile", none[] = "";
    df.when = GetWhenOf(token, none);
    df.moments = GetMenu(kDatafileMomentsMenuID);
    if (df.moments) {
      Str255 p;
      StringToPString(kNeverText, p);
      SetMenuItemText(df.moments, 1, p);
      // Inserted as a pop-up menu, which makes it available to the pop-up calls without showing it
      // in the menu bar.
      InsertMenu(df.moments, hierMenu);
    }
    // Taken before the loop can change df.when, so that OK knows which time entry to remove the
    // token from.
    const short oldWhen = df.when;

    const bool useDir = FolderUsed();
    df.useFolder = useDir;
    SetDItemValue(d, kUseFolder, useDir ? 1 : 0);
    ShowFolderItems(d, useDir);
    df.fixed = stricmp_2(EntryValue(Sub(df.entry, "Dialog")).c_str(), "NULL") == 0;
    const std::string name = NameOnly();
    SetText(d, kFixedName, name);
    SelectDialogItemText(d, kFixedName, 0, 32767);
    ShowMode(d);
    SetText(d, kComputedName, name);
    df.folderText = ValueText(df.folder, 0);
    MakeLists(d, aw);
    // Shown once the fields, the mode and the lists are set, so the dialog does not appear half
    // filled.
    ShowWindow(d);

    hit = Loop(d, aw);
    if (hit == kOK) {
      // These two changes wait for OK; the edits made in the loop are in the script already.
      PointDataFileAtEntry();
      MoveMoment(oldWhen, df.when);
    }

    if (df.moments) {
      // Taken out of the menu list before it is disposed of, so that list is not left with a freed
      // handle.
      DeleteMenu(kDatafileMomentsMenuID);
      DisposeMenu(df.moments);
    }
    DisposeLists();
    CloseNamedDialog(d, kTemplate);
    for (EntryRef* ref : held)
      if (ref) TrashRef(ref);
  }
  // Clears the pointers to the closed dialog and the disposed lists, so nothing can reach them
  // through df.
  df = Datafile{};
  // Recording ends first, so that the undoing below is not itself recorded as a change.
  StopRememberingChanges(changes);
  if (hit == kOK) {
    ForgetChanges(changes);
    EndScriptUndoable();
    return 1;
  }
  UndoChanges(changes);
  CancelScriptUndoable();
  return 0;
}
