// The grouping window: its two item lists and the value rows read from the
// script, their drawing, the buttons, the modulo dialog, Notify and the
// warning pop-up, the idle re-read and closing.
#include "builder_factors/setup/GroupingWindow.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_factors/forms/FormTokens.h"
#include "builder_factors/setup/GroupingCriteria.h"
#include "builder_factors/setup/SubjectInfoEntries.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/port/TextTypes.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/text/PascalStrings.h"
#include "script/model/ScriptErrors.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/BoxTracking.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogPopups.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/FittedStrings.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/PopUpMenus.h"

using namespace forms;

// Runs a single dialog window that sorts the subject-information names into two lists and shows,
// for one selected criterion, the value each group asks for. ReadGroupInfo fills both lists and
// the settings, then goes through ActivateButtons to ReadGroupInfoValues, which fills the group
// rows. Clicks arrive in GroupInfoEvent, and the edits write to the script inside an undoable
// step. The window's state lives in the variables below, and a null groupInfo means the window is
// closed. Two sets of version markers record what was read, and GroupInfoBackground reads again
// when either no longer matches.
WindowPtr groupInfo = nullptr;
WindowProcRec giProcs{};
ListHandle criteriaList = nullptr, subInfoList = nullptr, valueList = nullptr;
ListDialogItemStruct criteriaRec{}, subInfoRec{}, valueRec{};
// Covers the definitions, the notify and warning settings and "GroupSpecs". The value rows have
// their own markers, so a change in a group's value re-reads only those rows and leaves the two
// name lists alone.
VersionMarker* giVm = nullptr;
VersionMarker* valuesVm = nullptr;
// The row of criteriaList whose values the group rows show, or -1 when no row or several rows are
// selected. It is an index, so it holds only until the lists are filled again, and
// ReadGroupInfoValues works it out afresh each time.
short lastSelected = -1;
short groupInfoNotify = 0;
short groupInfoNoWarn = giw_AlwaysWarn;
MenuHandle warnWhenMenu = nullptr;

namespace {

constexpr short kRowHeight = 18;
constexpr const char* kDisplayData = "GroupingInfoDisplayData";
constexpr const char* kSubjectNumAndGroup = "SubjectNumAndGroup";
constexpr const char* kUndefined = "Undefined";
constexpr short kValueStyleUndefined = 2;
// Stored in the length byte of a row's value. Drawing and click handling both ask for a length
// below 128, so 255 reads as "no box" without a separate flag.
constexpr unsigned char kNoValue = 255;

// Packs the resource code into the high 16 bits and the icon id into the low 16. The cast to
// unsigned short keeps a negative id from spreading its sign bits over the high half.
SInt32 AppIcon(short id) { return (static_cast<SInt32>(ApplicationResource) << 16) | static_cast<unsigned short>(id); }

// Gives null while the window is closed, which is how most routines here find out that there is
// nothing to work on.
DialogPtr Dial() { return groupInfo ? GetDialogFromWindow(groupInfo) : nullptr; }

std::string RowText(ListHandle list, short row) {
  char data[256];
  // Goes in as the buffer's capacity and comes back as the cell's length. The bytes have no
  // terminator, so the string is built from that length, and an empty cell gives an empty string.
  int16_t len = sizeof data;
  LGetCell(data, &len, Cell{row, 0}, list);
  return std::string(data, static_cast<size_t>(len > 0 ? len : 0));
}

void SetRow(ListHandle list, short row, const std::string& text) {
  // Cut to 255 bytes so that the text fits the 256-byte buffer of RowText when it is read back.
  const std::string cut = text.substr(0, 255);
  LSetCell(cut.data(), static_cast<int16_t>(cut.size()), Cell{row, 0}, list);
}

// Rows count from 0, so the exclusive bottom bound is the row count. A null list counts as empty,
// and loops over it do nothing.
short Rows(ListHandle list) { return list ? (**list).dataBounds.bottom : 0; }

// Token 0 of `ref` (dependency in `vm`), null without the attribute.
const char* FirstToken(EntryRef* ref, VersionMarker** vm) {
  return ref ? GetATokWithInfoAndVersions(ref, 0, nullptr, vm) : nullptr;
}

// The value's text as shown: the values without the blank written after each.
std::string ValueTextOf(EntryRef* attr, VersionMarker** vm) {
  // The text is limited by this buffer, and the versions of what is read go into `vm`. Blanks are
  // stripped only at the end, so "a b " becomes "a b".
  char text[256] = "";
  EntriesToBufferWithVersions(attr, text, 0, sizeof text, vm);
  std::string value = text;
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

// The place of the window is kept in an attribute of the data entry itself.
EntryRef* DisplayDataOwner() {
  LocateDataEntry(kDisplayData);
  return Entry(BuilderString(_str_BUILDER_DATA));
}

// Returns copies of the names, so callers can change the script or resize the list while they walk
// through the result.
std::vector<std::string> SelectedNames(ListHandle list) {
  std::vector<std::string> out;
  for (short r = 0; r < Rows(list); ++r) {
    Cell c{r, 0};
    // With false, LGetSelect tests just this cell. With true it would search onward and move `c`
    // to a later selected row.
    if (LGetSelect(false, &c, list)) out.push_back(RowText(list, r));
  }
  return out;
}

ListHandle MakePlainList(DialogPtr dial, short item, ListDialogItemStruct* rec) {
  Rect box{};
  GetDItemRect(dial, item, &box);
  ListHandle list = CreateList(dial, &box, 0, 1, 0, 0, nullptr, 0);
  if (!list) return nullptr;
  InitListRecord(rec, list, nullptr);
  rec->moveable = 0;
  LinkListInDialog(dial, item, list);
  return list;
}

void DisposeLinkedList(ListHandle* list) {
  if (!*list) return;
  // The dialog's link goes first, so the dialog is not left pointing at a disposed list. The
  // handle is then set to null, which makes a second call harmless.
  RemoveListLink(*list);
  LDispose(*list);
  *list = nullptr;
}

// The counterpart of WarnSettingOfToken: each word written here is read back as the same menu
// item. "Application" is recognised by its first three letters, and "Experiment" by matching none
// of the other words.
const char* WarnWord(short item) {
  switch (item) {
    case giw_DiffExperiment: return "Experiment";
    case giw_ScriptLoad: return "Script";
    case giw_AppLoad: return "Application";
    case giw_Never: return "Never";
    default: return GlobalString(sc_FALSE_WORD);
  }
}

bool IsFalseWord(const char* token) {
  return std::strcmp(token, "0") == 0 || stricmp_2(token, GlobalString(sc_FALSE_WORD)) == 0;
}

// A text shorter than the prefix fails at its terminating zero, so nothing past its end is read:
// "Ap" against "App" stops at the third character. The casts are needed because tolower is
// undefined for negative char values.
bool HasPrefixNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*prefix)))
      return false;
  return true;
}

// The group icon's place in a row (item 14's column) and the value box
// (item 16's), each centred on the row.
Rect ColumnInRow(DialogPtr dial, short guide, const Rect* row) {
  Rect box{};
  GetDItemRect(dial, guide, &box);
  Rect inside = *row;
  // Only the vertical place changes. Left and right stay those of the guide item, so moving the
  // guide in the dialog moves the whole column.
  VertCenterBox(&box, &inside);
  return box;
}

Rect NameBox(DialogPtr dial, const Rect* row) {
  Rect box{};
  GetDItemRect(dial, gi_NameGuide, &box);
  box.top = row->top;
  box.bottom = row->bottom;
  return box;
}

void DrawWarnPopup(DialogPtr dial) {
  if (warnWhenMenu) DrawPopUpMenu(dial, warnWhenMenu, gi_Warn, groupInfoNoWarn);
}

// Installed as the drawing procedure of gi_Icons, but it also paints items 17 to 19 and the
// warning pop-up, so drawing that one item brings them all up.
void DrawGroupIcon(DialogPtr dial, int16_t) {
  struct Place {
    short item, icon;
  };
  for (const Place& p : {Place{gi_Icons, 176}, Place{17, 176}, Place{18, 141}, Place{19, 180}}) {
    Rect box{};
    GetDItemRect(dial, p.item, &box);
    PlotSmallIcon(AppIcon(p.icon), &box);
  }
  DrawWarnPopup(dial);
}

// Asks with "yes" and "No", "No" the default: whether to go on.
bool ModuloWarningAccepted() {
  const unsigned short flags = ALLOW_OK | RENAME_OK | ALLOW_EXTRA | RENAME_EXTRA | EXTRA_DEFAULT;
  return MsgPrint(BuilderString(_SB_ERROR), 2, BuilderString(_msg_MODULO_WARNING), flags, LogFP, "No", "yes") ==
         MSG_OK;
}

// A number greater than one that fits a short; anything else is refused
// rather than wrapped.
bool ReadModulo(DialogPtr dial, short* value) {
  Str255 p{};
  GetDItemText(dial, md_Value, p);
  const std::string text = PStringToString(p);
  const char* start = text.c_str();
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise refuse a good number.
  errno = 0;
  const long n = std::strtol(start, &end, 10);
  // "8" gives 8, while "1", "40000" and text that does not start with a number are refused and
  // leave `value` as it was. Reading stops at the first character that is not a digit, so "5x"
  // counts as 5.
  if (end == start || errno == ERANGE || n <= 1 || n > SHRT_MAX) return false;
  *value = static_cast<short>(n);
  return true;
}

// The state is 0 for no modulo, negative for the groups choice and positive for a number, so
// exactly one of the three buttons is on.
void SetModuloRadios(DialogPtr dial, short state) {
  SetDItemValue(dial, md_None, state == 0 ? 1 : 0);
  SetDItemValue(dial, md_Groups, state < 0 ? 1 : 0);
  SetDItemValue(dial, md_Number, state > 0 ? 1 : 0);
}

// Takes the address of the caller's dialog pointer and sets it to null after closing. It can
// therefore serve both as the cancel procedure and as the normal end without closing the dialog
// twice.
void CloseModuloDialog(LogicalAddress info) {
  auto* dial = static_cast<DialogPtr*>(info);
  if (!*dial) return;
  CloseADialog(*dial, kModuloDialogID);
  *dial = nullptr;
}

// The modulo dialog: the state chosen, or false after Cancel.
bool AskModulo(short* state) {
  DialogPtr dial = OpenADialog(kModuloDialogID, 1);
  if (!dial) return false;
  SetModuloRadios(dial, *state);
  Str255 p{};
  // Without a number so far, the field starts at 2, the smallest value ReadModulo accepts.
  StringToPString(NumberText(*state > 0 ? *state : 2).c_str(), p);
  SetDItemText(dial, md_Value, p);
  SelectDialogItemText(dial, md_Value, 0, 32767);
  SetDialogDefaultItem(dial, md_OK);
  PushCancelProc(CloseModuloDialog, &dial);
  bool accepted = false;
  for (;;) {
    int16_t hit = 0;
    ZYMModalDialog(nullptr, &hit);
    if (hit == md_Groups && *state != -1) {
      *state = -1;
      SetModuloRadios(dial, *state);
    } else if (hit == md_None && *state != 0) {
      *state = 0;
      SetModuloRadios(dial, *state);
    } else if ((hit == md_Number || hit == md_Value) && *state <= 0) {
      *state = 1;
      SetModuloRadios(dial, *state);
    } else if (hit == md_OK) {
      // The field is read only for the number choice, so text left in it does not block OK for the
      // other two. After a refusal the dialog stays open with the text selected.
      if (*state <= 0 || ReadModulo(dial, state)) {
        accepted = true;
        break;
      }
      MsgPrint(BuilderString(_SB_ERROR), 0, "The modulo value must be a number greater than one.", 18, LogFP);
      SelectDialogItemText(dial, md_Value, 0, 32767);
    } else if (hit == md_Cancel) {
      break;
    }
  }
  // The pushed procedure holds the address of the local `dial`, so it has to come off before this
  // function returns. After Cancel `state` may already have changed, and the caller must ignore
  // it.
  PopCancelProc();
  CloseModuloDialog(&dial);
  return accepted;
}

void RedrawList(ListHandle list, short item) {
  // The readers turn drawing off while they refill a list. It has to be on again before the
  // update, or the new rows would not appear.
  LDoDraw(true, list);
  if (DialogPtr dial = Dial()) {
    PortSwitch port(groupInfo);
    UpdateDialogList(dial, item);
  }
}

}  // namespace

short WarnSettingOfToken(const char* token) {
  // Missing, empty and false tokens are settled first, because any word left over at the end
  // counts as giw_DiffExperiment. A token "1", for example, ends up there.
  if (!token || !*token || IsFalseWord(token)) return giw_AlwaysWarn;
  if (HasPrefixNoCase(token, "Script")) return giw_ScriptLoad;
  if (HasPrefixNoCase(token, "App")) return giw_AppLoad;
  if (HasPrefixNoCase(token, "Never")) return giw_Never;
  return giw_DiffExperiment;
}

void OpenGroupInfo() {
  if (groupInfo) {
    SelectWindow(groupInfo);
    return;
  }
  SetUpWatchCursor();
  if (!warnWhenMenu) warnWhenMenu = GetMenu(kWarnWhenMenuID);
  // The dialog opens only if the subject-number entry is found. Otherwise groupInfo stays null and
  // a later call can try again.
  DialogPtr dial = LocateGetSubjNum(-1, 1) ? OpenADialog(kGroupInfoDialogID, 0) : nullptr;
  if (!dial) {
    EndWatchCursor();
    return;
  }
  // Set before the lists are made and filled, because ReadGroupInfo finds the dialog through
  // Dial() and returns at once while groupInfo is null.
  groupInfo = dial;
  ReadInDisplayData(dial, DisplayDataOwner(), kDisplayData, 1, 0);
  giProcs = WindowProcRec{};
  giProcs.verify = 42;
  giProcs.closeWithConfig = 1;
  giProcs.CloseProc = CloseGroupInfo;
  giProcs.EventProc = GroupInfoEvent;
  giProcs.ActivateProc = ActivateGroupInfo;
  giProcs.NeedTimeProc = GroupInfoBackground;
  criteriaList = MakePlainList(dial, gi_Criteria, &criteriaRec);
  subInfoList = MakePlainList(dial, gi_Items, &subInfoRec);
  Rect box{};
  GetDItemRect(dial, gi_Values, &box);
  const short width = static_cast<short>(box.right - box.left - kListScrollStrip);
  valueList = CreateList(dial, &box, 0, 1, width, kRowHeight, GroupsListProc, 0);
  if (valueList) {
    InitListRecord(&valueRec, valueList, nullptr);
    valueRec.moveable = 0;
    valueRec.search = 0;
    // At most one group row can be selected, so OpenGroupCriteriaDialog can take the first
    // selected row as the only one.
    SetListSelectionFlags(valueList, static_cast<uint8_t>(GetListSelectionFlags(valueList) | lOnlyOne));
    LinkListInDialog(dial, gi_Values, valueList);
  }
  lastSelected = -1;
  SetActiveInDialog(dial, gi_Criteria);
  // Filled before the window is shown, hence 0: drawing is not switched off and on, and no list is
  // redrawn separately.
  ReadGroupInfo(0);
  SetDItemProc(dial, gi_Icons, DrawGroupIcon);
  ShowWindow(dial);
  SelectWindow(dial);
  AddWindowToMenu(dial);
  RegisterWindow(dial, &giProcs);
  EndWatchCursor();
}

void ReadGroupInfo(short update) {
  DialogPtr dial = Dial();
  if (!dial || !criteriaList || !subInfoList) return;
  FreeVersionMarkers(giVm);
  giVm = nullptr;
  // The selection is kept by name, because a name can change row or move to the other list during
  // the refill.
  const std::vector<std::string> wasCriteria = SelectedNames(criteriaList), wasItems = SelectedNames(subInfoList);
  short count = 0;
  AttribItemDef* defs = ReadDefinedAttribsList(LocateDataEntry("SubjectInfo"), nullptr, &count, &giVm);
  if (update) {
    LDoDraw(false, criteriaList);
    LDoDraw(false, subInfoList);
  }
  // Either list might take every name, so both start at the full count and are cut down
  // afterwards. With five definitions, two of them in "GroupSpecs", both begin with 5 rows and end
  // with 2 and 3.
  SetListSize(criteriaList, count, 1);
  SetListSize(subInfoList, count, 1);

  EntryRef* sng = LocateGetSubjNum(-1, 1);
  EntryRef* specs = nullptr;
  // These defaults stand when the subject-number entry cannot be found.
  groupInfoNotify = 0;
  groupInfoNoWarn = giw_AlwaysWarn;
  if (sng) {
    const char* notify = FirstToken(Sub(sng, "Notify"), &giVm);
    groupInfoNotify = notify && !IsFalseWord(notify) ? 1 : 0;
    groupInfoNoWarn = WarnSettingOfToken(FirstToken(Sub(sng, "RestrictAlert"), &giVm));
    // Also when "Notify" or "RestrictAlert" is added later.
    DoAppendOneVersion(&giVm, sng);
    specs = Sub(sng, "GroupSpecs");
    // The count itself is not used. The call is made to add the versions of the list to giVm, so
    // that a change in it is noticed.
    if (specs) CountTokensWithVersions(specs, &giVm);
  }
  if (update) {
    PortSwitch port(groupInfo);
    DrawWarnPopup(dial);
    SetDItemValue(dial, gi_Notify, groupInfoNotify);
  } else {
    SetDItemValue(dial, gi_Notify, groupInfoNotify);
  }

  short criteria = 0, items = 0;
  for (short i = 0; defs && i < count; ++i) {
    const char* name = defs[i].name;
    if (FindToken(specs, name) >= 0)
      SetRow(criteriaList, criteria++, name);
    else
      SetRow(subInfoList, items++, name);
  }
  SetListSize(criteriaList, criteria, 1);
  SetListSize(subInfoList, items, 1);
  // What was selected stays selected where it still is.
  auto reselect = [](ListHandle list, const std::vector<std::string>& names) {
    // Each row is set on or off explicitly, because rows reused from before the refill may still
    // carry the selection of another name.
    for (short r = 0; r < Rows(list); ++r) {
      const std::string row = RowText(list, r);
      bool on = false;
      for (const std::string& n : names) on = on || stricmp_2(n.c_str(), row.c_str()) == 0;
      LSetSelect(on, Cell{r, 0}, list);
    }
  };
  reselect(criteriaList, wasCriteria);
  reselect(subInfoList, wasItems);
  if (update) {
    RedrawList(criteriaList, gi_Criteria);
    RedrawList(subInfoList, gi_Items);
  }
  if (defs) Free(reinterpret_cast<Ptr>(defs));
  ActivateButtons();
  // Needed even if ActivateButtons saw the same selection, since the groups or their values may
  // have changed. On opening, with nothing selected, this is what fills the rows for the first
  // time.
  ReadGroupInfoValues(update);
}

void ReadGroupInfoValues(short update) {
  DialogPtr dial = Dial();
  if (!dial || !valueList || !criteriaList) return;
  FreeVersionMarkers(valuesVm);
  valuesVm = nullptr;
  std::vector<std::string> groups;
  // Counts from 1 and stays 1 when "Current" is missing or not a number. A value of 2 marks row 1.
  short current = 1;
  EntryRef* exp = GetCurExpEntry(-1);
  if (EntryRef* list = Sub(exp, BuilderString(_str_GROUPS))) {
    CountTokensWithVersions(list, &valuesVm);
    groups = TokenTexts(list);
    short n = 0;
    const char* cur = FirstToken(Sub(list, "Current"), &valuesVm);
    if (cur && ReadShortNumber(cur, &n)) current = n;
  } else if (exp) {
    // With no list of groups to watch, the experiment entry is marked instead, so that a list
    // added later is noticed.
    DoAppendOneVersion(&valuesVm, exp);
  }
  if (update) LDoDraw(false, valueList);
  SetListSize(valueList, static_cast<short>(groups.size()), 1);
  std::string criterion;
  lastSelected = -1;
  // Values are shown only for exactly one selected criterion. With none or several, lastSelected
  // stays -1 and each row gets kNoValue.
  if (CountDialogListSelect(groupInfo, gi_Criteria) == 1) {
    lastSelected = GetDialogListSelect(groupInfo, gi_Criteria);
    criterion = RowText(criteriaList, lastSelected);
  }
  for (short row = 0; row < static_cast<short>(groups.size()); ++row) {
    GroupListItem item{};
    StringToPString(groups[static_cast<size_t>(row)].c_str(), item.name);
    item.current = row + 1 == current ? 1 : 0;
    if (lastSelected < 0) {
      item.value[0] = kNoValue;
    } else {
      EntryRef* group = Entry(groups[static_cast<size_t>(row)].c_str());
      EntryRef* criteria = Sub(group, "Criteria");
      if (EntryRef* attr = Sub(criteria, criterion.c_str())) {
        StringToPString(ValueTextOf(attr, &valuesVm).c_str(), item.value);
        item.vstyle = 0;
      } else {
        StringToPString(kUndefined, item.value);
        item.vstyle = kValueStyleUndefined;
        // There is no attribute to watch yet, so the nearest existing entry is marked: the group's
        // "Criteria", or the group itself when that is missing too. Adding the value later then
        // triggers a re-read.
        if (criteria || group) DoAppendOneVersion(&valuesVm, criteria ? criteria : group);
      }
    }
    // The whole struct is stored as the cell's bytes. Drawing and clicking compare the length with
    // its size before using any field, so a change of the layout must reach all of them.
    LSetCell(&item, static_cast<int16_t>(sizeof item), Cell{row, 0}, valueList);
  }
  if (update) RedrawList(valueList, gi_Values);
}

void GroupsListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t, int16_t,
                    ListHandle lHandle) {
  if (lMessage != lDrawMsg && lMessage != lHiliteMsg) return;
  GroupListItem item{};
  int16_t len = sizeof item;
  LGetCell(&item, &len, lCell, lHandle);
  if (len != static_cast<int16_t>(sizeof item)) return;
  DialogPtr dial = GetDialogFromWindow((**lHandle).port);
  Rect nameBox = NameBox(dial, lRect);
  // Highlighting inverts just the name box, so a second message restores it and the value box is
  // untouched. A full draw of a selected row ends with the same inversion, which keeps the two in
  // step.
  if (lMessage == lHiliteMsg) {
    InvertRect(&nameBox);
    return;
  }
  EraseRect(lRect);
  Rect icon = ColumnInRow(dial, gi_IconGuide, lRect);
  PlotSmallIcon(AppIcon(180), &icon);
  TextFont(3);
  TextSize(9);
  TextFace(item.current ? bold : normal);
  MoveTo(nameBox.left, static_cast<short>(nameBox.bottom - 4));
  DrawWideString(item.name, static_cast<short>(nameBox.right - nameBox.left), 1);
  // Font, size and style belong to the port, so they are put back before anything else is drawn in
  // this window.
  TextFace(normal);
  TextFont(0);
  TextSize(0);
  if (item.value[0] < 128) {
    Rect box = ColumnInRow(dial, gi_ValueGuide, lRect);
    DrawClickable(&box, item.value, item.vstyle);
  }
  if (lSelect) InvertRect(&nameBox);
}

// Runs after each handled item and each full re-read, and so also serves as the place where a
// changed selection is noticed.
void ActivateButtons() {
  DialogPtr dial = Dial();
  if (!dial) return;
  const short criteria = CountDialogListSelect(groupInfo, gi_Criteria);
  EnableDItem(dial, gi_Add, CountDialogListSelect(groupInfo, gi_Items) > 0 ? 1 : 0);
  EnableDItem(dial, gi_Remove, criteria > 0 ? 1 : 0);
  EnableDItem(dial, gi_Modulo, criteria == 1 ? 1 : 0);
  const short single = criteria == 1 ? GetDialogListSelect(groupInfo, gi_Criteria) : -1;
  // Re-reads only if the single selection differs from the one shown. Going from one selected
  // criterion to two gives -1, and the value boxes disappear. ReadGroupInfoValues sets
  // lastSelected by the same rule, so the next call finds them equal.
  if (single != lastSelected) ReadGroupInfoValues(1);
}

void AddToCriteria() {
  DialogPtr dial = Dial();
  if (!dial) return;
  StartScriptUndoable(dial, "Add Criteria");
  // The names are collected before the first change, and each is a copy because the call takes a
  // writable buffer. All additions fall into one undoable step.
  for (std::string name : SelectedNames(subInfoList)) MakeGroupCriteria(name.data(), 1);
  EndScriptUndoable();
  ReadGroupInfo(1);
}

void RemoveFromCriteria() {
  DialogPtr dial = Dial();
  if (!dial) return;
  StartScriptUndoable(dial, "Remove Criteria");
  for (std::string name : SelectedNames(criteriaList)) RemoveGroupCriteria(name.data());
  EndScriptUndoable();
  ReadGroupInfo(1);
}

short DoModuloDialog() {
  DialogPtr dial = Dial();
  Cell c{0, 0};
  // Takes the first selected row from the top. The button is enabled only for exactly one
  // selection, so from there it is the only one.
  if (!dial || !criteriaList || !LGetSelect(true, &c, criteriaList)) return -1;
  std::string name = RowText(criteriaList, c.v);
  if (EntryRef* item = Entry(name.c_str())) {
    const std::string type = TokenText(Sub(item, "Type"), 0);
    // Any type that does not begin with "i" or "I" asks for confirmation first, and so does a
    // missing type. When the name has no entry at all, the question is skipped.
    if ((type.empty() || std::tolower(static_cast<unsigned char>(type[0])) != 'i') && !ModuloWarningAccepted())
      return -1;
  }
  short state = GetCriteriaModulo(name.data());
  if (!AskModulo(&state)) return 0;
  // The window may have been closed while the dialog was up, and then nothing is written. The
  // undoable step begins only after this point, so Cancel leaves no empty step behind.
  if (!groupInfo) return 1;
  StartScriptUndoable(Dial(), "Modulo");
  SetCriteriaModulo(name.data(), state);
  EndScriptUndoable();
  return 1;
}

void InvertNotification() {
  DialogPtr dial = Dial();
  if (!dial) return;
  StartScriptUndoable(dial, "Notify");
  EntryRef* sng = LocateGetSubjNum(-1, 1);
  if (!sng) {
    // The step was already started, so it has to be called off when there is no entry to write to.
    CancelScriptUndoable();
    return;
  }
  groupInfoNotify = groupInfoNotify ? 0 : 1;
  SetToken(SubOrCreate(sng, "Notify"), 0, GlobalString(groupInfoNotify ? sc_TRUE_WORD : sc_FALSE_WORD));
  EndScriptUndoable();
  SetDItemValue(dial, gi_Notify, groupInfoNotify);
}

short ChangeWarningSetting() {
  DialogPtr dial = Dial();
  if (!dial || !warnWhenMenu) return 0;
  StartScriptUndoable(dial, "Warning");
  EntryRef* sng = LocateGetSubjNum(-1, 1);
  if (!sng) {
    CancelScriptUndoable();
    return 0;
  }
  // The pop-up works on a copy, so the stored setting changes only when an item was really chosen.
  int16_t current = groupInfoNoWarn;
  const short choice = StandardPopupClick(dial, warnWhenMenu, gi_Warn, &current);
  if (choice) {
    groupInfoNoWarn = current;
    SetToken(SubOrCreate(sng, "RestrictAlert"), 0, WarnWord(current));
  }
  EndScriptUndoable();
  return choice ? 1 : 0;
}

void OpenGroupCriteriaDialog() {
  Cell c{0, 0};
  if (!valueList || !LGetSelect(true, &c, valueList)) return;
  EntryRef* groups = Sub(GetCurExpEntry(-1), BuilderString(_str_GROUPS));
  // A row's number is also its token's place in the list of groups. The list may have become
  // shorter since the rows were read, hence the check against the script as it is now.
  if (c.v >= TokenCount(groups)) return;
  if (EntryRef* group = Entry(TokenText(groups, c.v).c_str())) DoCriteriaDialog(group);
}

void OpenValueDialog(short, ListHandle list) {
  Cell c{0, 0};
  if (!list || !LGetSelect(true, &c, list)) return;
  // The row's text is itself the name of the entry to ask. A name without an entry ends here,
  // before an undoable step is started.
  EntryRef* entry = Entry(RowText(list, c.v).c_str());
  if (!entry) return;
  StartScriptUndoable(Dial(), "Ask");
  RunDialog(entry, nullptr);
  EndScriptUndoable();
}

short CheckClickValue(EventRecord* event) {
  DialogPtr dial = Dial();
  // Without a single valid criterion there are no value boxes to hit, and RowText below needs an
  // existing row.
  if (!dial || !valueList || lastSelected < 0 || lastSelected >= Rows(criteriaList)) return 0;
  PortSwitch port(groupInfo);
  Point where = event->where;
  // Event positions are global, and the conversion uses the current port, which is why the port is
  // switched to this window first.
  GlobalToLocal(&where);
  const Rect view = (**valueList).rView;
  // The rectangles of scrolled rows can reach outside the list, so the click must lie in the
  // visible part before rows are compared.
  if (!PtInRect(where, &view)) return 0;
  for (short row = 0; row < Rows(valueList); ++row) {
    Rect cell{};
    LRect(&cell, Cell{row, 0}, valueList);
    if (!PtInRect(where, &cell)) continue;
    GroupListItem item{};
    int16_t len = sizeof item;
    LGetCell(&item, &len, Cell{row, 0}, valueList);
    Rect box = ColumnInRow(dial, gi_ValueGuide, &cell);
    // Returning 0 leaves the click to the caller, so a double-click on the name can still open the
    // group's criteria window.
    if (len != static_cast<int16_t>(sizeof item) || item.value[0] >= 128 || !PtInRect(where, &box)) return 0;
    if (TrackInvertingBox(&box)) {
      const std::string criterion = RowText(criteriaList, lastSelected);
      if (EntryRef* group = Entry(PStringToString(item.name).c_str())) {
        StartScriptUndoable(dial, "Value");
        // Completing the criterion can itself write to the script, so it happens inside the same
        // step as the dialog.
        if (EntryRef* attr = CompleteCriterion(SubOrCreate(group, "Criteria"), criterion)) RunDialog(attr, nullptr);
        EndScriptUndoable();
      }
    }
    // A press on the box counts as handled even if tracking reports no hit, so it does not go on
    // to open the criteria window.
    return 1;
  }
  return 0;
}

short GroupInfoEvent(WindowPtr wind, EventRecord* event) {
  if (wind != groupInfo) return 0;
  if (event->what == activateEvt) {
    ActivateGroupInfo(wind, (event->modifiers & activeFlag) ? 1 : 0);
    return 1;
  }
  int16_t item = 0;
  // The filter may close the window while handling the event, so groupInfo is tested again before
  // any item is acted on.
  if (!SuperKeyFilter(wind, event, &item) || !groupInfo) return 1;
  switch (item) {
    case gi_Criteria:
    case gi_Items: {
      ListDialogItemStruct& rec = item == gi_Criteria ? criteriaRec : subInfoRec;
      const bool opened = (rec.hitFlag & kListHitOpened) != 0;
      // The flag is copied and cleared before a dialog opens, so one double-click is not acted on
      // twice.
      rec.hitFlag = 0;
      if (opened) OpenValueDialog(item, item == gi_Criteria ? criteriaList : subInfoList);
      break;
    }
    case gi_Add: AddToCriteria(); break;
    case gi_Remove: RemoveFromCriteria(); break;
    case gi_Values: {
      const bool took = event->what == mouseDown && CheckClickValue(event);
      const bool opened = (valueRec.hitFlag & kListHitOpened) != 0;
      valueRec.hitFlag = 0;
      if (!took && opened) OpenGroupCriteriaDialog();
      break;
    }
    case gi_Modulo: DoModuloDialog(); break;
    case gi_Warn: ChangeWarningSetting(); break;
    case gi_Notify: InvertNotification(); break;
    default: break;
  }
  // Any of the actions above may have closed the window.
  if (groupInfo) ActivateButtons();
  return 1;
}

void ActivateGroupInfo(WindowPtr wind, short on) {
  if (wind != groupInfo) return;
  ActivateDialog(wind, on);
  // A step of this window is not undone from another.
  if (!on && CanScriptUndo(GetDialogFromWindow(wind), nullptr)) ForgetOldUndo();
}

void GroupInfoBackground(WindowPtr wind) {
  if (wind != groupInfo || ScriptReadSuspended) return;
  // The full read comes first because it refreshes the value rows as well, so the second test is
  // needed only when the lists are still current.
  if (!SameVersions(giVm))
    ReadGroupInfo(1);
  else if (!SameVersions(valuesVm))
    ReadGroupInfoValues(1);
}

short CloseGroupInfo(WindowPtr wind) {
  if (!wind || wind != groupInfo) return 1;
  // Done before anything is taken apart, while the window still has the place that is to be
  // stored.
  WriteOutDisplayData(wind, DisplayDataOwner(), kDisplayData, 1, 0);
  ActivateDialog(wind, 0);
  DisposeLinkedList(&criteriaList);
  DisposeLinkedList(&subInfoList);
  DisposeLinkedList(&valueList);
  FreeVersionMarkers(giVm);
  giVm = nullptr;
  FreeVersionMarkers(valuesVm);
  valuesVm = nullptr;
  RemoveWindowFromMenu(wind);
  DeregisterWindow(wind);
  // Cleared before the dialog is closed, so that Dial() gives null to anything called during
  // closing. The last call therefore has to use `wind`.
  groupInfo = nullptr;
  lastSelected = -1;
  CloseADialog(GetDialogFromWindow(wind), -1);
  return 1;
}
