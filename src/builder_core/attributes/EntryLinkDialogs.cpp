// The entry browser (dialog 735) and the list-part dialog (736, menu 408):
// walking the script's levels, showing a value after a pause, and writing
// the argument texts of links and list parts.
#include "builder_core/attributes/EntryLinkDialogs.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/entry/SBxStrings.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/StringConstants.h"
#include "platform/events/Events.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "platform/textedit/TextEdit.h"
#include "platform/time/Clock.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/read/ConfigTokenize.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"
#include "shell/menus/Menus.h"
#include "toolkit/dialogs/BoxTracking.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/drawing/FittedStrings.h"
#include "toolkit/drawing/PopUpMenus.h"

namespace {

// Runs two modal dialogs that edit a length-prefixed argument text in place and answer nonzero
// when it was replaced. DoGetLinkToEntry passes texts that begin with Row, Column or Sublist to
// GetListName; for others it keeps a Browser on its stack, moves it up and down the entry levels
// and writes the chosen entry's extended name in quotes. GetListName splits a text into record and
// fields, then joins them again on OK. Each dialog can open the other, so running records are
// stacked in `browsers` and `listParts`. Both register their close function as a cancel procedure,
// and call it themselves on the normal way out.
enum : short { kOK = 1, kList = 2, kPath = 3, kGlobal = 4, kOpen = 5, kCancel = 6, kUp = 7, kPart = 8, kValue = 9 };
enum : short { kPartOK = 1, kPartCancel = 2, kPartType = 3, kPartEntry = 4, kFirstNum = 7, kSecondNum = 12,
               kThirdNum = 14, kWhole = 15 };
// Ticks a selection must stand before its value is shown.
constexpr UInt32 kValuePause = 20;
constexpr short kValueFont = 4, kValueSize = 9;

const unsigned char kBrowserKeys[] = {'#', 's', kOK, 'o', kOK, 'c', kCancel, '.', kCancel, 'a', kOpen, 0x1E, kUp, 0};
const unsigned char kPartKeys[] = {'#', '.', kPartCancel, 0};

// One running browser: the levels on the path (null: the global entries)
// and the entry the selection names at the shown level.
struct Browser {
  // The menu in `rec` and `levels` below stay in step: level n is menu item n + 1, and level 0 is
  // the null "Global" one. The last element is the level shown.
  LinkRec rec{};
  ListDialogItemStruct listRec{};
  ListHandle list = nullptr;
  DialogPtr dial = nullptr;
  std::vector<EntryRef*> levels;
  // Looked up again from the selected row before and after each modal pass; null when no row is
  // selected or its name finds nothing.
  EntryRef* current = nullptr;
  // Tick count when the value box was last emptied; the idle branch of DoGetLinkToEntry measures
  // kValuePause from here.
  UInt32 changed = 0;
  bool valueShown = false;
};

// The browsers and list-part dialogs open, innermost last: each reaches
// the other, and the item procedures find their own by dialog.
std::vector<Browser*> browsers;
std::vector<GetListRec*> listParts;

Browser* BrowserOf(DialogPtr dial) {
  for (Browser* b : browsers)
    if (b->dial == dial) return b;
  return nullptr;
}

// A text shorter than `start` fails at its terminating zero, so the loop doesn't read past its
// end.
bool StartsWithNoCase(const char* text, const char* start) {
  for (; *start; ++start, ++text)
    if (std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*start))) return false;
  return true;
}

// Takes at most one quote from each end, each tested separately. A text that is a single quote is
// empty after the first test, which is why the second checks for empty again before pop_back.
std::string Unquoted(std::string text) {
  if (!text.empty() && text.front() == '"') text.erase(0, 1);
  if (!text.empty() && text.back() == '"') text.pop_back();
  return text;
}

// LocateEntry is given a writable, zero-terminated copy of the name. An empty name answers null
// without a lookup.
EntryRef* Locate(const std::string& name) {
  if (name.empty()) return nullptr;
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back(0);
  return LocateEntry(buffer.data());
}

// Answers "" for a null at any step, so the result can go straight into a std::string or a menu.
const char* NameOf(EntryRef* ref) { return ref && ref->entry && ref->entry->name ? ref->entry->name : ""; }

// The attribute array ends with a null, so a null first slot means an array without attributes.
bool HasAttributes(EntryRef* ref) { return ref && ref->entry && ref->entry->attribs && ref->entry->attribs[0]; }

// LGetCell takes the room in `len` and leaves the cell's length there. The bytes carry no
// terminator, so the string is built from that length.
std::string RowText(ListHandle list, short row) {
  char text[256];
  SInt16 len = sizeof text - 1;
  LGetCell(text, &len, Cell{row, 0}, list);
  return std::string(text, static_cast<size_t>(len < 0 ? 0 : len));
}

// Fills the rows of `level` (null: the global entries, sorted) and selects
// the row named `select` (case aside), else the first.
void FillRows(ListHandle list, EntryRef* level, const char* select) {
  std::vector<std::string> rows;
  if (level && level->entry) {
    if (level->entry->attribs)
      for (EntryType** a = level->entry->attribs; *a; ++a) {
        const char* name = (*a)->name ? (*a)->name : "";
        bool seen = false;
        // An attribute name that occurs more than once in the entry, case aside, gets one row:
        // "Time" followed by "time" shows "Time".
        for (const std::string& r : rows) seen = seen || stricmp_2(r.c_str(), name) == 0;
        if (!seen) rows.emplace_back(name);
      }
  } else if (ZYMList names = ListOfGlobalEntries()) {
    SortList(names);
    // The names are copied before KillList releases the list that holds them.
    for (SInt16 i = 0; i < names->count; ++i) rows.emplace_back(static_cast<const char*>(GetFromList(names, i)));
    KillList(names);
  }
  LSetDrawingMode(false, list);
  SetListSize(list, static_cast<short>(rows.size()), 1);
  // -1 means there is nothing to select. Otherwise row 0 stands until a match replaces it.
  short chosen = rows.empty() ? -1 : 0;
  for (short i = 0; i < static_cast<short>(rows.size()); ++i) {
    LSetCell(rows[i].data(), static_cast<int16_t>(rows[i].size()), Cell{i, 0}, list);
    LSetSelect(false, Cell{i, 0}, list);
    // The first match after row 0 wins, because `chosen` is then no longer 0. With rows A, B, C
    // and `select` "b", chosen becomes 1 at i = 1. Row 0 can't be told from the default here, so
    // the test after the loop lets it win if it matches too.
    if (select && chosen == 0 && i > 0 && stricmp_2(rows[i].c_str(), select) == 0) chosen = i;
  }
  if (select && !rows.empty() && stricmp_2(rows[0].c_str(), select) == 0) chosen = 0;
  if (chosen >= 0) LSetSelect(true, Cell{chosen, 0}, list);
  LSetDrawingMode(true, list);
  ListAutoScroll(list, 1);
}

// The entry the selected row names at the shown level.
EntryRef* SelectedEntry(Browser* b) {
  // A row holds just a name, so the entry is looked up anew each time: among the level's
  // attributes, or among the global entries when the level is null.
  const short row = GetDialogListSelect(b->dial, kList);
  if (row < 0) return nullptr;
  const std::string name = RowText(b->list, row);
  EntryRef* level = b->levels.back();
  return level ? LocateAttrib(level, name.c_str()) : Locate(name);
}

// Also restarts the pause, so the next value appears only after the selection has rested again.
void EmptyValueBox(Browser* b) {
  zeroinf(b->rec.inf);
  b->valueShown = false;
  b->changed = TickCount();
  UpdateValueBox(b->dial, &b->rec);
}

// Shows `level` with the row `select` selected, the path cut after it.
void ShowLevel(Browser* b, size_t level, const char* select) {
  // Cuts `levels` and the path menu to the same length, level + 1. With Global, A, B on the path,
  // level 1 leaves two of each: Global and A. The level must already be on the path, since resize
  // would otherwise add null levels.
  b->levels.resize(level + 1);
  while (CountMenuItems(b->rec.menu) > static_cast<short>(level + 1)) DeleteMenuItem(b->rec.menu, CountMenuItems(b->rec.menu));
  FillRows(b->list, b->levels.back(), select);
  UpdateDialogList(b->dial, kList);
  DrawLinkMenuItem(b->dial, kPath);
  EmptyValueBox(b);
}

void OpenCurrent(Browser* b) {
  // An entry without attributes has no level below it, so nothing changes. Otherwise the menu item
  // and the level are added as a pair before ShowLevel, which then finds nothing to cut.
  if (!HasAttributes(b->current)) return;
  MyAppendMenu(b->rec.menu, NameOf(b->current), 0);
  b->levels.push_back(b->current);
  ShowLevel(b, b->levels.size() - 1, nullptr);
}

void GoTo(Browser* b, size_t level) {
  // Refuses the level already shown and anything deeper. With three levels, 2 is refused, while 0
  // goes to the global entries with the row of level 1 selected.
  if (level + 1 >= b->levels.size()) return;
  // The entry below the chosen level on the path is selected there.
  const std::string below = NameOf(b->levels[level + 1]);
  ShowLevel(b, level, below.c_str());
}

// Reached either from a cancel that unwinds or from the end of DoGetLinkToEntry. Each pointer is
// set to null once released, so a second call releases nothing twice. The Browser itself is a
// local variable of DoGetLinkToEntry and is not deleted here.
void CloseBrowser(void* data) {
  Browser* b = static_cast<Browser*>(data);
  if (b->list) {
    // The list leaves the dialog's links before it is disposed, so the dialog holds no link to a
    // dead list.
    RemoveListLink(b->list);
    LDispose(b->list);
    b->list = nullptr;
  }
  if (b->dial) CloseADialog(b->dial, kEntryLinkDialogID);
  b->dial = nullptr;
  if (b->rec.menu) DisposeMenu(b->rec.menu);
  b->rec.menu = nullptr;
  if (b->rec.inf) tossinfstr(b->rec.inf);
  b->rec.inf = nullptr;
  if (!browsers.empty() && browsers.back() == b) browsers.pop_back();
}

void PathItemProc(DialogPtr dial, int16_t item) { DrawLinkMenuItem(dial, item); }

void ValueItemProc(DialogPtr dial, int16_t) {
  if (Browser* b = BrowserOf(dial)) UpdateValueBox(dial, &b->rec);
}

std::string ExtendedQuoted(EntryRef* ref) {
  const char* name = BuildExtendedName(ref);
  return std::string("\"") + (name ? name : "") + "\"";
}

// List-part texts.
std::string FieldText(DialogPtr dial, short item) {
  Str255 text;
  GetDItemText(dial, item, text);
  return PStringToString(text);
}

void SetField(DialogPtr dial, short item, const std::string& text) {
  Str255 p;
  StringToPString(text, p);
  SetDItemText(dial, item, p);
}

GetListRec* ListPartOf(DialogPtr) { return listParts.empty() ? nullptr : listParts.back(); }

void ListPartItemProc(DialogPtr dial, int16_t item) { DrawGetListStuff(dial, item); }

// The list-part dialog open now, for an unwinding cancel.
struct ListPartOpen {
  // A cancel procedure receives a single pointer, so the record and its dialog travel together.
  GetListRec* rec;
  DialogPtr dial;
};

void CloseListPart(void* data) {
  auto* open = static_cast<ListPartOpen*>(data);
  if (!listParts.empty() && listParts.back() == open->rec) listParts.pop_back();
  if (open->rec->menu) DisposeMenu(open->rec->menu);
  open->rec->menu = nullptr;
  if (open->dial) CloseADialog(open->dial, kListPartDialogID);
  open->dial = nullptr;
}

}  // namespace

void FillInListForReference(ListHandle list, EntryRef* ref) {
  EntryRef* owner = ref ? GetOwnerForReference(ref) : nullptr;
  FillRows(list, owner, ref ? NameOf(ref) : nullptr);
}

void UpdateValueBox(DialogPtr dial, LinkRec* rec) {
  // Item kValue belongs to the browser dialog, so `dial` must be one. An empty text leaves just
  // the framed box, and the font is put back afterwards so that later drawing doesn't inherit the
  // small one.
  if (!dial || !rec) return;
  PortSwitch port(dial);
  Rect box{};
  GetDItemRect(dial, kValue, &box);
  EraseRect(&box);
  FrameRect(&box);
  InsetRect(&box, 3, 2);
  TextFont(kValueFont);
  TextSize(kValueSize);
  if (rec->inf && inflength(rec->inf) > 0) TETextBox(inftext(rec->inf), inflength(rec->inf), &box, 0);
  TextFont(0);
  TextSize(12);
}

void DrawLinkMenuItem(DialogPtr dial, short item) {
  Browser* b = BrowserOf(dial);
  if (!b || !b->rec.menu) return;
  // The last menu item is the level shown, so the item count serves as the current item.
  DrawPopUpMenu(dial, b->rec.menu, item, static_cast<short>(CountMenuItems(b->rec.menu)));
  UpdateValueBox(dial, &b->rec);
}

short DoGetLinkToEntry(unsigned char* in_name, short allowSublist) {
  // `in_name` is both input and answer, and needs room for a full Str255. It changes only when an
  // entry or a list part is accepted; a cancel leaves it as it was.
  const std::string argument = PStringToString(in_name);
  if (StartsWithNoCase(argument.c_str(), "Row") || StartsWithNoCase(argument.c_str(), "Column") ||
      StartsWithNoCase(argument.c_str(), "Sublist"))
    return GetListName(in_name);

  DialogPtr dial = OpenADialog(kEntryLinkDialogID, 0);
  if (!dial) return 0;
  Browser b;
  b.dial = dial;
  b.rec.inf = newinfstr(256);
  b.rec.menu = NewMenu(404, reinterpret_cast<const unsigned char*>("\0"));
  // On the stack before the item procedures are set, because they find their browser through
  // BrowserOf.
  browsers.push_back(&b);
  PushCancelProc(CloseBrowser, &b);
  SetPort(dial);

  // The path: "Global", then the selected entry's owners from the outside in.
  EntryRef* selected = Locate(Unquoted(argument));
  // Owners are met from the inside out and inserted at the front. For C inside B inside A the loop
  // meets B, then A, and leaves A, B. An unknown entry has no owners, so the browser starts at the
  // global level.
  std::vector<EntryRef*> owners;
  for (EntryRef* o = selected ? GetOwnerForReference(selected) : nullptr; o; o = GetOwnerForReference(o))
    owners.insert(owners.begin(), o);
  MyAppendMenu(b.rec.menu, "Global", 0);
  b.levels.push_back(nullptr);
  for (EntryRef* o : owners) {
    MyAppendMenu(b.rec.menu, NameOf(o), 0);
    b.levels.push_back(o);
  }

  Rect box{};
  GetDItemRect(dial, kList, &box);
  b.list = CreateList(dial, &box, 0, 1, 0, 16, nullptr, 0);
  InitListRecord(&b.listRec, b.list, nullptr);
  b.listRec.moveable = 0;
  (**b.list).selFlags = lOnlyOne;
  LinkListInDialog(dial, kList, b.list);
  FillRows(b.list, b.levels.back(), selected ? NameOf(selected) : nullptr);
  SetDItemProc(dial, kPath, PathItemProc);
  SetDItemProc(dial, kValue, ValueItemProc);
  SetDialogDefaultItem(dial, kOK);
  // The list-part dialog and GetAndWriteEntryName pass 0, as they need an entry and not a part of
  // one.
  if (!allowSublist) HideDItem(dial, kPart);
  ShowWindow(dial);
  b.changed = TickCount();

  keyMapping = kBrowserKeys;
  short result = 0;
  for (;;) {
    b.current = SelectedEntry(&b);
    EnableDItem(dial, kOK, b.current ? 1 : 0);
    EnableDItem(dial, kOpen, HasAttributes(b.current) ? 1 : 0);
    int16_t hit = 0;
    ZYMModalDialog(KeyFilterWithNulls, &hit);
    b.current = SelectedEntry(&b);
    if (hit == 0) {
      // Idle passes end with hit 0. If the box was emptied at tick 100, the value appears from
      // tick 121 on, as the comparison is strict. valueShown keeps it from being built again on
      // every idle pass.
      if (!b.valueShown && b.current && TickCount() - b.changed > kValuePause) {
        zeroinf(b.rec.inf);
        ExpressionsToInfStr(b.current, b.rec.inf);
        b.valueShown = true;
        UpdateValueBox(dial, &b.rec);
      }
      continue;
    }
    if (hit == kList) {
      // The flag is read and then cleared, so one opening of a row acts once. Such a row goes a
      // level down if it has attributes and otherwise counts as OK.
      const bool opened = (b.listRec.hitFlag & kListHitOpened) != 0;
      b.listRec.hitFlag = 0;
      EmptyValueBox(&b);
      if (!opened || !b.current) continue;
      if (HasAttributes(b.current)) {
        OpenCurrent(&b);
        continue;
      }
      hit = kOK;
    }
    if (hit == kOK && b.current) {
      StringToPString(ExtendedQuoted(b.current), in_name);
      result = 1;
      break;
    }
    if (hit == kCancel) break;
    if (hit == kOpen) OpenCurrent(&b);
    // From two levels, Up goes to level 0; at the global level there is nothing above.
    if (hit == kUp && b.levels.size() >= 2) GoTo(&b, b.levels.size() - 2);
    if (hit == kGlobal) GoTo(&b, 0);
    if (hit == kPath) {
      const SInt32 choice = ClickPopUpMenu(dial, b.rec.menu, kPath, 0, static_cast<short>(CountMenuItems(b.rec.menu)));
      // The low word is the item number and 0 means no choice. Item 1 is level 0, hence the minus
      // one.
      const short item = static_cast<short>(choice & 0xFFFF);
      if (item > 0) GoTo(&b, static_cast<size_t>(item - 1));
      DrawLinkMenuItem(dial, kPath);
    }
    if (hit == kPart && b.current) {
      Str255 text;
      StringToPString(ExtendedQuoted(b.current), text);
      // Works on a copy, so cancelling the list-part dialog leaves both `in_name` and the browser
      // as they were. That dialog installs its own key table, so the browser's is put back
      // afterwards.
      const short got = GetListName(text);
      keyMapping = kBrowserKeys;
      if (got) {
        std::memcpy(in_name, text, static_cast<size_t>(text[0]) + 1);
        result = got;
        break;
      }
    }
  }
  // Unregistered first, because `b` ends with this call and a later cancel must not reach it.
  PopCancelProc();
  CloseBrowser(&b);
  return result;
}

short GetLinkToEntry(unsigned char* in_name) { return DoGetLinkToEntry(in_name, 1); }

short GetAndWriteEntryName(EntryRef* ref) {
  if (!ref) return 0;
  // A missing or empty first token opens the browser on the "unknown" text instead.
  const char* first = GetATokWithInfoAndVersions(ref, 0, nullptr, nullptr);
  Str255 name;
  StringToPString(first && *first ? first : BuilderString(_str_UNKNOWN), name);
  if (!DoGetLinkToEntry(name, 0)) return 0;
  // The token is the name itself: its quotes only delimit it in the text.
  std::string text = Unquoted(PStringToString(name));
  SetOrAddATok(ref, 0, text.data());
  return 1;
}

void ShowStuffForType(DialogPtr dial, short type) {
  // Item numbers that belong to one part type. Each group is shown or hidden as a whole, so the
  // result doesn't depend on the type shown before.
  const short sublist[] = {8, 11, 13, kThirdNum}, column[] = {5, 9}, row[] = {6, 10};
  for (short i : sublist) (type == type_sublist ? ShowDItem : HideDItem)(dial, i);
  for (short i : column) (type == type_column ? ShowDItem : HideDItem)(dial, i);
  for (short i : row) (type == type_row ? ShowDItem : HideDItem)(dial, i);
}

void DrawGetListStuff(DialogPtr dial, short item) {
  GetListRec* rec = ListPartOf(dial);
  if (!rec) return;
  if (item == kPartType) {
    DrawPopUpMenu(dial, rec->menu, kPartType, rec->current);
    return;
  }
  Rect box{};
  GetDItemRect(dial, kPartEntry, &box);
  Str255 text;
  StringToPString(rec->value, text);
  DrawClickable(&box, text, 0);
}

short GetListName(unsigned char* in_name) {
  GetListRec rec{};
  rec.current = type_sublist;
  std::string numbers[3];
  std::string argument = PStringToString(in_name);
  // A closing parenthesis marks a written part. For `Column(Trials, 2, 10)` the type is column and
  // `inside` becomes `Trials, 2, 10`; the first token is the entry, the next ones the numbers. Any
  // other text is taken whole as the entry.
  if (!argument.empty() && argument.back() == ')') {
    if (StartsWithNoCase(argument.c_str(), "Column"))
      rec.current = type_column;
    else if (StartsWithNoCase(argument.c_str(), "Row"))
      rec.current = type_row;
    const size_t open = argument.find('(');
    std::string inside = open == std::string::npos ? std::string() : argument.substr(open + 1);
    if (!inside.empty()) inside.pop_back();
    std::vector<char> buffer(inside.begin(), inside.end());
    buffer.push_back(0);
    std::vector<char> token(buffer.size() + 4);
    char* at = buffer.data();
    token[0] = 0;
    at = at ? GetConfigTok(at, token.data()) : nullptr;
    std::snprintf(rec.value, sizeof rec.value, "%s", token.data());
    for (std::string& n : numbers) {
      token[0] = 0;
      // Once the reader answers null, the remaining numbers stay empty and get their defaults
      // below.
      if (at) at = GetConfigTok(at, token.data());
      n = token.data();
    }
  } else {
    std::snprintf(rec.value, sizeof rec.value, "%s", argument.c_str());
  }
  // Looked up before the "unknown" text is filled in, so that placeholder is never searched for.
  EntryRef* entry = rec.value[0] ? Locate(Unquoted(rec.value)) : nullptr;
  if (!rec.value[0]) std::snprintf(rec.value, sizeof rec.value, "%s", BuilderString(_str_UNKNOWN));
  if (numbers[0].empty()) numbers[0] = "1";
  // Without a second number, a known entry gives its token count and the type becomes sublist, so
  // the default part runs from 1 to the entry's end.
  if (numbers[1].empty()) {
    if (entry) {
      char count[32];
      std::snprintf(count, sizeof count, GlobalString(sc_NUMBER_READ), CountTokens(entry));
      numbers[1] = count;
      rec.current = type_sublist;
    } else {
      numbers[1] = "1";
    }
  }
  if (numbers[2].empty()) numbers[2] = "1";

  DialogPtr dial = OpenADialog(kListPartDialogID, 0);
  if (!dial) return 0;
  rec.menu = GetMenu(kListPartMenuID);
  listParts.push_back(&rec);
  ListPartOpen opened{&rec, dial};
  PushCancelProc(CloseListPart, &opened);
  SetPort(dial);
  SetField(dial, kFirstNum, numbers[0]);
  SetField(dial, kSecondNum, numbers[1]);
  SetField(dial, kThirdNum, numbers[2]);
  SelectDialogItemText(dial, kFirstNum, 0, 32767);
  ShowStuffForType(dial, rec.current);
  SetDItemProc(dial, kPartType, ListPartItemProc);
  SetDItemProc(dial, kPartEntry, ListPartItemProc);
  SetDialogDefaultItem(dial, kPartOK);
  ShowWindow(dial);

  short result = 0;
  int16_t hit = 0;
  do {
    // Set on every pass, because a browser opened from here leaves its own key table behind.
    keyMapping = kPartKeys;
    hit = 0;
    ZYMModalDialog(KeyFilter, &hit);
    if (hit == kPartType && rec.menu) {
      // A pop-up menu has to be in the menu list while it is tracked, so it is inserted just for
      // the click.
      InsertMenu(rec.menu, hierMenu);
      const short item = static_cast<short>(ClickPopUpMenu(dial, rec.menu, kPartType, 0, rec.current) & 0xFFFF);
      DeleteMenu(kListPartMenuID);
      if (item > 0 && item != rec.current) {
        rec.current = item;
        ShowStuffForType(dial, rec.current);
      }
      DrawGetListStuff(dial, kPartType);
    } else if (hit == kPartEntry) {
      Rect box{};
      GetDItemRect(dial, kPartEntry, &box);
      if (TrackInvertingBox(&box)) {
        Str255 text;
        StringToPString(rec.value, text);
        // A cancelled browser leaves the entry text as it was.
        if (DoGetLinkToEntry(text, 0)) std::snprintf(rec.value, sizeof rec.value, "%s", PStringToString(text).c_str());
        SetPort(dial);
      }
      DrawGetListStuff(dial, kPartEntry);
    } else if (hit == kWhole) {
      Str255 text;
      StringToPString(rec.value, text);
      result = DoGetLinkToEntry(text, 0);
      // Taking the whole entry ends the dialog with the browser's answer, without building a part
      // text.
      if (result) std::memcpy(in_name, text, static_cast<size_t>(text[0]) + 1);
      else hit = 0;  // the dialog stays
    }
  } while (hit != kPartOK && hit != kPartCancel && hit != kWhole);

  if (hit == kPartOK) {
    // Indexed by part type, which starts at 1. The type is also the menu's item number, so the
    // order here, in the enum and in menu 408 must agree.
    const char* names[] = {"", "Sublist", "Column", "Row"};
    std::string text = std::string(names[rec.current]) + "(" + rec.value + ", " + FieldText(dial, kFirstNum) + ", " +
                       FieldText(dial, kSecondNum);
    // A sublist has three numbers, a column or row two: entry Stim with 2, 5, 1 gives
    // `Sublist(Stim, 2, 5, 1)` or `Column(Stim, 2, 5)`. The fields are read before CloseListPart
    // takes the dialog away.
    if (rec.current == type_sublist) text += ", " + FieldText(dial, kThirdNum);
    text += ")";
    StringToPString(text, in_name);
    result = 1;
  }
  PopCancelProc();
  CloseListPart(&opened);
  return result;
}
