// The object-kind table, the Build menu with its Objects lists and Trash
// window, objects' icons, and new scripts and experiments from templates.
#include "builder_core/entry/ObjectKinds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "builder_core/choosers/ObjectChooser.h"
#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/LinkCheck.h"
#include "builder_core/tree/ObjectLinks.h"
#include "foundations/files/FileChoosers.h"
#include "foundations/files/FileRec.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/files/Catalog.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/events/EventLoop.h"
#include "shell/menus/Menus.h"
#include "shell/scripts/ExperimentChange.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"

namespace {

// The builder core's own rows' procedures; the layout and the factor
// builder fill in theirs.
void OpenOnDesk(EntryRef* ref, HierRec*, SInt32) { PutObjectOnDesk(ref); }
// The reference is ignored because the window opens on the current experiment, which
// OpenExperimentWindow finds for itself.
void OpenExperiment(EntryRef*, HierRec*, SInt32) { OpenExperimentWindow(); }
// Fills the table's removal slot with a refusal, so trying to remove the experiment shows a
// message and changes nothing.
void RemoveExperiment(EntryRef*, EntryRef*) { CantRemoveExperiment(); }

// Packs four characters into a number, the first in the highest byte: "!grp" becomes 0x21677270.
// Going through unsigned char keeps characters above 127 from spreading their sign into the other
// bytes. The array of 5 admits just four-letter literals with their closing zero.
constexpr SInt32 Code(const char (&c)[5]) {
  return static_cast<SInt32>((static_cast<UInt32>(static_cast<unsigned char>(c[0])) << 24) |
                             (static_cast<UInt32>(static_cast<unsigned char>(c[1])) << 16) |
                             (static_cast<UInt32>(static_cast<unsigned char>(c[2])) << 8) |
                             static_cast<UInt32>(static_cast<unsigned char>(c[3])));
}

std::string Format(const char* format, const char* text) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, text);
  return buffer;
}

void Note(short icon, short text) {
  MsgPrint(BuilderString(_SB_ERROR), icon, BuilderString(text), ALLOW_OK | OK_DEFAULT, nullptr);
}

// The application's resource file goes in the high 16 bits and the icon's id in the low 16. The
// unsigned cast matters for negative ids: -1 must add 0xFFFF, not fill the high half with ones as
// well.
SInt32 AppIcon(short id) { return (static_cast<SInt32>(ApplicationResource) << 16) | static_cast<UInt16>(id); }

// Falls back on the builder's own handle when the menu is not in the menu bar, so the result can
// still be null if neither exists.
MenuHandle BuildMenu() {
  MenuHandle menu = GetMenuHandle(kBuildMenuID);
  return menu ? menu : builderMenu;
}

// A row chosen in an Objects list opens with its kind's open procedure.
void OpenChosen(EntryRef* ref, HierRec* hrec, LogicalAddress data, Cell, WindowPtr) {
  RequireObjectKinds();
  // DoBuildObject passes the table row as the chooser's data. The rows are static, so the pointer
  // stays good for as long as the window is open.
  const auto* row = static_cast<const ObjectWindowRec*>(data);
  if (row->OpenProc) row->OpenProc(ref, hrec, row->data);
}

// The chooser's own event procedure, which the Trash window passes on to.
short (*chooserEventProc)(WindowPtr, EventRecord*) = nullptr;

// Token 0 of the attribute `name` of `ref`, or null; a missing attribute is
// no error here (most objects lack the optional ones). The versions read
// go to `vm`.
const char* OptionalTok(EntryRef* ref, const char* name, VersionMarker** vm) {
  // When the attribute is missing, the owner's version is recorded in its place, so a reader that
  // keeps versions has something that can show a later change.
  EntryRef* attrib = LocateAttrib(ref, name);
  DoAppendOneVersion(vm, attrib ? attrib : ref);
  return attrib ? GetATokWithInfoAndVersions(attrib, 0, nullptr, nullptr) : nullptr;
}

// The 'TEXT' resource of that name, or "" when there is none.
bool LoadTemplate(const char* name, std::string* text) {
  // A missing resource returns false and leaves text untouched, so callers pass an empty string to
  // get empty text in that case.
  Str255 pname;
  StringToPString(name, pname);
  Handle h = GetNamedResource('TEXT', pname);
  if (!h) return false;
  // The size comes from the handle because a 'TEXT' resource has no closing zero.
  text->assign(*h, static_cast<size_t>(GetHandleSize(h)));
  return true;
}

// Every "***" becomes `name`, left to right; the scan goes on after the
// inserted name, so a name holding "***" goes in once.
std::string ReplaceStars(const std::string& text, const std::string& name) {
  std::string out;
  size_t from = 0;
  // Resuming at + 3 skips the stars just replaced: with the name X, "a***b***" gives "aXbX" and
  // "****" gives "X*".
  for (size_t at; (at = text.find("***", from)) != std::string::npos; from = at + 3)
    out += text.substr(from, at - from) + name;
  return out + text.substr(from);
}

// Asks where to save, writes the filled-in template there and leaves the file to be opened
// afterwards. Returns 1 only when the whole text has been written.
short NewScriptFile(const std::string& name) {
  NavDialogOptions navOptions;
  NavGetDefaultDialogOptions(&navOptions);
  StringToPString(Format(BuilderString(_tem_NEW_SCRIPT), name.c_str()), navOptions.savedFileName);
  NavReplyRecord reply;
  const OSErr asked = NavDesignateFile(&reply, kUnknownFileType, kUnknownFileType, nullptr, &navOptions, nullptr);
  if (asked != 0 && asked != 2) return 0;
  FSSpec spec{};
  FileRec rec{};
  if (NavGetFileSpec(&spec, &reply) != noErr || FSSpecToFileRec(&spec, &rec) != noErr) return 0;
  std::string text;
  LoadTemplate("Script Template", &text);
  text = ReplaceStars(text, name);
  // An existing file is opened directly; if that fails, the file is created with its type and
  // creator and opened once more.
  FILE* out = Fopen(&rec, "wb");
  if (!out) {
    FSpCreate(&spec, 'vlmr', 'TEXT', 0);
    out = Fopen(&rec, "wb");
  }
  bool written = false;
  if (out) {
    // Both the write and the close must succeed, since buffered text may reach the disk only at
    // the close. An empty template counts as written, as 0 bytes equal a size of 0.
    written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    written = std::fclose(out) == 0 && written;
  }
  // A file that could not be made is told, as one that could not be written.
  if (!written) {
    MsgPrint(BuilderString(_SB_ERROR), 0, "The new script could not be written.", ALLOW_OK | OK_DEFAULT, LogFP);
    return 0;
  }
  // Opening the script is not done here: the file is handed on through these globals, which are
  // set only after a successful write.
  autoOpenFile = rec;
  autoOpenAsk = 0;
  autoOpenIsGeneral = 1;
  return 1;
}

// Adds the experiment to the current script: its name joins the experiments list, its entry is
// made from the template, and the shell then changes to it.
short NewExperimentEntry(const std::string& name) {
  std::string copy = name;
  // Repeats the dialog's test, so a name already in use can't be added whichever way this is
  // reached.
  if (LocateEntry(copy.data())) {
    Note(0, _msg_ENTRY_WNAME_EXISTS);
    return 0;
  }
  std::string experiments = ConstantString(ZYM_SHELL_KEYWORDS, __sgc_ex, "Experiments");
  EntryRef* list = LocateEntry(experiments.data());
  // Without the experiments list there is nowhere to add the name, so nothing is created.
  if (!list) return 0;
  AddATok(list, -1, 1, copy.data());
  std::string def;
  // With no template, def stays empty and the entry is made with an empty definition.
  if (LoadTemplate("Single Experiment Template", &def)) def = ReplaceStars(def, name);
  std::string block = Format(BuilderString(_tem_DEFINITIONS), BuilderString(_str_EXPERIMENT));
  AllocNewEntryInBlockWithDef(copy.data(), 1, block.data(), def.data());
  SetUpWatchCursor();
  GetCurExpEntry(1);
  EndWatchCursor();
  ChangeToExpByName(name.c_str());
  return 1;
}

}  // namespace

// Rows in the order the builder's windows rely on (row 9 is the
// experiment, row 15 ends the table). The procedures of the layout's and
// the factor builder's kinds are theirs to fill (`objectKindsSet`).
ObjectWindowRec objProcRecs[kObjProcRecCount] = {
    {groupsInScript, _str_GROUP, _str_GROUP, _str_GROUPS, Code("!grp"), 1, kGroupIcon, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1, 1, 0, 1, kGroupIcon},
    {blocksInScript, _str_BLOCK, _str_BLOCK, _str_BLOCKS, Code("!blk"), 1, kBlockIcon, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1, 1, 1, 1, 0},
    {factorsInScript, _str_FACTOR, _str_LIST, _str_FACTORS, Code("!fac"), 1, kFactorIcon, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, 0, 0, 0, 0},
    {levelsInScript, _str_LEVEL, _str_LEVEL, _str_LEVELS, Code("!lvl"), 1, kLevelIcon, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, 0, 1, 1, 0, 1, 0},
    {trialTypesInScript, _str_TRIAL_TYPE, _str_TRIAL_TYPE, _str_TRIAL_TYPES, Code("!trl"), 1, kTrialTypeIcon, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1, 1, 1, 1, 0},
    {otherInScript, _str_TRIAL_TYPE, _str_TABLE, _str_TRIAL_TYPES, Code("!trl"), 0, kTableTemplateIcon, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1, 1, 1, 1, 0},
    {eventsInScript, _str_EVENT, _str_EVENT, _str_EVENTS, Code("!evt"), 1, 0, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, 0, 1, 0, 1, 0, 0},
    {trashInScript, _str_TRASH, _str_TRASH, 0, 0, 0, kTrashIcon, nullptr, nullptr, nullptr, OpenOnDesk, nullptr,
     nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0},
    {stimuliInScript, _str_STIMULUS, _str_STIMULUS, _str_STIMULI, Code("!stm"), 1, 0, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, 0, 1, 0, 1, 0, 0},
    {otherInScript, _str_EXPERIMENT, _str_EXPERIMENT, 0, Code("!exp"), 0, kExperimentIcon, nullptr, nullptr, nullptr,
     OpenExperiment, RemoveExperiment, nullptr, nullptr, nullptr, 1, 1, 1, 0, 1, 0},
    {otherInScript, _str_BLOCK, _str_BLOCK, _str_BLOCKS, Code("!blk"), 0, kSuperBlockIcon, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1, 1, 1, 1, 0},
    {otherInScript, _str_FACTOR, _str_LIST, _str_FACTORS, Code("!fac"), 0, kListFactorIcon, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, 0, 0, 1, 0},
    {otherInScript, _str_FACTOR, _str_LIST, _str_FACTORS, Code("!fac"), 0, kListFactorWithListIcon, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, 0, 0, 1, 0},
    {otherInScript, _str_FACTOR, _str_LIST, _str_FACTORS, Code("!fac"), 0, kFileListFactorIcon, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, 0, 0, 1, 0},
    {otherInScript, _str_UNKNOWN, _str_UNKNOWN, _str_UNKNOWN, Code("????"), 0, kUnknownObjectIcon, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0},
};

// Collects one bit for each module that has filled in its rows. RequireObjectKinds compares it
// with both bits together.
short objectKindsSet = 0;

// The type alone does not identify a row, since several share otherInScript; the icon tells them
// apart. For example, otherInScript with kListFactorIcon is row 11. The row of type 0 ends the
// search, and a pair that is not in the table stops the program, so callers need not test the
// result.
ObjectWindowRec& ObjectKindRow(short type, short icon) {
  for (ObjectWindowRec& r : objProcRecs) {
    if (r.type == 0) break;
    if (r.type == type && r.icon == icon) return r;
  }
  std::fprintf(stderr, "Mentova: no object kind %d with icon %d to fill\n", type, icon);
  std::abort();
}

void RequireObjectKinds() {
  // Checked before a row's procedures are used, because rows not yet filled in hold null pointers.
  if (objectKindsSet != (kLayoutKindsSet | kFactorKindsSet)) HookNotSet("objProcRecs");
}

// Takes the Build menu choices that DoBuild does not handle itself. While it is null, those
// choices count as handled and do nothing.
short (*BuilderMenuItemHandler)(short which) = nullptr;

void GetPluralType(char* plural, const char* type) {
  // The one irregular plural has its own string; other types take an s, so "Block" gives "Blocks".
  // The caller's buffer must hold 256 bytes.
  if (stricmp_2(type, BuilderString(_str_STIMULUS)) == 0) std::snprintf(plural, 256, "%s", BuilderString(_str_STIMULI));
  else std::snprintf(plural, 256, "%ss", type);
}

void CreateListName(char* listName, const char* type) {
  char plural[256];
  GetPluralType(plural, type);
  // The caller must provide 300 bytes. The plural goes through the in-script template, giving the
  // key under which the data entry keeps that type's list.
  std::snprintf(listName, 300, BuilderString(_tem_IN_SCRIPT), plural);
}

// Each row has at most one window, remembered in its wind field. Choosing the kind again brings
// that window forward instead of opening a second one, and CloseBuildObject clears the field.
void DoBuildObject(short which) {
  RequireObjectKinds();
  ObjectWindowRec* row = nullptr;
  for (ObjectWindowRec& r : objProcRecs) {
    if (r.type == 0) break;
    if (r.type == which) {
      row = &r;
      break;
    }
  }
  if (!row) return;
  if (row->wind) {
    SelectWindow(row->wind);
    return;
  }
  std::string listName, title;
  if (which == trashInScript) {
    // The trash list is stored under its plain name, without the in-script template the type lists
    // use.
    listName = title = BuilderString(row->name);
  } else {
    listName = Format(BuilderString(_tem_IN_SCRIPT), BuilderString(row->plural));
    char plural[256];
    // The title is built from the prompt and the list name from the plural, as the two can differ:
    // a factor's row shows the list wording to the user but finds its objects under factors.
    GetPluralType(plural, BuilderString(row->prompt));
    title = plural;
  }
  EntryRef* list = LocateDataEntry(listName.c_str());
  if (!list) return Note(0, _msg_NEED_CHECK_LINKS);
  Str255 name;
  StringToPString(title, name);
  WindowPtr wind =
      OpenObjectList(list, name, row->scrap, OpenChosen, row, row->icon, ol_HideOK | ol_HideCancel, nullptr);
  if (!wind) return;
  row->wind = wind;
  WindowProcRec* rec = WindowProcs(wind);
  // Replaces the chooser's close procedure, so that closing the window also clears the row's
  // pointer to it.
  if (rec) rec->CloseProc = CloseBuildObject;
  if (which == trashInScript && IsDialogWindow(wind)) {
    // Items 1 and 2 are buttons: their titles are their controls'.
    if (auto recover = reinterpret_cast<ControlHandle>(GetDItemCtl(wind, 1)))
      SetControlTitle(recover, reinterpret_cast<const unsigned char*>("\x07Recover"));
    VisDItem(wind, 2, 1);
    // The literal is split because E is a hex digit: written together, \x05E would be read as a
    // single escape. The leading byte is the title's length, 5.
    if (auto empty = reinterpret_cast<ControlHandle>(GetDItemCtl(wind, 2)))
      SetControlTitle(empty, reinterpret_cast<const unsigned char*>("\x05" "Empty"));
  }
  if (which == trashInScript && rec) {
    // The chooser's procedure is kept so DoTrashEvent can pass on what it doesn't handle. One
    // variable is enough, as the trash has a single row and so a single window.
    chooserEventProc = rec->EventProc;
    rec->EventProc = DoTrashEvent;
  }
  // Shown last, after the buttons have their titles, so the window does not appear with the
  // chooser's own wording.
  ShowWindow(wind);
}

short CloseBuildObject(WindowPtr wind) {
  for (ObjectWindowRec& r : objProcRecs) {
    if (r.type == 0) break;
    if (r.wind == wind) {
      // Must be cleared, or the next DoBuildObject would select a window that no longer exists.
      r.wind = nullptr;
      break;
    }
  }
  CloseObjectList(wind);
  return 1;
}

// Sits in front of the chooser's event procedure and takes only mouse clicks in item 2, the Empty
// button. Everything else passes through.
short DoTrashEvent(WindowPtr wind, EventRecord* event) {
  if (event->what == mouseDown && IsDialogWindow(wind)) {
    Rect box{};
    GetDItemRect(wind, 2, &box);
    // The event gives the point in screen coordinates, while the item's box is in the window's
    // own.
    Point local = event->where;
    {
      // GlobalToLocal converts through the current port, so the window has to be the port for this
      // call.
      PortSwitch port(wind);
      GlobalToLocal(&local);
    }
    if (PtInRect(local, &box)) {
      int16_t hit = 0;
      // The trash is emptied only when the filter reports a hit on item 2. Otherwise, as when the
      // press is not completed, the click is still used up and the chooser does not see it.
      if (SuperKeyFilter(wind, event, &hit) && hit == 2) EmptyBuilderTrash();
      return 1;
    }
  }
  return chooserEventProc ? chooserEventProc(wind, event) : 0;
}

short DoBuild(short which) {
  switch (which) {
    case NewScriptItem: CreateNewScript(); return 1;
    case CheckLinksItem: {
      // With the Option key down, and only after the user agrees, the whole data entry is deleted
      // first, so the check that follows starts without the old records.
      if ((GetModifiers() & optionKey) && Caution(BuilderString(_msg_TOSS_OLD_ATTRIBS))) {
        std::string data = BuilderString(_str_BUILDER_DATA);
        DeleteEntry(data.data());
      }
      SetUpWatchCursor();
      // Serves as a signal as well as a setting: if it is still 1 after the check, nothing had to
      // be relinked; any other value means something was. It is returned to 0 here only in the
      // first case.
      warnBeforeLinking = 1;
      CheckAllLinks(nullptr, 0, nullptr, CallCheckAllLinksBack, VerifyFactorFunction, nullptr);
      EndWatchCursor();
      if (warnBeforeLinking == 1) {
        Note(1, _msg_NO_OBJ_RELINK);
        warnBeforeLinking = 0;
      } else {
        Note(1, _msg_SOME_OBJ_RELINK);
      }
      return 1;
    }
    case EmptyTrashItem: EmptyBuilderTrash(); return 1;
    case ShowTrashItem: DoBuildObject(trashInScript); return 1;
    default: return BuilderMenuItemHandler ? BuilderMenuItemHandler(which) : 1;
  }
}

short SetBuildMenuEnable() {
  MenuHandle menu = BuildMenu();
  if (!menu) return 0;
  // The items need both an open script and one that is a factor script.
  const bool on = CurrentInChange != 0 && currentIsFactor;
  for (short item : {ObjectsItem, CheckLinksItem, ShowTrashItem}) {
    if (on) EnableMenuItem(menu, item);
    else DisableMenuItem(menu, item);
  }
  DisableMenuItem(menu, CleanUpItem);
  // The trash item depends on more than the script, so its state is worked out separately, and
  // only when the builder can be used at all.
  if (on) SetTrashItemEnable();
  else DisableMenuItem(menu, EmptyTrashItem);
  return 1;
}

void OpenExperimentWindow() {
  EntryRef* experiment = currentIsFactor ? GetCurExpEntry(0) : nullptr;
  // The wrong kind of script gets a message, while a factor script with no current experiment is
  // passed over silently.
  if (!currentIsFactor) return Note(0, _msg_FACTOR_SCRIPTS_ONLY);
  if (!experiment) return;
  // An experiment with a groups attribute opens on its groups; one without opens on its block
  // list.
  if (LocateAttrib(experiment, BuilderString(_str_GROUPS))) builderWindowHooks.OpenGroupWindow(experiment);
  else builderWindowHooks.OpenBlockListWindow(experiment, nullptr, kExperimentIcon);
}

void CantRemoveExperiment() { Note(0, _msg_CANT_REMOVE_WHOLE_EXP); }

short IsListFactor(EntryRef* ref) { return IsFlagTokenSet(OptionalTok(ref, "IsList", nullptr)) ? 1 : 0; }

// The order decides when several apply: a factor not flagged as a list keeps the plain icon
// whatever else it has, and among lists a ListFile attribute wins over a list held in the script.
short GetListFactorType(EntryRef* ref) {
  if (!IsListFactor(ref)) return kFactorIcon;
  if (LocateAttrib(ref, "ListFile")) return kFileListFactorIcon;
  if (LocateAttrib(ref, BuilderString(_str_LIST))) return kListFactorWithListIcon;
  return kListFactorIcon;
}

// The attribute's presence is enough; its value is not read.
short IsGridTrialType(EntryRef* ref) { return LocateAttrib(ref, "FactorTable") ? 1 : 0; }

SInt32 GetNamedIconID(const char* name) {
  // A null or empty name and a name with no 'ics#' resource both end as 0, which gives the
  // unknown-object icon.
  const SInt32 id = name && name[0] ? GetExtendedID('ics#', name) : 0;
  return id ? id : AppIcon(kUnknownObjectIcon);
}

SInt32 GetIconNumber(EntryRef* ref, VersionMarker** vm) {
  // Reads the recorded type and leaves the choice of icon to GetIconNumberOfType, passing vm to
  // both so that the versions of all they read gather in one place.
  return GetIconNumberOfType(ref, GetDataAttribTokWithVersions(ref, BuilderString(_str_OBJECT_TYPE), 0, vm), vm);
}

SInt32 GetIconNumberOfType(EntryRef* ref, const char* recorded, VersionMarker** vm) {
  // An entry with no recorded type is either the current experiment or something the builder does
  // not know.
  if (!recorded) {
    EntryRef* current = GetCurExpEntry(-1);
    return AppIcon(current && ReferenceSameEntry(current, ref) ? kExperimentIcon : kUnknownObjectIcon);
  }
  // Copied because the recorded text may belong to a token, and the lookups below read further
  // tokens.
  const std::string type = recorded;
  auto is = [&](short s) { return stricmp_2(type.c_str(), BuilderString(s)) == 0; };
  // For events and stimuli the icon follows the object's own kind, named by the given attribute,
  // or the default type's icon when that attribute is missing.
  auto named = [&](short attrib) {
    const char* kind = OptionalTok(ref, BuilderString(attrib), vm);
    const std::string name = kind ? kind : BuilderString(_str_DEFAULT_TYPE);
    return GetNamedIconID(name.c_str());
  };
  if (is(_str_EVENT)) return named(_str_EVENT_TYPE);
  if (is(_str_STIMULUS)) return named(_str_STIM_TYPE);
  // A block that has blocks of its own gets the super-block icon.
  if (is(_str_BLOCK))
    return LocateAttrib(ref, BuilderString(_str_BLOCKS)) ? AppIcon(kSuperBlockIcon) : GetNamedIconID(type.c_str());
  if (is(_str_FACTOR)) return AppIcon(GetListFactorType(ref));
  if (is(_str_TRIAL_TYPE)) return AppIcon(IsGridTrialType(ref) ? kTableTemplateIcon : kTrialTypeIcon);
  return GetNamedIconID(type.c_str());
}

short CreateNewScript() {
  char name[256] = {0};
  // With an experiment present the user may choose, through the "New File" check box, between a
  // new file and another experiment in this script. The box starts checked.
  const bool hasExperiment = GetCurExpEntry(-1) != nullptr;
  SInt32 newFile = 1;
  const short asked = GetNewObjectName(name, nullptr, BuilderString(_str_EXPERIMENT), new_obj_new, nullptr,
                                       hasExperiment ? "New File" : nullptr, &newFile);
  if (asked != 1) return 0;
  // With no experiment to build beside, a new file is the only outcome.
  if (!hasExperiment) newFile = 1;
  return newFile ? NewScriptFile(name) : NewExperimentEntry(name);
}
