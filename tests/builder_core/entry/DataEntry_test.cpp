// The builder data entry's name lists, its flag rule, and reading builder
// data without marking the script changed or adding to an undo step.
#include "BuilderTestSupport.h"
#include "script/read/ChangeRecording.h"

namespace {

using DataEntryTest = BuilderTest;

// Checks the data entry through small scripts given as lines: a test makes its change through one
// or two calls, then reads the attribute paths back. The later tests watch the side effects of a
// read instead, namely whether BuilderData gains an entry, whether configDirty moves, and whether
// an undo step or a version marker takes note.
TEST_F(DataEntryTest, RemovingANameTakesTheFirstMatchAndItsWeight) {
  OpenLines({"A:: 1", "B:: 2", "C:: 3", "List:: A B C B", "\tWeights: 1 2 3 4"});
  // "b" matches B whatever the case, and the null new name means removal. Only position 2 goes, so
  // A B C B with 1 2 3 4 becomes A C B with 1 3 4.
  MatchAndChange(Ref("List"), "b", nullptr);
  EXPECT_EQ(Values("List"), (Strings{"A", "C", "B"}));
  EXPECT_EQ(Values("List>>Weights"), (Strings{"1", "3", "4"}));
}

TEST_F(DataEntryTest, RenamingKeepsAttributePathsAndLeavesLongerNames) {
  OpenLines({"T1:: 1", "\tOnset: 0", "T10:: 2", "\tOnset: 0", "List:: T1>>Onset t1 T10>>Onset"});
  // T10 begins with T1 too but stays, because a match has to end with the name or at the ">>".
  MatchAndChangeStartsWith(Ref("List"), "T1", "T2", 1);
  EXPECT_EQ(Expressions("List"), (Strings{"T2>>Onset", "T2", "T10>>Onset"}));
}

TEST_F(DataEntryTest, ListsLoseNamesThatNoLongerResolve) {
  OpenLines({"A:: 1", "B:: 2", "List:: A B"});
  DeleteEntry(const_cast<char*>("B"));
  SInt16 n = 0;
  TokenValue* refs = GetBuilderRefsWithVersions(Ref("List"), &n, nullptr);
  EXPECT_EQ(n, 1);
  FreeToks(refs, n);
  EXPECT_EQ(Values("List"), (Strings{"A"}));
}

TEST_F(DataEntryTest, FlagTokens) {
  struct Case {
    const char* token;
    bool set;
  } cases[] = {{"false", false}, {"FALSE", false}, {"0", false}, {nullptr, false},
               {"00", true},     {"no", true},      {"true", true}};
  for (const Case& c : cases) EXPECT_EQ(IsFlagTokenSet(c.token), c.set) << (c.token ? c.token : "none");
}

TEST_F(DataEntryTest, ReadingCreatesTheMirrorQuietlyAndOutsideTheStep) {
  OpenLines({"E:: 1"});
  // Cleared after the script is opened, so that a set flag below could only come from the read.
  configDirty = 0;
  StartScriptUndoable(nullptr, "Look");
  EXPECT_EQ(GetDataAttribTokWithVersions(Ref("E"), "ObjectType", 0, nullptr), nullptr);
  EndScriptUndoable();
  EXPECT_NE(Ref("BuilderData>>E"), nullptr) << "the mirror is made";
  EXPECT_EQ(Ref("BuilderData>>E>>ObjectType"), nullptr) << "the attribute is not";
  EXPECT_EQ(configDirty, 0) << "looking never needs saving";
  EXPECT_EQ(CanScriptUndo(nullptr, nullptr), 0) << "and is no step";

  // A recorded edit of the data entry undoes without taking the mirror.
  StartScriptUndoable(nullptr, "Type");
  char word[] = "Block";
  // The attribute is made inside the step and goes with it; the mirror was made by the earlier
  // read, outside any step.
  AddATok(LocateOrCreateDataAttrib(Ref("E"), "ObjectType"), -1, 1, word);
  EndScriptUndoable();
  ASSERT_EQ(CanScriptUndo(nullptr, nullptr), 1);
  DoScriptUndo(nullptr);
  EXPECT_EQ(Ref("BuilderData>>E>>ObjectType"), nullptr);
  EXPECT_NE(Ref("BuilderData>>E"), nullptr);
}

TEST_F(DataEntryTest, VersionsTellWhenADataAttributeAppears) {
  OpenLines({"E:: 1"});
  VersionMarker* vm = nullptr;
  // The markers come back even though no token is found, which is how a caller can learn that the
  // attribute has appeared since.
  EXPECT_EQ(GetDataAttribTokWithVersions(Ref("E"), "Links", 0, &vm), nullptr);
  ASSERT_NE(vm, nullptr);
  EXPECT_TRUE(SameVersions(vm));
  char owner[] = "Owner";
  AddATok(LocateOrCreateDataAttrib(Ref("E"), "Links"), -1, 1, owner);
  EXPECT_FALSE(SameVersions(vm)) << "the mirror's version was recorded";
  FreeVersionMarkers(vm);
}

}  // namespace
