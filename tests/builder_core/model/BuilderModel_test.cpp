// The builder model test: 300 seeded random builder actions on a script
// the program saved after reading every object once. After each action the
// builder data agrees with the model; an idle pass changes nothing; an
// action that is an undo step undoes to the text saved before it, byte for
// byte, and redoes to the text after it. At the end, with every window
// closed and the step forgotten, the reference pool holds as many shares as
// at the start. The seed is printed; MENTOVA_MODEL_SEED sets another.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "BuilderModel.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/BuilderTestSupport.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/tree/LinkCheck.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_factors/factor/FactorEditing.h"
#include "builder_factors/factor/FactorWindowLists.h"
#include "builder_factors/factor/FileFactorWindow.h"
#include "builder_core/tree/DefinitionTexts.h"
#include "builder_layout/actions/ConditionActionWindow.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_factors/forms/FormTokens.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/clipboard/Scrap.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/services/ShellServices.h"
#include "foundations/lists/StringUtils.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/windows/RefWindows.h"

namespace {

using builder_model::Action;
using builder_model::Choice;
using builder_model::Model;
using builder_model::World;

const std::vector<std::string> kTypes = {"Group", "Block", "TrialType", "Event", "Factor"};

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
const LinkKind kLinkKinds[] = {
    {"Group", _str_BLOCKS, "Block"}, {"Block", _str_TRIAL_TYPES, "TrialType"}, {"TrialType", _str_EVENTS, "Event"}};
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

// Later builder areas add their actions here, one row each.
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
    {"factor new level", CanEditFactor, ChooseFactorEdit, ApplyNewLevel, UpdateNewLevel},
    {"factor delete level", CanDeleteLevel, ChooseFactorEdit, ApplyDeleteLevel, UpdateDeleteLevel},
    {"factor move level", CanDeleteLevel, ChooseFactorEdit, ApplyMoveLevel, UpdateMoveLevel},
    {"factor paste value", CanPasteValue, ChooseFactorEdit, ApplyPasteValue, UpdatePasteValue},
    {"factor weight", CanDeleteLevel, ChooseFactorEdit, ApplyWeight, UpdateWeight},
    {"factor paste attribute", CanEditFactor, ChooseFactorEdit, ApplyPasteAttribute, UpdatePasteAttribute},
    {"file factor move field", CanEditFields, ChooseFieldEdit, ApplyMoveFileField, UpdateMoveFieldColumn},
    {"file factor delete field", CanEditFields, ChooseFieldEdit, ApplyDeleteFileField, UpdateDeleteFileField},
};

struct BuilderModelTest : BuilderTest {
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
    for (const std::string& type : kTypes) {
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

TEST_F(BuilderModelTest, RandomActionsAgreeWithTheModelAndUndoExactly) {
  unsigned seed = 20261227;
  if (const char* given = std::getenv("MENTOVA_MODEL_SEED"))
    seed = static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  std::cout << "builder model seed " << seed << "\n";
  RecordProperty("seed", std::to_string(seed));

  // The starting script: a few objects made by the builder, each object and
  // type list read once, saved and opened again as the program would.
  ReadAvailableQorExtensions();
  ReadDesignerConfiguration();
  orphansToDesk = 0;
  OpenLines({"Experiments:: Exp", "Exp:: 1"});
  CurrentInChange = 1;
  std::strcpy(currentExperimentName, "Exp");
  World w;
  w.rng.seed(seed);
  w.window = kHarnessWindow;
  w.saved = [this] { return Saved(); };
  for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
           {"Block1", "Block"}, {"Trial1", "TrialType"}, {"Group1", "Group"}}) {
    std::string n = name;
    ASSERT_NE(CreateNewNamedObject(n.data(), type.c_str(), nullptr, 0), nullptr);
    w.model.typeOf[name] = type;
    w.model.lists[type].push_back(name);
  }
  for (const std::string& type : kTypes) LocateDataEntry(ListName(type).c_str());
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
  for (int step = 0; step < 300; step++) {
    std::vector<const Action*> ready;
    for (const Action& a : kActions)
      if (a.can(w)) ready.push_back(&a);
    const Action& action = *w.Pick(ready);
    SCOPED_TRACE(std::string("step ") + std::to_string(step) + " " + action.name + " seed " + std::to_string(seed));
    ran[action.name]++;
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
    if (!isStep) continue;
    w.stepBefore = modelBefore;
    w.stepAfter = w.model;
    w.hasStep = true;
    ASSERT_EQ(CanScriptUndo(w.window, nullptr), 1);
    DoScriptUndo(w.window);
    ASSERT_EQ(Saved(), before) << "undo gives the text before the step";
    DoScriptUndo(w.window);
    ASSERT_EQ(Saved(), after) << "redo gives the text after it";
  }
  for (const Action& a : kActions) EXPECT_GT(ran[a.name], 0) << a.name << " never ran";

  for (ObjectWindowRec& row : objProcRecs)
    if (row.wind) CloseBuildObject(row.wind);
  ClosePairsWindows(w);
  ClearScriptUndo();
  EXPECT_EQ(Shares(), sharesAtStart) << "every share taken was given back";
  CurrentInChange = 0;
  currentExperimentName[0] = 0;
  ForgetDesignerConfiguration();
}

}  // namespace
