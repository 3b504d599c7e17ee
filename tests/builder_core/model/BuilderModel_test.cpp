// The builder model test: 300 seeded random builder actions on a script
// the program saved after reading every object once. After each action the
// builder data agrees with the model; an idle pass changes nothing; an
// action that is an undo step undoes to the text saved before it, byte for
// byte, and redoes to the text after it. At the end, with every window
// closed and the step forgotten, the reference pool holds as many shares as
// at the start. The seed is printed; MENTOVA_MODEL_SEED sets another.
#include <cstdlib>
#include <iostream>

#include "BuilderModel.h"
#include "builder_core/entry/BuilderTestSupport.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_layout/actions/ConditionActionWindow.h"
#include "builder_layout/structure/StructureObjects.h"
#include "foundations/messages/WindowRegistry.h"
#include "script/read/EntryRefs.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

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
bool CanRename(const World& w) { return !w.model.typeOf.empty(); }
Choice ChooseRename(World& w) {
  Choice c;
  c.object = w.Pick(w.Objects());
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
}

// Retype: an object moves to another type's list and records its new type.
bool CanRetype(const World& w) { return !w.model.typeOf.empty(); }
Choice ChooseRetype(World& w) {
  Choice c;
  c.object = w.Pick(w.Objects());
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

// Undo or redo from the Edit menu: the model flips to the step's other side.
bool CanUndo(const World& w) { return w.hasStep && CanScriptUndo(w.window, nullptr); }
Choice ChooseNothing(World&) { return {}; }
bool ApplyUndo(World& w, const Choice&) {
  DoScriptUndo(w.window);
  return false;
}
void UpdateUndo(World& w, const Choice&) { w.model = builder_undo::redo_mode ? w.stepBefore : w.stepAfter; }

// Connect: a block goes under a group, or a trial type under a block, by
// the structure kinds' connect procedure; the type lists stay as they are.
bool CanConnect(const World& w) {
  auto has = [&](const char* type) { return w.model.lists.count(type) && !w.model.lists.at(type).empty(); };
  return (has("Group") && has("Block")) || (has("Block") && has("TrialType"));
}
Choice ChooseConnect(World& w) {
  Choice c;
  auto has = [&](const char* type) { return w.model.lists.count(type) && !w.model.lists.at(type).empty(); };
  const bool blockInGroup = has("Group") && has("Block") && (!has("TrialType") || w.Below(2) == 0);
  c.object = w.Pick(w.model.lists[blockInGroup ? "Group" : "Block"]);
  c.type = blockInGroup ? "Block" : "TrialType";
  c.name = w.Pick(w.model.lists[c.type]);
  return c;
}
bool ApplyConnect(World& w, const Choice& c) {
  StartScriptUndoable(w.window, "Connect");
  std::string type = c.type;
  const short linked = c.type == "Block" ? ConnectToGroup(Object(c.object), Object(c.name), type.data())
                                         : ConnectToBlock(Object(c.object), Object(c.name), type.data());
  EndScriptUndoable();
  return linked == 1;
}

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

// Later builder areas add their actions here, one row each.
const Action kActions[] = {
    {"create", CanCreate, ChooseCreate, ApplyCreate, UpdateCreate},
    {"rename", CanRename, ChooseRename, ApplyRename, UpdateRename},
    {"retype", CanRetype, ChooseRetype, ApplyRetype, UpdateRetype},
    {"undo/redo", CanUndo, ChooseNothing, ApplyUndo, UpdateUndo},
    {"connect", CanConnect, ChooseConnect, ApplyConnect, UpdateNothing},
    {"new pair", CanEditPairs, ChoosePairs, ApplyNewPair, UpdateNothing},
    {"clear pair", CanClearPair, ChooseClearPair, ApplyClearPair, UpdateNothing},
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
  // The builder data as the model sees it.
  static Model Read(const Model& like) {
    Model m;
    for (const std::string& type : kTypes) {
      for (const std::string& n : Values("BuilderData>>" + ListName(type))) m.lists[type].push_back(n);
      if (m.lists[type].empty()) m.lists.erase(type);
    }
    for (const auto& [name, type] : like.typeOf) {
      const Strings recorded = Values("BuilderData>>" + name + ">>ObjectType");
      m.typeOf[name] = recorded.empty() ? "<none>" : recorded[0];
    }
    return m;
  }
  static Model Trimmed(Model m) {
    std::erase_if(m.lists, [](const auto& kv) { return kv.second.empty(); });
    return m;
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
  OpenLines({"Experiments:: Exp", "Exp:: 1"});
  World w;
  w.rng.seed(seed);
  w.window = kHarnessWindow;
  for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
           {"Block1", "Block"}, {"Trial1", "TrialType"}, {"Group1", "Group"}}) {
    std::string n = name;
    ASSERT_NE(CreateNewNamedObject(n.data(), type.c_str(), nullptr, 0), nullptr);
    w.model.typeOf[name] = type;
    w.model.lists[type].push_back(name);
  }
  for (const std::string& type : kTypes) LocateDataEntry(ListName(type).c_str());
  for (const std::string& name : w.Objects()) GetIconNumber(Object(name), nullptr);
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
    ASSERT_EQ(Read(w.model), Trimmed(w.model)) << "after " << action.name << " " << choice.object << " " << choice.name;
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
}

}  // namespace
