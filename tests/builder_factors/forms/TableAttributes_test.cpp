// The factor-table form: the set shown with the table's defaults,
// "TopCount", level weights, set prefixes, composed cell names and the
// writers' invariants.
#include <string>

#include "builder_factors/forms/TableAttributes.h"
#include "script/edit/editing/EditFixture.h"

namespace {

using edit_test::Strings;
using TableAttributesTest = edit_test::EditTest;

TEST_F(TableAttributesTest, TheSetShownComesWithTheTablesDefaults) {
  OpenLines({"T::", " FactorTable: A B C", "  A:> a1", "  B:> b1", "  C:> c1"});
  TableSetInfo info;
  // Set 3 is asked for, yet the table has one set, so the first is shown with every value at its
  // default.
  ASSERT_TRUE(ReadTableSet(Ref("T"), 3, &info, nullptr));
  EXPECT_EQ(info.set, 0);
  EXPECT_EQ(info.setCount, 1) << "no \"Sets\": one set";
  EXPECT_EQ(info.start, 0);
  EXPECT_EQ(info.length, 3);
  EXPECT_EQ(info.name, "1");
  EXPECT_EQ(info.type, 1);
  EXPECT_EQ(info.access, 8);
  EXPECT_EQ(info.baseWeight, 1);

  // The lists differ in length on purpose: two sets but one name. Set 1 starts after the single
  // factor of set 0 and takes the other two.
  OpenLines({"T::", " FactorTable: A B C", "  Sets:> 1 2", "  SetNames:> first", "  Types:> Norm Between",
             "  AccessTypes:> Random Sequential", "  BaseCellWeights:> 2 3'", "  A:> a1", "  B:> b1", "  C:> c1"});
  ASSERT_TRUE(ReadTableSet(Ref("T"), 1, &info, nullptr));
  EXPECT_EQ(info.setCount, 2);
  EXPECT_EQ(info.start, 1);
  EXPECT_EQ(info.length, 2);
  EXPECT_EQ(info.name, "2") << "past the names: the set's number";
  EXPECT_EQ(info.type, 2);
  EXPECT_EQ(info.access, 5);
  EXPECT_EQ(info.baseWeight, 3) << "the leading number of \"3'\"";
  ASSERT_TRUE(ReadTableSet(Ref("T"), 7, &info, nullptr));
  EXPECT_EQ(info.set, 0) << "a set beyond the last shows the first";
  EXPECT_EQ(info.name, "first");
  // The reference must be the entry that holds the table. Its "FactorTable" attribute holds none
  // and is refused.
  EXPECT_FALSE(ReadTableSet(Ref("T>>FactorTable"), 0, &info, nullptr)) << "no table";
}

TEST_F(TableAttributesTest, TopCountPlacesTheFactorsAndPadsWithOne) {
  OpenLines({"T::", " FactorTable: A B", "  A:> a1", "  B:> b1"});
  EXPECT_EQ(GetTopCount(Ref("T"), 0, nullptr), 1) << "missing: the first factor alone on top";
  // Writing the third set's count fills the two missing places before it with 1, the value a
  // missing count reads as, so the padding does not change what those sets show.
  SetTopCount(Ref("T"), 2, 0);
  EXPECT_EQ(Values("BuilderData>>T>>TopCount"), (Strings{"1", "1", "0"}));
  EXPECT_EQ(GetTopCount(Ref("T"), 2, nullptr), 0);
  struct Case {
    short top, length, onTop;
    bool trialsOnTop, trialsOnLeft;
  };
  // With no factor on top the trials take the top, and with all of them there the trials take the
  // left side. In between, both sides have factors. A count of 5 for two factors is cut to 2.
  for (const Case& c : {Case{0, 2, 0, true, false}, Case{1, 2, 1, false, false}, Case{2, 2, 2, false, true},
                        Case{5, 2, 2, false, true}}) {
    const TableSides sides = SidesForTopCount(c.top, c.length);
    EXPECT_EQ(sides.top, c.onTop) << c.top;
    EXPECT_EQ(sides.trialsOnTop, c.trialsOnTop) << c.top;
    EXPECT_EQ(sides.trialsOnLeft, c.trialsOnLeft) << c.top;
  }
}

TEST_F(TableAttributesTest, WeightsThatAreNoPositiveNumberCountAsOne) {
  OpenLines({"T::", " FactorTable: A", "  A:> a1 a2 a3 a4 a5 a6", "   Weights:>> 0 -3 x 4"});
  EntryRef* a = Ref("T>>FactorTable>>A");
  // Zero, a negative number and a word each count as one, and so do levels 4 and 5, which have no
  // token at all.
  for (short level = 0; level < 6; level++) EXPECT_EQ(GetLevelWeight(a, level), level == 3 ? 4 : 1) << level;
  SetLevelWeight(a, 5, 7);
  // The unusable tokens stay as written: they are read as one but not rewritten. Just the gap at
  // level 4 is padded.
  EXPECT_EQ(Values("T>>FactorTable>>A>>Weights"), (Strings{"0", "-3", "x", "4", "1", "7"}));

  OpenLines({"T::", " FactorTable: A", "  A:> a1 n a2 a3", "   Weights:>> 2"});
  // The single weight is first padded to three, 2 1 1, and then 5 goes in at place 1, which moves
  // the rest along to 2 5 1 1.
  AddLevelWeight(Ref("T>>FactorTable>>A"), 1, 5, 3);
  EXPECT_EQ(Values("T>>FactorTable>>A>>Weights"), (Strings{"2", "5", "1", "1"})) << "padded, then inserted";
}

TEST_F(TableAttributesTest, CellNamesComposeFixedWildcardAndNestedComponents) {
  struct Case {
    std::vector<CellPick> picks;
    const char* name;
  };
  // Each component is followed by "_", and a wildcard is itself a "_", so it shows as two: "1_",
  // "a1_" and "__" make "1_a1___". When every pick is a wildcard, the set prefix goes too and the
  // name is just "_".
  const Case cases[] = {
      {{{"a1", {}}, {"b2", {}}}, "1_a1_b2_"},
      {{{"a1", {}}, {"", {}}}, "1_a1___"},
      {{{"", {}}, {"b2", {}}}, "1___b2_"},
      {{{"a1", {{"c2", {}}}}, {"b1", {}}}, "1_a1_c2_b1_"},
      {{{"a1", {{"", {}}}}, {"b1", {}}}, "1_a1___b1_"},
      {{{"", {{"c2", {}}}}, {"b1", {}}}, "1___b1_"},  // nothing nested under a wildcard
      {{{"", {}}, {"", {}}}, "_"},
  };
  for (const Case& c : cases) EXPECT_EQ(ComposeCellName("1_", c.picks), c.name);

  OpenLines({"T::", " FactorTable: A", "  SetNames:> " + std::string(60, 'n')});
  // A name of 60 characters is cut to 48 before the "_" is added. The second set has no name, so
  // its number is used.
  EXPECT_EQ(TableSetPrefix(Ref("T>>FactorTable"), 0), std::string(48, 'n') + "_");
  EXPECT_EQ(TableSetPrefix(Ref("T>>FactorTable"), 1), "2_");
}

TEST_F(TableAttributesTest, TheCheckerFindsBrokenInvariantsAtAnyDepth) {
  // C exists only under a1. A cell that fixes a1 therefore needs three components, while one with
  // a2 or a wildcard for A needs two.
  const Strings table = {"T::", " FactorTable: A B", "  Sets:> 2", "  A:> a1 a2", "   a1:>> C",
                         "    C:>>> c1 c2", "  B:> b1 b2"};
  struct Case {
    Strings extra;
    bool ok;
  };
  // The second case lacks C's component, the third has one too many after a2, and the last has the
  // prefix of a second set, though "Sets" gives one set of two factors.
  const Case cases[] = {
      {{" CrossingValues:", "  E:>", "   Stimulus:>>", "    1_a1_c2_b1_:>>> x", "    1_a1___b1_:>>> y",
        "    1___b2_:>>> z", "    _:>>> w"},
       true},
      {{" CrossingValues:", "  E:>", "   Stimulus:>>", "    1_a1_b1_:>>> x"}, false},  // C's component missing
      {{" CrossingValues:", "  E:>", "   Stimulus:>>", "    1_a2_b1_b1_:>>> x"}, false},
      {{" CrossingValues:", "  E:>", "   Stimulus:>>", "    2_a2_b1_:>>> x"}, false},
  };
  for (const Case& c : cases) {
    Strings lines = table;
    lines.insert(lines.end(), c.extra.begin(), c.extra.end());
    OpenLines(lines);
    std::string problem;
    EXPECT_EQ(CheckTableInvariants(Ref("T"), &problem), c.ok) << (c.extra.size() > 3 ? c.extra[3] : "") << problem;
  }
  OpenLines({"T::", " FactorTable: A", "  Sets:> 1", "  Types:> Norm Norm", "  A:> a1"});
  std::string problem;
  EXPECT_FALSE(CheckTableInvariants(Ref("T"), &problem));
  EXPECT_EQ(problem, "\"Types\" has 2 tokens for 1 sets");
  // Here the table's own lists fit. The two factor types stand beside the single nested factor C,
  // so the checker must go down into the levels to find them.
  OpenLines({"T::", " FactorTable: A", "  A:> a1", "   a1:>> C", "    FactTypes:>>> Normal Ext", "    C:>>> c1"});
  EXPECT_FALSE(CheckTableInvariants(Ref("T"), &problem)) << "a nested structure's own factor types";
}

}  // namespace
