// The list-of-items and number-type editors. Both write the script as the
// user goes; the dialog runner takes the writes back on a cancel.
#include "builder_factors/dispatch/NewListDialogs.h"

#include <cstring>
#include <string>

#include "builder_core/entry/ObjectCreation.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "platform/graphics/port/Port.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryRefs.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/kernel/ValueChecks.h"

namespace {

// Runs two modal editors on attributes below one script entry: a list of items, held as the tokens
// of the attribute named by the message, and a number type with an optional range. Each keeps its
// state in a local record, pushes its close procedure for cancels, and loops until OK is accepted
// or Cancel is hit. In the list editor row n and token n stand for the same item, so an edit must
// change both. Refs are untrashed on opening and trashed again by the close procedure, so the two
// must stay paired.
constexpr const char* kListDialog = "New List";
constexpr const char* kTypeDialog = "Number Type";
constexpr const char* kDefaultAttrib = "Default";
constexpr const char* kTypeAttrib = "Type";
constexpr const char* kRangeAttrib = "VRange";
constexpr short kNewObjectNamed = 0;  // the name dialog proposes "New <type>"

enum : short { kOK = 1, kCancel = 2, kDefaultRing = 3, kList = 4, kNewItem = 6, kDeleteItem = 7 };
// The three type items must stay consecutive and in the order of kTypeWords: numType holds the
// item number itself, and the radio loop and MegaSaveRoutine both count from kInteger.
enum : short { kInteger = 4, kRational = 5, kRealNumber = 6, kLow = 8, kHigh = 9, kRangeBox = 10, kRangeCaption = 11 };

const unsigned char kListKeys[] = {'#', '.', kCancel, 'c', kCancel, 'o', kOK, 'n', kNewItem, 'd', kDeleteItem, 0};
const unsigned char kTypeKeys[] = {'#', '.', kCancel, 'c', kCancel, 'o', kOK, 'r', kRangeBox, 0};

const char* const kTypeWords[] = {"Int", "Rational", "Number"};

void SetRowText(ListHandle list, short row, const char* text) {
  LSetCell(text, static_cast<int16_t>(std::strlen(text)), Cell{row, 0}, list);
}

// The text of token `which` of `ref`, or "".
std::string TokenText(EntryRef* ref, SInt16 which) {
  const char* tok = GetATokWithInfoAndVersions(ref, which, nullptr, nullptr);
  return tok ? tok : "";
}

// Carries one dialog hit over to the list and the script. The selection is read first, since
// adding or deleting a row may change it.
void DealWithAClick(NewListWindow* rec, short hit) {
  const short selected = GetDialogListSelect(rec->dial, kList);
  switch (hit) {
    case kNewItem: {
      char name[256] = "";
      char type[] = "Item";
      // A result of 0 leaves list and script untouched.
      if (GetNewObjectName(name, type, type, kNewObjectNamed, nullptr, nullptr, nullptr) == 0) return;
      ListBounds b{};
      GetListDataBounds(rec->list, &b);
      // The bottom bound is one past the last row: with rows 0 to 2 it is 3, so the new row goes
      // at the end, and its token has to land there too.
      const short row = LAddRow(1, b.bottom, rec->list);
      SetRowText(rec->list, row, name);
      AddATok(rec->itemRef, -1, 0, name);
      break;
    }
    case kDeleteItem:
      if (selected < 0) return;
      // Row and token go by the same index; removing only one would shift later items against
      // their tokens.
      LDelRow(1, selected, rec->list);
      KillATok(rec->itemRef, selected, 1);
      break;
    case kList: {
      // A click that merely selects stops here. The flag is cleared once seen, so the next hit
      // does not open the editor again.
      if (!(rec->listRec.hitFlag & kListHitOpened)) return;
      rec->listRec.hitFlag = 0;
      if (selected < 0) return;
      char text[256];
      // GetAString edits its buffer in place, so it gets a copy of the token.
      nstrcpy(text, TokenText(rec->itemRef, selected).c_str(), sizeof text);
      char label[] = "Item";
      if (!GetAString(text, label, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) return;
      SetATok(rec->itemRef, selected, text);
      SetRowText(rec->list, selected, text);
      UpdateDialogList(rec->dial, kList);
      break;
    }
    default:
      break;
  }
}

void CloseListDialog(LogicalAddress info) {
  auto* rec = static_cast<NewListWindow*>(info);
  // The list may still be null, because the cancel procedure is pushed before the list is made.
  if (rec->list) {
    RemoveListLink(rec->list);
    LDispose(rec->list);
    rec->list = nullptr;
  }
  // The item attribute goes before the entry that holds it, the reverse of the order in which they
  // were untrashed.
  if (rec->itemRef) TrashRef(rec->itemRef);
  rec->itemRef = nullptr;
  if (rec->ref) TrashRef(rec->ref);
  rec->ref = nullptr;
  if (rec->dial) CloseNamedDialog(rec->dial, kListDialog);
  rec->dial = nullptr;
}

// "Default" emptied and given the list's first item; an empty list leaves
// it empty rather than copying a token that is not there.
void WriteDefault(NewListWindow* rec) {
  EntryRef* def = LocateOrCreateAttrib(rec->ref, kDefaultAttrib);
  if (!def) return;
  KillAllToksAfter(def, 0, 0);
  const char* first = GetATokWithInfoAndVersions(rec->itemRef, 0, nullptr, nullptr);
  if (!first) return;
  // Copied out first, so the text does not depend on a pointer obtained before the script is
  // changed.
  char text[256];
  nstrcpy(text, first, sizeof text);
  AddATok(def, -1, 0, text);
}

std::string ItemString(DialogPtr dial, short item) {
  Str255 text{};
  GetDItemText(dial, item, text);
  return PStringToString(text);
}

void ShowRangeItems(DialogPtr dial, bool show) {
  for (short item : {kLow, kHigh, kRangeCaption}) VisDItem(dial, item, show ? 1 : 0);
}

// A bound valid for the type; the empty text passes every check.
bool BoundFits(short numType, const char* text) {
  switch (numType) {
    case kInteger:
      return CheckInteger(text, nullptr, nullptr) == 0;
    case kRational:
      return CheckRational(text, nullptr, nullptr) == 0;
    default:
      return CheckFloat(text, nullptr, nullptr) == 0;
  }
}

bool RangeAcceptable(const NumTypeWindow* rec) {
  // With the range unticked its texts are hidden, so a bad bound left in them cannot block OK.
  if (!rec->range) return true;
  return BoundFits(rec->numType, ItemString(rec->dial, kLow).c_str()) &&
         BoundFits(rec->numType, ItemString(rec->dial, kHigh).c_str());
}

void CloseTypeDialog(LogicalAddress info) {
  auto* rec = static_cast<NumTypeWindow*>(info);
  if (rec->ref) TrashRef(rec->ref);
  rec->ref = nullptr;
  if (rec->dial) CloseNamedDialog(rec->dial, kTypeDialog);
  rec->dial = nullptr;
}

}  // namespace

short DoNewListDialog(EntryRef* attrib, char* msg) {
  if (!attrib || !msg || !*msg) return 0;
  DialogPtr dial = OpenNamedDialog(kListDialog, 0);
  if (!dial) return 0;
  NewListWindow rec{};
  rec.ref = attrib;
  rec.dial = dial;
  UntrashRef(attrib);
  PushCancelProc(CloseListDialog, &rec);
  // The message doubles as the attribute's name, which is why an empty one is turned away at the
  // top.
  rec.itemRef = LocateOrCreateAttrib(attrib, msg);
  if (rec.itemRef) UntrashRef(rec.itemRef);
  SetPort(dial);
  Rect box{};
  GetDItemRect(dial, kList, &box);
  SInt16 count = 0;
  TokenValue* toks = rec.itemRef ? GetToksWithVersions(rec.itemRef, &count, nullptr) : nullptr;
  rec.list = CreateList(dial, &box, toks ? count : 0, 1, 0, 0, nullptr, 0);
  if (rec.list) {
    InitListRecord(&rec.listRec, rec.list, nullptr);
    rec.listRec.moveable = 0;
    (**rec.list).selFlags = lOnlyOne;
    // Drawing is off while the rows are filled, so the list is not repainted for each cell.
    LSetDrawingMode(false, rec.list);
    for (SInt16 i = 0; toks && i < count; ++i)
      SetRowText(rec.list, i, toks[i].result.string ? toks[i].result.string : "");
    LSetDrawingMode(true, rec.list);
    LinkListInDialog(dial, kList, rec.list);
  }
  if (toks) FreeToks(toks, count);
  // Either failure ends here, with the cancel procedure popped before the record is closed by
  // hand.
  if (!rec.list || !rec.itemRef) {
    PopCancelProc();
    CloseListDialog(&rec);
    return 0;
  }
  Str255 name;
  // A Str255 holds 255 characters, so a longer message is cut for the title only; the attribute
  // was located by the full text.
  StringToPString(std::string(msg).substr(0, 255), name);
  SetWTitle(dial, name);
  ParamText(name, nullptr, nullptr, nullptr);
  SetDItemProc(dial, kDefaultRing, OutlineDefaultItemProc);
  SetDialogDefaultItem(dial, kOK);
  ShowWindow(dial);
  keyMapping = kListKeys;
  int16_t hit = 0;
  do {
    // Set anew on each round, since the last hit may have added, deleted or selected a row.
    EnableDItem(dial, kDeleteItem, GetDialogListSelect(dial, kList) >= 0 ? 1 : 0);
    hit = 0;
    ZYMModalDialog(KeyFilter, &hit);
    DealWithAClick(&rec, hit);
  } while (hit != kOK && hit != kCancel);
  PopCancelProc();
  // Must precede the close, which trashes both refs and sets them to null.
  if (hit == kOK) WriteDefault(&rec);
  CloseListDialog(&rec);
  return hit == kOK ? 1 : 0;
}

void GetNumType(EntryRef* attrib, char*, NumTypeWindow* data) {
  // Integer is the fallback: a missing, empty or unknown type word leaves it in place.
  data->numType = kInteger;
  data->range = false;
  data->lowRange[0] = data->highRange[0] = 0;
  if (EntryRef* type = LocateOrCreateAttrib(attrib, kTypeAttrib)) {
    const std::string word = TokenText(type, 0);
    if (stricmp_2(word.c_str(), "Number") == 0)
      data->numType = kRealNumber;
    else if (stricmp_2(word.c_str(), "Rational") == 0)
      data->numType = kRational;
  }
  // Only located, never created here: the presence of this attribute is what ticks the range box.
  // A missing second token gives an empty upper bound.
  if (EntryRef* range = LocateAttrib(attrib, kRangeAttrib)) {
    data->range = true;
    nstrcpy(data->lowRange, TokenText(range, 0).c_str(), sizeof data->lowRange);
    nstrcpy(data->highRange, TokenText(range, 1).c_str(), sizeof data->highRange);
  }
}

void MegaSaveRoutine(NumTypeWindow* data) {
  if (EntryRef* type = LocateOrCreateAttrib(data->ref, kTypeAttrib)) {
    char word[16];
    // kInteger is 4, so numType 6 picks index 2, "Number".
    nstrcpy(word, kTypeWords[data->numType - kInteger], sizeof word);
    // This routine runs after each nonzero hit except Cancel, so an attribute that already holds
    // just this word is left unedited.
    if (CountTokensWithVersions(type, nullptr) != 1 || TokenText(type, 0) != word) {
      KillAllToksAfter(type, 0, 0);
      AddATok(type, -1, 0, word);
    }
  }
  // An unticked range leaves its attribute alone here, so ticking the box on and off does not lose
  // it before OK.
  if (!data->range) return;
  nstrcpy(data->lowRange, ItemString(data->dial, kLow).c_str(), sizeof data->lowRange);
  nstrcpy(data->highRange, ItemString(data->dial, kHigh).c_str(), sizeof data->highRange);
  EntryRef* range = LocateOrCreateAttrib(data->ref, kRangeAttrib);
  if (!range) return;
  if (CountTokensWithVersions(range, nullptr) == 2 && TokenText(range, 0) == data->lowRange &&
      TokenText(range, 1) == data->highRange)
    return;
  SetOrAddATok(range, 0, data->lowRange);
  SetOrAddATok(range, 1, data->highRange);
  // Tokens from index 2 on are dropped, leaving just the two bounds.
  KillAllToksAfter(range, 2, 0);
}

short DoNumberTypeDialog(EntryRef* attrib, char*) {
  if (!attrib) return 0;
  DialogPtr dial = OpenNamedDialog(kTypeDialog, 0);
  if (!dial) return 0;
  NumTypeWindow rec{};
  rec.ref = attrib;
  rec.dial = dial;
  UntrashRef(attrib);
  PushCancelProc(CloseTypeDialog, &rec);
  SetPort(dial);
  GetNumType(attrib, nullptr, &rec);
  SetDItemProc(dial, kDefaultRing, OutlineDefaultItemProc);
  SetDialogDefaultItem(dial, kOK);
  // Item numbers and type codes are the same, so for type 5 item 5 is set and items 4 and 6 are
  // cleared.
  for (short b = kInteger; b <= kRealNumber; ++b) SetDItemValue(dial, b, b == rec.numType ? 1 : 0);
  SetDItemValue(dial, kRangeBox, rec.range ? 1 : 0);
  Str255 text;
  StringToPString(rec.lowRange, text);
  SetDItemText(dial, kLow, text);
  StringToPString(rec.highRange, text);
  SetDItemText(dial, kHigh, text);
  SelectDialogItemText(dial, kLow, 0, 32767);
  ShowRangeItems(dial, rec.range);
  ShowWindow(dial);
  keyMapping = kTypeKeys;
  int16_t hit = 0;
  for (;;) {
    hit = 0;
    ZYMModalDialog(KeyFilter, &hit);
    if (hit == kCancel) break;
    // A hit on the type already chosen changes nothing, as a radio button should; otherwise the
    // old button is cleared before numType is replaced.
    if (hit >= kInteger && hit <= kRealNumber && hit != rec.numType) {
      SetDItemValue(dial, rec.numType, 0);
      rec.numType = hit;
      SetDItemValue(dial, hit, 1);
    } else if (hit == kRangeBox) {
      rec.range = !rec.range;
      SetDItemValue(dial, kRangeBox, rec.range ? 1 : 0);
      ShowRangeItems(dial, rec.range);
      if (rec.range) SelectDialogItemText(dial, kLow, 0, 32767);
    }
    // Runs for hits in the text items too, which is how typed bounds reach the script. OK is saved
    // first and checked next; a bound that does not fit the type keeps the dialog open.
    if (hit) MegaSaveRoutine(&rec);
    if (hit == kOK && RangeAcceptable(&rec)) break;
  }
  PopCancelProc();
  // An unticked range is dropped once, on OK: left in place it would
  // reopen ticked.
  if (hit == kOK && !rec.range && LocateAttrib(attrib, kRangeAttrib)) KillAttribType(attrib, kRangeAttrib);
  CloseTypeDialog(&rec);
  return hit == kOK ? 1 : 0;
}
