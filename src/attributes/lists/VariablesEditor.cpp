// The variables editor ("Variables", 'VARS'): the list of run-time
// variables an experiment declares, in the dialog "Variables". Each name
// of the edited entry is a variable entry of its own whose value, "Type",
// "Init" and "Update" the run-time reads at every run; the editor keeps
// those entries in step with the dialog and writes every change at once.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "attributes/AttributeHooks.h"
#include "attributes/AttributeModules.h"
#include "attributes/EditorFrame.h"
#include "attributes/lists/ListsCommon.h"
#include "attributes/lists/ListsEditors.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "platform/lists/List.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "runtime/variables/VarTypes.h"
#include "script/edit/EditInterface.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/services/DialogRunner.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/WindowPosition.h"
#include "toolkit/drawing/PopUpMenus.h"

SInt16 typeMenuCurrent = 2;

using lists_detail::AttrFirst;
using lists_detail::HasAttr;

namespace {

constexpr const char* kTemplateName = "Variables";
constexpr const char* kHeader = "Variable DCOD";
constexpr const char* kVariablesBlock = "TrialManagerVariables";
constexpr short kRowHeight = 15;
constexpr short kTypeCount = 8;  // the pop-up's items, types 1 to 8
constexpr short kLastValueType = 6;

enum : short {
  OK_BUTTON = 1,
  CANCEL_BUTTON = 2,
  VAR_LIST = 3,
  TYPE_MENU_TITLE = 4,
  TYPE_MENU = 5,
  NEW_BUTTON = 6,
  NAME_EDIT_TEXT = 7,
  OK_BORDER = 8,
  DELETE_BUTTON = 9,
  NAME_EDIT_GRAY = 10,
  NAME_STATIC_TEXT = 11,
  UPDATE_CHECKBOX = 12,
  INIT_CHECKBOX = 13,
  VALUE_EDIT_TEXT = 14,
  INIT_EDIT_TEXT = 15,
  VALUE_EDIT_GRAY = 16,
  VALUE_STATIC_TEXT = 17,
  INIT_EDIT_GRAY = 18,
};

// Command-O OK, Command-period Cancel, Command-N New, Command-D Delete.
const unsigned char kKeyMap[] = {'#', 'o', OK_BUTTON, 'O', OK_BUTTON, '.', CANCEL_BUTTON, 'n', NEW_BUTTON,
                                 'N', NEW_BUTTON, 'd', DELETE_BUTTON, 'D', DELETE_BUTTON, 0};

struct VarsDialog {
  DialogPtr dial = nullptr;
  ListHandle list = nullptr;
  ListDialogItemStruct listRec{};
  MenuHandle menu = nullptr;
  EntryRef* entry = nullptr;
  std::vector<EntryRef*> refList;  // one variable entry per row, held for the call
  short named = -1;                // the row the fields show
};
VarsDialog vars;

std::string ItemText(short item) {
  Str255 text{};
  GetDItemText(vars.dial, item, text);
  return PStringToString(text);
}

void SetItemText(short item, const std::string& text) {
  Str255 p;
  StringToPString(text.substr(0, 255), p);
  SetDItemText(vars.dial, item, p);
}

// Whether a text may name a new variable: the builder's check for new
// object names, and no built-in type's name (types are no entries, so
// that check lets them through).
bool MayNameNewObject(std::string name) {
  std::vector<char> key(name.begin(), name.end());
  key.push_back(0);
  bool ok = false;
  {
    QuietReads quiet(kQuietAttribNotFound);
    ok = attributeHooks.OKNewName(key.data()) != 0;
  }
  if (!ok) return false;
  for (short t = 0; t < kBuiltInTypeCount; ++t)
    if (stricmp_2(key.data(), EM_PreDefTypeNames[t]) == 0) return false;
  return true;
}

std::vector<char> Writable(const std::string& s) {
  std::vector<char> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}

void SetRow(short row, const std::string& text) {
  const std::string cut = text.substr(0, 255);
  LSetCell(cut.data(), static_cast<int16_t>(cut.size()), Cell{row, 0}, vars.list);
}

short SelectedCount() {
  short n = 0;
  Cell cell{0, 0};
  while (LGetSelect(true, &cell, vars.list)) {
    ++n;
    ++cell.v;
  }
  return n;
}

short FirstSelected() {
  Cell cell{0, 0};
  return LGetSelect(true, &cell, vars.list) ? cell.v : -1;
}

// ---- Cancel procedures ------------------------------------------------------------------------

void myLDispose(LogicalAddress) {
  if (!vars.list) return;
  RemoveListLink(vars.list);
  LDispose(vars.list);
  vars.list = nullptr;
}

void myReleaseResource(LogicalAddress) {
  if (!vars.menu) return;
  DeleteMenu(GetMenuID(vars.menu));
  DisposeMenu(vars.menu);
  vars.menu = nullptr;
}

// The dialog and the held references go with a cancel as with Cancel.
void CloseVarsDialog(LogicalAddress) {
  for (EntryRef* r : vars.refList) TrashRef(r);
  vars.refList.clear();
  if (vars.dial) CloseNamedDialog(vars.dial, kTemplateName);
  vars = VarsDialog{};
}

// The type number of a type name, 1 to 8; 0 for none.
SInt16 FindTypeNum(const char* name) {
  if (!name) return 0;
  for (short t = 1; t <= kTypeCount; ++t)
    if (stricmp_2(name, EM_PreDefTypeNames[t]) == 0) return t;
  return 0;
}

SInt16 TypeOf(EntryRef* var) {
  std::string type;
  AttrFirst(var, "Type", &type);
  return FindTypeNum(type.c_str());
}

std::string FirstValue(EntryRef* ref) {
  const char* tok = ref ? GetATokWithInfoAndVersions(ref, 0, nullptr, nullptr) : nullptr;
  return tok ? tok : "";
}

std::string FirstValueAt(SInt16 which) {
  const char* tok = GetATokWithInfoAndVersions(vars.entry, which, nullptr, nullptr);
  return tok ? tok : "";
}

// The pop-up's user item: the type shown, dimmed while disabled.
void DrawTypeMenu(DialogPtr dial, int16_t which) {
  if (vars.menu) DrawPopUpMenu(dial, vars.menu, which, typeMenuCurrent);
}

void EnableTypeMenu(bool enable) {
  const SInt16 shown = static_cast<SInt16>(std::abs(typeMenuCurrent));
  const SInt16 now = enable ? shown : static_cast<SInt16>(-shown);
  if (now == typeMenuCurrent) return;
  typeMenuCurrent = now;
  Rect box{};
  GetDItemRect(vars.dial, TYPE_MENU, &box);
  InvalWindowRect(vars.dial, &box);
}

// Sets the first value of attribute `attr` of `ref` (of the entry itself
// when null), creating the attribute and dropping any further values; no
// text drops every value.
void SetAttrib(EntryRef* ref, const char* attr, const char* text) {
  EntryRef* target = attr ? LocateOrCreateAttrib(ref, attr) : ref;
  if (!target) return;
  if (!text) {
    KillAllToksAfter(target, 0, 0);
    return;
  }
  std::vector<char> t = Writable(text);
  if (CountTokens(target) > 0)
    SetATok(target, 0, t.data());
  else
    AddATok(target, -1, 0, t.data());
  KillAllToksAfter(target, 1, 0);
}

// Whether `text` reads as one value of type `type`, parsed within the
// type's range: one character, any non-empty text, a 16- or 32-bit
// integer, a finite float.
bool ValidValue(short type, const std::string& text) {
  if (text.empty()) return false;
  switch (type) {
    case 1:
      return text.size() == 1;
    case 2:
    case 5:
      return true;
    case 3:
    case 4: {
      const char* start = text.c_str();
      char* end = nullptr;
      errno = 0;
      const long long v = std::strtoll(start, &end, 10);
      if (end == start || errno == ERANGE) return false;
      while (*end == ' ' || *end == '\t') ++end;
      if (*end) return false;
      return type == 3 ? (v >= -32768 && v <= 32767) : (v >= INT32_MIN && v <= INT32_MAX);
    }
    case 6: {
      const char* start = text.c_str();
      char* end = nullptr;
      const float v = std::strtof(start, &end);
      if (end == start) return false;
      while (*end == ' ' || *end == '\t') ++end;
      return !*end && std::isfinite(v);
    }
    default:
      return false;
  }
}

// Checks a value typed for the variable `var` (its own value, or attribute
// `attr`) and stores it, or refuses it and shows the stored one again.
void SetNamedValueAttrib(EntryRef* var, const char* attr, short field) {
  const std::string text = ItemText(field);
  EntryRef* target = attr ? (HasAttr(var, attr) ? LocateAttrib(var, attr) : nullptr) : var;
  const std::string stored = target ? FirstValue(target) : "";
  if (text == stored && (!text.empty() || !target || CountTokens(target) == 0)) return;
  if (ValidValue(TypeOf(var), text)) {
    SetAttrib(var, attr, text.c_str());
    return;
  }
  const std::string name = lists_detail::NameOf(var);
  std::snprintf(err_msg, sizeof err_msg, "'%s' is not a valid value for %s", text.c_str(), name.c_str());
  MsgPrint(kHeader, 2, err_msg, 18, LogFP);
  SetItemText(field, stored);
}

// The grey double of a disabled field, over it.
void DrawDimItem(DialogPtr dial, int16_t which) {
  const short real = which == NAME_EDIT_GRAY    ? NAME_EDIT_TEXT
                     : which == VALUE_EDIT_GRAY ? VALUE_EDIT_TEXT
                                                : INIT_EDIT_TEXT;
  DrawGrayTextBox(dial, which, real);
}

// "Variable%hd" with the smallest number from 1 that may name a new object.
std::string MakeNewVarName() {
  for (short n = 1; n < 32767; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Variable%hd", n);
    if (MayNameNewObject(name)) return name;
  }
  return "";
}

// The controls follow the selection: one row shows its variable.
void DoListSelected() {
  DialogPtr dial = vars.dial;
  const short n = SelectedCount();
  vars.named = n > 0 ? FirstSelected() : -1;
  EnableDItem(dial, DELETE_BUTTON, n > 0);
  EnableDItem(dial, UPDATE_CHECKBOX, n == 1);
  short type = 0;
  bool init = false;
  if (n == 1) {
    EntryRef* var = vars.refList[vars.named];
    type = TypeOf(var);
    typeMenuCurrent = type;
    SetDItemValue(dial, UPDATE_CHECKBOX, AttribIsTrue(var, "Update"));
    SetItemText(NAME_EDIT_TEXT, lists_detail::NameOf(var));
    SetItemText(VALUE_EDIT_TEXT, FirstValue(var));
    init = HasAttr(var, "Init");
    SetDItemValue(dial, INIT_CHECKBOX, init);
    SetItemText(INIT_EDIT_TEXT, init ? FirstValue(LocateAttrib(var, "Init")) : "");
  } else {
    SetItemText(NAME_EDIT_TEXT, "");
    SetItemText(VALUE_EDIT_TEXT, "");
    SetItemText(INIT_EDIT_TEXT, "");
  }
  EnableTypeMenu(n == 1);
  EnableEditTextItem(dial, NAME_EDIT_TEXT, NAME_EDIT_GRAY, n == 1);
  const bool valued = n == 1 && type >= 1 && type <= kLastValueType;
  EnableEditTextItem(dial, VALUE_EDIT_TEXT, VALUE_EDIT_GRAY, valued);
  EnableDItem(dial, INIT_CHECKBOX, valued);
  EnableEditTextItem(dial, INIT_EDIT_TEXT, INIT_EDIT_GRAY, valued && init);
  Rect box{};
  GetDItemRect(dial, TYPE_MENU, &box);
  InvalWindowRect(dial, &box);
}

// The field just left is taken in before the next item acts.
void LeaveField(short left, short next) {
  if (vars.named < 0 || vars.named >= static_cast<short>(vars.refList.size())) return;
  EntryRef* var = vars.refList[vars.named];
  switch (left) {
    case NAME_EDIT_TEXT: {
      const std::string name = ItemText(NAME_EDIT_TEXT);
      const std::string old = lists_detail::NameOf(var);
      if (name == old) return;
      if (stricmp_2(name.c_str(), old.c_str()) == 0 || MayNameNewObject(name)) {
        std::vector<char> text = Writable(name);
        SetATok(vars.entry, vars.named, text.data());
        ChangeEntryName(var, text.data());
        SetRow(vars.named, name);
      } else {
        std::snprintf(err_msg, sizeof err_msg, "%s is not a valid variable name.", name.c_str());
        MsgPrint(kHeader, 2, err_msg, 18, LogFP);
        SetRow(vars.named, old);
        SetItemText(NAME_EDIT_TEXT, old);
      }
      break;
    }
    case VALUE_EDIT_TEXT:
      SetNamedValueAttrib(var, nullptr, VALUE_EDIT_TEXT);
      break;
    case INIT_EDIT_TEXT:
      if (next != INIT_CHECKBOX && HasAttr(var, "Init")) SetNamedValueAttrib(var, "Init", INIT_EDIT_TEXT);
      break;
    default:
      break;
  }
}

void DoNew() {
  const std::string name = MakeNewVarName();
  if (name.empty()) return;
  std::vector<char> text = Writable(name);
  AddATok(vars.entry, -1, 0, text.data());
  std::vector<char> block = Writable(kVariablesBlock);
  EntryRef* var = AllocNewEntryInBlock(text.data(), 1, block.data());
  if (!var) return;
  UntrashRef(var);
  const short type = static_cast<short>(std::abs(typeMenuCurrent));
  SetAttrib(var, "Type", EM_PreDefTypeNames[type <= kTypeCount ? type : 0]);
  if (type >= 1 && type <= kLastValueType) {
    // Zero in the type's format: nothing for the text types.
    const char* zero = (type == 3 || type == 4) ? "0" : type == 6 ? "0.000000" : "";
    SetAttrib(var, nullptr, zero);
  }
  const short row = static_cast<short>(vars.refList.size());
  vars.refList.push_back(var);
  LAddRow(1, row, vars.list);
  SetRow(row, name);
  DeselectExceptThisCell(Cell{row, 0}, vars.list);
  LSetSelect(true, Cell{row, 0}, vars.list);
  ListAutoScroll(vars.list, 1);
  DoListSelected();
  SetActiveInDialog(vars.dial, NAME_EDIT_TEXT);
}

// Deletes the selected rows from the last to the first, so each row's
// number still names its token when its turn comes.
void DoDelete() {
  std::vector<short> rows;
  for (Cell cell{0, 0}; LGetSelect(true, &cell, vars.list); ++cell.v) rows.push_back(cell.v);
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const short row = *it;
    EntryRef* var = vars.refList[row];
    std::vector<char> name = Writable(lists_detail::NameOf(var));
    TrashRef(var);
    vars.refList.erase(vars.refList.begin() + row);
    DeleteEntry(name.data());
    KillATok(vars.entry, row, 1);
    LDelRow(1, row, vars.list);
  }
  DoListSelected();
  if (vars.named < 0) {
    SetDItemValue(vars.dial, UPDATE_CHECKBOX, 0);
    SetDItemValue(vars.dial, INIT_CHECKBOX, 0);
  }
}

void DoTypeMenu() {
  if (typeMenuCurrent <= 0 || vars.named < 0) return;
  const SInt32 choice = ClickPopUpMenu(vars.dial, vars.menu, TYPE_MENU, 0, typeMenuCurrent);
  const short type = static_cast<short>(choice & 0xFFFF);
  if (type < 1 || type > kTypeCount) return;
  SetAttrib(vars.refList[vars.named], "Type", EM_PreDefTypeNames[type]);
  DoListSelected();
}

void ToggleUpdate() {
  if (vars.named < 0) return;
  const bool on = !AttribIsTrue(vars.refList[vars.named], "Update");
  SetAttrib(vars.refList[vars.named], "Update", on ? "TRUE" : "FALSE");
  SetDItemValue(vars.dial, UPDATE_CHECKBOX, on);
}

void ToggleInit() {
  if (vars.named < 0) return;
  EntryRef* var = vars.refList[vars.named];
  const bool on = !HasAttr(var, "Init");
  if (on) {
    LocateOrCreateAttrib(var, "Init");
  } else {
    SetItemText(INIT_EDIT_TEXT, "");
    KillAttribType(var, "Init");
  }
  SetDItemValue(vars.dial, INIT_CHECKBOX, on);
  EnableEditTextItem(vars.dial, INIT_EDIT_TEXT, INIT_EDIT_GRAY, on);
}

// Each name of the entry gets its row: an existing entry, or a new one
// where the name may name one; any other name is offered for removal.
void ReadVariables() {
  std::vector<char> block = Writable(kVariablesBlock);
  for (SInt16 i = 0; i < CountTokens(vars.entry);) {
    const std::string name = FirstValueAt(i);
    std::vector<char> key = Writable(name);
    EntryRef* var = nullptr;
    {
      QuietReads quiet(kQuietAttribNotFound);
      var = name.empty() ? nullptr : LocateEntry(key.data());
    }
    if (!var && MayNameNewObject(name)) var = AllocNewEntryInBlock(key.data(), 1, block.data());
    if (!var) {
      std::snprintf(err_msg, sizeof err_msg, "%s is not a valid variable name.", name.c_str());
      MsgPrint(kHeader, 2, err_msg, 86, LogFP, "Remove");
      KillATok(vars.entry, i, 1);
      continue;
    }
    UntrashRef(var);
    const short row = static_cast<short>(vars.refList.size());
    vars.refList.push_back(var);
    LAddRow(1, row, vars.list);
    SetRow(row, name);
    ++i;
  }
}

SInt16 VarsRun(DCODParams* params, const char*) {
  vars = VarsDialog{};
  vars.entry = params->entry;
  vars.dial = OpenNamedDialog(kTemplateName, 0);
  if (!vars.dial) {
    params->returnValue = 0;
    return 1;
  }
  PushCancelProc(CloseVarsDialog, nullptr);
  DialogPtr dial = vars.dial;
  SetDialogDefaultItem(dial, OK_BUTTON);
  Rect box{};
  GetDItemRect(dial, VAR_LIST, &box);
  vars.list =
      CreateList(dial, &box, 0, 1, static_cast<short>(box.right - box.left - kListScrollStrip), kRowHeight, nullptr, 0);
  InitListRecord(&vars.listRec, vars.list, nullptr);
  vars.listRec.moveable = 0;
  LinkListInDialog(dial, VAR_LIST, vars.list);
  PushCancelProc(myLDispose, nullptr);
  Str255 menuName;
  CopyCStringToPascal("VariableTypeMenu", menuName);
  if (Handle h = GetNamedResource('MENU', menuName)) {
    vars.menu = NewMenuFromResourceData(reinterpret_cast<const UInt8*>(*h), GetHandleSize(h));
    ReleaseResource(h);
  }
  if (!vars.menu) AssertFailure("typeMenu", 295, "Sources/EM/VarDCOD");
  PushCancelProc(myReleaseResource, nullptr);
  if (vars.menu) InsertMenu(vars.menu, -1);
  SetDItemProc(dial, TYPE_MENU, DrawTypeMenu);
  for (short gray : {NAME_EDIT_GRAY, VALUE_EDIT_GRAY, INIT_EDIT_GRAY}) SetDItemProc(dial, gray, DrawDimItem);

  ReadVariables();
  if (params->title) {
    Str255 title;
    StringToPString(std::string(params->title).substr(0, 255), title);
    SetWTitle(dial, title);
  }
  CenterDial(dial, -1, -1);
  ShowWindow(dial);
  DoListSelected();
  keyMapping = kKeyMap;
  lists_detail::NoteItem(dial, 0);

  short item = 0, last = 0;
  for (;;) {
    item = 0;
    ZYMModalDialog(KeyFilter, &item);
    if (item == 0) continue;
    if (item != last) LeaveField(last, item);
    last = item;
    if (item == OK_BUTTON || item == CANCEL_BUTTON) break;
    switch (item) {
      case VAR_LIST:
        DoListSelected();
        break;
      case TYPE_MENU:
        DoTypeMenu();
        break;
      case NEW_BUTTON:
        DoNew();
        last = NAME_EDIT_TEXT;  // the cursor is in the name field now
        break;
      case NAME_EDIT_TEXT:
        if (vars.named >= 0) SetRow(vars.named, ItemText(NAME_EDIT_TEXT));
        break;
      case DELETE_BUTTON:
        DoDelete();
        break;
      case UPDATE_CHECKBOX:
        ToggleUpdate();
        break;
      case INIT_CHECKBOX:
        ToggleInit();
        break;
      default:
        break;
    }
    lists_detail::NoteItem(dial, item);
  }
  PopCancelProc();
  myReleaseResource(nullptr);
  PopCancelProc();
  myLDispose(nullptr);
  PopCancelProc();
  CloseVarsDialog(nullptr);
  params->returnValue = item == OK_BUTTON ? 1 : 0;
  return 1;
}

}  // namespace

SInt16 VarDCODMain(SInt32 msg, SInt16, void* data, SInt32) {
  return EditorFrameMain(msg, data, 'VARS', false, VarsRun);
}
