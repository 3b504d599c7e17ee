// The set information window (see the header): opening, reading the set by
// name, the title, the two pop-ups and the icon, committing typed names and
// weights, idle, activation and closing.
#include "builder_factors/grid/TableSetInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_factors/forms/CrossingInfo.h"
#include "builder_factors/forms/FormTokens.h"
#include "builder_factors/grid/GridCellUpkeep.h"
#include "builder_factors/grid/GridEdits.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/port/Port.h"
#include "platform/memory/Memory.h"
#include "platform/system/Beep.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/menus/MenuBar.h"
#include "platform/time/DateTime.h"
#include "platform/text/PascalStrings.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/PopUpMenus.h"
#include "toolkit/windows/RefWindows.h"

namespace {

// Set information windows by record: other windows keep a WindowProcRec
// first too.
std::vector<SetInfoData*>& Open() {
  // GetSetInfoData answers only for records in this list, and it compares pointers without reading
  // through them, so a foreign window's record is not mistaken for one of these. A record must
  // therefore be listed before anything looks it up, and taken out before it is freed.
  static std::vector<SetInfoData*> list;
  return list;
}

UInt32 NowSeconds() {
  UInt32 secs = 0;
  GetDateTime(&secs);
  return secs;
}

std::string ItemText(DialogPtr dial, short item) {
  Str255 p;
  GetDItemText(dial, item, p);
  // A Pascal string keeps its length in the first byte, so the text starts one byte in.
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

void SetItemText(DialogPtr dial, short item, const std::string& text) {
  Str255 p;
  StringToPString(text, p);
  SetDItemNewText(dial, item, p);
}

// The key holds the set's name, so after a rename the window's display data is written under the
// new name.
std::string PositionMemory(const char* setName) { return std::string(setName) + kSetInfoDisplayData; }

// The token at `pos` of the sub-attribute `name` of the table, read with
// versions; null when missing.
const char* SetToken(SetInfoData* d, const char* name) {
  EntryRef* list = LocateAttrib(d->ref, name);
  if (!list) {
    // A missing list has no version to note, so the table's own is noted instead; a later change
    // there then shows up in the idle comparison.
    DoAppendOneVersion(&d->vm, d->ref);
    return nullptr;
  }
  // The list may be shorter than the set's position; the caller then falls back to its default.
  if (d->setPos >= CountTokensWithVersions(list, &d->vm)) return nullptr;
  return GetATokWithInfoAndVersions(list, d->setPos, nullptr, &d->vm);
}

// A decimal weight of at least 1, else 1: the grid reads weights alike.
short WeightOf(const char* text) {
  short v = 0;
  return text && forms::ReadShortNumber(text, &v) && v > 0 ? v : 1;
}

void RedrawItem(DialogPtr dial, short item) {
  PortSwitch port(dial);
  Rect box{};
  GetDItemRect(dial, item, &box);
  // Grows the box by 2 pixels on each side before erasing. The drawing procedure ignores the item
  // it is given, so both pop-ups and the icon are drawn again.
  InsetRect(&box, -2, -2);
  EraseRect(&box);
  DrawSetInfoStuff(dial, item);
}

void Refuse(short slot, const char* arg) {
  char text[600];
  std::snprintf(text, sizeof text, BuilderString(slot), arg ? arg : "");
  MsgPrint(BuilderString(_SB_ERROR), 0, text, ALLOW_OK | OK_DEFAULT, nullptr);
}

// Whether `name` may replace the set's name `old`: as New Set names are,
// not empty, unused by the other sets ignoring case, no "_", at most 48
// characters. A refusal is reported.
bool NameAllowed(EntryRef* names, const std::string& name, const std::string& old) {
  if (name.empty()) {
    Refuse(_msg_SET_NAME_EMPTY, nullptr);
    return false;
  }
  TokCountPair pair;
  pair.toks = GetToksWithVersions(names, &pair.count, nullptr);
  // The check takes writable character pointers, hence the copies; they must outlive the call.
  std::string oldCopy = old, nameCopy = name;
  pair.oldname = oldCopy.data();
  pair.no_underscore = 1;
  const short ok = AlreadyToken(nameCopy.data(), &pair, nullptr);
  // Freed before the result is looked at, so a refusal releases the tokens too.
  if (pair.toks) FreeToks(pair.toks, pair.count);
  if (!ok) return false;
  if (name.size() > kMaxSetNameChars) {
    Refuse(_msg_GRID_SET_NAME_LONG, nullptr);
    return false;
  }
  return true;
}

// The set's cells begin with its name and "_"; they follow the rename so
// that its values stay.
struct PrefixRename {
  size_t oldLength;
  std::string name;
};

void RenameCellPrefix(EntryRef* ref, char* cell, short, short, LogicalAddress data) {
  auto* r = static_cast<PrefixRename*>(data);
  // Only the old name is cut off and the "_" stays: with "A" renamed to "Dose", "A_x_y" becomes
  // "Dose" + "_x_y".
  const std::string renamed = r->name + (cell + r->oldLength);
  EntryRef* attr = LocateAttrib(ref, cell);
  // An attribute found under a name that differs from the cell's, even in case, is left alone.
  if (attr && attr->entry && attr->entry->name && std::strcmp(attr->entry->name, cell) == 0) {
    std::string copy = renamed;
    ChangeEntryName(attr, copy.data());
  }
}

void RenameSet(SetInfoData* d, EntryRef* names, const std::string& name) {
  // The cells are matched by the old name, so they are walked before the name in the table is
  // replaced. The old name is copied because the record's own is overwritten at the end.
  const std::string old = d->setName;
  if (EntryRef* templ = TopReference(d->ref); templ && templ != d->ref) {
    GridData g;
    g.ref = templ;
    std::snprintf(g.setName, sizeof g.setName, "%s", old.c_str());
    PrefixRename r{old.size(), name};
    ForAllMatchingAttribsDo(&g, nullptr, nullptr, RenameCellPrefix, &r);
  }
  // The Latin partitions are found by the set's name too.
  const std::string oldLatin = old + "_LatinSets";
  if (EntryRef* latin = forms::Sub(d->ref, oldLatin.c_str())) {
    std::string renamed = name + "_LatinSets";
    ChangeEntryName(latin, renamed.data());
  }
  forms::SetToken(names, d->setPos, name);
  // The set is found by this name on every reread. If it kept the old one, the next idle pass
  // would not find the set and would close the window.
  std::snprintf(d->setName, sizeof d->setName, "%s", name.c_str());
}

void CommitName(WindowPtr wind, SetInfoData* d) {
  DialogPtr dial = GetDialogFromWindow(wind);
  UpdateCrossingInfo(d->ref, ci_SetNames);
  EntryRef* names = LocateAttrib(d->ref, "SetNames");
  if (!names) return;
  const std::string text = ItemText(dial, tsi_Name);
  // The script's name is the one compared with; the record's copy serves only when the list is too
  // short for the position.
  const std::string old = d->setPos < forms::TokenCount(names) ? forms::TokenText(names, d->setPos) : d->setName;
  if (text == old) return;
  if (!NameAllowed(names, text, old)) {
    // A refused name is put back and selected whole, ready to be typed over.
    SetItemText(dial, tsi_Name, old);
    SelectDialogItemText(dial, tsi_Name, 0, 32767);
    return;
  }
  StartScriptUndoable(dial, "Rename");
  RenameSet(d, names, text);
  EndScriptUndoable();
  SetSetInfoWindName(dial, 0);
}

void CommitWeight(WindowPtr wind, SetInfoData* d) {
  DialogPtr dial = GetDialogFromWindow(wind);
  UpdateCrossingInfo(d->ref, ci_BaseCellWeights);
  EntryRef* weights = LocateAttrib(d->ref, "BaseCellWeights");
  if (!weights) return;
  const std::string text = ItemText(dial, tsi_Weight);
  // A missing weight compares as empty text, so a typed weight still counts as a change.
  const std::string old = d->setPos < forms::TokenCount(weights) ? forms::TokenText(weights, d->setPos) : "";
  if (text == old) return;
  const short weight = WeightOf(text.c_str());
  const std::string written = forms::NumberText(weight);
  d->cellWeight = weight;
  // The field shows the weight as it was understood: "0" turns into "1". If the script already
  // holds "1", the field is corrected but no undo step is made.
  SetItemText(dial, tsi_Weight, written);
  if (written == old) return;
  StartScriptUndoable(dial, "Weight");
  forms::SetToken(weights, d->setPos, written);
  EndScriptUndoable();
}

// Forgets a window whose record is gone.
void Forget(SetInfoData* d) {
  auto& open = Open();
  open.erase(std::remove(open.begin(), open.end(), d), open.end());
}

}  // namespace

SetInfoData* GetSetInfoData(WindowPtr wind) {
  if (!wind) return nullptr;
  auto* data = reinterpret_cast<SetInfoData*>(GetWRefCon(wind));
  for (SetInfoData* d : Open())
    if (d == data) return d;
  return nullptr;
}

void OpenSetInfoDialog(EntryRef* ref, char* setName) {
  if (!ref || !setName || !ValidRef(ref)) return;
  // The lookup goes by table and window code, not by set name, so an info window already open on
  // the table ends the request.
  if (GetRefWindow(ref, kSetInfoWindowCode, 1)) return;
  if (!setTypes) setTypes = GetMenu(kCrossingTypesMenuID);
  DialogPtr dial = OpenADialog(kSetInfoDialogID, 0);
  if (!dial) return;
  ReadInDisplayData(dial, ref, PositionMemory(setName).c_str(), 1, 1);
  // Zero-filled, so the record starts with no version markers and no pending edit.
  auto* d = reinterpret_cast<SetInfoData*>(NewPtrClear(sizeof(SetInfoData)));
  if (!d) {
    CloseADialog(dial, -1);
    return;
  }
  SetWRefCon(dial, reinterpret_cast<intptr_t>(d));
  // Listed before the first read, which finds the record through this list.
  Open().push_back(d);
  d->rec.verify = 42;
  d->rec.autoEdit = 1;
  d->rec.closeWithConfig = 1;
  d->rec.text = reinterpret_cast<Handle>(GetDialogTextEditHandle(dial));
  // The resource kind goes in the upper 16 bits and the icon's number in the lower 16.
  d->rec.icon = (static_cast<SInt32>(ApplicationResource) << 16) | kSetInfoWindowIcon;
  d->rec.EventProc = SetInfoEvent;
  d->rec.CloseProc = CloseSetInfoDialog;
  d->rec.NeedTimeProc = SetInfoBackground;
  d->rec.ActivateProc = ActivateSetInfo;
  d->rec.EditProc = SetInfoEdit;
  d->ref = ref;
  std::snprintf(d->setName, sizeof d->setName, "%s", setName);
  d->crossingType = cross_Norm;
  d->accessType = access_Factor;
  d->cellWeight = 1;
  d->iconID = GetExtendedID('ics#', "TableSet");
  SetItemText(dial, tsi_Name, d->setName);
  SelectDialogItemText(dial, tsi_Name, 0, 32767);
  // Passing 0 keeps a failed read from closing the window itself. The usual close would give back
  // a share of the table that is taken only by CommonOpenWindow below, so the failure is unwound
  // by hand here.
  if (!ReadSetInformation(dial, 0)) {
    SysBeep(1);
    FreeVersionMarkers(d->vm);
    Forget(d);
    // Cleared before the record is freed, so that closing the dialog finds no dangling pointer.
    SetWRefCon(dial, 0);
    DisposePtr(reinterpret_cast<Ptr>(d));
    CloseADialog(dial, -1);
    return;
  }
  for (short item : {tsi_Stuff, tsi_Access, tsi_Crossing}) SetDItemProc(dial, item, DrawSetInfoStuff);
  SetSetInfoWindName(dial, 1);
  CommonOpenWindow(dial, ref, kSetInfoWindowCode, co_UntrashRef);
}

void SetSetInfoWindName(DialogPtr dial, short first) {
  SetInfoData* d = GetSetInfoData(dial);
  if (!d) return;
  EntryType* entry = d->ref->entry ? TopEntry(d->ref->entry) : nullptr;
  const char* owner = entry && entry->name ? entry->name : "";
  char title[600];
  std::snprintf(title, sizeof title, "Info for %s in %s", d->setName, owner);
  Str255 p;
  StringToPString(title, p);
  SetWTitle(dial, p);
  // On the first call the window has not yet been through CommonOpenWindow, so only later title
  // changes are passed on to the Windows menu.
  if (!first) ChangeWindowMenuName(dial);
}

short ReadSetInformation(WindowPtr dial, short canDie) {
  SetInfoData* d = GetSetInfoData(dial);
  if (!d) return 0;
  // The markers are rebuilt from nothing: the position lookup and each token read below add what
  // they looked at, and the idle pass compares against exactly that.
  FreeVersionMarkers(d->vm);
  d->vm = nullptr;
  // The set is found by name, not by its old position, so it is followed when other sets are added
  // or removed before it.
  d->setPos = GetSetPosition(d->ref, d->setName, nullptr, nullptr, &d->vm);
  if (d->setPos < 0) {
    // Closing frees the record, so nothing may touch it afterwards; the 0 tells the caller that
    // the set is gone.
    if (canDie) CloseSetInfoDialog(dial);
    return 0;
  }
  const char* type = SetToken(d, "Types");
  d->crossingType = type ? CrossingTypeFromString(type) : static_cast<short>(cross_Norm);
  const char* access = SetToken(d, "AccessTypes");
  d->accessType = access ? StringToTableAcessType(access) : static_cast<short>(access_Factor);
  d->cellWeight = WeightOf(SetToken(d, "BaseCellWeights"));
  SetItemText(GetDialogFromWindow(dial), tsi_Weight, forms::NumberText(d->cellWeight));
  return 1;
}

void DrawSetInfoStuff(DialogPtr dial, int16_t) {
  SetInfoData* d = GetSetInfoData(dial);
  if (!d) return;
  DrawPopUpMenu(dial, setTypes, tsi_Crossing, d->crossingType);
  DrawPopUpMenu(dial, GetTableAccessTypeMenu(), tsi_Access, d->accessType);
  if (d->iconID) {
    Rect box{};
    GetDItemRect(dial, tsi_Stuff, &box);
    PlotSmallIcon(d->iconID, &box);
  }
}

void DoCrossingMenu(WindowPtr wind) {
  SetInfoData* d = GetSetInfoData(wind);
  if (!d || !setTypes) return;
  DialogPtr dial = GetDialogFromWindow(wind);
  // A table set is never a list or static set.
  DisableMenuItem(setTypes, cross_List);
  DisableMenuItem(setTypes, cross_Static);
  InsertMenu(setTypes, -1);
  // The low 16 bits of the result are the item number; 0 means nothing was chosen.
  const short choice = static_cast<short>(ClickPopUpMenu(dial, setTypes, tsi_Crossing, 0, d->crossingType) & 0xFFFF);
  DeleteMenu(kCrossingTypesMenuID);
  // The menu is one shared copy, so the items are enabled again at once, before any early return.
  EnableMenuItem(setTypes, cross_List);
  EnableMenuItem(setTypes, cross_Static);
  if (choice <= 0 || choice == cross_List || choice == cross_Static) return;
  StartScriptUndoable(dial, "Crossing");
  // Choosing the current type again writes no token, but for the between and Latin types it still
  // goes on to SetCrossingTypeIndex below.
  if (choice != d->crossingType) {
    d->crossingType = choice;
    UpdateCrossingInfo(d->ref, ci_Types);
    char word[64];
    StringFromCrossingType(word, choice);
    forms::SetToken(forms::Sub(d->ref, "Types"), d->setPos, word);
    RedrawItem(dial, tsi_Crossing);
  }
  const short setPos = d->setPos;
  EntryRef* ref = d->ref;
  if (choice == cross_Between || choice == cross_Latin || choice == cross_LatinBlock)
    SetCrossingTypeIndex(ref, setPos, choice);
  EndScriptUndoable();
}

void DoAccessMenu(WindowPtr wind) {
  SetInfoData* d = GetSetInfoData(wind);
  MenuHandle menu = GetTableAccessTypeMenu();
  if (!d || !menu) return;
  DialogPtr dial = GetDialogFromWindow(wind);
  InsertMenu(menu, -1);
  const short choice = static_cast<short>(ClickPopUpMenu(dial, menu, tsi_Access, 0, d->accessType) & 0xFFFF);
  DeleteMenu(kTableAccessMenuID);
  // Unlike the crossing menu, choosing the current item does nothing here and leaves no undo step.
  if (choice <= 0 || choice == d->accessType) return;
  StartScriptUndoable(dial, "AccessType");
  d->accessType = choice;
  UpdateCrossingInfo(d->ref, ci_AccessTypes);
  char word[64];
  TableAcessTypeToString(word, choice);
  forms::SetToken(forms::Sub(d->ref, "AccessTypes"), d->setPos, word);
  EndScriptUndoable();
  RedrawItem(dial, tsi_Access);
}

// Commits a typed name or weight once the user is done with it: when forced, when another item is
// hit, or after a pause. Each edit stamps its field with the time, and zero means nothing is
// pending. If both stamps are set, the name is the one committed.
void CheckInfoEditting(WindowPtr wind, short hit, short force) {
  SetInfoData* d = GetSetInfoData(wind);
  if (!d || (!d->nameEdit && !d->weightEdit)) return;
  const bool name = d->nameEdit != 0;
  const short field = name ? tsi_Name : tsi_Weight;
  const UInt32 edited = name ? d->nameEdit : d->weightEdit;
  // With a pause option of 2, the edit is committed once more than 6 seconds have passed since the
  // last stamp.
  const bool paused = NowSeconds() - edited > static_cast<UInt32>(options.nameChangePause + 4);
  if (!force && !paused && !(hit > 0 && hit != field)) return;
  // Cleared first: a refusal's message runs the event loop, whose idle
  // passes come back here.
  d->nameEdit = d->weightEdit = 0;
  if (name)
    CommitName(wind, d);
  else
    CommitWeight(wind, d);
}

short SetInfoEvent(WindowPtr wind, EventRecord* event) {
  if (!GetSetInfoData(wind)) return 1;
  int16_t hit = 0;
  if (!SuperKeyFilter(wind, event, &hit) || hit <= 0) return 1;
  CheckInfoEditting(wind, hit, 0);
  // A commit can show a message that runs the event loop, and the window may have closed
  // meanwhile, so the record is looked up again.
  SetInfoData* d = GetSetInfoData(wind);
  if (!d) return 1;
  switch (hit) {
    case tsi_Access: DoAccessMenu(wind); break;
    case tsi_Crossing: DoCrossingMenu(wind); break;
    // Each hit renews the stamp, so the pause counts from the latest one.
    case tsi_Name: d->nameEdit = NowSeconds(); break;
    case tsi_Weight: d->weightEdit = NowSeconds(); break;
    default: break;
  }
  return 1;
}

void SetInfoEdit(WindowPtr wind, short code, intptr_t) {
  SetInfoData* d = GetSetInfoData(wind);
  if (!d) return;
  DialogPtr dial = GetDialogFromWindow(wind);
  const short active = GetActiveInDialog(dial);
  // Passing the active field commits an edit left pending in the other one, while typing on in the
  // same field waits for the pause.
  CheckInfoEditting(wind, active, 0);
  if (!(d = GetSetInfoData(wind))) return;
  switch (code) {
    case edit_Changed:
      (active == tsi_Name ? d->nameEdit : d->weightEdit) = NowSeconds();
      break;
    case edit_Undo: DoScriptUndo(dial); break;
    default: break;
  }
}

void ActivateSetInfo(WindowPtr wind, short active) {
  if (!GetSetInfoData(wind)) return;
  // Done before the undo check, so that an edit committed by leaving the window is already an undo
  // step when the check is made.
  CheckInfoEditting(wind, 0, 1);
  ActivateDialog(wind, active);
  if (!active && CanScriptUndo(GetDialogFromWindow(wind), nullptr)) ForgetOldUndo();
}

void SetInfoBackground(WindowPtr wind) {
  if (!GetSetInfoData(wind) || ScriptReadSuspended) return;
  SetInfoData* d = GetSetInfoData(wind);
  // Once the table or the object that holds it is gone, there is nothing left to show or to commit
  // into.
  if (!ValidRef(d->ref) || !ObjectStillHere(TopReference(d->ref))) {
    CloseSetInfoDialog(wind);
    return;
  }
  CheckInfoEditting(wind, 0, 0);
  d = GetSetInfoData(wind);
  // The commit above comes first, so a typed edit reaches the script before a reread could
  // overwrite the weight field. A window's own edits change the versions as well and are read back
  // here.
  if (d && !SameVersions(d->vm)) ReadSetInformation(wind, 1);
}

short CloseSetInfoDialog(WindowPtr wind) {
  SetInfoData* d = GetSetInfoData(wind);
  if (!d) return 1;
  // The last edit is committed while the record still exists. It may rename the set, so the
  // display data below is saved under the name that results.
  CheckInfoEditting(wind, 0, 1);
  if (!(d = GetSetInfoData(wind))) return 1;
  EntryRef* ref = d->ref;
  if (ValidRef(ref)) WriteOutDisplayData(wind, ref, PositionMemory(d->setName).c_str(), 1, 1);
  FreeVersionMarkers(d->vm);
  d->vm = nullptr;
  // Must come before CommonCloseWindow, which is told to free the record and to give back the
  // share of the table taken on opening.
  Forget(d);
  CommonCloseWindow(wind, ref, cc_TrashRef | cc_FreeData);
  return 1;
}
