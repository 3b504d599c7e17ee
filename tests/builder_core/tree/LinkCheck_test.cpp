// The experiment-tree walk and the link check's repairs.
#include <optional>

#include "TreeFixture.h"
#include "builder_core/entry/SBxStrings.h"

namespace {

using tree_test::Strings;
using LinkCheckTest = tree_test::TreeTest;

// A tree with no builder data entry at all: everything the check knows it
// reads from the script.
const Strings kBareTree = {
    "Exp::",  "\tGroups: G", "\tFactors: FE",
    "G::",    "\tBlocks: B1",
    "B1::",   "\tTrialTypes: T1",
    "T1::",   "\tEvents: E", "\tFactors: F",
    "E::",    "\tStimuli: S",
    "S:: x",
    "F::",    "\tLevels: L1 L2",
    "L1::",   "\tDur: 100", "\tListFile: f.txt",
    "L2::",   "\tDur: 200", "\tColor: red",
    "FE::",   "\tIsList: true", "\tItems: a b",
};

// One call of the visitor. The parent is "-" where there is none, and next is the stage at which
// the walk will look for the item's own children.
struct Visit {
  std::string parent, item, type;
  short next;
};

std::vector<Visit>& Visits() {
  // The list lives as long as the program, so a test that reads Order must clear it first.
  static std::vector<Visit> v;
  return v;
}

// CheckAllLinks hands over the children it finds, and the visitor goes deeper by calling it again
// with itself. Recording before that call puts a parent ahead of its children. The result is
// passed up unchanged, since 0 stops the walk.
short Record(EntryRef* parent, EntryRef* item, short next, char* type, VersionMarker** vm) {
  char a[kEntryNameBufferSize], b[kEntryNameBufferSize];
  // The type is copied into a std::string, so the walk must give its visitor a type that is not
  // null.
  Visits().push_back({parent && GetEntryName(a, parent) ? a : "-", GetEntryName(b, item) ? b : "?", type, next});
  return CheckAllLinks(item, next, type, Record, Record, vm);
}

// Writes the visits as name and stage, so one string comparison checks both the order and the
// stage reached.
std::string Order() {
  std::string out;
  for (const Visit& v : Visits()) out += v.item + "(" + std::to_string(v.next) + ") ";
  return out;
}

TEST_F(LinkCheckTest, TheWalkVisitsStructureBeforeFactors) {
  OpenTree(kBareTree);
  Visits().clear();
  // With the switch off the walk just reads the tree; the last check confirms that no builder data
  // came into being.
  check_object_links = 0;
  EXPECT_EQ(CheckAllLinks(nullptr, chk_Exp, nullptr, Record, Record, nullptr), 1);
  // The walk goes depth first. Under T1 it follows the event E to S before turning to the factor F
  // with its levels, and the experiment's own factor FE waits until the whole branch of G is done.
  EXPECT_EQ(Order(), "Exp(1) G(3) B1(5) T1(7) E(9) S(10) F(11) L1(12) L2(12) FE(11) ");
  EXPECT_EQ(Ref("BuilderData>>G"), nullptr) << "without the switch nothing is repaired";
}

TEST_F(LinkCheckTest, TheWalkRecordsTheVersionsItRead) {
  OpenTree(kBareTree);
  check_object_links = 0;
  VersionMarker* vm = nullptr;
  CheckAllLinks(nullptr, chk_Exp, nullptr, Record, Record, &vm);
  ASSERT_NE(vm, nullptr);
  EXPECT_TRUE(SameVersions(vm));
  // Adds to a list four levels below the experiment, which shows that the markers cover what was
  // read on the way and not just the top.
  AddATok(Ref("E>>Stimuli"), -1, 0, W("S"));
  EXPECT_FALSE(SameVersions(vm)) << "a link list deep in the tree changed";
  // The markers belong to the caller, who has to release them.
  ReleaseVersionMarkers(&vm);
}

// B names SB as its block again, so without a check of the path the two would lead to each other
// without end. SB has both blocks and trial types; the blocks are followed and the trial types
// passed over.
TEST_F(LinkCheckTest, ASuperBlockIsWalkedThroughItsBlocksAndALoopOnce) {
  OpenTree({"Exp::", "\tBlocks: SB", "SB::", "\tBlocks: B", "\tTrialTypes: T", "B::", "\tBlocks: SB", "T:: x"});
  Visits().clear();
  check_object_links = 0;
  EXPECT_EQ(CheckAllLinks(nullptr, chk_Exp, nullptr, Record, Record, nullptr), 1);
  EXPECT_EQ(Order(), "Exp(1) SB(5) B(5) ") << "T is not walked; SB below B is on the path";
}

// A list emptied by removing its last row stays as an empty attribute; the
// walk goes on to the next kind as if it were missing, so what hangs below
// is still checked, dismissed and recovered.
TEST_F(LinkCheckTest, AnEmptyLinkListIsWalkedAsMissing) {
  const Strings tree = {"Exp::", "\tGroups:", "\tBlocks: B", "B::", "\tBlocks:", "\tTrialTypes: T", "T:: x",
                        "BuilderData::", "\tB:", "\t\tObjectType:> Block", "\t\tLinks:> Exp",
                        "\tT:", "\t\tObjectType:> TrialType", "\t\tLinks:> B", "\tTrash:"};
  OpenTree(tree);
  Visits().clear();
  check_object_links = 0;
  EXPECT_EQ(CheckAllLinks(nullptr, chk_Exp, nullptr, Record, Record, nullptr), 1);
  EXPECT_EQ(Order(), "Exp(1) B(5) T(7) ");
  // The first walk ran without repairs; trashing and recovering below need the link check switched
  // on.
  check_object_links = 1;
  TrashBuilderEntry(Ref("B"));
  EXPECT_EQ(Data("Trash"), (Strings{"B", "T"})) << "T hung only on B";
  RemoveFromTrash(Ref("B"));
  EXPECT_EQ(Data("Trash"), Strings{});
  // Recovering B walks past its empty block list to T, which leaves the trash as well and has its
  // back-link to B.
  EXPECT_EQ(Data("T>>Links"), (Strings{"B"}));
}

short StopAtB1(EntryRef* parent, EntryRef* item, short next, char* type, VersionMarker** vm) {
  char name[kEntryNameBufferSize];
  // Returns before recording, so B1 itself does not show in Order.
  if (std::string(GetEntryName(name, item)) == "B1") return 0;
  // Record would walk on by itself. Passing chk_FinalEnd, which shows as 14 in Order, leaves it
  // nothing to descend into; with the real stage it would visit B1 through its own visitor and
  // miss the stop.
  Record(parent, item, chk_FinalEnd, type, vm);
  return CheckAllLinks(item, next, type, StopAtB1, StopAtB1, vm);
}

TEST_F(LinkCheckTest, AVisitorStopsTheWalk) {
  OpenTree(kBareTree);
  check_object_links = 0;
  Visits().clear();
  EXPECT_EQ(CheckAllLinks(nullptr, chk_Exp, nullptr, StopAtB1, StopAtB1, nullptr), 0);
  EXPECT_EQ(Order(), "Exp(14) G(14) ") << "nothing after B1, the experiment's factors neither";
  CurrentInChange = 0;
  // A null start means the current experiment. With its name emptied the walk has nowhere to begin
  // and returns 0, the same answer as for a stopped walk.
  currentExperimentName[0] = 0;
  EXPECT_EQ(CheckAllLinks(nullptr, chk_Exp, nullptr, Record, Record, nullptr), 0) << "no current experiment";
}

// Runs the check three times: on a script without builder data, on its own result, and after that
// data is deleted. The first and third must build the same lists, and the second must change
// nothing.
TEST_F(LinkCheckTest, TheFullCheckRebuildsTheDataEntryAndCountsItsRepairs) {
  OpenTree(kBareTree);
  EXPECT_EQ(CheckLinksCommand(), 1);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, BuilderString(_msg_SOME_OBJ_RELINK));
  EXPECT_EQ(seen()[0].icon, 1);
  EXPECT_EQ(warnBeforeLinking, 0);

  struct Expect {
    std::string path;
    Strings values;
  };
  // Both levels of F have Dur, but it is defined once, followed by Color from L2. FE keeps its
  // values in its own Items list, and its IsList gets no definition.
  const Expect expected[] = {
      {"Groups In Script", {"G"}},      {"Blocks In Script", {"B1"}},  {"TrialTypes In Script", {"T1"}},
      {"Events In Script", {"E"}},      {"Stimuli In Script", {"S"}},  {"Factors In Script", {"F", "FE"}},
      {"Levels In Script", {"L1", "L2"}},
      {"Exp>>ObjectType", {"Experiment"}}, {"G>>ObjectType", {"Group"}}, {"S>>ObjectType", {"Stimulus"}},
      {"FE>>ObjectType", {"Factor"}},   {"L2>>ObjectType", {"Level"}},
      {"G>>Links", {"Exp"}},            {"B1>>Links", {"G"}},          {"S>>Links", {"E"}},
      {"F>>Links", {"T1"}},             {"L1>>Links", {"F"}},          {"FE>>Links", {"Exp"}},
      // The levels' attributes get definitions; "ListFile" is none.
      {"F>>FactorAttribs", {"Dur", "Text", "Stimulus", ";", "Color", "Text", "Stimulus"}},
      {"FE>>FactorAttribs", {"Items", "Text", "Stimulus"}},
  };
  for (const Expect& e : expected) EXPECT_EQ(RefNames(e.path), e.values) << e.path;

  seen().clear();
  EXPECT_EQ(CheckLinksCommand(), 1);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, BuilderString(_msg_NO_OBJ_RELINK)) << "nothing left to repair";
  // A check that added without looking would show up here as doubled names.
  for (const Expect& e : expected) EXPECT_EQ(RefNames(e.path), e.values) << e.path << " after the second check";

  DeleteEntry(W("BuilderData"));
  seen().clear();
  CheckLinksCommand();
  EXPECT_EQ(seen()[0].text, BuilderString(_msg_SOME_OBJ_RELINK));
  for (const Expect& e : expected) EXPECT_EQ(RefNames(e.path), e.values) << e.path << " rebuilt";
}

// B is listed as trash and flagged so, yet the experiment still links to it, and the link wins.
// The flag is set to false and not removed.
TEST_F(LinkCheckTest, ALinkedObjectLeavesTheTrash) {
  OpenTree({"Exp::", "\tBlocks: B", "B:: x", "BuilderData::", "\tB:", "\t\tObjectType:> Block", "\t\tInTrash:> true",
            "\tTrash: B"});
  EXPECT_EQ(CheckLinksCommand(), 1);
  EXPECT_EQ(seen()[0].text, BuilderString(_msg_SOME_OBJ_RELINK));
  EXPECT_EQ(Data("Trash"), Strings{});
  EXPECT_EQ(Data("B>>InTrash"), (Strings{"false"}));
  EXPECT_EQ(ObjectStillHere(Ref("B")), 1);
}

TEST_F(LinkCheckTest, OneObjectsCheckSaysWhetherItAddedAListingOrABackLink) {
  OpenLines({"F::", "\tLevels: L", "L:: x"});
  // One call fills three places: the listing of levels, the back-link to F and the object type.
  EXPECT_NE(CheckObjectLinks(Ref("L"), W("Level"), W("Links"), Ref("F")), 0);
  EXPECT_EQ(RefNames("Levels In Script"), (Strings{"L"}));
  EXPECT_EQ(RefNames("L>>Links"), (Strings{"F"}));
  EXPECT_EQ(RefNames("L>>ObjectType"), (Strings{"Level"}));
  EXPECT_EQ(CheckObjectLinks(Ref("L"), W("Level"), W("Links"), Ref("F")), 0) << "nothing left to add";
  // Without a parent there is no back-link to add, and L is already listed.
  EXPECT_EQ(CheckObjectLinks(Ref("L"), W("Level"), W("Links"), nullptr), 0);
}

TEST_F(LinkCheckTest, CheckLevels) {
  OpenLines({"A:: x", "BuilderData::", "\tA:", "\t\tObjectType:> trialtype"});
  char* type = nullptr;
  EXPECT_EQ(GetCheckLevel(Ref("A"), &type), chk_TrialFactors);
  // The data entry spells the type in lower case; the caller gets the standard spelling back.
  EXPECT_STREQ(type, "TrialType");
  UpdateObjectType(Ref("A"), W("Event"));
  EXPECT_EQ(GetCheckLevel(Ref("A"), &type), chk_Stimuli);
  EXPECT_EQ(UpdateObjectType(Ref("A"), W("EVENT")), 0) << "the same type in another case";
  OpenLines({"N:: x"});
  EXPECT_EQ(GetCheckLevel(Ref("N"), &type), 0);
  // N has no type on record. The pointer still held a name from the calls before, so null here
  // shows that it is cleared.
  EXPECT_EQ(type, nullptr);
}

}  // namespace

namespace {

// A window's rows checked one by one or inside one batch end alike: each
// object listed once, in order, each answer the same.
TEST_F(LinkCheckTest, ABatchOfChecksListsAndAnswersAsSingleChecksDo) {
  // Both passes start from the same lines and must meet the same expectations. B1 is already
  // listed, and B2 is checked twice, so a batch also has to notice what it added itself.
  for (bool batched : {false, true}) {
    SCOPED_TRACE(batched ? "batched" : "one by one");
    OpenLines({"G::", "\tBlocks: B1 B2 B3 B2", "B1:: x", "B2:: x", "B3:: x", "BuilderData::",
               "\t\"Blocks In Script\": B1"});
    std::vector<short> answers;
    {
      // The optional lets one loop serve both passes. It ends with the inner block, so the batch
      // is finished before the lists are read.
      std::optional<LinkCheckBatch> batch;
      if (batched) batch.emplace();
      for (const char* name : {"B1", "B2", "B3", "B2"})
        answers.push_back(CheckObjectLinks(Ref(name), W("Block"), W("Links"), Ref("G")));
    }
    // The second check of B2 gives 0 because its listing and back-link were added by the first.
    EXPECT_EQ(answers, (std::vector<short>{1, 1, 1, 0})) << "B1 took its back-link, B2 and B3 their listing too";
    EXPECT_EQ(RefNames("Blocks In Script"), (Strings{"B1", "B2", "B3"}));
    for (const char* name : {"B1", "B2", "B3"}) EXPECT_EQ(RefNames(std::string(name) + ">>Links"), (Strings{"G"}));
    // Closes this pass's script so that the next one starts from freshly opened lines.
    Close(opened.back());
  }
}

}  // namespace
