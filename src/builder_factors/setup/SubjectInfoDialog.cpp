// The subject-information item dialog "Create Subject Info": a new item's
// name, data type and times, or the change of an item's name and times.
#include <cstdio>
#include <cstring>
#include <string>

#include "builder_core/config/AttributeValues.h"
#include "builder_core/attributes/AttributesWindowMenus.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/config/KeywordMenus.h"
#include "builder_core/entry/ObjectNames.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_factors/forms/FormTokens.h"
#include "builder_factors/setup/SubjectInfoEntries.h"
#include "builder_factors/setup/SubjectInfoList.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "script/edit/EditInterface.h"
#include "shell/services/DialogRunner.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/drawing/PopUpMenus.h"

using namespace forms;

namespace {

// Asks for one item in a modal dialog and writes the answer to the script, either as a new entry
// or as a changed row of the list entry. GetOrChangeSubjectInfoType prepares the menus and the
// state, RunItemDialog loops until OK or Cancel, and the script is changed only after the dialog
// has closed. A non-null changeAttr selects change mode; GetSubjectInfoType passes null and so
// makes a new item. The drawing procedure and the loop share the state variables, so one run must
// end before the next begins.
constexpr const char* kTemplate = "Create Subject Info";

enum : short {
  kOK = 1,
  kCancel = 2,
  kName = 5,
  kHidden = 6,
  kTypeMenu = 8,
  kPromptMenu = 10,
  kProjectBox = 11,
  kConsoleBox = 12,
  kRecordMenu = 14,
};

// Command-period and Command-C cancel, Command-O accepts, Command-P and
// Command-S toggle the boxes.
const unsigned char kKeys[] = {'#', '.', kCancel, 'c', kCancel, 'o', kOK, 'p', kProjectBox, 's', kConsoleBox, 0};

// The dialog's state for one run.
MenuHandle gsi_types = nullptr;
MenuHandle gsi_prompts = nullptr;
MenuHandle gsi_records = nullptr;
// Menu positions count from 1, and 0 means nothing chosen. In the two time menus position 1 stands
// for no time and position n for time n - 1.
short gsi_curTypes = 0;
short gsi_curPrompt = 0;
short gsi_curRecord = 0;
// 1 while a new item is made and -1 while an existing one is changed.
short change = 1;
short storeInProject = 0;
short storeInConsole = 0;

void DrawGSIMenus(DialogPtr d, int16_t item) {
  switch (item) {
    case kTypeMenu:
      // In change mode the position is passed negated, 3 as -3. RunItemDialog ignores clicks on
      // this menu in the same mode, so an item keeps its type.
      if (gsi_types) DrawPopUpMenu(d, gsi_types, kTypeMenu, static_cast<short>(change * gsi_curTypes));
      break;
    case kPromptMenu:
      if (gsi_prompts) DrawPopUpMenu(d, gsi_prompts, kPromptMenu, gsi_curPrompt);
      break;
    case kRecordMenu:
      if (gsi_records) DrawPopUpMenu(d, gsi_records, kRecordMenu, gsi_curRecord);
      break;
    default:
      break;
  }
}

// Pops up `menu` at `item`; a different choice becomes `*current`.
void ChoosePopUp(DialogPtr d, MenuHandle menu, short item, short* current) {
  if (!menu) return;
  const SInt32 choice = ClickPopUpMenu(d, menu, item, 0, *current);
  // The chosen item is in the low half of the result. Zero, as well as the item already current,
  // leaves the state and the screen alone.
  const short chosen = static_cast<short>(choice & 0xFFFF);
  if (chosen <= 0 || chosen == *current) return;
  *current = chosen;
  InvalDItem(d, kTypeMenu);
  InvalDItem(d, kPromptMenu);
  InvalDItem(d, kRecordMenu);
}

std::string ItemText(DialogPtr d, short item) {
  Str255 text{};
  GetDItemText(d, item, text);
  // A Pascal string keeps its length in byte 0 and its characters from byte 1, so "Age" is stored
  // as 3, A, g, e.
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void SetItemText(DialogPtr d, short item, const std::string& text) {
  Str255 p;
  // A Pascal string's length byte holds 255 at most, so longer text is cut here.
  StringToPString(text.substr(0, 255), p);
  SetDItemText(d, item, p);
}

// The first name "Info n" that may name a new entry.
std::string FreeInfoName() {
  char name[64];
  // With "Info 1" and "Info 2" taken the result is "Info 3". The bound keeps the short counter
  // from overflowing; if every number is refused, the name comes back empty.
  for (short n = 1; n < 32767; n++) {
    std::snprintf(name, sizeof name, "Info %hd", n);
    if (OKNewName(name)) return name;
  }
  return "";
}

// Runs the dialog until OK or Cancel; the accepted name in `name`.
short RunItemDialog(DialogPtr d, const char* changeAttr, std::string* name) {
  short hit = 0;
  for (;;) {
    hit = 0;
    keyMapping = kKeys;
    ZYMModalDialog(KeyFilter, &hit);
    switch (hit) {
      case kOK: {
        std::string text = ItemText(d, kName);
        // OKNewName needs writable text with an end mark. When it accepts, the name is taken from
        // this buffer, so any change made there is kept.
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back(0);
        // An item being changed already owns its name, which OKNewName would refuse as taken, so
        // the unchanged name is let through without asking.
        const bool same = change < 0 && changeAttr && stricmp_2(text.c_str(), changeAttr) == 0;
        if (same || OKNewName(buffer.data())) {
          *name = same ? text : std::string(buffer.data());
          return kOK;
        }
        // After the message the loop goes on with the dialog still open, so the user can correct
        // the name.
        MsgPrint(BuilderString(_SB_ERROR), 0, BuilderString(_msg_SIMPLE_BAD_NAME), ALLOW_OK | OK_DEFAULT, LogFP);
        break;
      }
      case kCancel:
        return kCancel;
      case kTypeMenu:
        if (change > 0) ChoosePopUp(d, gsi_types, kTypeMenu, &gsi_curTypes);
        break;
      case kPromptMenu:
        ChoosePopUp(d, gsi_prompts, kPromptMenu, &gsi_curPrompt);
        break;
      case kRecordMenu:
        ChoosePopUp(d, gsi_records, kRecordMenu, &gsi_curRecord);
        break;
      case kConsoleBox:
        storeInConsole = static_cast<short>(!storeInConsole);
        SetDItemValue(d, kConsoleBox, storeInConsole);
        break;
      default:
        break;
    }
  }
}

// Whether the experiment's data header and the grouping list name `name`.
bool InDataHeader(const char* name) {
  return FindToken(Sub(GetCurExpEntry(-1), "DataHeader"), name) >= 0;
}
bool IsCriterion(const char* name) {
  EntryRef* sng = Entry("SubjectNumAndGroup");
  const std::vector<std::string> specs = TokenTexts(Sub(sng, "GroupSpecs"));
  // The list holds pairs of a name and its expression. Stepping by two compares only the names, at
  // 0, 2, 4 and so on.
  for (size_t i = 0; i < specs.size(); i += 2)
    if (stricmp_2(specs[i].c_str(), name) == 0) return true;
  return false;
}

}  // namespace

short GetOrChangeSubjectInfoType(AttribWindow* attrWind, EntryRef* ref, char* attribListName, char* changeAttr,
                                 char* name_out, short whichOne, short) {
  // Returns 0 when cancelled or failed. attrWind is used only in change mode and may be null for a
  // new item; name_out, if given, must have room for the accepted name and its end mark.
  if (!ref) return 0;
  change = changeAttr ? -1 : 1;
  gsi_types = MakeDataTypesMenu(&dataTypes);
  gsi_curTypes = 0;
  // The first enabled type is preselected: with item 1 disabled and item 2 enabled, the choice
  // starts at 2.
  for (short i = 1; gsi_types && i <= CountMenuItems(gsi_types) && !gsi_curTypes; i++)
    if (IsMenuItemEnabled(gsi_types, i)) gsi_curTypes = i;
  // Both time pop-ups use the same menu, so it is inserted, deleted and disposed of once, through
  // gsi_prompts.
  gsi_prompts = gsi_records = GetMenu(kTimesMenuID);
  // A pop-up menu must be in the menu list while it is used; hierMenu puts it there without
  // showing it in the menu bar.
  if (gsi_types) InsertMenu(gsi_types, hierMenu);
  if (gsi_prompts) InsertMenu(gsi_prompts, hierMenu);
  // One more than the time number, because position 1 is taken by the choice of no time.
  gsi_curPrompt = gsi_curRecord = time_RunStart + 1;
  storeInProject = storeInConsole = 0;
  // Holds the list entry while the dialog runs. Each return below gives the hold back with
  // TrashRef, and a new return must do so too.
  UntrashRef(ref);

  DialogPtr d = OpenNamedDialog(kTemplate, 0);
  SubInfoTokenRec record{};
  const bool readable = change < 0 && GetSubInfoTokenRec(ref, whichOne, &record);
  std::string name;
  if (d) {
    if (change < 0) {
      // The length byte, hexadecimal 16, is 22, the number of characters in the title. The literal
      // is split because the C that follows would otherwise be read as part of the escape.
      const unsigned char title[] = "\x16" "Configure Subject Info";
      SetWTitle(d, title);
    }
    for (short item : {kTypeMenu, kPromptMenu, kRecordMenu}) SetDItemProc(d, item, DrawGSIMenus);
    HideDItem(d, kHidden);
    if (readable) {
      name = changeAttr;
      gsi_curTypes = record.curType;
      gsi_curPrompt = record.curPrompt;
      gsi_curRecord = record.curRecord;
      storeInConsole = record.storeInConsole;
    } else {
      name = FreeInfoName();
    }
    SetItemText(d, kName, name);
    SelectDialogItemText(d, kName, 0, 32767);
    SetDItemValue(d, kProjectBox, storeInProject);
    EnableDItem(d, kProjectBox, 0);
    SetDItemValue(d, kConsoleBox, storeInConsole);
    ShowWindow(d);
  }
  // A dialog that failed to open counts as cancelled, so the menus are still taken down and the
  // hold is given back.
  const short hit = d ? RunItemDialog(d, changeAttr, &name) : static_cast<short>(kCancel);

  std::string typePrompt;
  if (gsi_types && gsi_curTypes > 0) {
    Str255 text{};
    // The type's text must be read before the menu is disposed of below.
    GetMenuItemText(gsi_types, gsi_curTypes, text);
    typePrompt.assign(reinterpret_cast<const char*>(text + 1), text[0]);
    std::vector<char> buffer(typePrompt.begin(), typePrompt.end());
    // EventPromptToType works in place, so the buffer is enlarged to leave room for a result
    // longer than the prompt.
    buffer.resize(256, 0);
    EventPromptToType(buffer.data());
    typePrompt = buffer.data();
  }
  if (gsi_prompts) {
    // The menu leaves the menu list before its memory is disposed of, so that the list does not
    // keep a dead handle.
    DeleteMenu(kTimesMenuID);
    DisposeMenu(gsi_prompts);
  }
  if (gsi_types) {
    DeleteMenu(kDataTypesMenuID);
    DisposeMenu(gsi_types);
  }
  gsi_types = gsi_prompts = gsi_records = nullptr;
  if (d) CloseNamedDialog(d, kTemplate);
  if (hit != kOK) {
    TrashRef(ref);
    return 0;
  }

  short result = 1;
  if (change < 0) {
    // A row whose definition cannot be read is left as it is.
    if (!readable) {
      TrashRef(ref);
      return 0;
    }
    // Both answers are taken before the row is removed and are used further down to put the item
    // back in the data header and the grouping list.
    const bool header = InDataHeader(record.name), criterion = IsCriterion(record.name);
    // The criterion is made again below; its modulo goes with it.
    const short modulo = criterion ? GetCriteriaModulo(record.name) : 0;
    // A change removes the row and adds it again at the same index; its type and type set come
    // back unchanged from the record.
    KillSubInfoTokenRec(attrWind, ref, whichOne, &record, 0, 0);
    // The groups' criteria and the entry are looked up by the old name, so this comes before
    // record.name is overwritten.
    if (name != record.name) {
      RenameCriteria(record.name, name.data());
      if (EntryRef* entry = Entry(record.name)) ChangeEntryName(entry, name.data());
    }
    nstrcpy(record.name, name.c_str(), sizeof record.name);
    record.curPrompt = gsi_curPrompt;
    record.curRecord = gsi_curRecord;
    record.storeInConsole = storeInConsole;
    AddSubInfoTokenRec(ref, whichOne, &record);
    if (header) StoreOn(whichOne, attrWind, nullptr);
    if (criterion) {
      GroupOn(whichOne, attrWind, nullptr);
      if (modulo) SetCriteriaModulo(record.name, modulo);
    }
  } else {
    EntryRef* entry = NewEntryInBlock(name.c_str(), "SubjectInfo");
    if (!entry) {
      TrashRef(ref);
      return 0;
    }
    // Holds the new entry until its set-up is finished; the matching TrashRef stands at the end of
    // this branch.
    UntrashRef(entry);
    AddObjAttributeType(ref, attribListName, name.c_str(), "DataTypes", typePrompt.c_str());
    AttribItemDef def{};
    FillInAttribDef(&def, name.c_str(), "DataTypes", typePrompt.c_str());
    const TypeAttribDesc* desc = def.desc;
    if (desc) {
      // InitializeStatus takes writable text, so the type's default is copied first.
      std::string defval = desc->defval;
      InitializeStatus(entry, 1, 0, defval.data(), nullptr);
    }
    // Position 4 becomes time 3, "RunStart", while position 1 means that the item is not logged.
    if (gsi_curRecord >= 2) AppendUnlisted(GetLogEntry(static_cast<short>(gsi_curRecord - 1)), name.c_str());
    if (desc) {
      SetToken(SubOrCreate(entry, "Dialog"), 0, desc->dcod);
      if (desc->message[0]) SetToken(SubOrCreate(entry, "Msg"), 0, desc->message);
    }
    if (gsi_curPrompt >= 2) AppendUnlisted(TimeEntry(static_cast<short>(gsi_curPrompt - 1)), name.c_str());
    if (storeInConsole) {
      EntryRef* console = Entry("Console");
      if (!console) console = NewEntryInBlock("Console", "InterfaceDefinition");
      AppendUnlisted(console, name.c_str());
    }
    if (desc && stricmp_2(desc->attrib, "NONE") != 0) {
      // The editor's result becomes this function's result. A 0 here makes AddNewSubInfoEntry take
      // back the entry that has just been made.
      result = RunDCODCommand(entry, desc->attrib, typePrompt.c_str());
      EntryRef* def0 = result ? Sub(entry, "Default") : nullptr;
      // Once the editor has accepted, the first default also becomes the item's present value.
      if (def0 && TokenCount(def0) > 0) SetToken(entry, 0, TokenText(def0, 0));
    }
    TrashRef(entry);
  }
  if (name_out) std::strcpy(name_out, name.c_str());
  TrashRef(ref);
  return result;
}

short GetSubjectInfoType(EntryRef* ref, char* attribListName, char* result, short checkKey) {
  return GetOrChangeSubjectInfoType(nullptr, ref, attribListName, nullptr, result, 0, checkKey);
}
