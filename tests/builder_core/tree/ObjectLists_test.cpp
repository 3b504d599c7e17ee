// Gathering object lists along links and owners, joining them, and the
// reference forms.
#include "TreeFixture.h"

namespace {

using tree_test::Strings;
using ObjectListsTest = tree_test::TreeTest;

// An experiment with one group of two blocks, a trial type each, the trial
// types sharing one event; factors on the trial types.
const Strings kListsTree = {
    "Exp::",       "\tGroups: G",
    "G::",         "\tBlocks: B1 B2",
    "B1::",        "\tTrialTypes: T1",
    "B2::",        "\tTrialTypes: T2",
    "T1::",        "\tEvents: Ev", "\tFactors: F1 F2",
    "T2::",        "\tEvents: Ev", "\tFactors: F2 F3",
    "Ev:: x",      "F1:: x", "F2:: x", "F3:: x",
    "BuilderData::",
    "\tExp:",      "\t\tObjectType:> Experiment",
    "\tG:",        "\t\tObjectType:> Group", "\t\tLinks:> Exp",
    "\tB1:",       "\t\tObjectType:> Block", "\t\tLinks:> G",
    "\tB2:",       "\t\tObjectType:> Block", "\t\tLinks:> G",
    "\tT1:",       "\t\tObjectType:> TrialType", "\t\tLinks:> B1",
    "\tT2:",       "\t\tObjectType:> TrialType", "\t\tLinks:> B2",
    "\tEv:",       "\t\tObjectType:> Event", "\t\tLinks:> T1 T2",
    "\tF1:",       "\t\tObjectType:> Factor", "\t\tLinks:> T1",
    "\tF2:",       "\t\tObjectType:> Factor", "\t\tLinks:> T1 T2",
    "\tF3:",       "\t\tObjectType:> Factor", "\t\tLinks:> T2",
};

// The same call is asked from below, at and above the wanted type. Each result goes through Names,
// which also releases the list.
TEST_F(ObjectListsTest, BlocksFromABlockOrAGroup) {
  OpenTree(kListsTree);
  short n = 0;
  // Asked from a block, the answer is that block itself and not its neighbours in the group.
  EXPECT_EQ(Names(GetObjectList(W("Blocks"), W("Block"), Ref("B1"), &n, 0), n), (Strings{"B1"}));
  EXPECT_EQ(Names(GetObjectList(W("Blocks"), W("Block"), Ref("G"), &n, 0), n), (Strings{"B1", "B2"}));
  EXPECT_EQ(Names(GetObjectList(W("Factors"), W("Factor"), Ref("T1"), &n, 0), n), (Strings{"F1", "F2"}));
  EXPECT_EQ(Names(GetObjectList(W("Blocks"), W("Block"), Ref("Ev"), &n, 0), n), (Strings{"B1", "B2"}))
      << "the blocks of the group above, each once";
  // A path that does not exist gives a null entry. The call accepts it as a starting point,
  // returns no list and sets the count to 0, which still held 2 from the call before.
  EXPECT_EQ(GetObjectList(W("Blocks"), W("Block"), Ref("F1>>NoSuch"), &n, 0), nullptr);
  EXPECT_EQ(n, 0);
}

TEST_F(ObjectListsTest, AFilterKeepsOnlyWhatItAccepts) {
  OpenTree(kListsTree);
  // A non-zero answer keeps the object. The lambda captures nothing, so it can be passed as a
  // plain function.
  auto notF1 = [](EntryRef* ref) -> short {
    char name[kEntryNameBufferSize];
    return std::string(GetEntryName(name, ref)) != "F1";
  };
  short n = 0;
  EXPECT_EQ(Names(GetFilteredObjectList(W("Factors"), W("Factor"), Ref("T1"), &n, 0, notF1), n), (Strings{"F2"}));
  // Asking again without a filter brings F1 back. A filter left in force after its call would drop
  // it here too.
  EXPECT_EQ(Names(GetObjectList(W("Factors"), W("Factor"), Ref("T1"), &n, 0), n), (Strings{"F1", "F2"}))
      << "the filter is the call's only";
}

TEST_F(ObjectListsTest, UnionAndIntersectionReleaseTheirInputs) {
  OpenLines({"A:: 1", "B:: 2", "C:: 3"});
  // Builds a list the way the gathering calls hand it out: an allocated array with one hold on
  // each entry. Both are needed because the joining calls release their inputs, the array as well
  // as the holds.
  auto list = [](std::vector<EntryRef*> refs) {
    auto** out = reinterpret_cast<EntryRef**>(Malloc(static_cast<SInt32>(refs.size() * sizeof(EntryRef*))));
    for (size_t i = 0; i < refs.size(); i++) {
      UntrashRef(refs[i]);
      out[i] = refs[i];
    }
    return out;
  };
  EntryRef* a = Ref("A");
  EntryRef* b = Ref("B");
  EntryRef* c = Ref("C");
  // Taken before any list exists, so that each later count shows exactly what the lists still
  // hold.
  const UInt16 keepBefore = b->keep;
  short n = 0;
  // B is held twice by the inputs and once by the result. With the inputs released, one hold more
  // than before must remain until Names frees the joined list.
  EntryRef** joined = UnionObjectLists(list({a, b}), list({Ref("b"), c}), 2, 2, &n);
  EXPECT_EQ(b->keep, keepBefore + 1) << "the inputs' shares are given back";
  EXPECT_EQ(Names(joined, n), (Strings{"A", "B", "C"}));
  EXPECT_EQ(Names(IntersectObjectLists(list({a, b}), list({b, c}), 2, 2, &n), n), (Strings{"B"}));
  // The intersection has been freed by Names, so the count is back where it started. A higher one
  // would be a leaked hold, a lower one a hold given back twice.
  EXPECT_EQ(b->keep, keepBefore);
  // Two missing lists are valid input and give no list. The count has to be written as well, as it
  // still holds 1.
  EXPECT_EQ(UnionObjectLists(nullptr, nullptr, 0, 0, &n), nullptr);
  EXPECT_EQ(n, 0);
}

TEST_F(ObjectListsTest, ThroughTheMainTreeIntersectionKeepsWhatEveryOwnerReaches) {
  OpenTree(kListsTree);
  short n = 0;
  // Ev has two owners. T1 reaches F1 and F2, T2 reaches F2 and F3, so with the last argument 1
  // only F2, found through both, is kept. With 0 the results are joined and F2 is still listed
  // once.
  EXPECT_EQ(Names(GetObjectListViaMainTree(W("Factors"), W("Factor"), Ref("Ev"), &n, 1), n), (Strings{"F2"}));
  EXPECT_EQ(Names(GetObjectListViaMainTree(W("Factors"), W("Factor"), Ref("Ev"), &n, 0), n),
            (Strings{"F1", "F2", "F3"}));
}

TEST_F(ObjectListsTest, AStoredLoopIsGatheredOnce) {
  // B1 and B2 name each other as blocks and as owners.
  OpenTree({"Exp::", "\tBlocks: B1", "B1::", "\tBlocks: B2", "\tFactors: F", "B2::", "\tBlocks: B1", "F:: x",
            "BuilderData::", "\tExp:", "\t\tObjectType:> Experiment", "\tB1:", "\t\tObjectType:> Block",
            "\t\tLinks:> Exp B2", "\tB2:", "\t\tObjectType:> Block", "\t\tLinks:> B1", "\tF:",
            "\t\tObjectType:> Factor", "\t\tLinks:> B1"});
  short n = 0;
  // B2 leads to B1, which has the factor, and B1 leads back to B2. The search must end there and
  // not collect F again on a second round.
  EXPECT_EQ(Names(GetObjectList(W("Factors"), W("Factor"), Ref("B2"), &n, 0), n), (Strings{"F"}));
  // The same loop met on the way up: F belongs to B1, whose owners are Exp and B2, and B2 belongs
  // to B1 again.
  EXPECT_EQ(Names(GetObjectListViaMainTree(W("Factors"), W("Factor"), Ref("F"), &n, 0), n), (Strings{"F"}));
}

TEST_F(ObjectListsTest, SameTypeBelowTheExperiment) {
  OpenTree(kListsTree);
  short n = 0;
  // The object asked about is part of the answer, in its place in the tree's order.
  EXPECT_EQ(Names(GetConnectedObjectsOfSameType(Ref("B2"), &n), n), (Strings{"B1", "B2"}));
  // The search starts at the current experiment, so without one there is no list, although B2
  // itself is still in the script.
  CurrentInChange = 0;
  currentExperimentName[0] = 0;
  EXPECT_EQ(GetConnectedObjectsOfSameType(Ref("B2"), &n), nullptr);
}

TEST_F(ObjectListsTest, ReferenceForms) {
  struct Case {
    const char* expr;
    short plain, quoted;
  };
  // The two numbers are the results with the last argument 0 and 1. A quoted name counts only with
  // 1, an unquoted one with both. Case does not matter, but the name must match whole and stand
  // behind @ or in GetToks.
  const Case cases[] = {
      {"@Pos", 1, 1},         {"getToks(pos)", 1, 1}, {"@\"POS\"", 0, 1},
      {"GetToks(\"Pos\")", 0, 1}, {"@Posx", 0, 0},        {"Pos", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReferenceForm(W(c.expr), W("Pos"), 0), c.plain) << c.expr;
    EXPECT_EQ(ReferenceForm(W(c.expr), W("Pos"), 1), c.quoted) << c.expr;
  }
  struct AttribCase {
    const char* expr;
    short quoteFirst, noQuoteFirst;
  };
  // The last argument decides whether the object's name may stand in quotes of its own, as the
  // second and third rows show. Quotes around the attribute, or around the whole path inside
  // GetToks, are accepted either way.
  const AttribCase attribs[] = {
      {"Obj->Dur", 1, 1},          {"\"Obj\"->\"Dur\"", 1, 0},    {"\"obj\"->dur", 1, 0},
      {"Obj->\"Dur\"", 1, 1},      {"@Obj>>Dur", 1, 1},           {"GetToks(\"Obj>>Dur\")", 1, 1},
      {"@\"Obj\">>Dur", 1, 0},     {"GetToks(Obj>>\"Dur\")", 1, 1}, {"Obj->Dura", 0, 0},
  };
  for (const AttribCase& c : attribs) {
    EXPECT_EQ(AttributeRefForm(W(c.expr), W("Obj"), W("Dur"), 1), c.quoteFirst) << c.expr;
    EXPECT_EQ(AttributeRefForm(W(c.expr), W("Obj"), W("Dur"), 0), c.noQuoteFirst) << c.expr;
  }
  // Here a path of three names is matched. No argument controls quotes, and a quoted object is
  // accepted. The last case fails because it goes from Obj to Low without passing Dur.
  EXPECT_EQ(AttribAttribRefForm(W("Obj>>Dur->Low"), W("Obj"), W("Dur"), W("Low")), 1);
  EXPECT_EQ(AttribAttribRefForm(W("\"Obj\">>Dur->Low"), W("Obj"), W("Dur"), W("Low")), 1);
  EXPECT_EQ(AttribAttribRefForm(W("Obj->Low"), W("Obj"), W("Dur"), W("Low")), 0);
}

}  // namespace
