// The builder model test: seeded random builder actions on a script the
// program saved after reading every object once. After each action the
// builder data agrees with the model; an idle pass changes nothing; an
// action that is an undo step undoes to the text saved before it, byte for
// byte, and redoes to the text after it. At the end, with every window
// closed and the step forgotten, the reference pool holds as many shares as
// at the start.
//
// The run is cut in pieces, each a test (and a process) of its own with a
// seed of its own, so that no one of them runs for minutes: each piece runs
// first the rows of its own share of the table, and together they run every
// row. The seeds are the same on every run and printed; MENTOVA_MODEL_SEED
// sets another first seed.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <tuple>

#include "BuilderModel.h"
#include "builder_core/attributes/AttributesWindow.h"
#include "builder_core/attributes/AttributesWindowEdits.h"
#include "builder_core/attributes/AttributesWindowLayout.h"
#include "builder_core/attributes/AttributesWindowValues.h"
#include "builder_core/config/AttributeValues.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/BuilderTestSupport.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/tree/DefinitionTexts.h"
#include "builder_core/tree/LinkCheck.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_factors/factor/FactorEditing.h"
#include "builder_factors/factor/FactorWindowLists.h"
#include "builder_factors/factor/FileFactorWindow.h"
#include "builder_factors/factorlist/LatinSquarePartitions.h"
#include "builder_factors/forms/CrossingInfo.h"
#include "builder_factors/forms/FormTokens.h"
#include "builder_factors/grid/GridObjects.h"
#include "builder_factors/grid/GridWindow.h"
#include "builder_factors/grid/TableSetInfo.h"
#include "builder_factors/setup/DataFileDialog.h"
#include "builder_factors/setup/DialogSteps.h"
#include "builder_factors/setup/ExecTimesWindow.h"
#include "builder_factors/setup/GroupingWindow.h"
#include "builder_factors/setup/SubjectInfo.h"
#include "builder_factors/setup/SubjectInfoList.h"
#include "builder_layout/actions/ActionListWindow.h"
#include "builder_layout/actions/ConditionActionWindow.h"
#include "builder_layout/choosers/ActionTypeChooser.h"
#include "builder_layout/events/EventDurationDialog.h"
#include "builder_layout/stimuli/StimuliDialog.h"
#include "builder_layout/stimuli/StimulusObjects.h"
#include "builder_layout/structure/BlockListWindow.h"
#include "builder_layout/structure/BlockWindow.h"
#include "builder_layout/structure/ExperimentWindow.h"
#include "builder_layout/structure/StructureObjects.h"
#include "builder_layout/trial/EventListBox.h"
#include "builder_layout/trial/StimuliWindow.h"
#include "builder_layout/trial/TimelineDrawing.h"
#include "builder_layout/trial/TrialObjects.h"
#include "builder_layout/trial/TrialTiming.h"
#include "builder_layout/trial/TrialWindow.h"
#include "builder_layout/window/LayoutWindow.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/clipboard/Scrap.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/text/PascalStrings.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/events/EventLoop.h"
#include "shell/services/ShellServices.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogPopups.h"
#include "toolkit/windows/RefWindows.h"

namespace {

using builder_model::Action;
using builder_model::Choice;
using builder_model::Model;
using builder_model::World;

const std::vector<std::string> kTypes = {"Group", "Block", "TrialType", "Event", "Factor"};
// The type lists the model keeps: those kinds, and the stimuli the stimuli
// rows make.
const std::vector<std::string> kListedTypes = {"Group", "Block", "TrialType", "Event", "Factor", "Stimulus"};

std::string ListName(const std::string& type) {
  char name[300];
  CreateListName(name, type.c_str());
  return name;
}

EntryRef* Object(const std::string& name) {
  std::string copy = name;
  return LocateEntry(copy.data());
}

// Create: a default name of a random type, as the tool palette makes one.
bool CanCreate(const World&) { return true; }
Choice ChooseCreate(World& w) {
  Choice c;
  c.type = w.Pick(kTypes);
  char name[256] = {0};
  options.askObjName = 0;
  GetNewObjectName(name, nullptr, c.type.c_str(), new_obj_default, nullptr, nullptr, nullptr);
  c.name = name;
  return c;
}
bool ApplyCreate(World& w, const Choice& c) {
  StartScriptUndoable(w.window, "Create");
  std::string name = c.name;
  EXPECT_NE(CreateNewNamedObject(name.data(), c.type.c_str(), nullptr, 0), nullptr) << c.name;
  EndScriptUndoable();
  return true;
}
void UpdateCreate(World& w, const Choice& c) {
  w.model.typeOf[c.name] = c.type;
  w.model.lists[c.type].push_back(c.name);
}

// Rename: an object gets a fresh name everywhere.
// Owners' link attributes are the kinds' rename procedures' to follow, so
// the builder core's rename takes an object nothing links.
std::vector<std::string> Unlinked(const World& w) {
  std::vector<std::string> out;
  for (const std::string& n : w.Objects())
    if (!w.model.HasEdges(n)) out.push_back(n);
  return out;
}
bool CanRename(const World& w) { return !Unlinked(w).empty(); }
Choice ChooseRename(World& w) {
  Choice c;
  c.object = w.Pick(Unlinked(w));
  c.name = "Renamed" + std::to_string(++w.counter);
  return c;
}
bool ApplyRename(World& w, const Choice& c) {
  StartScriptUndoable(w.window, "Rename");
  ChangeObjectName(Object(c.object), w.model.typeOf[c.object].c_str(), c.object.c_str(), c.name.c_str());
  EndScriptUndoable();
  return true;
}
void UpdateRename(World& w, const Choice& c) {
  const std::string type = w.model.typeOf[c.object];
  w.model.typeOf.erase(c.object);
  w.model.typeOf[c.name] = type;
  for (std::string& n : w.model.lists[type])
    if (n == c.object) n = c.name;
  if (w.model.trash.erase(c.object)) w.model.trash.insert(c.name);
  if (auto it = w.model.fields.find(c.object); it != w.model.fields.end()) {
    auto defs = it->second;
    w.model.fields.erase(it);
    w.model.fields[c.name] = defs;
  }
}

// Retype: an object moves to another type's list and records its new type.
// The tree walks follow the kinds, so a linked object keeps its kind.
bool CanRetype(const World& w) { return !Unlinked(w).empty(); }
Choice ChooseRetype(World& w) {
  Choice c;
  c.object = w.Pick(Unlinked(w));
  do c.type = w.Pick(kTypes);
  while (c.type == w.model.typeOf[c.object]);
  return c;
}
bool ApplyRetype(World& w, const Choice& c) {
  StartScriptUndoable(w.window, "Change Type");
  EntryRef* ref = Object(c.object);
  ChangeObjectType(ref, c.type.c_str());
  std::string type = c.type;
  SetOrAddATok(LocateOrCreateDataAttrib(ref, BuilderString(_str_OBJECT_TYPE)), 0, type.data());
  EndScriptUndoable();
  return true;
}
void UpdateRetype(World& w, const Choice& c) {
  auto& old = w.model.lists[w.model.typeOf[c.object]];
  std::erase(old, c.object);
  w.model.lists[c.type].push_back(c.object);
  w.model.typeOf[c.object] = c.type;
}

// User attribute lists: each object keeps its definitions in its factor
// attribute list, edited in steps as the attributes window does.
const char* FieldList() { return BuilderString(_str_FACTOR_ATTRIBS); }
std::vector<std::string> WithFields(const World& w, size_t least) {
  std::vector<std::string> out;
  for (const auto& [name, defs] : w.model.fields)
    if (defs.size() >= least && w.model.typeOf.contains(name)) out.push_back(name);
  return out;
}
bool CanAddField(const World& w) { return !w.model.typeOf.empty(); }
Choice ChooseAddField(World& w) {
  Choice c;
  c.object = w.Pick(w.Objects());
  c.name = "Field" + std::to_string(++w.counter);
  return c;
}
bool ApplyAddField(World& w, const Choice& c) {
  StartScriptUndoable(w.window, "New Attribute");
  AddObjAttributeType(Object(c.object), FieldList(), c.name.c_str(), "Text", "Duration");
  EndScriptUndoable();
  return true;
}
void UpdateAddField(World& w, const Choice& c) { w.model.fields[c.object].push_back(c.name); }

bool CanEditField(const World& w) { return !WithFields(w, 1).empty(); }
Choice ChooseDeleteField(World& w) {
  Choice c;
  c.object = w.Pick(WithFields(w, 1));
  c.at = static_cast<short>(w.Below(w.model.fields[c.object].size()));
  return c;
}
bool ApplyDeleteField(World& w, const Choice& c) {
  StartScriptUndoable(w.window, "Clear");
  char removed[256] = {0};
  DeleteAttribListItem(Object(c.object), FieldList(), removed, c.at);
  EXPECT_EQ(removed, w.model.fields[c.object][c.at]);
  EndScriptUndoable();
  return true;
}
void UpdateDeleteField(World& w, const Choice& c) {
  auto& defs = w.model.fields[c.object];
  defs.erase(defs.begin() + c.at);
}

bool CanMoveField(const World& w) { return !WithFields(w, 2).empty(); }
Choice ChooseTwoFields(World& w) {
  Choice c;
  c.object = w.Pick(WithFields(w, 2));
  const size_t n = w.model.fields[c.object].size();
  c.at = static_cast<short>(w.Below(n));
  do c.to = static_cast<short>(w.Below(n));
  while (c.to == c.at);
  return c;
}
bool ApplyMoveField(World& w, const Choice& c) {
  StartScriptUndoable(w.window, "Move");
  RearrangeAttributesInList(Object(c.object), FieldList(), c.at, c.to);
  EndScriptUndoable();
  return true;
}
void UpdateMoveField(World& w, const Choice& c) {
  auto& defs = w.model.fields[c.object];
  const std::string moved = defs[c.at];
  defs.erase(defs.begin() + c.at);
  defs.insert(defs.begin() + c.to, moved);
}
bool ApplySwapFields(World& w, const Choice& c) {
  StartScriptUndoable(w.window, "Move");
  SwapAttributesInList(Object(c.object), FieldList(), c.at, c.to);
  EndScriptUndoable();
  return true;
}
void UpdateSwapFields(World& w, const Choice& c) {
  auto& defs = w.model.fields[c.object];
  std::swap(defs[c.at], defs[c.to]);
}

Choice ChooseRenameField(World& w) {
  Choice c = ChooseDeleteField(w);
  c.name = "Field" + std::to_string(++w.counter);
  return c;
}
bool ApplyRenameField(World& w, const Choice& c) {
  StartScriptUndoable(w.window, "Type Change");
  ChangeObjAttributeType(Object(c.object), FieldList(), w.model.fields[c.object][c.at].c_str(), c.name.c_str(),
                         "Misc", "Text");
  EndScriptUndoable();
  return true;
}
void UpdateRenameField(World& w, const Choice& c) { w.model.fields[c.object][c.at] = c.name; }

// A definition copied from any list (often one of the same name) and
// pasted into an object's list under a name no definition there has.
bool CanPasteField(const World& w) { return !WithFields(w, 1).empty(); }
Choice ChoosePasteField(World& w) {
  Choice c;
  const std::string from = w.Pick(WithFields(w, 1));
  c.name = w.Pick(w.model.fields[from]);
  c.object = w.Below(2) ? from : w.Pick(w.Objects());
  return c;
}
bool ApplyPasteField(World& w, const Choice& c) {
  ZeroScrap();
  CopyAttributeByName(c.name.c_str(), "Text", "Duration");
  StartScriptUndoable(w.window, "Paste");
  char result[256] = {0};
  EXPECT_EQ(PasteAttribute(Object(c.object), FieldList(), result, 0), 1);
  EndScriptUndoable();
  w.made = result;
  return true;
}
void UpdatePasteField(World& w, const Choice& c) {
  std::string name = c.name;
  const auto& defs = w.model.fields[c.object];
  auto taken = [&](const std::string& n) {
    return std::any_of(defs.begin(), defs.end(),
                       [&](const std::string& d) { return stricmp_2(d.c_str(), n.c_str()) == 0; });
  };
  while (taken(name)) name += "'";
  EXPECT_EQ(w.made, name) << "the pasted definition's name";
  w.model.fields[c.object].push_back(name);
}

// Links along the kinds: a group's blocks, a block's trial types, a trial
// type's events.
struct LinkKind {
  const char* owner;
  int attrSlot;
  const char* item;
};
const LinkKind kLinkKinds[] = {{"Group", _str_BLOCKS, "Block"},
                               {"Block", _str_TRIAL_TYPES, "TrialType"},
                               {"TrialType", _str_EVENTS, "Event"},
                               {"Event", _str_STIMULI, "Stimulus"}};
const char* LinkAttrOf(const std::string& itemType) {
  if (itemType == "Group") return BuilderString(_str_GROUPS);
  for (const LinkKind& k : kLinkKinds)
    if (itemType == k.item) return BuilderString(k.attrSlot);
  return nullptr;
}
bool Linked(const World& w, const std::string& owner, const std::string& attr, const std::string& item) {
  auto o = w.model.below.find(owner);
  if (o == w.model.below.end()) return false;
  auto a = o->second.find(attr);
  return a != o->second.end() && std::find(a->second.begin(), a->second.end(), item) != a->second.end();
}
const char* const kExperiment = "Exp";
std::vector<Choice> Connectable(const World& w) {
  std::vector<Choice> out;
  // The experiment's groups, so that the link check reaches something.
  for (const auto& [group, type] : w.model.typeOf)
    if (type == "Group" && !w.model.trash.contains(group) &&
        !Linked(w, kExperiment, BuilderString(_str_GROUPS), group)) {
      Choice c;
      c.object = group, c.owner = kExperiment, c.attr = BuilderString(_str_GROUPS);
      out.push_back(c);
    }
  for (const auto& [owner, ownerType] : w.model.typeOf)
    for (const auto& [item, itemType] : w.model.typeOf) {
      if (w.model.trash.contains(owner) || w.model.trash.contains(item)) continue;
      for (const LinkKind& k : kLinkKinds)
        if (ownerType == k.owner && itemType == k.item && !Linked(w, owner, BuilderString(k.attrSlot), item))
          {
          Choice c;
          c.object = item, c.owner = owner, c.attr = BuilderString(k.attrSlot);
          out.push_back(c);
        }
    }
  return out;
}
bool CanConnect(const World& w) { return !Connectable(w).empty(); }
Choice ChooseConnect(World& w) { return w.Pick(Connectable(w)); }
bool ApplyConnect(World& w, const Choice& c) {
  StartScriptUndoable(w.window, "Connect");
  std::string attr = c.attr;
  EXPECT_EQ(StandardConnectObject(Object(c.owner), Object(c.object), attr.data()), 1);
  EndScriptUndoable();
  return true;
}
void UpdateConnect(World& w, const Choice& c) { w.model.below[c.owner][c.attr].push_back(c.object); }

// Removing a row of an owner's list, as the structure windows do: the
// token goes, then the object is dismissed from the owner.
std::vector<Choice> Dismissable(const World& w) {
  std::vector<Choice> out;
  for (const auto& [owner, attrs] : w.model.below)
    for (const auto& [attr, items] : attrs)
      for (size_t i = 0; i < items.size(); i++)
        if (!w.model.trash.contains(owner) && !w.model.trash.contains(items[i]))
        {
          Choice c;
          c.object = items[i], c.owner = owner, c.attr = attr, c.at = static_cast<short>(i);
          out.push_back(c);
        }
  return out;
}
bool CanDismiss(const World& w) { return !Dismissable(w).empty(); }
Choice ChooseDismiss(World& w) { return w.Pick(Dismissable(w)); }
bool ApplyDismiss(World& w, const Choice& c) {
  StartScriptUndoable(w.window, "Clear");
  KillATok(Object(c.owner + ">>" + c.attr), c.at, 1);
  std::string owner = c.owner;
  DismissObject(Object(c.object), owner.data());
  EndScriptUndoable();
  return true;
}
void UpdateDismiss(World& w, const Choice& c) {
  auto& items = w.model.below[c.owner][c.attr];
  items.erase(items.begin() + c.at);
  if (w.model.OwnersOf(c.object).empty()) w.model.Trash(c.object);
}

// Trashing an object from its window: it leaves every owner's list and
// goes to the trash with what hung only below it.
std::vector<std::string> Trashable(const World& w) {
  std::vector<std::string> out;
  for (const auto& [name, type] : w.model.typeOf)
    if (!w.model.trash.contains(name)) out.push_back(name);
  return out;
}
bool CanTrash(const World& w) { return !Trashable(w).empty(); }
Choice ChooseTrash(World& w) {
  Choice c;
  c.object = w.Pick(Trashable(w));
  const char* attr = LinkAttrOf(w.model.typeOf[c.object]);
  c.attr = attr ? attr : BuilderString(_str_BLOCKS);
  return c;
}
bool ApplyTrash(World& w, const Choice& c) {
  StartScriptUndoable(w.window, "Trash");
  std::string attr = c.attr;
  ObjectDeleteSelf(Object(c.object), attr.data(), 1);
  EndScriptUndoable();
  return true;
}
void UpdateTrash(World& w, const Choice& c) {
  for (const std::string& owner : w.model.OwnersOf(c.object)) std::erase(w.model.below[owner][c.attr], c.object);
  w.model.Trash(c.object);
}

// Choosing a row of the Trash window puts the object on the desk.
bool CanRecover(const World& w) { return !w.model.trash.empty(); }
Choice ChooseRecover(World& w) {
  Choice c;
  c.object = w.Pick(std::vector<std::string>(w.model.trash.begin(), w.model.trash.end()));
  return c;
}
bool ApplyRecover(World& w, const Choice& c) {
  StartScriptUndoable(w.window, "Recover");
  PutObjectOnDesk(Object(c.object));
  EndScriptUndoable();
  return true;
}
void UpdateRecover(World& w, const Choice& c) { w.model.Recover(c.object); }

// Check Links: no step. It lists what it reaches from the experiment (a
// pasted object that was linked there); with nothing to repair the script
// stays as it was.
bool CanCheck(const World&) { return true; }
bool ApplyCheck(World& w, const Choice&) {
  const std::string before = w.saved();
  EXPECT_EQ(CheckLinksCommand(), 1);
  Model repaired = w.model;
  if (!repaired.Check(kExperiment)) {
    EXPECT_EQ(w.saved(), before) << "a check with nothing to repair changed the script";
  }
  return false;
}
void UpdateCheck(World& w, const Choice&) { w.model.Check(kExperiment); }

// Copy and paste of an object that links nothing: the copy takes a new
// name, its kind, and for a factor its attribute list; it joins its type
// list only when the link check reaches it.
SInt32 ScrapCode(const std::string& type) {
  if (type == "Group") return kGroupScrap;
  if (type == "Block") return kBlockScrap;
  if (type == "TrialType") return kTrialScrap;
  if (type == "Event") return kEventScrap;
  if (type == "Stimulus") return kStimulusScrap;
  return kFactorScrap;
}
std::vector<std::string> Copyable(const World& w) {
  std::vector<std::string> out;
  for (const auto& [name, type] : w.model.typeOf) {
    auto b = w.model.below.find(name);
    const bool leaf = b == w.model.below.end() ||
                      std::all_of(b->second.begin(), b->second.end(), [](const auto& kv) { return kv.second.empty(); });
    if (leaf && !w.model.trash.contains(name)) out.push_back(name);
  }
  return out;
}
bool CanCopyPaste(const World& w) { return !Copyable(w).empty(); }
Choice ChooseCopyPaste(World& w) {
  Choice c;
  c.object = w.Pick(Copyable(w));
  c.type = w.model.typeOf[c.object];
  return c;
}
bool ApplyCopyPaste(World& w, const Choice& c) {
  const std::string before = w.saved();
  BuilderZeroScrap();
  CopyBuilderEntry(Object(c.object), ScrapCode(c.type));
  EXPECT_EQ(w.saved(), before) << "copying changed the script";
  StartScriptUndoable(w.window, "Paste");
  EntryRef* pasted = PasteBuilderEntry(ScrapCode(c.type), c.type.c_str());
  EndScriptUndoable();
  char name[kEntryNameBufferSize] = {0};
  EXPECT_NE(pasted, nullptr);
  if (pasted) GetEntryName(name, pasted);
  w.made = name;
  return true;
}
void UpdateCopyPaste(World& w, const Choice& c) {
  ASSERT_FALSE(w.made.empty());
  EXPECT_FALSE(w.model.typeOf.contains(w.made)) << w.made << " was taken";
  // A paste records the kind but leaves the type list to the link check.
  w.model.typeOf[w.made] = c.type;
  if (c.type == "Factor" && w.model.fields.contains(c.object)) w.model.fields[w.made] = w.model.fields[c.object];
}

// Undo or redo from the Edit menu: the model flips to the step's other side.
bool CanUndo(const World& w) { return w.hasStep && CanScriptUndo(w.window, nullptr); }
Choice ChooseNothing(World&) { return {}; }
bool ApplyUndo(World& w, const Choice&) {
  DoScriptUndo(w.window);
  return false;
}
void UpdateUndo(World& w, const Choice&) { w.model = builder_undo::redo_mode ? w.stepBefore : w.stepAfter; }

// The pairs window of an event's "Response" attribute. The attribute and
// the window's place are made while choosing, so a step's text differs from
// the text before it by the step's own edits only.
std::vector<std::string> Events(const World& w) {
  std::vector<std::string> out;
  for (const auto& [name, type] : w.model.typeOf)
    if (type == "Event") out.push_back(name);
  return out;
}
bool CanEditPairs(const World& w) { return !Events(w).empty(); }
ActionWindow* OpenPairs(const std::string& event) {
  char msg[] = "";
  if (DoActionsDialog(LocateOrCreateAttrib(Object(event), "Response"), msg) != -1) return nullptr;
  for (WindowPtr wind = GetWindowList(); wind; wind = GetNextWindow(wind))
    if (ActionWindow* a = GetActionsWindow(wind)) return a;
  return nullptr;
}
// The step is the pairs window's own, so the window stays open as the
// world's window until another pairs action or the end closes it.
DialogPtr const kHarnessWindow = reinterpret_cast<DialogPtr>(intptr_t{0x100});
void ClosePairsWindows(World& w) {
  for (WindowPtr wind = GetWindowList(); wind;) {
    WindowPtr next = GetNextWindow(wind);
    if (GetActionsWindow(wind)) {
      if (w.window == wind) w.window = kHarnessWindow;
      CloseActionsDialog(wind);
    }
    wind = next;
  }
}
Choice ChoosePairs(World& w) {
  ClosePairsWindows(w);
  Choice c;
  c.object = w.Pick(Events(w));
  if (ActionWindow* a = OpenPairs(c.object)) CloseActionsDialog(a->wind);
  return c;
}
bool ApplyNewPair(World& w, const Choice& c) {
  ActionWindow* a = OpenPairs(c.object);
  EXPECT_NE(a, nullptr);
  if (!a) return false;
  AddConditionActionSet(a);
  w.window = a->wind;
  return true;
}
// Clear with a condition cell selected: the first pair's triple goes.
bool CanClearPair(const World& w) {
  for (const std::string& e : Events(w))
    if (EntryRef* r = LocateAttrib(Object(e), "Response"); r && CountTokens(r) >= 3) return true;
  return false;
}
Choice ChooseClearPair(World& w) {
  ClosePairsWindows(w);
  std::vector<std::string> with;
  for (const std::string& e : Events(w))
    if (EntryRef* r = LocateAttrib(Object(e), "Response"); r && CountTokens(r) >= 3) with.push_back(e);
  Choice c;
  c.object = w.Pick(with);
  if (ActionWindow* a = OpenPairs(c.object)) CloseActionsDialog(a->wind);
  return c;
}
bool ApplyClearPair(World& w, const Choice& c) {
  ActionWindow* a = OpenPairs(c.object);
  EXPECT_NE(a, nullptr);
  if (!a) return false;
  LSetSelect(true, Cell{0, 0}, a->list);
  ActionEdit(a->wind, edit_Clear, 0);
  w.window = a->wind;
  return true;
}
void UpdateNothing(World&, const Choice&) {}

// The attributes window on an object's user fields. The window, its
// list and its place are made while choosing, so a step's text differs
// from the text before it by the step's own edits only; the step is the
// window's, so it stays the world's window until the next such choice.
AttribWindow* OpenFieldsWindow(const std::string& object) {
  EntryRef* ref = Object(object);
  EntryRef* list = LocateOrCreateDataAttrib(ref, FieldList());
  OpenGeneralAttribsWindow(ref, 0, nullptr, 1, list, nullptr, nullptr);
  return GetAttribWindow(GetRefWindow(ref, kAttribsWindowCode, 0));
}
void CloseFieldsWindows(World& w) {
  for (WindowPtr wind = GetWindowList(); wind;) {
    WindowPtr next = GetNextWindow(wind);
    if (GetAttribWindow(wind)) {
      if (w.window == wind) w.window = kHarnessWindow;
      CloseAttribsWindow(wind);
    }
    wind = next;
  }
}
// The duration window and the action list window, driven through the input
// driver as a user would. Each window's step is its own, so it stays open
// as the world's window until another of these actions or the end.
InputDriver* modelInput = nullptr;
LaterSteps* modelLater = nullptr;

// Plays the queued input on the virtual clock, then serves what it queued.
void PumpInput() {
  for (int i = 0; i < 80 && modelInput->Pending(); ++i) {
    clock_test::AdvanceTicks(1);
    for (int k = 0; k < 3; ++k) RealMainEvent(1, 0, 0);
  }
  for (int k = 0; k < 5 || (k < 40 && EventQueueLength() > 0); ++k) RealMainEvent(1, 0, 0);
}
void CloseEditorWindows(World& w) {
  for (WindowPtr wind = GetWindowList(); wind;) {
    WindowPtr next = GetNextWindow(wind);
    const bool duration = GetDurationWindow(wind) != nullptr;
    if (duration || GetActionListWindow(wind)) {
      if (w.window == wind) w.window = kHarnessWindow;
      if (duration)
        DurationClose(wind);
      else
        CloseActionsListDialog(wind);
    }
    wind = next;
  }
}
AttribWindow* FieldsWindowOf(const std::string& object) {
  return GetAttribWindow(GetRefWindow(Object(object), kAttribsWindowCode, 0));
}
// A trashed object's window closes on the next idle pass: the window
// actions take objects out of the trash.
std::vector<std::string> LiveObjects(const World& w, size_t leastFields) {
  std::vector<std::string> out;
  for (const std::string& n : w.Objects()) {
    auto it = w.model.fields.find(n);
    const size_t have = it == w.model.fields.end() ? 0 : it->second.size();
    if (!w.model.trash.contains(n) && have >= leastFields) out.push_back(n);
  }
  return out;
}
bool CanWindowPaste(const World& w) { return !LiveObjects(w, 0).empty(); }
bool CanWindowField(const World& w) { return !LiveObjects(w, 1).empty(); }
Choice PickWindowField(World& w) {
  CloseFieldsWindows(w);
  Choice c;
  c.object = w.Pick(LiveObjects(w, 1));
  c.at = static_cast<short>(w.Below(w.model.fields[c.object].size()));
  return c;
}
Choice ChooseWindowField(World& w) {
  Choice c = PickWindowField(w);
  OpenFieldsWindow(c.object);
  return c;
}
Choice ChooseWindowPaste(World& w) {
  CloseFieldsWindows(w);
  Choice c;
  c.object = w.Pick(LiveObjects(w, 0));
  c.name = "Field" + std::to_string(++w.counter);
  OpenFieldsWindow(c.object);
  return c;
}
bool ApplyWindowPaste(World& w, const Choice& c) {
  AttribWindow* aw = FieldsWindowOf(c.object);
  EXPECT_NE(aw, nullptr);
  if (!aw) return false;
  ZeroScrap();
  CopyAttributeByName(c.name.c_str(), "Text", "Duration");
  AttribsEdit(aw->wind, edit_Paste, 0);
  w.window = GetDialogFromWindow(aw->wind);
  return true;
}
bool ApplyWindowDelete(World& w, const Choice& c) {
  AttribWindow* aw = FieldsWindowOf(c.object);
  EXPECT_NE(aw, nullptr);
  if (!aw) return false;
  SelectListItem(c.at, aw->list);
  AttribsEdit(aw->wind, edit_Clear, 0);
  w.window = GetDialogFromWindow(aw->wind);
  return true;
}
bool ApplyWindowDuplicate(World& w, const Choice& c) {
  AttribWindow* aw = FieldsWindowOf(c.object);
  EXPECT_NE(aw, nullptr);
  if (!aw) return false;
  SelectListItem(c.at, aw->list);
  AttribsEdit(aw->wind, edit_Duplicate, 0);
  w.window = GetDialogFromWindow(aw->wind);
  return true;
}
void UpdateWindowDuplicate(World& w, const Choice& c) {
  auto& defs = w.model.fields[c.object];
  std::string name = defs[c.at];
  while (std::find(defs.begin(), defs.end(), name) != defs.end()) name += "'";
  defs.push_back(name);
}
// The object has a value for the field, made while choosing; the default
// status takes it away.
Choice ChooseWindowDefault(World& w) {
  Choice c = PickWindowField(w);
  char five[] = "5";
  SetOrAddATok(LocateOrCreateAttrib(Object(c.object), w.model.fields[c.object][c.at].c_str()), 0, five);
  OpenFieldsWindow(c.object);
  return c;
}
bool ApplyWindowDefault(World& w, const Choice& c) {
  AttribWindow* aw = FieldsWindowOf(c.object);
  EXPECT_NE(aw, nullptr);
  if (!aw) return false;
  DoStatusClick(aw, c.at, 0, defaultStatus);
  EXPECT_EQ(LocateAttrib(Object(c.object), w.model.fields[c.object][c.at].c_str()), nullptr);
  w.window = GetDialogFromWindow(aw->wind);
  return true;
}

// View grid: a trial type's factor-table grid opened, every cell selected,
// zoomed, idled and closed; it writes only its display data and an empty
// "CrossingValues", and makes no step.
std::vector<std::string> TrialTypes(const World& w) {
  std::vector<std::string> out;
  for (const auto& [name, type] : w.model.typeOf)
    if (type == "TrialType" && !w.model.trash.contains(name)) out.push_back(name);
  return out;
}
bool CanViewGrid(const World& w) { return !TrialTypes(w).empty(); }
Choice ChooseViewGrid(World& w) {
  Choice c;
  c.object = w.Pick(TrialTypes(w));
  return c;
}
bool ApplyViewGrid(World&, const Choice& c) {
  OpenGridDialog(Object(c.object), nullptr);
  WindowPtr wind = GetRefWindow(Object(c.object), kGridWindowCode, 0);
  EXPECT_NE(GetGridWindowRec(wind), nullptr);
  if (!GetGridWindowRec(wind)) return false;
  GridEdit(wind, edit_SelectAll, 0);
  SetGridMeasures(GetGridWindowRec(wind)->graph, 50);
  GridBackground(wind);
  CloseGridDialog(wind);
  return false;
}

// The trial-type window's New and Clear on a trial type. Closing the window
// forgets its step, so these rows are no undo steps; the trial window's own
// tests check its undo.
bool CanTrialNew(const World& w) { return !TrialTypes(w).empty(); }
Choice ChooseTrial(World& w) {
  ClosePairsWindows(w);
  Choice c;
  c.owner = w.Pick(TrialTypes(w));
  c.attr = BuilderString(_str_EVENTS);
  return c;
}

// The structure windows' renames: the kind's rename procedure follows
// every link and back-link, so a linked group or block may take a new name.
std::vector<std::string> OfTypes(const World& w, std::initializer_list<const char*> types) {
  std::vector<std::string> out;
  for (const auto& [name, type] : w.model.typeOf)
    for (const char* t : types)
      if (type == t) out.push_back(name);
  return out;
}
// A trashed owner keeps naming what it held while the back-links to it
// are gone, so a rename reaches no trashed owner: the renames take objects
// that neither are in the trash nor are named by a trashed owner.
std::vector<std::string> KindRenamable(const World& w) {
  std::vector<std::string> out;
  for (const std::string& n : OfTypes(w, {"Group", "Block"})) {
    bool trashedOwner = false;
    for (const auto& [owner, attrs] : w.model.below)
      for (const auto& [attr, items] : attrs)
        if (w.model.trash.contains(owner) && std::find(items.begin(), items.end(), n) != items.end())
          trashedOwner = true;
    if (!w.model.trash.contains(n) && !trashedOwner) out.push_back(n);
  }
  return out;
}
void UpdateKindRename(World& w, const Choice& c) {
  UpdateRename(w, c);
  for (auto& [owner, attrs] : w.model.below)
    for (auto& [attr, items] : attrs)
      for (std::string& n : items)
        if (n == c.object) n = c.name;
  if (auto it = w.model.below.find(c.object); it != w.model.below.end()) {
    auto attrs = it->second;
    w.model.below.erase(it);
    w.model.below[c.name] = attrs;
  }
}

// The structure windows' actions, through the input driver. The window
// opens while choosing (its first reading is no part of a step) and stays
// open as the world's window through the step's undo and redo; the next
// action closes it, since reading again after another action's change
// repairs links as the link check does, which the model does not follow.

// The tokens at `path`, none when it is missing.
Strings TokensAt(const std::string& path) {
  Strings out;
  EntryRef* ref = Object(path);
  SInt16 n = 0;
  TokenValue* toks = ref ? GetToksWithVersions(ref, &n, nullptr) : nullptr;
  for (SInt16 i = 0; toks && i < n; i++) out.emplace_back(toks[i].result.string ? toks[i].result.string : "");
  if (toks) FreeToks(toks, n);
  return out;
}
WindowPtr OpenTrialWindow(const std::string& trial) {
  DoTrialDialog(Object(trial), nullptr);
  return GetRefWindow(Object(trial), '!trl', 0);
}
bool ApplyTrialNew(World& w, const Choice& c) {
  WindowPtr wind = OpenTrialWindow(c.owner);
  EXPECT_NE(wind, nullptr);
  if (!wind) return false;
  const Strings before = TokensAt(c.owner + ">>" + c.attr);
  TrialEdit(wind, edit_New, 0);
  const Strings after = TokensAt(c.owner + ">>" + c.attr);
  EXPECT_EQ(after.size(), before.size() + 1);
  w.made = after.size() > before.size() ? after.back() : "";
  TrialClose(wind);
  return false;
}
// Opening the window checks each listed event on its own: it is listed as
// an event, and one in the trash comes out of it with everything below it.
// An event out of the trash has nothing below it checked, so an unlisted
// stimulus it names stays unlisted.
void OpenedTrial(World& w, const Choice& c) {
  for (const std::string& e : std::vector<std::string>(w.model.below[c.owner][c.attr])) {
    if (w.model.trash.contains(e)) w.model.Recover(e);
    else w.model.List(e);
  }
}
void UpdateTrialNew(World& w, const Choice& c) {
  OpenedTrial(w, c);
  ASSERT_FALSE(w.made.empty());
  w.model.typeOf[w.made] = "Event";
  w.model.lists["Event"].push_back(w.made);
  w.model.below[c.owner][c.attr].push_back(w.made);
}
bool CanTrialClear(const World& w) {
  for (const std::string& t : TrialTypes(w))
    if (auto at = w.model.below.find(t); at != w.model.below.end())
      if (auto ev = at->second.find(BuilderString(_str_EVENTS)); ev != at->second.end() && !ev->second.empty())
        return true;
  return false;
}
Choice ChooseTrialClear(World& w) {
  ClosePairsWindows(w);
  std::vector<std::string> with;
  for (const std::string& t : TrialTypes(w))
    if (auto at = w.model.below.find(t); at != w.model.below.end())
      if (auto ev = at->second.find(BuilderString(_str_EVENTS)); ev != at->second.end() && !ev->second.empty())
        with.push_back(t);
  Choice c;
  c.owner = w.Pick(with);
  c.attr = BuilderString(_str_EVENTS);
  c.object = w.Pick(w.model.below[c.owner][c.attr]);
  return c;
}
bool ApplyTrialClear(World& w, const Choice& c) {
  WindowPtr wind = OpenTrialWindow(c.owner);
  EXPECT_NE(wind, nullptr);
  if (!wind) return false;
  // The first row showing the chosen event: the list may name it twice.
  TrialWindow* t = GetTrialWindow(wind);
  bool found = false;
  for (short i = 0; t && i < t->count; i++) {
    t->event[i].selected = !found && tree::NameOf(t->event[i].e.ref) == c.object;
    found = found || t->event[i].selected;
  }
  EXPECT_TRUE(found) << c.object << " is not shown in " << c.owner;
  w.made = found ? c.object : "";
  if (found) TrialEdit(wind, edit_Clear, 0);
  TrialClose(wind);
  return false;
}
void UpdateTrialClear(World& w, const Choice& c) {
  OpenedTrial(w, c);
  if (w.made.empty()) return;
  auto& items = w.model.below[c.owner][c.attr];
  items.erase(std::find(items.begin(), items.end(), c.object));
  if (w.model.OwnersOf(c.object).empty()) w.model.Trash(c.object);
}

// A click far enough from the last one not to make a double click.
void ClickThrough(Point where) {
  clock_test::AdvanceTicks(90);
  modelInput->Click(where, 0, TickCount() + 2, 1);
  PumpInput();
}
Point GlobalOf(WindowPtr wind, Point local) {
  PortSwitch port(wind);
  LocalToGlobal(&local);
  return local;
}

// An event's input condition in its duration window: a click in a device
// row's check box adds that device's line ("Check") or takes it away
// ("Uncheck").
const char* const kConditionAttr = "EndCondition";
DurationWindow* OpenCondition(const std::string& event) {
  char force[] = "ForceMask";
  if (DoDurationDialog(LocateOrCreateAttrib(Object(event), kConditionAttr), force) != -1) return nullptr;
  for (WindowPtr wind = GetWindowList(); wind; wind = GetNextWindow(wind))
    if (DurationWindow* d = GetDurationWindow(wind)) return d;
  return nullptr;
}
Choice ChooseCheckDevice(World& w) {
  ClosePairsWindows(w);
  CloseEditorWindows(w);
  Choice c;
  c.object = w.Pick(Events(w));
  // Made a condition list ("Never") while choosing, outside the step.
  if (DurationWindow* d = OpenCondition(c.object)) {
    const short rows = (**d->list).dataBounds.bottom;
    c.at = static_cast<short>(rows > 0 ? w.Below(static_cast<size_t>(rows)) : 0);
    DurationClose(d->dial);
  }
  return c;
}
bool ApplyCheckDevice(World& w, const Choice& c) {
  DurationWindow* d = OpenCondition(c.object);
  EXPECT_NE(d, nullptr);
  if (!d) return false;
  const Rect view = (**d->list).rView;
  // Left of the mask box: the check box's zone.
  const Point box{static_cast<short>(view.top + c.at * 20 + 10), static_cast<short>(view.left + 8)};
  ClickThrough(GlobalOf(d->dial, box));
  w.window = d->dial;
  return true;
}

// An event's action list in its window: New from the Edit menu with the
// first type of the modal chooser ("New"), and Clear or Cut of a row
// selected by a click ("Clear").
const char* const kCallsAttr = "Done";
WindowPtr OpenCalls(const std::string& event) {
  char msg[] = "";
  if (DoActionsListDialog(LocateOrCreateAttrib(Object(event), kCallsAttr), msg) != -1) return nullptr;
  for (WindowPtr wind = GetWindowList(); wind; wind = GetNextWindow(wind))
    if (GetActionListWindow(wind)) return wind;
  return nullptr;
}
std::vector<std::string> WithCalls(const World& w) {
  std::vector<std::string> out;
  for (const std::string& e : Events(w))
    if (EntryRef* r = LocateAttrib(Object(e), kCallsAttr); r && CountTokens(r) > 0) out.push_back(e);
  return out;
}
Choice ChooseCalls(World& w, const std::vector<std::string>& from) {
  ClosePairsWindows(w);
  CloseEditorWindows(w);
  Choice c;
  c.object = w.Pick(from);
  if (WindowPtr wind = OpenCalls(c.object)) {
    const short rows = (**GetActionListWindow(wind)->list).dataBounds.bottom;
    c.at = static_cast<short>(rows > 0 ? w.Below(static_cast<size_t>(rows)) : 0);
    CloseActionsListDialog(wind);
  }
  return c;
}
Choice ChooseNewCall(World& w) { return ChooseCalls(w, Events(w)); }
bool ApplyNewCall(World& w, const Choice& c) {
  WindowPtr wind = OpenCalls(c.object);
  EXPECT_NE(wind, nullptr);
  if (!wind) return false;
  modelLater->At(TickCount() + 3, [] {
    modelInput->Click(ItemCentre(GetDialogFromWindow(FrontWindow()), kGaOK), 0, TickCount() + 2, 1);
  });
  ActionListEdit(wind, edit_New, 0);
  w.window = wind;
  return true;
}
bool CanClearCall(const World& w) { return !WithCalls(w).empty(); }
Choice ChooseClearCall(World& w) { return ChooseCalls(w, WithCalls(w)); }
// Clear and Cut of a clicked row are the one step "Clear".
bool ClearClickedCall(World& w, const Choice& c, short code) {
  WindowPtr wind = OpenCalls(c.object);
  EXPECT_NE(wind, nullptr);
  if (!wind) return false;
  ListHandle list = GetActionListWindow(wind)->list;
  const Rect view = (**list).rView;
  const short height = (**list).cellSize.v;
  ClickThrough(GlobalOf(wind, Point{static_cast<short>(view.top + c.at * height + height / 2),
                                    static_cast<short>(view.left + 30)}));
  Cell selected{0, 0};
  EXPECT_TRUE(LGetSelect(true, &selected, list) && selected.v == c.at) << "the click selects row " << c.at;
  ActionListEdit(wind, code, 0);
  w.window = wind;
  return true;
}
bool ApplyClearCall(World& w, const Choice& c) { return ClearClickedCall(w, c, edit_Clear); }
bool ApplyCutCall(World& w, const Choice& c) { return ClearClickedCall(w, c, edit_Cut); }

// One at a time: closing one may close others (the hierarchy window).
void CloseStructureWindows(World& w) {
  for (;;) {
    WindowPtr wind = GetWindowList();
    while (wind && !GetBlockListRecord(wind) && !GetBlockWindowData(wind) && wind != GroupWindow())
      wind = GetNextWindow(wind);
    if (!wind) return;
    if (w.window == wind) w.window = kHarnessWindow;
    if (GetBlockListRecord(wind)) CloseBlockListWindow(wind);
    else if (GetBlockWindowData(wind)) CloseBlockWindow(wind);
    else CloseGroupWindow(GetDialogFromWindow(wind));
  }
}
DialogPtr Front(WindowPtr wind) {
  EXPECT_NE(wind, nullptr);
  if (!wind) return nullptr;
  ShowWindow(wind);
  SelectWindow(wind);
  PumpInput();
  return GetDialogFromWindow(wind);
}
// Reading a window checks the objects of its rows (and the block-list
// window its owner too) as the link check does: each is listed in its type
// list and out of the trash.
void ListChecked(World& w, const std::string& owner, int slot, bool withOwner) {
  auto check = [&](const std::string& n) {
    w.model.trash.erase(n);
    auto& list = w.model.lists[w.model.typeOf[n]];
    if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
  };
  if (withOwner) check(owner);
  auto o = w.model.below.find(owner);
  if (o == w.model.below.end()) return;
  if (auto a = o->second.find(BuilderString(slot)); a != o->second.end())
    for (const std::string& n : a->second) check(n);
}
DialogPtr OpenStructure(World& w, const std::string& name, SInt32 kind) {
  CloseStructureWindows(w);
  ClearScriptUndo();
  if (kind == 180) OpenBlockListWindow(Object(name), nullptr, kind);
  else OpenBlockWindow(Object(name), nullptr, kind);
  ListChecked(w, name, kind == 180 ? _str_BLOCKS : _str_TRIAL_TYPES, kind == 180);
  return Front(GetRefWindow(Object(name), kind == 180 ? '!grp' : '!blk', 0));
}
DialogPtr StructureWindow(const std::string& name, SInt32 kind) {
  WindowPtr wind = GetRefWindow(Object(name), kind == 180 ? '!grp' : '!blk', 0);
  EXPECT_NE(wind, nullptr) << name;
  return wind ? GetDialogFromWindow(wind) : nullptr;
}
// Types `text` over the whole of text item `item`, then lets the commit
// pause pass.
void TypeOver(DialogPtr dial, short item, const std::string& text) {
  modelInput->Click(ItemCentre(dial, item), 0, TickCount() + 2, 1);
  PumpInput();
  SelectDialogItemText(dial, item, 0, 32767);
  modelInput->TypeString(text, 0, TickCount() + 2, 1);
  PumpInput();
  clock_test::AdvanceTicks(60 * (options.nameChangePause + 5));
  PumpInput();
}
// Groups whose block-list window opens (they have a blocks attribute) and
// blocks whose block window opens (no blocks attribute, and trial types or
// no events).
bool HasAttrib(const std::string& name, int slot) {
  EntryRef* ref = Object(name);
  return ref && LocateAttrib(ref, BuilderString(slot)) != nullptr;
}
std::vector<std::string> Groups(const World& w) {
  std::vector<std::string> out;
  for (const std::string& n : KindRenamable(w))
    if (w.model.typeOf.at(n) == "Group" && HasAttrib(n, _str_BLOCKS)) out.push_back(n);
  return out;
}
std::vector<std::string> Blocks(const World& w) {
  std::vector<std::string> out;
  for (const std::string& n : KindRenamable(w))
    if (w.model.typeOf.at(n) == "Block" && !HasAttrib(n, _str_BLOCKS) &&
        (HasAttrib(n, _str_TRIAL_TYPES) || !HasAttrib(n, _str_EVENTS)))
      out.push_back(n);
  return out;
}
bool CanGroupWindow(const World& w) { return !Groups(w).empty(); }
bool CanBlockWindow(const World& w) { return !Blocks(w).empty(); }
Choice ChooseGroupRename(World& w) {
  Choice c;
  c.object = w.Pick(Groups(w));
  c.name = "Renamed" + std::to_string(++w.counter);
  OpenStructure(w, c.object, 180);
  return c;
}
bool ApplyGroupRename(World& w, const Choice& c) {
  DialogPtr dial = StructureWindow(c.object, 180);
  if (!dial) return false;
  TypeOver(dial, bl_Name, c.name);
  w.window = dial;
  return true;
}
Choice ChooseBlockWindow(World& w) {
  Choice c;
  c.object = w.Pick(Blocks(w));
  c.name = "Renamed" + std::to_string(++w.counter);
  OpenStructure(w, c.object, 181);
  return c;
}
Choice ChooseBlockRename(World& w) { return ChooseBlockWindow(w); }
bool ApplyBlockRename(World& w, const Choice& c) {
  DialogPtr dial = StructureWindow(c.object, 181);
  if (!dial) return false;
  TypeOver(dial, blk_Name, c.name);
  w.window = dial;
  return true;
}

// Dragging a row of the block-list window to another place.
std::vector<std::string> GroupsWithRows(const World& w, size_t least) {
  std::vector<std::string> out;
  for (const std::string& g : Groups(w)) {
    auto o = w.model.below.find(g);
    if (o == w.model.below.end()) continue;
    auto a = o->second.find(BuilderString(_str_BLOCKS));
    if (a != o->second.end() && a->second.size() >= least) out.push_back(g);
  }
  return out;
}
bool CanMoveBlocks(const World& w) { return !GroupsWithRows(w, 2).empty(); }
Choice ChooseMoveBlocks(World& w) {
  Choice c;
  c.object = w.Pick(GroupsWithRows(w, 2));
  const size_t n = w.model.below[c.object][BuilderString(_str_BLOCKS)].size();
  c.at = static_cast<short>(w.Below(n));
  do c.to = static_cast<short>(w.Below(n));
  while (c.to == c.at);
  OpenStructure(w, c.object, 180);
  return c;
}
Point BlockRow(DialogPtr dial, short row) {
  Rect r{};
  GetDItemRect(dial, bl_List, &r);
  return GlobalPoint(dial, Point{static_cast<short>(r.top + row * 18 + 9), static_cast<short>(r.left + 40)});
}
bool ApplyMoveBlocks(World& w, const Choice& c) {
  DialogPtr dial = StructureWindow(c.object, 180);
  if (!dial) return false;
  // Dropped on the upper half of a row, the dragged row goes before it.
  const UInt32 t = TickCount() + 2;
  const short dir = c.to > c.at ? 1 : -1;
  modelInput->MouseDown(BlockRow(dial, c.at), 0, t);
  modelInput->MoveMouse(BlockRow(dial, static_cast<short>(c.at + dir)), t + 4);
  modelInput->MoveMouse(BlockRow(dial, c.to), t + 8);
  modelInput->MouseUp(BlockRow(dial, c.to), t + 12);
  PumpInput();
  w.window = dial;
  return true;
}
void UpdateMoveBlocks(World& w, const Choice& c) {
  auto& rows = w.model.below[c.object][BuilderString(_str_BLOCKS)];
  const std::string moved = rows[c.at];
  rows.erase(rows.begin() + c.at);
  rows.insert(rows.begin() + c.to, moved);
}

// Counts typed into the block-list and block windows, each unlike the one
// shown, so that it changes the script.
std::string Unlike(DialogPtr dial, short item, const std::string& text) {
  Str255 shown;
  GetDItemText(dial, item, shown);
  return std::string(reinterpret_cast<const char*>(shown + 1), shown[0]) == text ? text + "0" : text;
}
Choice ChooseGroupCount(World& w) {
  Choice c = ChooseGroupRename(w);
  c.name = std::to_string(2 + w.Below(20));
  return c;
}
bool ApplyGroupCount(World& w, const Choice& c) {
  DialogPtr dial = StructureWindow(c.object, 180);
  if (!dial) return false;
  TypeOver(dial, bl_Count, Unlike(dial, bl_Count, c.name));
  w.window = dial;
  return true;
}
Choice ChooseBlockCount(World& w) {
  Choice c = ChooseBlockWindow(w);
  c.name = std::to_string(2 + w.Below(20));
  return c;
}
bool ApplyBlockCount(World& w, const Choice& c) {
  DialogPtr dial = StructureWindow(c.object, 181);
  if (!dial) return false;
  BlockWindowData* d = GetBlockWindowData(dial);
  const short item = d->info.duration >= 0 ? blk_Duration : blk_Count;
  TypeOver(dial, item, Unlike(dial, item, c.name));
  w.window = dial;
  return true;
}

// Switching a block between count and duration is no undo step.
bool ApplyDurationSwitch(World& w, const Choice& c) {
  DialogPtr dial = StructureWindow(c.object, 181);
  if (!dial) return false;
  const bool byDuration = GetBlockWindowData(dial)->info.duration >= 0;
  const std::string before = w.saved();
  modelInput->Click(ItemCentre(dial, byDuration ? blk_ByCount : blk_ByDuration), 0, TickCount() + 2, 1);
  PumpInput();
  EXPECT_NE(w.saved(), before) << "the switch changed nothing";
  EXPECT_EQ(CanScriptUndo(dial, nullptr), 0) << "an older step outlived the switch";
  w.window = dial;
  return false;
}

// A weight edited in place (Command-right arrow on the selected row) is no
// undo step; it writes one weight per row.
std::vector<std::string> BlocksWithRows(const World& w) {
  std::vector<std::string> out;
  for (const std::string& b : Blocks(w)) {
    auto o = w.model.below.find(b);
    if (o == w.model.below.end()) continue;
    auto a = o->second.find(BuilderString(_str_TRIAL_TYPES));
    if (a != o->second.end() && !a->second.empty()) out.push_back(b);
  }
  return out;
}
bool CanEditWeight(const World& w) { return !BlocksWithRows(w).empty(); }
Choice ChooseEditWeight(World& w) {
  Choice c;
  c.object = w.Pick(BlocksWithRows(w));
  c.at = static_cast<short>(w.Below(w.model.below[c.object][BuilderString(_str_TRIAL_TYPES)].size()));
  c.name = std::to_string(1 + w.Below(9));
  OpenStructure(w, c.object, 181);
  return c;
}
bool ApplyEditWeight(World& w, const Choice& c) {
  DialogPtr dial = StructureWindow(c.object, 181);
  if (!dial) return false;
  ListHandle list = GetBlockWindowData(dial)->list;
  for (short r = 0; r < (**list).dataBounds.bottom; r++) LSetSelect(r == c.at, Cell{r, 0}, list);
  modelInput->PressKey(124, cmdKey, TickCount() + 2, 1);
  PumpInput();
  EXPECT_EQ(GetBlockWindowData(dial)->portEdit, c.at + 1);
  SelectDialogItemText(dial, blk_Weight, 0, 32767);
  modelInput->TypeString(c.name, 0, TickCount() + 2, 1);
  modelInput->PressKey(36, 0, TickCount() + 6, 1);
  PumpInput();
  const Strings weights = TokensAt(c.object + ">>" + BuilderString(_str_TRIAL_TYPES) + ">>" + BuilderString(_str_WEIGHTS));
  EXPECT_EQ(weights.size(), w.model.below[c.object][BuilderString(_str_TRIAL_TYPES)].size()) << "one weight a row";
  if (static_cast<size_t>(c.at) < weights.size()) {
    EXPECT_EQ(weights[c.at], c.name);
  }
  w.window = dial;
  return false;
}

// The experiment window's mode toggle writes "AutoGroup" and is no step.
Choice ChooseModeToggle(World& w) {
  CloseStructureWindows(w);
  OpenGroupWindow(nullptr);
  ListChecked(w, kExperiment, _str_GROUPS, false);
  Front(GroupWindow());
  return {};
}
bool ApplyModeToggle(World& w, const Choice&) {
  WindowPtr wind = GroupWindow();
  EXPECT_NE(wind, nullptr);
  if (!wind) return false;
  DialogPtr dial = GetDialogFromWindow(wind);
  const short was = GroupMode();
  modelInput->Click(ItemCentre(dial, was ? grp_Automatic : grp_Manual), 0, TickCount() + 2, 1);
  PumpInput();
  EXPECT_EQ(GroupMode(), was ? 0 : 1);
  EXPECT_EQ(TokensAt("SubjectNumAndGroup>>AutoGroup"), (Strings{GlobalString(was ? sc_TRUE_WORD : sc_FALSE_WORD)}));
  w.window = dial;
  return false;
}

// The windows' New button: a new object of the rows' kind, linked as the
// last row.
Choice ChooseGroupNew(World& w) {
  options.askObjName = 0;
  Choice c = ChooseGroupRename(w);
  c.type = "Block", c.attr = BuilderString(_str_BLOCKS);
  return c;
}
Choice ChooseBlockNew(World& w) {
  options.askObjName = 0;
  Choice c = ChooseBlockWindow(w);
  c.type = "TrialType", c.attr = BuilderString(_str_TRIAL_TYPES);
  return c;
}
bool PressNew(World& w, const Choice& c, SInt32 kind, short item) {
  DialogPtr dial = StructureWindow(c.object, kind);
  if (!dial) return false;
  modelInput->Click(ItemCentre(dial, item), 0, TickCount() + 2, 1);
  PumpInput();
  const Strings rows = TokensAt(c.object + ">>" + c.attr);
  EXPECT_FALSE(rows.empty());
  w.made = rows.empty() ? "" : rows.back();
  w.window = dial;
  return true;
}
bool ApplyGroupNew(World& w, const Choice& c) { return PressNew(w, c, 180, bl_New); }
bool ApplyBlockNew(World& w, const Choice& c) { return PressNew(w, c, 181, blk_New); }
void UpdateNew(World& w, const Choice& c) {
  ASSERT_FALSE(w.made.empty());
  EXPECT_FALSE(w.model.typeOf.contains(w.made)) << w.made << " was taken";
  w.model.typeOf[w.made] = c.type;
  w.model.lists[c.type].push_back(w.made);
  w.model.below[c.object][c.attr].push_back(w.made);
}
// Duplicate from the graphic layout's Edit menu, of an object that links
// nothing. The layout opens and closes inside the step: an object the
// experiment does not reach is put on the desk first so that the layout
// shows it; the layout's first read checks the links as the link check
// does, and it writes its positions and its window's place, all undone
// with the step.
std::set<std::string> Reached(const World& w) {
  std::set<std::string> reached;
  std::function<void(const std::string&)> walk = [&](const std::string& owner) {
    auto b = w.model.below.find(owner);
    if (b == w.model.below.end()) return;
    for (const auto& [attr, items] : b->second)
      for (const std::string& item : items)
        if (!w.model.trash.contains(item) && reached.insert(item).second) walk(item);
  };
  walk(kExperiment);
  return reached;
}
std::vector<std::string> LayoutCopyable(const World& w) {
  std::vector<std::string> out;
  for (const std::string& name : Copyable(w)) {
    const std::string& type = w.model.typeOf.at(name);
    if (type == "Group" || type == "Block" || type == "TrialType") out.push_back(name);
  }
  return out;
}
// The objects on the layout's desk, in order: the layout reads them after
// the experiment's tree, so its first read checks them too.
std::vector<std::string> DeskNames() {
  char deskName[] = "Desk";
  EntryRef* desk = LocateDataEntry(deskName);
  std::vector<std::string> out;
  for (SInt16 i = 0, n = desk ? CountTokens(desk) : 0; i < n; i++)
    if (const char* t = GetATokWithInfoAndVersions(desk, i, nullptr, nullptr)) out.push_back(t);
  return out;
}
std::vector<std::string> deskAtOpen;
bool CanLayoutDuplicate(const World& w) { return !LayoutCopyable(w).empty(); }
Choice ChooseLayoutDuplicate(World& w) {
  ClosePairsWindows(w);
  Choice c;
  c.object = w.Pick(LayoutCopyable(w));
  c.type = w.model.typeOf[c.object];
  return c;
}
bool ApplyLayoutDuplicate(World& w, const Choice& c) {
  StartScriptUndoable(w.window, "Duplicate");
  if (!Reached(w).contains(c.object)) PutObjectOnDesk(Object(c.object));
  deskAtOpen = DeskNames();
  OpenGraphicLayout();
  EXPECT_NE(graphic, nullptr);
  bool done = false;
  if (graphic) {
    LockLayout();
    EntryRef* ref = Object(c.object);
    auto it = ref ? layout->byEntry.find(ref->entry) : layout->byEntry.end();
    EXPECT_NE(it, layout->byEntry.end()) << c.object << " is shown";
    if (it != layout->byEntry.end()) {
      for (LayoutItem& item : layout->items) item.selected = 0;
      layout->at(it->second)->selected = 1;
      GraphicLayoutEdit(GetDialogWindow(graphic), edit_Duplicate, 0);
      done = true;
    }
    UnlockLayout();
    CloseGraphicLayoutWindow(GetDialogWindow(graphic));
  }
  // The copy is the desk's last object.
  const std::vector<std::string> desk = DeskNames();
  w.made = desk.empty() ? "" : desk.back();
  EndScriptUndoable();
  return done;
}
void UpdateLayoutDuplicate(World& w, const Choice& c) {
  w.model.Check(kExperiment);
  for (const std::string& name : deskAtOpen) {
    if (!w.model.typeOf.contains(name) || w.model.trash.contains(name)) continue;
    std::vector<std::string>& list = w.model.lists[w.model.typeOf[name]];
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    w.model.Check(name);
  }
  ASSERT_FALSE(w.made.empty());
  EXPECT_FALSE(w.model.typeOf.contains(w.made)) << w.made << " was taken";
  w.model.typeOf[w.made] = c.type;
  // The copy joins its list beside the others on the desk.
  std::vector<std::string>& list = w.model.lists[c.type];
  if (std::find(list.begin(), list.end(), w.made) == list.end()) list.push_back(w.made);
}
// The factor window's edits of a list factor's levels, weights and values,
// each one step opened on the harness window around the window's own, with
// the window opened and closed inside it (opening and closing once while
// choosing writes its place and column width beforehand). The factor is
// an entry outside the builder's object lists, left to these actions; its
// levels, weights and single values are checked against a small model of
// their own, taken from the script while choosing.
struct FactorValues {
  std::string factor;
  std::vector<std::string> levels, weights, columns;
  std::map<std::string, std::vector<std::string>> values;
};
FactorValues factorModel;

std::vector<std::string> Tokens(EntryRef* ref) { return ref ? forms::TokenTexts(ref) : std::vector<std::string>{}; }

bool ListFactorUsable(const World&, const std::string& name) {
  EntryRef* ref = name.empty() ? nullptr : Object(name);
  return ref && IsListFactor(ref) && GetListFactorType(ref) == 187 && LocateAttrib(ref, BuilderString(_str_LEVELS));
}

WindowPtr OpenFactorWindowOf(const std::string& name) {
  OpenFactor(Object(name), nullptr, 0);
  return GetRefWindow(Object(name), '!fac', 0);
}

// Makes the list factor when it is gone, lets the window read it (its
// repairs, place and width), and takes the model from the script.
bool PrepareFactor(World& w) {
  if (!ListFactorUsable(w, factorModel.factor)) {
    // An entry of the script but no object of the builder's lists, so that
    // the other actions leave it to these.
    std::string name = "ListF" + std::to_string(++w.counter), block = "ListFactors";
    EntryRef* ref = AllocNewEntryInBlock(name.data(), 1, block.data());
    if (!ref) return false;
    tree::SetFlag(LocateOrCreateAttrib(ref, "IsList"), true);
    EntryRef* levels = LocateOrCreateAttrib(ref, BuilderString(_str_LEVELS));
    EntryRef* weights = LocateOrCreateAttrib(levels, BuilderString(_str_WEIGHTS));
    for (const char* t : {"Item1", "Item2", "Item3"}) forms::AppendToken(levels, t);
    for (const char* t : {"1", "2", "3"}) forms::AppendToken(weights, t);
    for (const char* field : {"Color", "Size"}) {
      AddObjAttributeType(ref, FieldList(), field, BuilderString(_str_DEFAULT_TYPE), BuilderString(_str_DEFAULT_ATTRIB));
    }
    factorModel.factor = name;
  }
  WindowPtr wind = OpenFactorWindowOf(factorModel.factor);
  if (!wind) return false;
  FactorWindowData* d = GetFactorWindowData(wind);
  factorModel.columns.clear();
  for (short x = 0; x < d->acount; x++)
    if (d->adef[x].desc && !d->adef[x].desc->multiple) factorModel.columns.push_back(d->adef[x].name);
  CloseFactorWindow(wind);
  EntryRef* ref = Object(factorModel.factor);
  EntryRef* levels = LocateAttrib(ref, BuilderString(_str_LEVELS));
  factorModel.levels = Tokens(levels);
  factorModel.weights = Tokens(LocateAttrib(levels, BuilderString(_str_WEIGHTS)));
  factorModel.values.clear();
  for (const std::string& c : factorModel.columns) factorModel.values[c] = Tokens(LocateAttrib(ref, c.c_str()));
  return true;
}

bool CanEditFactor(const World&) { return true; }
Choice ChooseFactorEdit(World& w) {
  Choice c;
  if (!PrepareFactor(w)) return c;
  c.object = factorModel.factor;
  const short n = static_cast<short>(factorModel.levels.size());
  c.at = n ? static_cast<short>(w.Below(n)) : 0;
  c.to = n ? static_cast<short>(w.Below(n)) : 0;
  c.name = factorModel.columns.empty() ? "" : w.Pick(factorModel.columns);
  c.type = "v" + std::to_string(++w.counter);
  c.owner = std::to_string(w.counter + 10);
  return c;
}

// Runs `edit` on the open window as one step of the harness window.
template <typename Edit>
bool InFactorWindow(World& w, const Choice& c, const char* step, Edit edit) {
  if (c.object.empty()) return false;
  // An edit that changes nothing makes no step; the last one stays.
  const ZYMList last = undo_changes.list;
  StartScriptUndoable(w.window, step);
  WindowPtr wind = OpenFactorWindowOf(c.object);
  EXPECT_NE(wind, nullptr);
  if (wind) {
    edit(wind, GetFactorWindowData(wind));
    FactorBackground(wind);  // the window's own idle pass reads what was written
    if (GetFactorWindowData(wind)) CloseFactorWindow(wind);
  }
  EndScriptUndoable();
  return undo_changes.list != last && CanScriptUndo(w.window, nullptr);
}

void SelectRow(FactorWindowData* d, short row, short column) {
  for (short r = 0; r < factor_window::RowCount(d->levels); r++) LSetSelect(false, Cell{r, 0}, d->levels);
  if (column >= 0) LSetSelect(true, Cell{0, column}, d->attribs);
  LSetSelect(true, Cell{row, 0}, d->levels);
}

short ColumnOf(FactorWindowData* d, const std::string& name) {
  for (short x = 0; x < d->acount; x++)
    if (name == d->adef[x].name) return x;
  return -1;
}

void CheckFactorModel() {
  EntryRef* ref = Object(factorModel.factor);
  ASSERT_NE(ref, nullptr);
  EntryRef* levels = LocateAttrib(ref, BuilderString(_str_LEVELS));
  EXPECT_EQ(Tokens(levels), factorModel.levels);
  EXPECT_EQ(Tokens(LocateAttrib(levels, BuilderString(_str_WEIGHTS))), factorModel.weights);
  for (const auto& [column, values] : factorModel.values)
    EXPECT_EQ(Tokens(LocateAttrib(ref, column.c_str())), values) << column;
}

template <typename T>
void MoveItem(std::vector<T>& v, size_t from, size_t to) {
  if (from >= v.size()) return;
  T item = v[from];
  v.erase(v.begin() + static_cast<long>(from));
  v.insert(v.begin() + static_cast<long>(std::min(to, v.size())), item);
}

bool ApplyNewLevel(World& w, const Choice& c) {
  return InFactorWindow(w, c, "Create", [](WindowPtr wind, FactorWindowData*) { CreateNewFactorLevel(wind, 1); });
}
void UpdateNewLevel(World&, const Choice& c) {
  if (c.object.empty()) return;
  const size_t n = factorModel.levels.size();
  factorModel.levels.push_back("Item" + std::to_string(n + 1));
  for (auto& [column, values] : factorModel.values)
    if (values.size() <= n) values.push_back("???");
  factorModel.weights.push_back("1");
  CheckFactorModel();
}

bool CanDeleteLevel(const World& w) { return ListFactorUsable(w, factorModel.factor) && factorModel.levels.size() > 1; }
bool ApplyDeleteLevel(World& w, const Choice& c) {
  return InFactorWindow(w, c, "Clear", [&](WindowPtr wind, FactorWindowData* d) {
    SelectRow(d, c.at, -1);
    DeleteSelectedLevel(wind);
  });
}
void UpdateDeleteLevel(World&, const Choice& c) {
  if (c.object.empty()) return;
  const size_t at = static_cast<size_t>(c.at);
  bool automatic = true;
  for (size_t i = 0; i < factorModel.levels.size(); i++)
    automatic &= stricmp_2(factorModel.levels[i].c_str(), ("Item" + std::to_string(i + 1)).c_str()) == 0;
  if (automatic) factorModel.levels.pop_back();
  else factorModel.levels.erase(factorModel.levels.begin() + static_cast<long>(at));
  for (auto& [column, values] : factorModel.values)
    if (at < values.size()) values.erase(values.begin() + static_cast<long>(at));
  if (at < factorModel.weights.size()) factorModel.weights.erase(factorModel.weights.begin() + static_cast<long>(at));
  CheckFactorModel();
}

bool ApplyMoveLevel(World& w, const Choice& c) {
  return InFactorWindow(w, c, "Move", [&](WindowPtr wind, FactorWindowData* d) {
    SelectRow(d, c.at, -1);
    RearrangeLevels(wind, c.at, c.to);
  });
}
void UpdateMoveLevel(World&, const Choice& c) {
  if (c.object.empty()) return;
  const size_t from = static_cast<size_t>(c.at), to = static_cast<size_t>(c.to);
  MoveItem(factorModel.levels, from, to);
  MoveItem(factorModel.weights, from, to);
  for (auto& [column, values] : factorModel.values) MoveItem(values, from, to);
  CheckFactorModel();
}

bool CanPasteValue(const World& w) { return ListFactorUsable(w, factorModel.factor) && !factorModel.columns.empty(); }
bool ApplyPasteValue(World& w, const Choice& c) {
  if (c.name.empty()) return false;
  return InFactorWindow(w, c, "Paste", [&](WindowPtr wind, FactorWindowData* d) {
    SelectRow(d, c.at, ColumnOf(d, c.name));
    ZeroScrap();
    PutScrap(static_cast<int32_t>(c.type.size()), 'TEXT', c.type.data());
    PasteValues(wind);
  });
}
void UpdatePasteValue(World&, const Choice& c) {
  if (c.object.empty() || c.name.empty()) return;
  auto& values = factorModel.values[c.name];
  if (static_cast<size_t>(c.at) < values.size()) values[static_cast<size_t>(c.at)] = c.type;
  CheckFactorModel();
}

bool ApplyWeight(World& w, const Choice& c) {
  return InFactorWindow(w, c, "Weights", [&](WindowPtr wind, FactorWindowData* d) {
    SelectRow(d, c.at, -1);
    EventRecord e{};
    CheckForFactorPortEdit(wind, d, &e, 0, 1);
    const std::string weight = c.owner;
    Str255 p;
    p[0] = static_cast<unsigned char>(weight.size());
    std::memcpy(p + 1, weight.data(), weight.size());
    SetDItemText(GetDialogFromWindow(wind), fw_Weight, p);
    EndFactorPortEdit(wind, 1);
  });
}
void UpdateWeight(World&, const Choice& c) {
  if (c.object.empty()) return;
  if (static_cast<size_t>(c.at) < factorModel.weights.size())
    factorModel.weights[static_cast<size_t>(c.at)] = c.owner;
  CheckFactorModel();
}

// A level attribute pasted in the factor window: a new definition and a
// value attribute with an unknown value per level.
bool ApplyPasteAttribute(World& w, const Choice& c) {
  return InFactorWindow(w, c, "Create Attrib", [&](WindowPtr wind, FactorWindowData*) {
    ZeroScrap();
    CopyAttributeByName(c.type.c_str(), "Text", "Duration");
    AddFactorAttribute(wind, -1);
  });
}
void UpdatePasteAttribute(World&, const Choice& c) {
  if (c.object.empty()) return;
  factorModel.values[c.type] = std::vector<std::string>(factorModel.levels.size(), "???");
  CheckFactorModel();
}

// The file factor window's field edits on a file list factor of its own:
// the fields stay in column order, numbered 1 ... n, and the column count
// follows (at least 1).
struct FileFactorFields {
  std::string factor;
  std::vector<std::string> fields;
};
FileFactorFields fileModel;

std::vector<std::string> FieldNames(EntryRef* ref) {
  std::vector<std::string> out;
  for (const tree::Definition& d : tree::ReadDefinitionTexts(ref, FieldList())) out.push_back(d.name);
  return out;
}

bool PrepareFileFactor(World& w) {
  EntryRef* ref = fileModel.factor.empty() ? nullptr : Object(fileModel.factor);
  if (!ref || FieldNames(ref).empty()) {
    std::string name = "FileF" + std::to_string(++w.counter), block = "ListFactors";
    ref = AllocNewEntryInBlock(name.data(), 1, block.data());
    if (!ref) return false;
    InitFileSingListFactor(ref);
    for (int k = 1; k <= 4; k++) {
      const std::string field = "Col" + std::to_string(k);
      AddObjAttributeType(ref, FieldList(), field.c_str(), "Text", "Duration");
      EntryRef* attr = LocateOrCreateAttrib(ref, field.c_str());
      forms::AppendToken(attr, "x");
      forms::AppendToken(LocateOrCreateAttrib(attr, "Column"), std::to_string(k));
    }
    forms::SetToken(LocateAttrib(ref, "NumberOfColumnsInFile"), 0, "4");
    fileModel.factor = name;
  }
  OpenFileFactor(ref, nullptr, 0);
  WindowPtr wind = GetRefWindow(ref, '!fae', 0);
  if (!wind) return false;
  CloseFileFactorWindow(wind);
  fileModel.fields = FieldNames(ref);
  return true;
}

void CheckFileModel() {
  EntryRef* ref = Object(fileModel.factor);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(FieldNames(ref), fileModel.fields);
  for (size_t i = 0; i < fileModel.fields.size(); i++)
    EXPECT_EQ(Tokens(LocateAttrib(LocateAttrib(ref, fileModel.fields[i].c_str()), "Column")),
              std::vector<std::string>{std::to_string(i + 1)})
        << fileModel.fields[i];
  EXPECT_EQ(Tokens(LocateAttrib(ref, "NumberOfColumnsInFile")),
            std::vector<std::string>{std::to_string(std::max<size_t>(fileModel.fields.size(), 1))});
}

Choice ChooseFieldEdit(World& w) {
  Choice c;
  if (!PrepareFileFactor(w)) return c;
  c.object = fileModel.factor;
  const short n = static_cast<short>(fileModel.fields.size());
  c.at = n ? static_cast<short>(w.Below(n)) : 0;
  c.to = n ? static_cast<short>(w.Below(n)) : 0;
  return c;
}

template <typename Edit>
bool InFileFactorWindow(World& w, const Choice& c, const char* step, Edit edit) {
  if (c.object.empty()) return false;
  const ZYMList last = undo_changes.list;
  StartScriptUndoable(w.window, step);
  OpenFileFactor(Object(c.object), nullptr, 0);
  WindowPtr wind = GetRefWindow(Object(c.object), '!fae', 0);
  EXPECT_NE(wind, nullptr);
  if (wind) {
    edit(wind, GetFileFactorWindowData(wind));
    FileFactorBackground(wind);
    if (GetFileFactorWindowData(wind)) CloseFileFactorWindow(wind);
  }
  EndScriptUndoable();
  return undo_changes.list != last && CanScriptUndo(w.window, nullptr);
}

bool CanEditFields(const World&) { return true; }
bool ApplyMoveFileField(World& w, const Choice& c) {
  return InFileFactorWindow(w, c, "Move", [&](WindowPtr wind, FileFactorWindowData* d) {
    RearrangeListFileFields(wind, d, c.at, c.to);
  });
}
void UpdateMoveFieldColumn(World&, const Choice& c) {
  if (c.object.empty()) return;
  MoveItem(fileModel.fields, static_cast<size_t>(c.at), static_cast<size_t>(c.to));
  CheckFileModel();
}
bool ApplyDeleteFileField(World& w, const Choice& c) {
  return InFileFactorWindow(w, c, "Clear", [&](WindowPtr wind, FileFactorWindowData* d) {
    for (short r = 0; r < (**d->fields).dataBounds.bottom; r++) LSetSelect(r == c.at, Cell{r, 0}, d->fields);
    FileFactorEdit(wind, edit_Clear, 0);
  });
}
void UpdateDeleteFileField(World&, const Choice& c) {
  if (c.object.empty()) return;
  if (static_cast<size_t>(c.at) < fileModel.fields.size())
    fileModel.fields.erase(fileModel.fields.begin() + c.at);
  CheckFileModel();
}

// The subject information window of the experiment. Opening it writes the
// set-up entries it lacks (outside any step), so it is opened while
// choosing; its steps are its own, so it becomes the world's window.
AttribWindow* OpenSubInfo() {
  DoSubjectInfoDialog();
  return GetAttribWindow(GetRefWindow(Object(kExperiment), kSubInfoWindowCode, 0));
}
AttribWindow* ShownSubInfo() { return GetAttribWindow(GetRefWindow(Object(kExperiment), kSubInfoWindowCode, 0)); }
std::string subInfoName;
// The item dialog gets the name and OK when it shows.
void AnswerSubInfoDialog(DialogPtr d) {
  Str255 p;
  StringToPString(subInfoName, p);
  SetDItemText(d, 5, p);
  modelInput->Click(ItemCentre(d, 1), 0, TickCount() + 2, 1);
}
bool CanSubInfo(const World&) { return true; }
Choice ChooseSubInfoAdd(World& w) {
  OpenSubInfo();
  Choice c;
  c.name = "Info" + std::to_string(++w.counter);
  return c;
}
bool ApplySubInfoAdd(World& w, const Choice& c) {
  AttribWindow* aw = OpenSubInfo();
  EXPECT_NE(aw, nullptr);
  if (!aw) return false;
  subInfoName = c.name;
  // The harness runs no set-up editors: the first data type is made one
  // without any while the item is made.
  if (!dataTypes.attribs || dataTypes.attribCount < 1) return false;
  char attrib[sizeof dataTypes.attribs[0].attrib];
  std::memcpy(attrib, dataTypes.attribs[0].attrib, sizeof attrib);
  std::strcpy(dataTypes.attribs[0].attrib, "NONE");
  DialogSteps answers;
  answers = {AnswerSubInfoDialog};
  // Nor the new item's value editor, which follows the item dialog: an
  // empty editor name accepts the value as it is.
  char dcod[sizeof dataTypes.attribs[0].dcod];
  std::memcpy(dcod, dataTypes.attribs[0].dcod, sizeof dcod);
  dataTypes.attribs[0].dcod[0] = 0;
  AddNewSubInfoEntry(aw, 1);
  std::memcpy(dataTypes.attribs[0].dcod, dcod, sizeof dcod);
  std::memcpy(dataTypes.attribs[0].attrib, attrib, sizeof attrib);
  w.window = GetDialogFromWindow(aw->wind);
  return true;
}
bool CanSubInfoRow(const World&) {
  AttribWindow* aw = ShownSubInfo();
  return aw && aw->itemCount > 0;
}
// A row and one of its three marks (17 data, 18 log, 30 group).
Choice ChooseSubInfoMark(World& w) {
  AttribWindow* aw = OpenSubInfo();
  Choice c;
  c.at = static_cast<short>(w.Below(static_cast<size_t>(aw->itemCount)));
  c.to = w.Pick(std::vector<short>{si_DataMark, si_LogMark, si_GroupMark});
  return c;
}
bool ApplySubInfoMark(World& w, const Choice& c) {
  AttribWindow* aw = OpenSubInfo();
  DialogPtr dial = GetDialogFromWindow(aw->wind);
  if (c.to == si_DataMark) DoDataFileClick(dial, c.at, nullptr);
  else if (c.to == si_LogMark) DoLogFileClick(dial, c.at, nullptr);
  else DoGroupByClick(dial, c.at, nullptr);
  w.window = dial;
  return true;
}
bool ApplySubInfoDelete(World& w, const Choice& c) {
  AttribWindow* aw = OpenSubInfo();
  SelectListItem(c.at, aw->list);
  if (!SB_CheckDelEnabled(aw)) return false;
  DeleteAttribInList(aw);
  w.window = GetDialogFromWindow(aw->wind);
  return true;
}

// The execution-times window. Reading writes what the set-up lacks and
// closing writes the window's place, both outside any step: the window is
// opened, closed and opened again while choosing, so that closing it after
// the drag writes the place it already has.
std::map<std::string, Strings> timesBefore;
struct TimesDragged {
  short type;
  std::string name;
  short from, to;  // sections
  bool step;
} timesDragged;
Strings TimesList(const std::string& name) { return TokensAt(name); }
const ExecSecRec* TimesSection(short seg) { return static_cast<const ExecSecRec*>(GetFromList(execSections, seg)); }
short TimesSectionOf(short row) {
  for (short s = 0; s < execSections->count; s++)
    if (TimesSection(s)->start <= row && row < TimesSection(s)->end) return s;
  return -1;
}
bool CanTimesDrag(const World&) { return true; }
// A row other than a heading and a drop row in another section.
Choice ChooseTimesDrag(World& w) {
  if (execTimes) CloseExec(execTimes);
  OpenExecTimes();
  CloseExec(execTimes);
  OpenExecTimes();
  Choice c;
  std::vector<short> rows;
  for (short r = 0; r < execLines->count; r++)
    if (static_cast<const ExecLineRec*>(GetFromList(execLines, r))->type != exec_Separator) rows.push_back(r);
  if (rows.empty()) return c;
  c.at = w.Pick(rows);
  const short from = TimesSectionOf(c.at);
  std::vector<short> drops;
  for (short r = 0; r < execLines->count; r++)
    if (TimesSectionOf(r) != from) drops.push_back(r);
  c.to = w.Pick(drops);
  c.name = w.Below(4) == 0 ? "option" : "";
  return c;
}
bool ApplyTimesDrag(World& w, const Choice& c) {
  if (!execTimes) return false;
  timesBefore.clear();
  for (short s = 0; s < 10; s++) {
    timesBefore[sections[s].entry] = TimesList(sections[s].entry);
    timesBefore[std::string("Log") + sections[s].entry] = TimesList(std::string("Log") + sections[s].entry);
  }
  const auto* line = static_cast<const ExecLineRec*>(GetFromList(execLines, c.at));
  timesDragged = {line->type, line->name, TimesSectionOf(c.at), TimesSectionOf(c.to), false};
  DialogPtr dial = GetDialogFromWindow(execTimes);
  const void* stepBefore = undo_changes.list;
  execListRec.itemMoved = c.at;
  execListRec.toBefore = c.to;
  DoExecListDrag(c.name.empty() ? 0 : 1);
  const bool step = undo_changes.list != stepBefore && undo_dial == dial;
  timesDragged.step = step;
  CloseExec(execTimes);
  if (step) w.window = dial;
  return step;
}
// A prompt or execute row moved between two times leaves one list and
// joins the other; every other list keeps its names.
void UpdateTimesDrag(World&, const Choice& c) {
  const TimesDragged& d = timesDragged;
  if (!d.step || (d.type != exec_Prompt && d.type != exec_Execute) || d.name.rfind("Log", 0) == 0) return;
  constexpr short kNever = 10;
  auto count = [&](const Strings& list) { return std::count(list.begin(), list.end(), d.name); };
  const bool option = !c.name.empty();
  for (short s = 0; s < kNever; s++) {
    const std::string time = sections[s].entry;
    long expected = count(timesBefore[time]);
    if (s == d.from && !option) expected--;
    if (s == d.to) expected++;
    EXPECT_EQ(count(TimesList(time)), expected) << d.name << " in " << time << " after a drag from section " << d.from
                                                << " to " << d.to;
  }
}

// The stimuli window of an event (New and Clear) and connecting an object
// to an event as its stimulus, as the layout's connect tool does. The
// window opens and closes once while choosing, so that its stimuli
// attribute and place exist before the step; the step stays the current
// one after the window closes.
WindowPtr OpenStimuli(const std::string& event) {
  EntryRef* attrib = LocateOrCreateAttrib(Object(event), BuilderString(_str_STIMULI));
  DoStimuliDialog(attrib);
  for (WindowPtr wind = GetWindowList(); wind; wind = GetNextWindow(wind))
    if (StimulusWindowData* d = GetStimulusWindowData(wind); d && ReferenceSameEntry(d->ref, Object(event)))
      return wind;
  return nullptr;
}
// Events out of the trash whose type takes some stimulus type.
std::vector<std::string> StimulusTakers(const World& w) {
  std::vector<std::string> out;
  for (const std::string& e : Events(w)) {
    const TypeDesc* desc = w.model.trash.contains(e) ? nullptr : GetEventTypeDescriptor(Object(e));
    for (short i = 0; desc && i < sbOdevCount; i++)
      if (TypeAcceptsStimulus(desc, sbOdevs[i].name)) {
        out.push_back(e);
        break;
      }
  }
  return out;
}
bool CanStimulusNew(const World& w) { return !StimulusTakers(w).empty(); }
Choice ChooseStimulusNew(World& w) {
  ClosePairsWindows(w);
  options.askObjName = 0;
  Choice c;
  c.owner = w.Pick(StimulusTakers(w));
  c.attr = BuilderString(_str_STIMULI);
  if (WindowPtr wind = OpenStimuli(c.owner)) CloseStimuliDialog(wind);
  return c;
}
bool ApplyStimulusNew(World& w, const Choice& c) {
  WindowPtr wind = OpenStimuli(c.owner);
  EXPECT_NE(wind, nullptr);
  if (!wind) return false;
  const Strings before = TokensAt(c.owner + ">>" + c.attr);
  StimulusWindowEdit(wind, edit_New, 0);
  const Strings after = TokensAt(c.owner + ">>" + c.attr);
  EXPECT_EQ(after.size(), before.size() + 1);
  w.made = after.size() > before.size() ? after.back() : "";
  w.window = GetDialogFromWindow(wind);
  CloseStimuliDialog(wind);
  return !w.made.empty();
}
void UpdateStimulusNew(World& w, const Choice& c) {
  ASSERT_FALSE(w.made.empty());
  w.model.typeOf[w.made] = "Stimulus";
  w.model.lists["Stimulus"].push_back(w.made);
  w.model.below[c.owner][c.attr].push_back(w.made);
}
std::vector<Choice> StimulusRows(const World& w) {
  std::vector<Choice> out;
  for (const std::string& e : Events(w)) {
    if (w.model.trash.contains(e)) continue;
    auto at = w.model.below.find(e);
    if (at == w.model.below.end()) continue;
    auto list = at->second.find(BuilderString(_str_STIMULI));
    for (size_t i = 0; list != at->second.end() && i < list->second.size(); i++) {
      Choice c;
      c.owner = e, c.attr = list->first, c.object = list->second[i], c.at = static_cast<short>(i);
      out.push_back(c);
    }
  }
  return out;
}
bool CanStimulusDelete(const World& w) { return !StimulusRows(w).empty(); }
Choice ChooseStimulusDelete(World& w) {
  ClosePairsWindows(w);
  Choice c = w.Pick(StimulusRows(w));
  if (WindowPtr wind = OpenStimuli(c.owner)) CloseStimuliDialog(wind);
  return c;
}
bool ApplyStimulusDelete(World& w, const Choice& c) {
  WindowPtr wind = OpenStimuli(c.owner);
  EXPECT_NE(wind, nullptr);
  if (!wind) return false;
  ListHandle list = GetObjectListListHandle(wind);
  for (short row = 0; row < (**list).dataBounds.bottom; row++) LSetSelect(row == c.at, Cell{row, 0}, list);
  StimulusWindowEdit(wind, edit_Clear, 0);
  w.window = GetDialogFromWindow(wind);
  CloseStimuliDialog(wind);
  return true;
}
void UpdateStimulusDelete(World& w, const Choice& c) {
  auto& items = w.model.below[c.owner][c.attr];
  items.erase(items.begin() + c.at);
  if (w.model.OwnersOf(c.object).empty()) w.model.Trash(c.object);
}
// An event takes a loose event or a stimulus of a type it accepts, once.
std::vector<Choice> StimulusConnectable(const World& w) {
  std::vector<Choice> out;
  const char* stimuli = BuilderString(_str_STIMULI);
  for (const std::string& e : StimulusTakers(w)) {
    EntryRef* event = Object(e);
    if (LocateAttrib(event, BuilderString(_str_STIMULUS)) && !LocateAttrib(event, stimuli)) continue;
    for (const auto& [item, type] : w.model.typeOf) {
      if (item == e || w.model.trash.contains(item) || Linked(w, e, stimuli, item)) continue;
      const bool loose = type == "Event" && w.model.OwnersOf(item).empty() && !w.model.HasEdges(item);
      if (!loose && type != "Stimulus") continue;
      const std::string itemType = StimulusTypeName(Object(item), loose ? _str_EVENT_TYPE : _str_STIM_TYPE);
      if (!TypeAcceptsStimulus(GetEventTypeDescriptor(event), itemType.c_str())) continue;
      Choice c;
      c.owner = e, c.attr = stimuli, c.object = item, c.type = type;
      out.push_back(c);
    }
  }
  return out;
}
bool CanStimulusConnect(const World& w) { return !StimulusConnectable(w).empty(); }
Choice ChooseStimulusConnect(World& w) { return w.Pick(StimulusConnectable(w)); }
bool ApplyStimulusConnect(World& w, const Choice& c) {
  StartScriptUndoable(w.window, "Connect");
  std::string kind = c.type;
  EXPECT_EQ(objProcRecs[6].ConnectProc(Object(c.owner), Object(c.object), kind.data()), 1);
  EndScriptUndoable();
  return true;
}
void UpdateStimulusConnect(World& w, const Choice& c) {
  if (c.type == "Event") {
    std::erase(w.model.lists["Event"], c.object);
    w.model.typeOf[c.object] = "Stimulus";
  }
  auto& list = w.model.lists["Stimulus"];
  if (std::find(list.begin(), list.end(), c.object) == list.end()) list.push_back(c.object);
  w.model.below[c.owner][c.attr].push_back(c.object);
}

// The grouping window of the script. Its steps are its own, so it becomes
// the world's window; it stays open to the end, following the other
// actions' changes at each idle pass.
DialogPtr OpenGrouping() {
  OpenGroupInfo();
  return groupInfo ? GetDialogFromWindow(groupInfo) : nullptr;
}
Strings GroupingRows(ListHandle list) {
  Strings out;
  for (short r = 0; list && r < (**list).dataBounds.bottom; ++r) {
    char cell[256];
    int16_t len = sizeof cell;
    LGetCell(cell, &len, Cell{r, 0}, list);
    out.emplace_back(cell, static_cast<size_t>(len));
  }
  return out;
}
// The two item lists split the item definitions, in their order, by
// whether "GroupSpecs" names them.
void CheckGroupingLists() {
  Strings names;
  bool first = true;
  for (const std::string& t : Tokens(Object("BuilderData>>SubjectInfo"))) {
    if (t == ";") first = true;
    else if (first) names.push_back(t), first = false;
  }
  const Strings specs = Tokens(Object("SubjectNumAndGroup>>GroupSpecs"));
  Strings criteria, others;
  for (const std::string& n : names)
    (std::find(specs.begin(), specs.end(), n) != specs.end() ? criteria : others).push_back(n);
  EXPECT_EQ(GroupingRows(criteriaList), criteria);
  EXPECT_EQ(GroupingRows(subInfoList), others);
}
void SelectGroupingRow(ListHandle list, short row) {
  for (short r = 0; r < (**list).dataBounds.bottom; ++r) LSetSelect(r == row, Cell{r, 0}, list);
  ActivateButtons();
}
bool CanGrouping(const World&) { return true; }
bool CanGroupingCriterion(const World&) { return groupInfo && criteriaList && (**criteriaList).dataBounds.bottom > 0; }
bool CanGroupingItem(const World&) { return groupInfo && subInfoList && (**subInfoList).dataBounds.bottom > 0; }
Choice ChooseGroupingCriterion(World& w) {
  OpenGrouping();
  Choice c;
  c.at = static_cast<short>(w.Below(static_cast<size_t>((**criteriaList).dataBounds.bottom)));
  // The modulo to give it: none, the number of groups, or a number.
  c.to = w.Pick(std::vector<short>{0, -1, 2, 3, 7});
  return c;
}
Choice ChooseGroupingItem(World& w) {
  OpenGrouping();
  Choice c;
  c.at = static_cast<short>(w.Below(static_cast<size_t>((**subInfoList).dataBounds.bottom)));
  return c;
}
// Opening writes the window's place holder (outside any step), so the
// window is opened while choosing.
Choice ChooseGrouping(World&) {
  OpenGrouping();
  return {};
}
Choice ChooseGroupingWarning(World& w) {
  OpenGrouping();
  Choice c;
  c.to = static_cast<short>(1 + w.Below(giw_Never));
  return c;
}
bool ApplyGroupingAdd(World& w, const Choice& c) {
  DialogPtr dial = OpenGrouping();
  SelectGroupingRow(subInfoList, c.at);
  modelInput->Click(ItemCentre(dial, gi_Add), 0, TickCount() + 2, 1);
  PumpInput();
  w.window = dial;
  return true;
}
bool ApplyGroupingRemove(World& w, const Choice& c) {
  DialogPtr dial = OpenGrouping();
  SelectGroupingRow(criteriaList, c.at);
  modelInput->Click(ItemCentre(dial, gi_Remove), 0, TickCount() + 2, 1);
  PumpInput();
  w.window = dial;
  return true;
}
// The modulo dialog answered by the harness; the warning about an item
// that is not a whole number is answered "yes".
bool ApplyGroupingModulo(World& w, const Choice& c) {
  DialogPtr dial = OpenGrouping();
  SelectGroupingRow(criteriaList, c.at);
  std::string name = GroupingRows(criteriaList)[static_cast<size_t>(c.at)];
  const short was = GetCriteriaModulo(name.data());
  const short radio = c.to == 0 ? md_None : c.to < 0 ? md_Groups : md_Number;
  modelLater->At(TickCount() + 3, [radio] {
    modelInput->Click(ItemCentre(GetDialogFromWindow(FrontWindow()), radio), 0, TickCount() + 2, 1);
  });
  modelLater->At(TickCount() + 12, [c] {
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    if (c.to > 0) {
      Str255 p;
      StringToPString(std::to_string(c.to).c_str(), p);
      SetDItemText(d, md_Value, p);
    }
    modelInput->Click(ItemCentre(d, md_OK), 0, TickCount() + 2, 1);
  });
  MsgPrintHook hook = MsgPrintStartHook;
  MsgPrintStartHook = [](short* result, char*, short, char*) -> short {
    if (result) *result = MSG_OK;
    return 1;
  };
  EXPECT_EQ(DoModuloDialog(), 1);
  MsgPrintStartHook = hook;
  EXPECT_EQ(GetCriteriaModulo(name.data()), c.to);
  w.window = dial;
  return was != c.to;
}
bool ApplyGroupingNotify(World& w, const Choice&) {
  DialogPtr dial = OpenGrouping();
  const short was = groupInfoNotify;
  modelInput->Click(ItemCentre(dial, gi_Notify), 0, TickCount() + 2, 1);
  PumpInput();
  EXPECT_EQ(groupInfoNotify, was ? 0 : 1);
  EXPECT_EQ(TokensAt("SubjectNumAndGroup>>Notify"), (Strings{GlobalString(was ? sc_FALSE_WORD : sc_TRUE_WORD)}));
  w.window = dial;
  return true;
}
// The warning pop-up chosen with the mouse: pressed on the item, let go
// over the choice (the menu opens with the current item under the mouse).
bool ApplyGroupingWarning(World& w, const Choice& c) {
  DialogPtr dial = OpenGrouping();
  const short was = groupInfoNoWarn;
  Rect r{};
  GetDItemRect(dial, gi_Warn, &r);
  const Point press = ItemCentre(dial, gi_Warn);
  Point top{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)};
  {
    PortSwitch port(dial);
    LocalToGlobal(&top);
  }
  const Point over{static_cast<short>(top.v + (c.to - was) * 16 + 8), static_cast<short>(top.h + 10)};
  const UInt32 now = TickCount();
  modelInput->MouseDown(press, 0, now + 2);
  modelInput->MoveMouse(over, now + 6);
  modelInput->MouseUp(over, now + 10);
  PumpInput();
  EXPECT_EQ(groupInfoNoWarn, c.to);
  w.window = dial;
  return was != c.to;
}
void UpdateGrouping(World&, const Choice&) { CheckGroupingLists(); }

// The single list factor's window: its levels counted, not named, and its
// one column the "List" attribute. An entry of its own outside the
// builder's lists with a model of its own, taken from the script while
// choosing, as the list factor's above.
struct SingleValues {
  std::string factor;
  std::vector<std::string> levels, list;
};
SingleValues singleModel;

EntryRef* SingleList(EntryRef* ref) { return ref ? LocateAttrib(ref, BuilderString(_str_LIST)) : nullptr; }

bool SingleUsable(const std::string& name) {
  EntryRef* ref = name.empty() ? nullptr : Object(name);
  return ref && IsListFactor(ref) && GetListFactorType(ref) == kListFactorWithListIcon &&
         LocateAttrib(ref, BuilderString(_str_LEVELS));
}

bool PrepareSingle(World& w) {
  if (!SingleUsable(singleModel.factor)) {
    std::string name = "SingleF" + std::to_string(++w.counter), block = "ListFactors";
    EntryRef* ref = AllocNewEntryInBlock(name.data(), 1, block.data());
    if (!ref) return false;
    tree::SetFlag(LocateOrCreateAttrib(ref, "IsList"), true);
    EntryRef* levels = LocateOrCreateAttrib(ref, BuilderString(_str_LEVELS));
    EntryRef* list = LocateOrCreateAttrib(ref, BuilderString(_str_LIST));
    for (const char* t : {"x", "x", "x"}) forms::AppendToken(levels, t);
    for (const char* t : {"alpha", "beta", "gamma"}) forms::AppendToken(list, t);
    AddObjAttributeType(ref, FieldList(), BuilderString(_str_LIST), BuilderString(_str_DEFAULT_TYPE),
                        BuilderString(_str_DEFAULT_ATTRIB));
    singleModel.factor = name;
  }
  WindowPtr wind = OpenFactorWindowOf(singleModel.factor);
  if (!wind) return false;
  EXPECT_TRUE(GetFactorWindowData(wind)->single);
  CloseFactorWindow(wind);
  EntryRef* ref = Object(singleModel.factor);
  singleModel.levels = Tokens(LocateAttrib(ref, BuilderString(_str_LEVELS)));
  singleModel.list = Tokens(SingleList(ref));
  return true;
}

bool CanEditSingle(const World&) { return true; }
bool CanDeleteSingle(const World&) { return SingleUsable(singleModel.factor) && singleModel.levels.size() > 1; }
Choice ChooseSingleEdit(World& w) {
  Choice c;
  if (!PrepareSingle(w)) return c;
  c.object = singleModel.factor;
  const short n = static_cast<short>(singleModel.levels.size());
  c.at = n ? static_cast<short>(w.Below(n)) : 0;
  c.type = "s" + std::to_string(++w.counter);
  return c;
}

void CheckSingleModel() {
  EntryRef* ref = Object(singleModel.factor);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(Tokens(LocateAttrib(ref, BuilderString(_str_LEVELS))), singleModel.levels);
  EXPECT_EQ(Tokens(SingleList(ref)), singleModel.list);
}

bool ApplySingleNewLevel(World& w, const Choice& c) {
  return InFactorWindow(w, c, "Create", [](WindowPtr wind, FactorWindowData*) { CreateNewFactorLevel(wind, 1); });
}
void UpdateSingleNewLevel(World&, const Choice& c) {
  if (c.object.empty()) return;
  const size_t n = singleModel.levels.size();
  singleModel.levels.push_back("Item" + std::to_string(n + 1));
  if (singleModel.list.size() <= n) singleModel.list.push_back("???");
  CheckSingleModel();
}

bool ApplySingleDeleteLevel(World& w, const Choice& c) {
  return InFactorWindow(w, c, "Clear", [&](WindowPtr wind, FactorWindowData* d) {
    SelectRow(d, c.at, -1);
    DeleteSelectedLevel(wind);
  });
}
void UpdateSingleDeleteLevel(World&, const Choice& c) {
  if (c.object.empty()) return;
  const size_t at = static_cast<size_t>(c.at);
  bool automatic = true;
  for (size_t i = 0; i < singleModel.levels.size(); i++)
    automatic &= stricmp_2(singleModel.levels[i].c_str(), ("Item" + std::to_string(i + 1)).c_str()) == 0;
  if (automatic) singleModel.levels.pop_back();
  else singleModel.levels.erase(singleModel.levels.begin() + static_cast<long>(at));
  if (at < singleModel.list.size()) singleModel.list.erase(singleModel.list.begin() + static_cast<long>(at));
  CheckSingleModel();
}

bool ApplySinglePasteValue(World& w, const Choice& c) {
  return InFactorWindow(w, c, "Paste", [&](WindowPtr wind, FactorWindowData* d) {
    SelectRow(d, c.at, 0);
    ZeroScrap();
    PutScrap(static_cast<int32_t>(c.type.size()), 'TEXT', c.type.data());
    PasteValues(wind);
  });
}
void UpdateSinglePasteValue(World&, const Choice& c) {
  if (c.object.empty()) return;
  if (static_cast<size_t>(c.at) < singleModel.list.size()) singleModel.list[static_cast<size_t>(c.at)] = c.type;
  CheckSingleModel();
}

// The plain factor's window: its levels are entries of their own, each
// holding its value of "Color". The factor and its levels are entries
// outside the builder's object lists, with a model of their own (the level
// names in order and each level's value), taken from the script while
// choosing.
struct PlainValues {
  std::string factor;
  std::vector<std::string> levels;
  std::map<std::string, std::string> color;
};
PlainValues plainModel;

bool PlainUsable(const std::string& name) {
  EntryRef* ref = name.empty() ? nullptr : Object(name);
  return ref && !IsListFactor(ref) && LocateAttrib(ref, BuilderString(_str_LEVELS));
}

std::string PlainColor(const std::string& level) {
  EntryRef* ref = Object(level);
  EntryRef* color = ref ? LocateAttrib(ref, "Color") : nullptr;
  std::string all;
  for (const std::string& t : Tokens(color)) all += (all.empty() ? "" : " ") + t;
  return all;
}

bool PreparePlain(World& w) {
  if (!PlainUsable(plainModel.factor)) {
    std::string name = "PlainF" + std::to_string(++w.counter), block = "PlainFactors";
    EntryRef* ref = AllocNewEntryInBlock(name.data(), 1, block.data());
    if (!ref) return false;
    EntryRef* levels = LocateOrCreateAttrib(ref, BuilderString(_str_LEVELS));
    for (const char* color : {"red", "green", "blue"}) {
      std::string level = name + color;
      EntryRef* entry = AllocNewEntryInBlock(level.data(), 1, block.data());
      if (!entry) return false;
      forms::AppendToken(LocateOrCreateAttrib(entry, "Color"), color);
      forms::AppendToken(levels, level);
    }
    AddObjAttributeType(ref, FieldList(), "Color", BuilderString(_str_DEFAULT_TYPE), BuilderString(_str_DEFAULT_ATTRIB));
    plainModel.factor = name;
  }
  WindowPtr wind = OpenFactorWindowOf(plainModel.factor);
  if (!wind) return false;
  EXPECT_TRUE(GetFactorWindowData(wind)->noncompact);
  CloseFactorWindow(wind);
  plainModel.levels = Tokens(LocateAttrib(Object(plainModel.factor), BuilderString(_str_LEVELS)));
  plainModel.color.clear();
  for (const std::string& l : plainModel.levels) plainModel.color[l] = PlainColor(l);
  return true;
}

bool CanEditPlain(const World&) { return true; }
bool CanChangePlain(const World&) { return PlainUsable(plainModel.factor) && plainModel.levels.size() > 1; }
Choice ChoosePlainEdit(World& w) {
  Choice c;
  if (!PreparePlain(w)) return c;
  c.object = plainModel.factor;
  const short n = static_cast<short>(plainModel.levels.size());
  c.at = n ? static_cast<short>(w.Below(n)) : 0;
  c.to = n ? static_cast<short>(w.Below(n)) : 0;
  c.type = "p" + std::to_string(++w.counter);
  return c;
}

void CheckPlainModel() {
  EntryRef* ref = Object(plainModel.factor);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(Tokens(LocateAttrib(ref, BuilderString(_str_LEVELS))), plainModel.levels);
  for (const std::string& l : plainModel.levels) EXPECT_EQ(PlainColor(l), plainModel.color[l]) << l;
}

bool ApplyPlainMoveLevel(World& w, const Choice& c) {
  return InFactorWindow(w, c, "Move", [&](WindowPtr wind, FactorWindowData* d) {
    SelectRow(d, c.at, -1);
    RearrangeLevels(wind, c.at, c.to);
  });
}
void UpdatePlainMoveLevel(World&, const Choice& c) {
  if (c.object.empty()) return;
  MoveItem(plainModel.levels, static_cast<size_t>(c.at), static_cast<size_t>(c.to));
  CheckPlainModel();
}

bool ApplyPlainPasteValue(World& w, const Choice& c) {
  return InFactorWindow(w, c, "Paste", [&](WindowPtr wind, FactorWindowData* d) {
    SelectRow(d, c.at, ColumnOf(d, "Color"));
    ZeroScrap();
    PutScrap(static_cast<int32_t>(c.type.size()), 'TEXT', c.type.data());
    PasteValues(wind);
  });
}
void UpdatePlainPasteValue(World&, const Choice& c) {
  if (c.object.empty()) return;
  if (static_cast<size_t>(c.at) < plainModel.levels.size()) plainModel.color[plainModel.levels[static_cast<size_t>(c.at)]] = c.type;
  CheckPlainModel();
}

// A new level entry joins the end, a level of its own.
bool ApplyPlainNewLevel(World& w, const Choice& c) {
  return InFactorWindow(w, c, "Create", [](WindowPtr wind, FactorWindowData*) { CreateNewFactorLevel(wind, 1); });
}
void UpdatePlainNewLevel(World&, const Choice& c) {
  if (c.object.empty()) return;
  const std::vector<std::string> now = Tokens(LocateAttrib(Object(plainModel.factor), BuilderString(_str_LEVELS)));
  ASSERT_EQ(now.size(), plainModel.levels.size() + 1);
  EXPECT_EQ(std::find(plainModel.levels.begin(), plainModel.levels.end(), now.back()), plainModel.levels.end())
      << "a level of its own";
  plainModel.levels.push_back(now.back());
  plainModel.color[now.back()] = "";
  CheckPlainModel();
}

// The data-file name dialog from the subject information window: the
// first item is added as a name part, then OK (one step) or Cancel (the
// text as it was).
short datafileLeaveBy = 1;
void SelectFirstDatafileItem(DialogPtr d) {
  Rect cell{};
  LRect(&cell, Cell{0, 0}, GetDialogList(d, 5));
  modelInput->Click(GlobalPoint(d, Point{static_cast<short>(cell.top + 8), static_cast<short>(cell.left + 20)}), 0,
                    TickCount() + 2, 1);
}
void AddDatafileItem(DialogPtr d) { modelInput->Click(ItemCentre(d, 6), 0, TickCount() + 2, 1); }
void LeaveDatafileDialog(DialogPtr d) { modelInput->Click(ItemCentre(d, datafileLeaveBy), 0, TickCount() + 2, 1); }
bool ApplyDatafile(World& w, short leaveBy) {
  AttribWindow* aw = OpenSubInfo();
  if (!aw) return false;
  const std::string before = w.saved();
  datafileLeaveBy = leaveBy;
  DialogSteps answers;
  answers = {SelectFirstDatafileItem, AddDatafileItem, LeaveDatafileDialog};
  const short result = DoDatafileDialog(aw->wind);
  w.window = GetDialogFromWindow(aw->wind);
  EXPECT_EQ(result, leaveBy == 1 ? 1 : 0);
  if (leaveBy == 1) {
    EXPECT_EQ(forms::TokenTexts(Object(std::string(kExperiment) + ">>DataFile")), (Strings{"@AutoDataFile"}));
    return true;
  }
  EXPECT_EQ(w.saved(), before) << "Cancel leaves the text byte for byte";
  return false;
}
bool ApplyDatafileOK(World& w, const Choice&) { return ApplyDatafile(w, 1); }
bool ApplyDatafileCancel(World& w, const Choice&) { return ApplyDatafile(w, 2); }

// Later builder areas add their actions here, one row each.
// Events: a rename through the kind's procedure, which walks the
// experiment for references and so repairs links as the link check does;
// and the trial-type window's info-box fields and bar drags. The window's
// steps are its own and closing it forgets them, so a window row undoes and
// redoes its step itself before closing and is no step of the harness.
std::vector<std::string> RenamableEvents(const World& w) {
  std::vector<std::string> out;
  for (const std::string& n : Events(w)) {
    bool trashedOwner = false;
    for (const auto& [owner, attrs] : w.model.below)
      for (const auto& [attr, items] : attrs)
        if (w.model.trash.contains(owner) && std::find(items.begin(), items.end(), n) != items.end())
          trashedOwner = true;
    if (!w.model.trash.contains(n) && !trashedOwner) out.push_back(n);
  }
  return out;
}
bool CanEventRename(const World& w) { return !RenamableEvents(w).empty(); }
Choice ChooseEventRename(World& w) {
  Choice c;
  c.object = w.Pick(RenamableEvents(w));
  c.name = "Cue" + std::to_string(++w.counter);
  return c;
}
bool ApplyEventRename(World& w, const Choice& c) {
  std::string oldName = c.object, newName = c.name;
  StartScriptUndoable(w.window, "Rename");
  DoEventNameChanged(Object(c.object), oldName.data(), newName.data());
  EndScriptUndoable();
  return true;
}
void UpdateEventRename(World& w, const Choice& c) {
  UpdateKindRename(w, c);
  w.model.Check(kExperiment);
}
// The trial window on the chosen event's owner, in front, the event alone
// selected with its info box shown; null when it does not open.
DialogPtr TrialWithEvent(const Choice& c) {
  WindowPtr wind = OpenTrialWindow(c.owner);
  EXPECT_NE(wind, nullptr);
  if (!wind) return nullptr;
  DialogPtr dial = Front(wind);
  TrialWindow* t = GetTrialWindow(wind);
  bool found = false;
  for (short i = 0; t && i < t->count; i++) {
    t->event[i].selected = !found && tree::NameOf(t->event[i].e.ref) == c.object;
    found = found || t->event[i].selected;
  }
  DrawIconList(1, 1, dial, 2, nullptr);
  return dial;
}
// Undoes and redoes the window's step, if it made one, byte for byte.
void UndoRedoInWindow(World& w, DialogPtr dial, const std::string& before) {
  const std::string after = w.saved();
  if (after == before) return;
  ASSERT_EQ(CanScriptUndo(dial, nullptr), 1);
  DoScriptUndo(dial);
  EXPECT_EQ(w.saved(), before) << "the window's undo gives the text before its step";
  DoScriptUndo(dial);
  EXPECT_EQ(w.saved(), after) << "its redo gives the text after it";
}
Choice ChooseTrialEventEdit(World& w) {
  Choice c = ChooseTrialClear(w);
  c.at = static_cast<short>(w.Below(2));
  c.to = static_cast<short>(10 * (1 + w.Below(60)));
  return c;
}
bool ApplyInfoField(World& w, const Choice& c) {
  DialogPtr dial = TrialWithEvent(c);
  if (!dial) return false;
  const short item = c.at ? trl_DurationField : trl_StartField;
  if (IsShownDItem(dial, item) && IsEnabledDItem(dial, item)) {
    const std::string before = w.saved();
    Str255 p;
    CopyCStringToPascal(std::to_string(c.to).c_str(), p);
    SetDItemText(dial, item, p);
    HandleInfoBox(dial, item);
    UndoRedoInWindow(w, dial, before);
  }
  TrialClose(dial);
  return false;
}
bool ApplyTrialDrag(World& w, const Choice& c) {
  DialogPtr dial = TrialWithEvent(c);
  if (!dial) return false;
  TrialWindow* t = GetTrialWindow(dial);
  short index = -1;
  for (short i = 0; t && i < t->count; i++)
    if (t->event[i].selected) index = i;
  if (index >= 0) {
    Rect area{};
    GetDItemRect(dial, trl_Timelines, &area);
    InsetRect(&area, 1, 1);
    Rect bar{};
    GetTimelineBox(t, index, &area, &bar, nullptr, 1);
    const Point from{static_cast<short>((bar.top + bar.bottom) / 2), static_cast<short>((bar.left + bar.right) / 2)};
    if (PtInRect(from, &area)) {
      const std::string before = w.saved();
      const short dh = static_cast<short>(c.at ? c.to / 2 : -c.to / 4);
      clock_test::AdvanceTicks(90);
      const UInt32 t0 = TickCount() + 2;
      modelInput->MouseDown(GlobalOf(dial, from), 0, t0);
      for (short k = 1; k <= 3; k++)
        modelInput->MoveMouse(GlobalOf(dial, Point{from.v, static_cast<short>(from.h + dh * k / 3)}), t0 + k);
      modelInput->MouseUp(GlobalOf(dial, Point{from.v, static_cast<short>(from.h + dh)}), t0 + 5);
      PumpInput();
      UndoRedoInWindow(w, dial, before);
    }
  }
  TrialClose(dial);
  return false;
}

// Link mode: the selected event is linked to the start or the end of
// another event of the trial type by a click on that event's bar.
std::vector<std::string> TrialsWithTwoEvents(const World& w) {
  std::vector<std::string> out;
  for (const std::string& t : TrialTypes(w))
    if (auto at = w.model.below.find(t); at != w.model.below.end())
      if (auto ev = at->second.find(BuilderString(_str_EVENTS)); ev != at->second.end()) {
        const std::set<std::string> distinct(ev->second.begin(), ev->second.end());
        if (distinct.size() >= 2) out.push_back(t);
      }
  return out;
}
bool CanTrialLink(const World& w) { return !TrialsWithTwoEvents(w).empty(); }
Choice ChooseTrialLink(World& w) {
  ClosePairsWindows(w);
  Choice c;
  c.owner = w.Pick(TrialsWithTwoEvents(w));
  c.attr = BuilderString(_str_EVENTS);
  const std::vector<std::string>& events = w.model.below[c.owner][c.attr];
  c.object = w.Pick(events);
  do c.name = w.Pick(events);
  while (c.name == c.object);
  c.at = static_cast<short>(w.Below(2));
  return c;
}
bool ApplyTrialLink(World& w, const Choice& c) {
  DialogPtr dial = TrialWithEvent(c);
  if (!dial) return false;
  TrialWindow* t = GetTrialWindow(dial);
  short target = -1;
  for (short i = 0; t && i < t->count && target < 0; i++)
    if (tree::NameOf(t->event[i].e.ref) == c.name) target = i;
  if (target >= 0 && t->p) {
    t->p->palette_active = 2;
    t->p->use_special_cursor = 1;
    t->p->special_cursor_on = 1;
    Rect area{};
    GetDItemRect(dial, trl_Timelines, &area);
    InsetRect(&area, 1, 1);
    Rect bar{};
    GetTimelineBox(t, target, &area, &bar, nullptr, 1);
    const short quarter = static_cast<short>((bar.right - bar.left) / 4);
    const Point at{static_cast<short>(bar.top + 2), static_cast<short>(c.at ? bar.left + quarter : bar.right - quarter)};
    if (PtInRect(at, &area)) {
      const std::string before = w.saved();
      ClickThrough(GlobalOf(dial, at));
      UndoRedoInWindow(w, dial, before);
    }
  }
  TrialClose(dial);
  return false;
}
// The set information window and the connect dialog on a table template
// of the harness's own (an entry, not an object of the builder's lists, so
// the other actions leave it alone): renames and weights typed, crossing
// and access types chosen from the pop-ups, factors connected to a table
// set or a set of the template's factor list. Each is a step of the
// harness window; the model is the template's per-set lists, factors and
// cells.
struct TableModel {
  std::string templ;
  std::vector<std::string> table, sets, names, types, access, weights, list, listSets, cells;
};
TableModel tableModel;

std::vector<std::string> TableTokens(const char* sub) {
  EntryRef* table = LocateAttrib(Object(tableModel.templ), "FactorTable");
  return Tokens(sub ? (table ? LocateAttrib(table, sub) : nullptr) : table);
}
std::vector<std::string> TableCells() {
  EntryRef* dur = LocateAttrib(LocateAttrib(LocateAttrib(Object(tableModel.templ), "CrossingValues"), "Target"),
                               "Duration");
  std::vector<std::string> out;
  for (SInt16 i = 0; EntryRef* c = dur ? LocateIndexedAttrib(dur, i) : nullptr; i++) out.push_back(c->entry->name);
  return out;
}
void CheckTableModel() {
  EXPECT_EQ(TableTokens(nullptr), tableModel.table);
  EXPECT_EQ(TableTokens("Sets"), tableModel.sets);
  EXPECT_EQ(TableTokens("SetNames"), tableModel.names);
  EXPECT_EQ(TableTokens("Types"), tableModel.types);
  EXPECT_EQ(TableTokens("AccessTypes"), tableModel.access);
  EXPECT_EQ(TableTokens("BaseCellWeights"), tableModel.weights);
  // The template's own factor list: which factors it holds and that its
  // sets count them all; where the grid's adding puts a table factor in it
  // (a set of its own, left out of the crossing) is the grid tests' to check.
  EntryRef* list = LocateAttrib(Object(tableModel.templ), BuilderString(_str_FACTORS));
  std::vector<std::string> listed = Tokens(list), expected = tableModel.list;
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  long counted = 0;
  for (const std::string& n : Tokens(list ? LocateAttrib(list, "Sets") : nullptr)) counted += std::stol(n);
  EXPECT_EQ(counted, static_cast<long>(listed.size()));
  EXPECT_EQ(TableCells(), tableModel.cells);
}
WindowPtr OpenSetInfoOf(short set) {
  EntryRef* table = LocateAttrib(Object(tableModel.templ), "FactorTable");
  std::string name = tableModel.names[static_cast<size_t>(set)];
  OpenSetInfoDialog(table, name.data());
  WindowPtr wind = GetRefWindow(table, kSetInfoWindowCode, 0);
  EXPECT_NE(GetSetInfoData(wind), nullptr);
  return wind;
}
// Makes the template when it is gone and lets each set's window write its
// place once, outside any step.
bool PrepareTable(World& w) {
  if (tableModel.templ.empty() || !Object(tableModel.templ)) {
    tableModel = TableModel{};
    std::string name = "Table" + std::to_string(++w.counter), block = "TableTemplates";
    std::string listed = "LF" + std::to_string(w.counter), factors = "TableFactors";
    if (!AllocNewEntryInBlockWithDef(listed.data(), 1, factors.data(), nullptr)) return false;
    std::string def =
        "\r\tFactorTable: A B\r\t\tSets:> 1 1\r\t\tSetNames:> 1 2\r\t\tTypes:> Norm Norm\r"
        "\t\tAccessTypes:> Factor Factor\r\t\tBaseCellWeights:> 1 1\r\t\tA:> a1 a2\r\t\tB:> b1\r"
        "\tFactors: " + listed + "\r\t\tSets:> 1\r\t\tSetNames:> 1\r"
        "\tCrossingValues:\r\t\tTarget:>\r\t\t\tDuration:>> \r\t\t\t\t1_a1_:>>> 3\r\t\t\t\t2_b1_:>>> 4";
    if (!AllocNewEntryInBlockWithDef(name.data(), 1, block.data(), def.data())) return false;
    tableModel.templ = name;
  }
  // Undo and redo rows change the template behind the model's back.
  tableModel.table = TableTokens(nullptr);
  tableModel.sets = TableTokens("Sets");
  tableModel.names = TableTokens("SetNames");
  tableModel.types = TableTokens("Types");
  tableModel.access = TableTokens("AccessTypes");
  tableModel.weights = TableTokens("BaseCellWeights");
  EntryRef* list = LocateAttrib(Object(tableModel.templ), BuilderString(_str_FACTORS));
  tableModel.list = Tokens(list);
  tableModel.listSets = Tokens(list ? LocateAttrib(list, "Sets") : nullptr);
  tableModel.cells = TableCells();
  for (short s = 0; s < static_cast<short>(tableModel.names.size()); s++)
    if (WindowPtr wind = OpenSetInfoOf(s)) CloseSetInfoDialog(wind);
  // The partitions window's icons make the builder data of the factors
  // that are entries, outside any step.
  for (const std::string& f : tableModel.table)
    if (EntryRef* ref = Object(f)) GetIconNumber(ref, nullptr);
  return true;
}
bool CanSetInfo(const World&) { return true; }
Choice ChooseSetInfo(World& w) {
  Choice c;
  if (!PrepareTable(w)) return c;
  c.object = tableModel.templ;
  c.at = static_cast<short>(w.Below(tableModel.names.size()));
  c.name = "S" + std::to_string(++w.counter);
  c.type = w.Pick(std::vector<std::string>{"x", "2", "3", "7"});
  c.to = w.Pick(std::vector<short>{cross_Norm, cross_Latin, cross_Use, cross_UseReset});
  c.owner = std::to_string(w.Pick(std::vector<short>{access_Random, access_CycleRandom, access_BlockRandom,
                                                      access_Sequential, access_Factor}));
  // Which of the two fields, or of the two pop-ups.
  c.attr = w.Below(2) ? "first" : "second";
  return c;
}
// Runs `edit` on set `c.at`'s window, shown in front, as one step of the
// harness window; true when it made one.
template <typename Edit>
bool InSetInfo(World& w, const Choice& c, const char* step, Edit edit) {
  if (c.object.empty()) return false;
  const ZYMList last = undo_changes.list;
  StartScriptUndoable(w.window, step);
  WindowPtr wind = OpenSetInfoOf(c.at);
  if (wind) {
    SelectWindow(wind);
    PumpInput();
    edit(GetDialogFromWindow(wind));
    SetInfoBackground(wind);
    for (WindowPtr o = GetWindowList(); o;) {
      WindowPtr next = GetNextWindow(o);
      if (GetLatinSquarePartitionsRec(o)) CloseLatinSquarePartitions(o);
      o = next;
    }
    if (GetSetInfoData(wind)) CloseSetInfoDialog(wind);
  }
  EndScriptUndoable();
  return undo_changes.list != last && CanScriptUndo(w.window, nullptr);
}
// Presses pop-up `item` showing `current` and lets go over `choice`.
void ChooseFromPopUp(DialogPtr dial, short item, short current, short choice) {
  Rect r{};
  GetDItemRect(dial, item, &r);
  const Point press = GlobalPoint(dial, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 20)});
  const Point over{static_cast<short>(press.v + (choice - current) * 16), static_cast<short>(press.h + 10)};
  const UInt32 t = TickCount() + 2;
  modelInput->MouseDown(press, 0, t);
  modelInput->MoveMouse(over, t + 4);
  modelInput->MouseUp(over, t + 8);
  PumpInput();
}
bool ApplySetRename(World& w, const Choice& c) {
  return InSetInfo(w, c, "Rename", [&](DialogPtr dial) { TypeOver(dial, tsi_Name, c.name); });
}
void UpdateSetRename(World&, const Choice& c) {
  if (c.object.empty()) return;
  std::string& name = tableModel.names[static_cast<size_t>(c.at)];
  for (std::string& cell : tableModel.cells)
    if (cell.compare(0, name.size() + 1, name + "_") == 0) cell = c.name + cell.substr(name.size());
  name = c.name;
  CheckTableModel();
}
bool ApplySetWeight(World& w, const Choice& c) {
  return InSetInfo(w, c, "Weight", [&](DialogPtr dial) { TypeOver(dial, tsi_Weight, c.type); });
}
void UpdateSetWeight(World&, const Choice& c) {
  if (c.object.empty()) return;
  tableModel.weights[static_cast<size_t>(c.at)] = c.type == "x" ? "1" : c.type;
  CheckTableModel();
}
bool ApplySetCrossing(World& w, const Choice& c) {
  const short current = CrossingTypeFromString(tableModel.types[static_cast<size_t>(c.at)].c_str());
  return InSetInfo(w, c, "Crossing", [&](DialogPtr dial) { ChooseFromPopUp(dial, tsi_Crossing, current, c.to); });
}
void UpdateSetCrossing(World&, const Choice& c) {
  if (c.object.empty()) return;
  char word[64];
  StringFromCrossingType(word, c.to);
  tableModel.types[static_cast<size_t>(c.at)] = word;
  CheckTableModel();
}
bool ApplySetAccess(World& w, const Choice& c) {
  const short current = StringToTableAcessType(tableModel.access[static_cast<size_t>(c.at)].c_str());
  return InSetInfo(w, c, "AccessType", [&](DialogPtr dial) {
    ChooseFromPopUp(dial, tsi_Access, current, static_cast<short>(std::stoi(c.owner)));
  });
}
void UpdateSetAccess(World&, const Choice& c) {
  if (c.object.empty()) return;
  char word[64];
  TableAcessTypeToString(word, static_cast<short>(std::stoi(c.owner)));
  tableModel.access[static_cast<size_t>(c.at)] = word;
  CheckTableModel();
}
// A typed name or weight; a crossing or access choice.
bool ApplySetCommit(World& w, const Choice& c) {
  return c.attr == "first" ? ApplySetRename(w, c) : ApplySetWeight(w, c);
}
void UpdateSetCommit(World& w, const Choice& c) {
  if (c.attr == "first")
    UpdateSetRename(w, c);
  else
    UpdateSetWeight(w, c);
}
bool ApplySetPopUp(World& w, const Choice& c) {
  return c.attr == "first" ? ApplySetCrossing(w, c) : ApplySetAccess(w, c);
}
void UpdateSetPopUp(World& w, const Choice& c) {
  if (c.attr == "first")
    UpdateSetCrossing(w, c);
  else
    UpdateSetAccess(w, c);
}
// Connecting a fresh factor entry: `c.to` 0 joins table set `c.at`, 1
// joins the factor list's set.
Choice ChooseTableConnect(World& w) {
  Choice c = ChooseSetInfo(w);
  if (c.object.empty()) return c;
  c.name = "TF" + std::to_string(++w.counter);
  std::string block = "TableFactors";
  AllocNewEntryInBlockWithDef(c.name.data(), 1, block.data(), nullptr);
  c.to = static_cast<short>(w.Below(2));
  return c;
}
bool ApplyTableConnect(World& w, const Choice& c) {
  if (c.object.empty() || !Object(c.name)) return false;
  const short sets = static_cast<short>(tableModel.names.size());
  const short item = c.to == 0 ? static_cast<short>(4 + c.at) : static_cast<short>(4 + sets + 1);
  modelLater->At(TickCount() + 3, [item] {
    DialogPtr dial = GetDialogFromWindow(FrontWindow());
    DialogPopupRec* popup = GetDialogPopupRec(dial);
    if (!popup) return;
    const Point press = ItemCentre(dial, tc_PopUp);
    const Point over{static_cast<short>(press.v + (item - popup->current) * 16), press.h};
    const UInt32 t = TickCount() + 2;
    modelInput->MouseDown(press, 0, t);
    modelInput->MoveMouse(over, t + 4);
    modelInput->MouseUp(over, t + 8);
    modelInput->Click(ItemCentre(dial, tc_OK), 0, t + 20, 1);
  });
  const ZYMList last = undo_changes.list;
  StartScriptUndoable(w.window, "Connect");
  EXPECT_EQ(ConnectFactorToTable(Object(c.object), Object(c.name)), 1);
  EndScriptUndoable();
  return undo_changes.list != last && CanScriptUndo(w.window, nullptr);
}
void UpdateTableConnect(World&, const Choice& c) {
  if (c.object.empty()) return;
  if (c.to == 0) {
    short start = 0;
    for (short s = 0; s <= c.at; s++) start = static_cast<short>(start + std::stoi(tableModel.sets[static_cast<size_t>(s)]));
    tableModel.table.insert(tableModel.table.begin() + start, c.name);
    std::string& count = tableModel.sets[static_cast<size_t>(c.at)];
    count = std::to_string(std::stoi(count) + 1);
    const std::string prefix = tableModel.names[static_cast<size_t>(c.at)] + "_";
    for (std::string& cell : tableModel.cells)
      if (cell.compare(0, prefix.size(), prefix) == 0) cell += "__";
    // The grid's own adding also lists the factor among the template's
    // factors, in a set of its own that is left out of the crossing.
    if (std::find(tableModel.list.begin(), tableModel.list.end(), c.name) == tableModel.list.end()) {
      tableModel.list.push_back(c.name);
    }
  } else {
    tableModel.list.push_back(c.name);
    tableModel.listSets[0] = std::to_string(std::stoi(tableModel.listSets[0]) + 1);
  }
  CheckTableModel();
}

const Action kActions[] = {
    {"create", CanCreate, ChooseCreate, ApplyCreate, UpdateCreate},
    {"rename", CanRename, ChooseRename, ApplyRename, UpdateRename},
    {"retype", CanRetype, ChooseRetype, ApplyRetype, UpdateRetype},
    {"add attribute", CanAddField, ChooseAddField, ApplyAddField, UpdateAddField},
    {"delete attribute", CanEditField, ChooseDeleteField, ApplyDeleteField, UpdateDeleteField},
    {"move attribute", CanMoveField, ChooseTwoFields, ApplyMoveField, UpdateMoveField},
    {"swap attributes", CanMoveField, ChooseTwoFields, ApplySwapFields, UpdateSwapFields},
    {"change attribute", CanEditField, ChooseRenameField, ApplyRenameField, UpdateRenameField},
    {"paste attribute", CanPasteField, ChoosePasteField, ApplyPasteField, UpdatePasteField},
    {"connect", CanConnect, ChooseConnect, ApplyConnect, UpdateConnect},
    {"dismiss", CanDismiss, ChooseDismiss, ApplyDismiss, UpdateDismiss},
    {"trash", CanTrash, ChooseTrash, ApplyTrash, UpdateTrash},
    {"recover", CanRecover, ChooseRecover, ApplyRecover, UpdateRecover},
    {"check links", CanCheck, ChooseNothing, ApplyCheck, UpdateCheck},
    {"copy and paste", CanCopyPaste, ChooseCopyPaste, ApplyCopyPaste, UpdateCopyPaste},
    {"undo/redo", CanUndo, ChooseNothing, ApplyUndo, UpdateUndo},
    {"new pair", CanEditPairs, ChoosePairs, ApplyNewPair, UpdateNothing},
    {"clear pair", CanClearPair, ChooseClearPair, ApplyClearPair, UpdateNothing},
    {"window paste attribute", CanWindowPaste, ChooseWindowPaste, ApplyWindowPaste, UpdateAddField},
    {"window delete attribute", CanWindowField, ChooseWindowField, ApplyWindowDelete, UpdateDeleteField},
    {"window duplicate attribute", CanWindowField, ChooseWindowField, ApplyWindowDuplicate, UpdateWindowDuplicate},
    {"window default status", CanWindowField, ChooseWindowDefault, ApplyWindowDefault, UpdateNothing},
    {"view grid", CanViewGrid, ChooseViewGrid, ApplyViewGrid, UpdateNothing},
    {"trial new event", CanTrialNew, ChooseTrial, ApplyTrialNew, UpdateTrialNew},
    {"trial clear event", CanTrialClear, ChooseTrialClear, ApplyTrialClear, UpdateTrialClear},
    {"check device", CanEditPairs, ChooseCheckDevice, ApplyCheckDevice, UpdateNothing},
    {"new call", CanEditPairs, ChooseNewCall, ApplyNewCall, UpdateNothing},
    {"clear call", CanClearCall, ChooseClearCall, ApplyClearCall, UpdateNothing},
    {"cut call", CanClearCall, ChooseClearCall, ApplyCutCall, UpdateNothing},
    {"group rename", CanGroupWindow, ChooseGroupRename, ApplyGroupRename, UpdateKindRename},
    {"block rename", CanBlockWindow, ChooseBlockRename, ApplyBlockRename, UpdateKindRename},
    {"block list move", CanMoveBlocks, ChooseMoveBlocks, ApplyMoveBlocks, UpdateMoveBlocks},
    {"block list count", CanGroupWindow, ChooseGroupCount, ApplyGroupCount, UpdateNothing},
    {"block count", CanBlockWindow, ChooseBlockCount, ApplyBlockCount, UpdateNothing},
    {"duration switch", CanBlockWindow, ChooseBlockWindow, ApplyDurationSwitch, UpdateNothing},
    {"trial weight", CanEditWeight, ChooseEditWeight, ApplyEditWeight, UpdateNothing},
    {"mode toggle", CanCheck, ChooseModeToggle, ApplyModeToggle, UpdateNothing},
    {"block list new", CanGroupWindow, ChooseGroupNew, ApplyGroupNew, UpdateNew},
    {"block new", CanBlockWindow, ChooseBlockNew, ApplyBlockNew, UpdateNew},
    {"layout duplicate", CanLayoutDuplicate, ChooseLayoutDuplicate, ApplyLayoutDuplicate, UpdateLayoutDuplicate},
    {"factor new level", CanEditFactor, ChooseFactorEdit, ApplyNewLevel, UpdateNewLevel},
    {"factor delete level", CanDeleteLevel, ChooseFactorEdit, ApplyDeleteLevel, UpdateDeleteLevel},
    {"factor move level", CanDeleteLevel, ChooseFactorEdit, ApplyMoveLevel, UpdateMoveLevel},
    {"factor paste value", CanPasteValue, ChooseFactorEdit, ApplyPasteValue, UpdatePasteValue},
    {"factor weight", CanDeleteLevel, ChooseFactorEdit, ApplyWeight, UpdateWeight},
    {"factor paste attribute", CanEditFactor, ChooseFactorEdit, ApplyPasteAttribute, UpdatePasteAttribute},
    {"file factor move field", CanEditFields, ChooseFieldEdit, ApplyMoveFileField, UpdateMoveFieldColumn},
    {"file factor delete field", CanEditFields, ChooseFieldEdit, ApplyDeleteFileField, UpdateDeleteFileField},
    {"subject info add", CanSubInfo, ChooseSubInfoAdd, ApplySubInfoAdd, UpdateNothing},
    {"subject info mark", CanSubInfoRow, ChooseSubInfoMark, ApplySubInfoMark, UpdateNothing},
    {"subject info delete", CanSubInfoRow, ChooseSubInfoMark, ApplySubInfoDelete, UpdateNothing},
    {"times drag", CanTimesDrag, ChooseTimesDrag, ApplyTimesDrag, UpdateTimesDrag},
    {"stimulus new", CanStimulusNew, ChooseStimulusNew, ApplyStimulusNew, UpdateStimulusNew},
    {"stimulus delete", CanStimulusDelete, ChooseStimulusDelete, ApplyStimulusDelete, UpdateStimulusDelete},
    {"stimulus connect", CanStimulusConnect, ChooseStimulusConnect, ApplyStimulusConnect, UpdateStimulusConnect},
    {"event rename", CanEventRename, ChooseEventRename, ApplyEventRename, UpdateEventRename},
    {"trial info field", CanTrialClear, ChooseTrialEventEdit, ApplyInfoField, OpenedTrial},
    {"trial bar drag", CanTrialClear, ChooseTrialEventEdit, ApplyTrialDrag, OpenedTrial},
    {"trial link", CanTrialLink, ChooseTrialLink, ApplyTrialLink, OpenedTrial},
    {"grouping add criterion", CanGroupingItem, ChooseGroupingItem, ApplyGroupingAdd, UpdateGrouping},
    {"grouping remove criterion", CanGroupingCriterion, ChooseGroupingCriterion, ApplyGroupingRemove, UpdateGrouping},
    {"grouping modulo", CanGroupingCriterion, ChooseGroupingCriterion, ApplyGroupingModulo, UpdateGrouping},
    {"grouping notify", CanGrouping, ChooseGrouping, ApplyGroupingNotify, UpdateGrouping},
    {"grouping warning", CanGrouping, ChooseGroupingWarning, ApplyGroupingWarning, UpdateGrouping},
    {"single factor new level", CanEditSingle, ChooseSingleEdit, ApplySingleNewLevel, UpdateSingleNewLevel},
    {"single factor delete level", CanDeleteSingle, ChooseSingleEdit, ApplySingleDeleteLevel,
     UpdateSingleDeleteLevel},
    {"single factor paste value", CanDeleteSingle, ChooseSingleEdit, ApplySinglePasteValue, UpdateSinglePasteValue},
    {"plain factor move level", CanChangePlain, ChoosePlainEdit, ApplyPlainMoveLevel, UpdatePlainMoveLevel},
    {"plain factor paste value", CanEditPlain, ChoosePlainEdit, ApplyPlainPasteValue, UpdatePlainPasteValue},
    {"plain factor new level", CanEditPlain, ChoosePlainEdit, ApplyPlainNewLevel, UpdatePlainNewLevel},
    {"set info commit", CanSetInfo, ChooseSetInfo, ApplySetCommit, UpdateSetCommit},
    {"set info pop-up", CanSetInfo, ChooseSetInfo, ApplySetPopUp, UpdateSetPopUp},
    {"table connect", CanSetInfo, ChooseTableConnect, ApplyTableConnect, UpdateTableConnect},
    {"data file OK", CanSubInfoRow, ChooseSubInfoMark, ApplyDatafileOK, UpdateNothing},
    {"data file cancel", CanSubInfoRow, ChooseSubInfoMark, ApplyDatafileCancel, UpdateNothing},
};

// The pieces and the steps each runs.
constexpr int kPieces = 10;
constexpr int kStepsPerPiece = 100;

struct BuilderModelTest : BuilderTest, testing::WithParamInterface<int> {
  // Owner shares held across the whole reference pool.
  static long Shares() {
    long total = 0;
    for (EntryRefZone* z = refZone; z; z = z->next)
      for (SInt16 i = 0; i < z->end; i++)
        if (!z->slots[i].b.free) total += z->slots[i].keep;
    return total;
  }
  static Strings Present(const std::string& path) { return Ref(path) ? Values(path) : Strings{}; }
  // The builder data and the objects' links as the model sees them.
  static Model Read(const Model& like) {
    Model m;
    for (const std::string& type : kListedTypes) {
      for (const std::string& n : Present("BuilderData>>" + ListName(type))) m.lists[type].push_back(n);
      if (m.lists[type].empty()) m.lists.erase(type);
    }
    for (const std::string& n : Present("BuilderData>>" + std::string(BuilderString(_str_TRASH)))) m.trash.insert(n);
    if (Strings groups = Present(std::string(kExperiment) + ">>" + BuilderString(_str_GROUPS)); !groups.empty())
      m.below[kExperiment][BuilderString(_str_GROUPS)] = groups;
    for (const auto& [name, type] : like.typeOf) {
      const Strings recorded = Present("BuilderData>>" + name + ">>ObjectType");
      m.typeOf[name] = recorded.empty() ? "<none>" : recorded[0];
      for (const LinkKind& k : kLinkKinds)
        if (Strings items = Present(name + ">>" + BuilderString(k.attrSlot)); !items.empty())
          m.below[name][BuilderString(k.attrSlot)] = items;
      const Strings owners = Present("BuilderData>>" + name + ">>" + BuilderString(_str_LINKS));
      if (!like.trash.contains(name) && !owners.empty()) m.links[name] = {owners.begin(), owners.end()};
      // A definition is the first token after each ";".
      bool first = true;
      for (const std::string& t : Present("BuilderData>>" + name + ">>" + FieldList())) {
        if (t == ";") first = true;
        else if (first) m.fields[name].push_back(t), first = false;
      }
    }
    return m;
  }
  // The model as text, so that a difference reads plainly.
  static std::string Show(const Model& m) {
    std::string out;
    auto list = [&](const std::vector<std::string>& v) {
      for (const std::string& n : v) out += " " + n;
    };
    for (const auto& [name, type] : m.typeOf) out += name + ": " + type + "\n";
    for (const auto& [type, names] : m.lists) out += "list " + type + ":", list(names), out += "\n";
    for (const auto& [owner, attrs] : m.below)
      for (const auto& [attr, items] : attrs) out += owner + ">>" + attr + ":", list(items), out += "\n";
    out += "trash:", list({m.trash.begin(), m.trash.end()}), out += "\n";
    for (const auto& [name, owners] : m.links)
      out += name + " links:", list({owners.begin(), owners.end()}), out += "\n";
    for (const auto& [name, defs] : m.fields) out += name + " fields:", list(defs), out += "\n";
    return out;
  }
  // Every registered window's idle procedure, once.
  static void IdlePass() {
    std::vector<WindowPtr> all;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) all.push_back(w);
    for (WindowPtr w : all)
      if (WindowProcRec* rec = WindowProcs(w); rec && rec->NeedTimeProc) rec->NeedTimeProc(w);
  }
};

TEST_P(BuilderModelTest, RandomActionsAgreeWithTheModelAndUndoExactly) {
  const int piece = GetParam();
  unsigned seed = 20261227;
  if (const char* given = std::getenv("MENTOVA_MODEL_SEED"))
    seed = static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  seed += static_cast<unsigned>(piece);
  std::cout << "builder model seed " << seed << " (piece " << piece << " of " << kPieces << ")\n";
  RecordProperty("seed", std::to_string(seed));
  // This piece's rows: every kPieces-th row of the table.
  const auto mine = [piece](const Action* a) { return (a - kActions) % kPieces == piece; };

  // The starting script: a few objects made by the builder, each object and
  // type list read once, saved and opened again as the program would.
  ReadAvailableQorExtensions();
  ReadDesignerConfiguration();
  orphansToDesk = 0;
  OpenLines({"Experiments:: Exp", "Exp:: 1", "SubjectNumAndGroup:: x"});
  CurrentInChange = 1;
  std::strcpy(currentExperimentName, "Exp");
  modelInput = input.get();
  modelLater = later.get();
  World w;
  w.rng.seed(seed);
  w.window = kHarnessWindow;
  w.saved = [this] { return Saved(); };
  for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
           {"Block1", "Block"}, {"Trial1", "TrialType"}, {"Group1", "Group"}, {"Block2", "Block"},
           {"Cue", "Event"}, {"Target", "Event"}}) {
    std::string n = name;
    ASSERT_NE(CreateNewNamedObject(n.data(), type.c_str(), nullptr, 0), nullptr);
    w.model.typeOf[name] = type;
    w.model.lists[type].push_back(name);
  }
  // A group holding two blocks, the first holding a trial type of two
  // events, so that the structure and trial windows have rows from the
  // start.
  for (const auto& [owner, slot, item] : std::vector<std::tuple<std::string, int, std::string>>{
           {"Group1", _str_BLOCKS, "Block1"},
           {"Group1", _str_BLOCKS, "Block2"},
           {"Block1", _str_TRIAL_TYPES, "Trial1"},
           {"Trial1", _str_EVENTS, "Cue"},
           {"Trial1", _str_EVENTS, "Target"}}) {
    std::string attr = BuilderString(slot);
    ASSERT_EQ(StandardConnectObject(Object(owner), Object(item), attr.data()), 1);
    w.model.below[owner][attr].push_back(item);
  }
  for (const std::string& type : kListedTypes) LocateDataEntry(ListName(type).c_str());
  for (const std::string& name : w.Objects()) GetIconNumber(Object(name), nullptr);
  LocateDataEntry(BuilderString(_str_TRASH));
  LocateDataEntry("Desk");
  CheckLinksCommand();
  seen().clear();
  ASSERT_EQ(SaveConfig(), 0);
  Close(opened.back());
  ASSERT_NE(Open("main.txt"), nullptr);
  const long sharesAtStart = Shares();

  std::map<std::string, int> ran;
  for (int step = 0; step < kStepsPerPiece; step++) {
    std::vector<const Action*> ready;
    for (const Action& a : kActions)
      if (a.can(w)) ready.push_back(&a);
    // A row of this piece's share that has not run yet goes first; else,
    // on three steps in four, one of the others that has not, since many
    // rows can run only after others made what they work on.
    std::vector<const Action*> fresh, freshMine;
    for (const Action* a : ready)
      if (!ran[a->name]) (mine(a) ? freshMine : fresh).push_back(a);
    if (!freshMine.empty()) ready = freshMine;
    else if (step % 4 != 3 && !fresh.empty()) ready = fresh;
    const Action& action = *w.Pick(ready);
    SCOPED_TRACE(std::string("step ") + std::to_string(step) + " " + action.name + " seed " + std::to_string(seed));
    ran[action.name]++;
    CloseStructureWindows(w);
    const Choice choice = action.choose(w);
    const std::string before = Saved();
    const Model modelBefore = w.model;
    const bool isStep = action.apply(w, choice);
    action.update(w, choice);
    ASSERT_EQ(Show(Read(w.model)), Show(w.model.Derived()))
        << "after " << action.name << " " << choice.owner << " " << choice.object << " " << choice.name;
    const std::string after = Saved();
    IdlePass();
    ASSERT_EQ(Saved(), after) << "an idle pass changed the script";
    if (!isStep) {
      // A change made outside any step (the link check's repairs) stays
      // when the step before it is undone: the two sides kept of that step
      // no longer tell what an undo gives.
      if (action.update != UpdateUndo && !(w.model == modelBefore)) w.hasStep = false;
      continue;
    }
    w.stepBefore = modelBefore;
    w.stepAfter = w.model;
    w.hasStep = true;
    ASSERT_EQ(CanScriptUndo(w.window, nullptr), 1);
    DoScriptUndo(w.window);
    ASSERT_EQ(Saved(), before) << "undo gives the text before the step";
    DoScriptUndo(w.window);
    ASSERT_EQ(Saved(), after) << "redo gives the text after it";
  }
  for (const Action& a : kActions)
    if (mine(&a)) {
      EXPECT_GT(ran[a.name], 0) << a.name << " never ran";
    }

  for (ObjectWindowRec& row : objProcRecs)
    if (row.wind) CloseBuildObject(row.wind);
  ClosePairsWindows(w);
  CloseFieldsWindows(w);
  CloseEditorWindows(w);
  CloseStructureWindows(w);
  if (groupInfo) CloseGroupInfo(groupInfo);
  ClearScriptUndo();
  EXPECT_EQ(Shares(), sharesAtStart) << "every share taken was given back";
  CurrentInChange = 0;
  currentExperimentName[0] = 0;
  ForgetDesignerConfiguration();
}

INSTANTIATE_TEST_SUITE_P(Piece, BuilderModelTest, testing::Range(0, kPieces));

}  // namespace
