// Crossing information: keeping the per-set lists in line with the
// factors, the set arithmetic, the codecs and the set-index writer.
#include <cstring>
#include <string>

#include "builder_factors/forms/CrossingInfo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_factors/factorlist/FactorListWindow.h"
#include "script/edit/editing/EditFixture.h"

namespace {

using edit_test::Strings;

struct CrossingInfoTest : edit_test::EditTest {
  // The list is looked up on each call, because tests open several documents in turn and a kept
  // pointer would belong to an earlier one.
  static EntryRef* F() { return Ref("L>>Factors"); }
};

TEST_F(CrossingInfoTest, SetsAreCutPaddedAndBalanced) {
  struct Case {
    const char* factors;
    const char* sets;  // null: no "Sets"
    short flags;
    short count;
    Strings after;
  };
  // Sets are filled from the left until the factors run out. For three factors, 3 2 1 needs the
  // first set alone; for five, 2 leaves three over, which form a new set; for two, 5 is cut to 2.
  // In 1 x the word counts as 1, so one factor remains and a third set is added. Without factors,
  // a set of 0 is made when the flag asks for it.
  const Case cases[] = {
      {"a b c", "3 2 1", 0, 1, {"3"}},
      {"a b c d e", "2", 0, 2, {"2", "3"}},
      {"a b c", "1 x", 0, 3, {"1", "1", "1"}},  // a word counts as one factor
      {"", nullptr, ci_EmptySet, 1, {"0"}},
      {"", nullptr, 0, 0, {}},
      {"a b", "5", 0, 1, {"2"}},
  };
  for (const Case& c : cases) {
    // Depth is given by spaces here: one for an attribute of L, two for a list under Factors.
    std::string attr = std::string(" Factors: ") + c.factors;
    Strings lines = {"L::", attr};
    if (c.sets) lines.push_back(std::string("  Sets:> ") + c.sets);
    OpenLines(lines);
    EXPECT_EQ(UpdateCrossingInfo(F(), c.flags), c.count) << c.factors << " / " << (c.sets ? c.sets : "-");
    EXPECT_EQ(Values("L>>Factors>>Sets"), c.after) << c.factors << " / " << (c.sets ? c.sets : "-");
  }
}

TEST_F(CrossingInfoTest, SurplusSetsLeaveEveryPerSetList) {
  // The first set takes all three factors, so sets 2 and 3 go and each list keeps its first token.
  // The partition list y_LatinSets belongs to the second set by its name and goes with it.
  OpenLines({"L::", " Factors: a b c", "  Sets:> 3 2 1", "  Types:> Between Latin Norm", "  SetNames:> x y z",
             "  Indices:> 2 @SubjectNumber 3", "  AccessTypes:> Random Sequential Factor", "  y_LatinSets:> a"});
  EXPECT_EQ(UpdateCrossingInfo(F(), 0), 1);
  EXPECT_EQ(Values("L>>Factors>>Types"), (Strings{"Between"}));
  EXPECT_EQ(Values("L>>Factors>>SetNames"), (Strings{"x"}));
  EXPECT_EQ(Expressions("L>>Factors>>Indices"), (Strings{"2"}));
  EXPECT_EQ(Values("L>>Factors>>AccessTypes"), (Strings{"Random"}));
  EXPECT_EQ(Ref("L>>Factors>>y_LatinSets"), nullptr);

  // The single factor fills the first set. The 0 uses none and may stay, while the 4 finds nothing
  // left and is removed together with its type Latin.
  OpenLines({"L::", " Factors: a", "  Sets:> 1 0 4", "  Types:> Norm Between Latin"});
  EXPECT_EQ(UpdateCrossingInfo(F(), 0), 2) << "an empty set stays";
  EXPECT_EQ(Values("L>>Factors>>Sets"), (Strings{"1", "0"}));
  EXPECT_EQ(Values("L>>Factors>>Types"), (Strings{"Norm", "Between"}));
}

TEST_F(CrossingInfoTest, OptionalListsAreMadeByFlagAndFilledWhenPresent) {
  // Lists that are present but short are filled without a flag; the flags below are needed for
  // lists that do not exist yet.
  OpenLines({"L::", " Factors: a b c", "  Sets:> 1 1 1", "  SetNames:> 2", "  Types:> Between"});
  EXPECT_EQ(UpdateCrossingInfo(F(), ci_Indices | ci_FactTypes), 3);
  // New names are numbers not yet in use: set 2 cannot be called 2, since the first set has that
  // name, so it becomes 3 and the next one 4.
  EXPECT_EQ(Values("L>>Factors>>SetNames"), (Strings{"2", "3", "4"}));
  EXPECT_EQ(Values("L>>Factors>>Types"), (Strings{"Between", "Norm", "Norm"}));
  EXPECT_EQ(Values("L>>Factors>>Indices"), (Strings{"DEFAULT", "DEFAULT", "DEFAULT"}));
  // FactTypes holds one token per factor, not per set. The two counts happen to be equal here, as
  // each set has one factor.
  EXPECT_EQ(Values("L>>Factors>>FactTypes"), (Strings{"Normal", "Normal", "Normal"}));
  EXPECT_EQ(Ref("L>>Factors>>AccessTypes"), nullptr);
  EXPECT_EQ(Ref("L>>Factors>>BaseCellWeights"), nullptr);
  // A second call can add further lists to a document that is already in line.
  UpdateCrossingInfo(F(), ci_AccessTypes | ci_BaseCellWeights);
  EXPECT_EQ(Values("L>>Factors>>AccessTypes"), (Strings{"Factor", "Factor", "Factor"}));
  EXPECT_EQ(Values("L>>Factors>>BaseCellWeights"), (Strings{"1'", "1'", "1'"}));
}

TEST_F(CrossingInfoTest, LatinListsFollowTheSetsFactors) {
  // With no Sets given, both factors form one set. An empty partition list is filled with each
  // factor in a partition of its own, and the last one is left without a closing separator.
  OpenLines({"L::", " Factors: x y", "  Types:> Latin", "  1_LatinSets:>"});
  UpdateCrossingInfo(F(), 0);
  EXPECT_EQ(Values("L>>Factors>>1_LatinSets"), (Strings{"x", ";", "y"}));

  OpenLines({"L::", " Factors: x y", "  Types:> Latin", "  1_LatinSets:> x ; gone ; y ;"});
  UpdateCrossingInfo(F(), 0);
  EXPECT_EQ(Values("L>>Factors>>1_LatinSets"), (Strings{"x", ";", "y", ";"})) << "the member and its partition go";

  // A LatinBlock set keeps partitions too, and a complete list keeps its own order even where it
  // differs from the order of the factors.
  OpenLines({"L::", " Factors: x y", "  Types:> LatinBlock", "  1_LatinSets:> y ; x ;"});
  UpdateCrossingInfo(F(), 0);
  EXPECT_EQ(Values("L>>Factors>>1_LatinSets"), (Strings{"y", ";", "x", ";"}));
  SetCrossingType(F(), 0, cross_Norm);
  UpdateCrossingInfo(F(), 0);
  EXPECT_EQ(Ref("L>>Factors>>1_LatinSets"), nullptr) << "a normal set has no partitions";

  // A factor that moved to another set leaves this set's partitions: the
  // trials builder stops at a member the set does not have.
  OpenLines({"L::", " Factors: a b c", "  Sets:> 1 2", "  Types:> Latin LatinBlock", "  1_LatinSets:> a ; b ;",
             "  2_LatinSets:> b ; c ; a ;"});
  // Set 1 is a alone and set 2 is b c. So b and its separator leave the first list, and a with its
  // separator leaves the second, although both are still factors of L.
  UpdateCrossingInfo(F(), 0);
  EXPECT_EQ(Values("L>>Factors>>1_LatinSets"), (Strings{"a", ";"}));
  EXPECT_EQ(Values("L>>Factors>>2_LatinSets"), (Strings{"b", ";", "c", ";"}));

  OpenLines({"L::", " Factors: x y", "  Types:> Latin", "  1_LatinSets:> y"});
  // The first call finds x missing and appends it behind a new separator, leaving the end open.
  // The second call finds the members complete and adds the closing separator, so a single call
  // does not always give the final form.
  ValidateLatin(Ref("L>>Factors>>1_LatinSets"), F());
  EXPECT_EQ(Values("L>>Factors>>1_LatinSets"), (Strings{"y", ";", "x"}));
  ValidateLatin(Ref("L>>Factors>>1_LatinSets"), F());
  EXPECT_EQ(Values("L>>Factors>>1_LatinSets"), (Strings{"y", ";", "x", ";"}));
}

// Lists in line are read without a search per set; the lists around
// them, edited or removed, come out as the search would leave them:
// names in any case, many edits in one call, and lists that hold no
// plain words.
TEST_F(CrossingInfoTest, ListsInLineAndEditedOnesSideBySide) {
  // Twelve sets of one factor each, Latin but for every third; the lists
  // of sets 1, 4, 7 and 10 are in line, the others lack their factor.
  Strings lines = {"L::", " Factors: f1 f2 f3 f4 f5 f6 f7 f8 f9 f10 f11 f12",
                   "  Sets:> 1 1 1 1 1 1 1 1 1 1 1 1",
                   "  Types:> Latin Latin Norm Latin Latin Norm Latin Latin Norm Latin Latin Norm"};
  // Odd sets spell the list name with capitals and even ones without. The lists of sets 1, 4, 7
  // and 10 name their factor with a capital F, and the rest hold a word that is no factor, so both
  // name matching and mending are tried in one update.
  for (int set = 1; set <= 12; set++) {
    const std::string name = std::to_string(set) + (set % 2 ? "_LatinSets" : "_latinsets");
    lines.push_back("  " + name + ":>" + (set % 3 == 1 ? " F" + std::to_string(set) : std::string(" other")));
  }
  OpenLines(lines);
  EXPECT_EQ(UpdateCrossingInfo(F(), 0), 12);
  for (int set = 1; set <= 12; set++) {
    SCOPED_TRACE(set);
    // The path uses the capitalised spelling for even sets as well, so finding those lists relies
    // on lookup ignoring case.
    const std::string path = "L>>Factors>>" + std::to_string(set) + "_LatinSets";
    if (set % 3 == 0) {
      EXPECT_EQ(Ref(path.c_str()), nullptr) << "a normal set's list goes, whatever the case of its name";
    } else {
      // A list in line keeps its own spelling, so set 4 still reads F4, while a mended one takes
      // the spelling from Factors, so set 5 reads f5.
      const std::string factor = (set % 3 == 1 ? "F" : "f") + std::to_string(set);
      EXPECT_EQ(Values(path.c_str()), (Strings{factor})) << "in line, or mended";
    }
  }

  // An expression in a list is read through the script's reader, which
  // finds the list in line.
  OpenLines({"L::", " Factors: x y", "  Types:> Latin", "  1_LatinSets:> x ; (y) ;"});
  // The bracketed member counts as y, so nothing is missing, and it stays an expression instead of
  // being replaced by the plain name.
  UpdateCrossingInfo(F(), 0);
  EXPECT_EQ(Expressions("L>>Factors>>1_LatinSets"), (Strings{"x", ";", "(y)", ";"}));
}

TEST_F(CrossingInfoTest, DroppingASetRemovesItsTokenFromEveryPerSetList) {
  OpenLines({"L::", " Factors: a b c", "  Sets:> 1 2", "  Types:> Norm Latin", "  SetNames:> one two",
             "  Indices:> DEFAULT 3", "  AccessTypes:> Random Sequential", "  BaseCellWeights:> 1 4",
             "  SetScopes:> Block Exp", "  FactTypes:> Normal Ext Normal", "  two_LatinSets:> b ; c ;"});
  // The second set holds b and c. Each per-set list loses one token, but FactTypes loses two, one
  // for each factor. The partition list is found through the set's name, two.
  DeleteFactorSet(F(), 1, 1);
  EXPECT_EQ(Values("L>>Factors"), (Strings{"a"}));
  for (const char* list : {"Sets", "Types", "SetNames", "Indices", "AccessTypes", "BaseCellWeights", "SetScopes"})
    EXPECT_EQ(Values(std::string("L>>Factors>>") + list).size(), 1u) << list;
  EXPECT_EQ(Values("L>>Factors>>AccessTypes"), (Strings{"Random"}));
  EXPECT_EQ(Values("L>>Factors>>FactTypes"), (Strings{"Normal"}));
  EXPECT_EQ(Ref("L>>Factors>>two_LatinSets"), nullptr);

  OpenLines({"L::", " Factors: a b c", "  Sets:> 2 1", "  Types:> Between Norm", "  SetNames:> s t",
             "  AccessTypes:> Random Sequential", "  FactTypes:> Normal Normal Ext"});
  // Factor 2 is c, alone in its set, so factor, set and all their tokens go and the result is 1.
  EXPECT_EQ(DecrementSetFor(F(), 2), 1) << "a one-factor set goes";
  EXPECT_EQ(Values("L>>Factors"), (Strings{"a", "b"}));
  EXPECT_EQ(Values("L>>Factors>>Sets"), (Strings{"2"}));
  EXPECT_EQ(Values("L>>Factors>>SetNames"), (Strings{"s"}));
  EXPECT_EQ(Values("L>>Factors>>Types"), (Strings{"Between"}));
  EXPECT_EQ(Values("L>>Factors>>FactTypes"), (Strings{"Normal", "Normal"}));
  // Factor 1 is b in a set of two, so just the count drops and the result is 0. The name stays in
  // Factors, which then has one factor more than the sets account for until the update below gives
  // it a set.
  EXPECT_EQ(DecrementSetFor(F(), 1), 0);
  EXPECT_EQ(Values("L>>Factors>>Sets"), (Strings{"1"}));
  EXPECT_EQ(UpdateCrossingInfo(F(), 0), 2) << "the factor left over forms a set again";
  EXPECT_EQ(IncrementSetFor(F(), 0), 0);
}

TEST_F(CrossingInfoTest, SetsAreFoundByFactorByIndexAndByName) {
  OpenLines({"L::", " Factors: a b c d", "  Sets:> 1 3", "  SetNames:> first second"});
  char name[64] = {0};
  // Factor 0 fills the first set and factors 1 to 3 the second, so index 4 lies past the end and
  // gives -1.
  EXPECT_EQ(GetItemSet(F(), 0, name), 0);
  EXPECT_STREQ(name, "first");
  EXPECT_EQ(GetItemSet(F(), 3, name), 1);
  EXPECT_STREQ(name, "second");
  EXPECT_EQ(GetItemSet(F(), 4, name), -1);
  // A negative index names a set instead of a factor: -(-3) - 1 = 2. No such set exists here, and
  // it is still returned, with its number counted from 1 as the name.
  EXPECT_EQ(GetItemSet(F(), -3, name), 2) << "set 2 given directly";
  EXPECT_STREQ(name, "3");
  short start = -1, length = -1;
  char second[] = "SECOND";
  // Set names match in any case. The start is the sum of the sets before it, here 1, and the
  // length is the set's own count, 3.
  EXPECT_EQ(GetSetPosition(F(), second, &start, &length, nullptr), 1);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(length, 3);
  char none[] = "none";
  // A failed search still writes its outputs: the start ends behind all four factors and the
  // length is that of the last set visited. Callers have to go by the result.
  EXPECT_EQ(GetSetPosition(F(), none, &start, &length, nullptr), -1);
  EXPECT_EQ(start, 4);
  EXPECT_EQ(length, 3);
}

TEST_F(CrossingInfoTest, CodecsReadByPrefixAndWriteTheirWords) {
  struct Read {
    const char* text;
    short code;
  };
  // Longer words must be tried before their own beginnings, or NormBlockx would read as Norm and
  // UseReset as use. Text after the word is ignored, but the word must be complete: Lat is not
  // Latin and falls back to 1.
  for (const Read& r : {Read{"NormBlockx", 9}, Read{"use", 5}, Read{"Betweenx", 2}, Read{"BetweenBlock", 10},
                        Read{"Normal", 1}, Read{"UseReset", 6}, Read{"latinblock", 11}, Read{"Lat", 1},
                        Read{"Omit", 13}, Read{"", 1}})
    EXPECT_EQ(CrossingTypeFromString(r.text), r.code) << r.text;
  // Access words are told apart by their first letters, and a doubled r gives 3 where a single one
  // gives 1. Empty and unknown text gives 8.
  for (const Read& r : {Read{"rrandom", 3}, Read{"Rx", 1}, Read{"", 8}, Read{"Zed", 8}, Read{"cycle", 2},
                        Read{"Block", 4}, Read{"s", 5}, Read{"least", 6}})
    EXPECT_EQ(StringToTableAcessType(r.text), r.code) << r.text;
  char word[64];
  // Each code with a word of its own must survive the round trip. Codes 0, 8, 12 and 14 have none
  // and come back as 1, the normal type.
  for (short code = 0; code <= 14; code++) {
    StringFromCrossingType(word, code);
    const short back = CrossingTypeFromString(word);
    EXPECT_EQ(back, (code == 8 || code == 12 || code == 0 || code == 14) ? 1 : code) << code;
  }
  StringFromCrossingType(word, 8);
  EXPECT_STREQ(word, "Norm");
  TableAcessTypeToString(word, 7);
  EXPECT_STREQ(word, BuilderString(_str_UNKNOWN));
  // Code 7 is left out because it is written as the unknown word and has no word of its own to
  // read back.
  for (short code : {1, 2, 3, 4, 5, 6, 8}) {
    TableAcessTypeToString(word, code);
    EXPECT_EQ(StringToTableAcessType(word), code) << word;
  }
  MenuHandle menu = GetTableAccessTypeMenu();
  ASSERT_NE(menu, nullptr);
  // Callers share one menu handle, so none of them may dispose of it.
  EXPECT_EQ(GetTableAccessTypeMenu(), menu) << "loaded once";
  EXPECT_EQ(CountMenuItems(menu), 8);
}

TEST_F(CrossingInfoTest, TheWindowsArraysRewriteSetsAndTypes) {
  OpenLines({"L::", " Factors: a b c", "  Sets:> 1 1 1", "  Types:> Latin Norm Norm", "  AccessTypes:> R R R"});
  ListWindowData data;
  data.ref = Ref("L");
  data.sets = newinfstr(16);
  data.types = newinfstr(16);
  data.accesses = newinfstr(16);
  // The counts 2 0 1 cover the three factors with an empty set between. The empty one is not
  // written, so Sets becomes 2 1.
  for (short s : {2, 0, 1}) infaddint(data.sets, s);
  for (short t : {2, 1}) infaddint(data.types, t);
  // One access value is given for several sets. The missing ones are written as Factor, just as
  // missing types are written as Norm.
  infaddint(data.accesses, 5);
  UpdateSetTypes(&data);
  EXPECT_EQ(Values("L>>Factors>>Sets"), (Strings{"2", "1"}));
  EXPECT_EQ(Values("L>>Factors>>Types"), (Strings{"Between", "Norm"})) << "a short array stands for normal";
  EXPECT_EQ(Values("L>>Factors>>AccessTypes"), (Strings{"Sequential", "Factor"}));
  // The arrays still belong to the caller after the update, so the test releases them itself.
  tossinfstr(data.sets);
  tossinfstr(data.types);
  tossinfstr(data.accesses);
}

}  // namespace
