// Reading the references of an entry after cleaning it: tokens that name
// no entry are deleted on the way (recorded for undo); the membership test,
// which cleans too except in a run; and turbo mode bringing replaced texts
// in before references stop checking them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReadTestSupport.h"
#include "script/edit/ChangeRecords.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryIndex.h"
#include "script/read/EntryRefs.h"
#include "script/values/AttribLocation.h"

namespace {

using Names = std::vector<std::string>;

struct ValidRefsTest : ReadTest {
  // The names of the entries the references designate.
  static Names NamesOf(TokenValue* values, SInt16 n) {
    Names out;
    for (SInt16 i = 0; i < n; i++)
      out.push_back(values[i].flags == reference_tok_info && values[i].result.ref->entry->name
                        ? values[i].result.ref->entry->name
                        : "?");
    return out;
  }
  static Names Valid(EntryRef* ref, VersionMarker** vm = nullptr) {
    SInt16 n = -1;
    TokenValue* values = GetValidRefsWithVersions(ref, &n, vm);
    Names out = NamesOf(values, n);
    FreeToks(values, n);
    return out;
  }
};

TEST_F(ValidRefsTest, TokensNamingNoEntryAreDeletedAndTheRestRead) {
  struct Case {
    const char* what;
    std::vector<std::string> script;
    const char* read;
    Names refs;         // what the read gives
    const char* owner;  // the entry whose texts are checked afterwards
    Names textsAfter;   // its values afterwards
  };
  const Case cases[] = {
      {"nothing missing", {"E:: A B\r", "A:: 1\r", "B:: 2\r"}, "E", {"A", "B"}, "E", {"A", "B"}},
      {"one in the middle", {"E:: A Nope B\r", "A:: 1\r", "B:: 2\r"}, "E", {"A", "B"}, "E", {"A", "B"}},
      {"several in a row at the start", {"E:: Gone Lost A\r", "A:: 1\r"}, "E", {"A"}, "E", {"A"}},
      {"only missing ones", {"E:: Gone Lost\r"}, "E", {}, "E", {}},
      {"in the entry a later value comes from", {"E:: A F.*\r", "F:: Gone B\r", "A:: 1\r", "B:: 2\r"}, "E",
       {"A", "B"}, "F", {"B"}},
      // The first value is deleted as the first value token of the entry
      // read: here the whole reference.
      {"at the first value, through a reference", {"E:: F.* A\r", "F:: Gone B\r", "A:: 1\r", "B:: 2\r"},
       "E", {"A"}, "F", {"Gone", "B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.script);
    flagMask[0] = 0;
    EXPECT_EQ(Valid(Locate(c.read)), c.refs);
    EXPECT_EQ(Texts(Locate(c.owner)), c.textsAfter);
    EXPECT_EQ(messages.count(), 0u) << "the missing names are not reported";
    EXPECT_EQ(flagMask[0], 0) << "the mask is put back";
    messages.clear();
  }
}

TEST_F(ValidRefsTest, EachDeletionIsUndoneWithTheRecord) {
  Load({"E:: Gone A Lost B\r", "A:: 1\r", "B:: 2\r"});
  EntryRef* e = Locate("E");
  ChangesRecord changes = NewChangesRecord();
  StartRememberingChanges(changes);
  EXPECT_EQ(Valid(e), (Names{"A", "B"}));
  StopRememberingChanges(changes);
  EXPECT_EQ(changes.list->count, 2) << "one record per deleted token";
  UndoChanges(changes);
  EXPECT_EQ(Texts(e), (std::vector<std::string>{"Gone", "A", "Lost", "B"}));
}

TEST_F(ValidRefsTest, TheMarkersDescribeTheEntryAsItIsAfterTheRead) {
  Load({"E:: A Gone\r", "A:: 1\r"});
  EntryRef* e = Locate("E");
  VersionMarker* vm = nullptr;
  EXPECT_EQ(Valid(e, &vm), Names{"A"});
  ASSERT_NE(vm, nullptr);
  EXPECT_EQ(SameVersions(vm), 1) << "a cache made from the cleaned read holds";
  EditEntry(e);
  EXPECT_EQ(SameVersions(vm), 0);
  ReleaseVersionMarkers(&vm);

  EXPECT_EQ(Valid(e, &vm), Names{"A"});
  EXPECT_EQ(SameVersions(vm), 1);
  ReleaseVersionMarkers(&vm);
}

TEST_F(ValidRefsTest, AValueThatCannotBeDeletedEndsTheCleaning) {
  // The tokens of a by-value temporary entry are not to be edited: the
  // refusal ends the cleaning instead of reading the same value forever.
  Load({"A:: 1\r"});
  char def[] = "Gone A";
  EntryRef* temp = MakeTempEntry(def, nullptr);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(Valid(temp), Names{});
  EXPECT_EQ(Texts(temp), (std::vector<std::string>{"Gone", "A"}));
  EXPECT_EQ(flagMask[0], 0);
}

// In a run (turbo mode) a membership test is a read: it passes over the
// names of missing entries, behind them too, and leaves the text alone.
TEST_F(ValidRefsTest, InARunMembershipPassesOverMissingNamesAndLeavesTheText) {
  Load({"E:: Gone A Lost B\r", "A:: 1\r", "B:: 2\r", "C:: 3\r"});
  EntryRef* e = Locate("E");
  TurboMode(1);
  const std::vector<std::string> texts{"Gone", "A", "Lost", "B"};
  ChangesRecord changes = NewChangesRecord();
  StartRememberingChanges(changes);
  const SInt16 general = scriptGeneralVersion;
  EXPECT_EQ(IsInListOfRefsWithVersions(e, Locate("A"), nullptr), 2);
  EXPECT_EQ(IsInListOfRefsWithVersions(e, Locate("B"), nullptr), 4);
  EXPECT_EQ(IsInListOfRefsWithVersions(e, Locate("C"), nullptr), 0);
  VersionMarker* vm = nullptr;
  EXPECT_EQ(IsInListOfRefsWithVersions(e, Locate("B"), &vm), 4);
  EXPECT_EQ(SameVersions(vm), 1);
  ReleaseVersionMarkers(&vm);
  StopRememberingChanges(changes);
  TurboMode(0);
  EXPECT_EQ(validateRefList, 1) << "cleaning again after the run";
  EXPECT_EQ(Texts(e), texts);
  EXPECT_EQ(changes.list->count, 0);
  EXPECT_EQ(scriptGeneralVersion, general);
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_EQ(ConfigErr, 0);
  EXPECT_EQ(flagMask[0], 0);
  DisposeChanges(changes);
}

TEST_F(ValidRefsTest, MembershipIsByEntryAfterCleaning) {
  Load({"E:: A Gone B\r", "A:: 1\r", "B:: 2\r", "C:: 3\r"});
  EntryRef* e = Locate("E");
  EXPECT_EQ(IsInListOfRefsWithVersions(e, Locate("B"), nullptr), 2);
  EXPECT_EQ(Texts(e), (std::vector<std::string>{"A", "B"})) << "the missing name went first";
  EXPECT_EQ(IsInListOfRefsWithVersions(e, Locate("A"), nullptr), 1);
  EXPECT_EQ(IsInListOfRefsWithVersions(e, Locate("C"), nullptr), 0);
  EXPECT_EQ(IsInListOfRefsWithVersions(e, nullptr, nullptr), 0);
  EXPECT_EQ(messages.count(), 0u);
  // An invalid reference has no values; it is reported once.
  EntryRef* stale = MakeEntryRef(e->entry, kSelfRef, nullptr, REG_REFERENCE);
  stale->b.valid = 0;
  EXPECT_EQ(IsInListOfRefsWithVersions(stale, Locate("A"), nullptr), 0);
  EXPECT_EQ(ConfigErr, InvalidRef);
  EXPECT_EQ(messages.count(), 1u);
}

TEST_F(ValidRefsTest, TurboModeBringsInReplacedTextsFirst) {
  Load({"X:: old\r", "Y:: 1\r"});
  EntryRef* x = Locate("X");
  UntrashRef(x);
  ASSERT_EQ(Texts(x), std::vector<std::string>{"old"});
  // The script editor replaces the text and marks it for parsing again.
  char text[] = "X:: new values\r";
  char* copy = static_cast<char*>(ExpMalloc(sizeof text));
  std::memcpy(copy, text, sizeof text);
  ExpFree(ConfigStrings[0]);
  ConfigStrings[0] = copy;
  ConfigUpdates[x->entry->line] = 2;
  EXPECT_EQ(TurboMode(1), 1);
  EXPECT_EQ(ConfigUpdates[1], 0);
  EXPECT_EQ(Texts(x), (std::vector<std::string>{"new", "values"})) << "read without a check of its own";
  TurboMode(0);
  TrashRef(x);
}

TEST_F(ValidRefsTest, ParsingAgainMovesTheWholeTreesReferencesAndInvalidatesWhatWentAway) {
  Load({"X:: 1\r\tA: 2\r\tB: 3\r", "Y:: 4\r"});
  EntryRef* x = Locate("X");
  EntryRef* a = Locate("X>>A");
  EntryRef* b = Locate("X>>B");
  EntryRef* y = Locate("Y");
  EntryType* yEntry = y->entry;
  for (EntryRef* r : {x, a, b, y}) UntrashRef(r);
  char text[] = "X:: 5\r\tA: 6\r";
  char* copy = static_cast<char*>(ExpMalloc(sizeof text));
  std::memcpy(copy, text, sizeof text);
  ExpFree(ConfigStrings[0]);
  ConfigStrings[0] = copy;
  SInt16 line = x->entry->line;
  ConfigUpdates[line] = 1;
  EntryIndexReplaced(line);
  EntryRef* fresh = Locate("X");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(x->entry, fresh->entry);
  EXPECT_EQ(ValidRef(x), 1);
  EXPECT_EQ(ValidRef(a), 1);
  EXPECT_EQ(a->entry->owner, fresh->entry);
  EXPECT_EQ(Texts(a), std::vector<std::string>{"6"});
  EXPECT_EQ(ValidRef(b), 0) << "its attribute is gone";
  EXPECT_EQ(ValidRef(y), 1);
  EXPECT_EQ(y->entry, yEntry);
  for (EntryRef* r : {x, a, b, y}) TrashRef(r);
}

}  // namespace
