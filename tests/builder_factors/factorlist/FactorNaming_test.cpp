// Renaming factors and levels with every list, table column and partition
// that names them, the factor and level kinds' links, and the attributes
// of new list factors with the set a single list factor gets.
#include "builder_factors/factorlist/FactorNaming.h"

#include "FactorListFixture.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_factors/factorlist/FactorList.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/StringConstants.h"
#include "toolkit/dialogs/OpenDialogs.h"

namespace factorlist_test {
namespace {

// Factor a is in block Blk's Latin set and an External column of table T;
// T2 has a Normal column of the same name.
Strings Renaming() {
  // Leading tabs give the depth, so Sets, Types and 1_LatinSets hang under the Factors or
  // FactorTable line above them. In Blk, Sets 2 1 splits the factors into a b and c, and the Latin
  // list names the members of the first set, with ";" closing each partition. T3 has no Sets and
  // abbreviates its type to Ext.
  Strings s = {"Experiments:: Exp", "Exp::", "\tGroups: G", "G::", "\tBlocks: Blk",
               "Blk::", "\tTrialTypes:", "\tFactors: a b c", "\t\tSets:> 2 1", "\t\tTypes:> Latin Norm",
               "\t\t1_LatinSets:> a ; b ;",
               "T::", "\tFactorTable: a x", "\t\tSets:> 2", "\t\tTypes:> Latin", "\t\tFactTypes:> External Normal",
               "\t\t1_LatinSets:> a ; x ;",
               "T2::", "\tFactorTable: a", "\t\tSets:> 1", "\t\tTypes:> Latin", "\t\tFactTypes:> Normal",
               "\t\t1_LatinSets:> a ;",
               "T3::", "\tFactorTable: y a", "\t\tFactTypes:> Normal Ext",
               "a::", "\tLevels: lo hi", "b::", "\tLevels: lo", "c::", "\tLevels:",
               "lo::", "\tValue: 1", "hi::", "\tValue: 2",
               "LF::", "\tIsList: true", "\tLevels:"};
  // Each record gives a name, its kind and the entries that refer to it, and must agree with the
  // script above. T2 is among the links of a although its column there is Normal, so a link alone
  // does not tell whether a column follows a rename.
  Strings data = Data({{"Exp", "Experiment"}, {"G", "Group", "Exp"}, {"Blk", "Block", "G"}, {"T", "TrialType"},
                       {"T2", "TrialType"}, {"T3", "TrialType"}, {"a", "Factor", "Blk T T2 T3"}, {"b", "Factor", "Blk"},
                       {"c", "Factor", "Blk"}, {"lo", "Level", "a b"}, {"hi", "Level", "a"}, {"LF", "Factor"}},
                      {"a", "b", "c", "LF"});
  s.insert(s.end(), data.begin(), data.end());
  return s;
}

class NamingTest : public FactorListTest {
 protected:
  // A dialog with a text field (the block window's name, item 2).
  DialogPtr Field(const std::string& text) {
    DialogPtr d = OpenADialog(726, 0);
    // A Pascal string keeps its length in byte 0 and its characters from byte 1, with no
    // terminator. The text may therefore have at most 255 characters; more would not fit the
    // length byte or the buffer.
    Str255 p;
    p[0] = static_cast<unsigned char>(text.size());
    std::memcpy(p + 1, text.data(), text.size());
    SetDItemText(d, 2, p);
    return d;
  }
  static std::string FieldText(DialogPtr d) {
    Str255 p;
    GetDItemText(d, 2, p);
    // The length byte bounds the copy, because the field's text has no terminating zero to stop
    // at.
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
  }
};

TEST_F(NamingTest, AFactorIsRenamedInListsExternalColumnsAndPartitions) {
  OpenLines(Renaming());
  // The names are writable arrays because the rename functions take plain char pointers, which a
  // string literal cannot supply.
  char oldName[] = "a", newName[] = "alpha";
  RenameFactor(Ref("a"), oldName, newName);
  EXPECT_NE(Ref("alpha"), nullptr);
  EXPECT_EQ(Values("Blk>>Factors"), (Strings{"alpha", "b", "c"}));
  EXPECT_EQ(Values("Blk>>Factors>>1_LatinSets"), (Strings{"alpha", ";", "b", ";"}))
      << "the block's own partitions keep the factor";
  EXPECT_EQ(Values("T>>FactorTable"), (Strings{"alpha", "x"}));
  EXPECT_EQ(Values("T>>FactorTable>>1_LatinSets"), (Strings{"alpha", ";", "x", ";"}));
  EXPECT_EQ(Values("T2>>FactorTable"), (Strings{"a"})) << "a Normal column of that name stays";
  EXPECT_EQ(Values("T2>>FactorTable>>1_LatinSets"), (Strings{"a", ";"})) << "and so does its partition";
  EXPECT_EQ(Values("T3>>FactorTable"), (Strings{"y", "alpha"})) << "any \"Ext\" column is external";
  // Level entries link back to the factors that hold them, so renaming a factor has to reach them
  // too. In lo's links a b just the first word changes, and b keeps its place.
  EXPECT_EQ(Values("BuilderData>>lo>>Links"), (Strings{"alpha", "b"}));
  EXPECT_EQ(Values("BuilderData>>hi>>Links"), (Strings{"alpha"}));
}

TEST_F(NamingTest, TheNameFieldCommitsCaseChangesAndKeepsARefusedName) {
  // The rows of the table run in order on one document, each starting from the name the row before
  // left: a stays a, becomes A, is refused b and stays A, then becomes Alpha. Reordering them
  // changes the expected results.
  OpenLines(Renaming());
  struct Case {
    std::string typed;
    short result;
    std::string entry;  // the factor's name afterwards
    bool message;
  };
  const Case cases[] = {
      {"a", 0, "a", false},  // unchanged
      {"A", 1, "A", false},  // only the case: the existing name is its own
      {"b", 0, "A", true},   // another factor's name
      {"Alpha", 1, "Alpha", false},
  };
  // The change function writes an accepted name back here, so the array needs room for names
  // longer than the first one. A refused or unchanged name leaves it alone.
  char oldName[256] = "a";
  for (const Case& c : cases) {
    // Messages pile up across passes, so they are cleared to let the count below speak for this
    // row alone.
    seen().clear();
    DialogPtr d = Field(c.typed);
    char buffer[256];
    // The entry is looked up again by its current name on each pass, as an earlier row may have
    // renamed it. The result is 1 for a rename and 0 both for unchanged text and for a refusal;
    // the message tells those two apart.
    EXPECT_EQ(GeneralChangeFactorName(d, buffer, oldName, 2, Ref(oldName)), c.result) << c.typed;
    EXPECT_STREQ(oldName, c.entry.c_str()) << c.typed;
    EXPECT_EQ(FieldText(d), c.typed) << "the field keeps the typed text";
    EXPECT_EQ(seen().size(), c.message ? 1u : 0u) << c.typed;
    if (c.message) {
      EXPECT_NE(seen()[0].text.find("\"b\""), std::string::npos);
    }
    CloseADialog(d, -1);
  }
  EXPECT_EQ(Values("Blk>>Factors"), (Strings{"Alpha", "b", "c"}));
}

TEST_F(NamingTest, ALevelOfTwoFactorsIsRenamedInBoth) {
  OpenLines(Renaming());
  // The level lo is listed by both a and b, so one rename has to update two Levels lists. In a it
  // is the first of two and hi must keep its position.
  char oldName[] = "lo", newName[] = "low";
  EXPECT_EQ(ChangeLevelName(Ref("lo"), oldName, newName), 1);
  EXPECT_EQ(Values("a>>Levels"), (Strings{"low", "hi"}));
  EXPECT_EQ(Values("b>>Levels"), (Strings{"low"}));
  // The second rename starts from low, the name just given, and asks for hi, which is another
  // level's name. The result 0 must leave the lists as the first rename made them.
  char taken[] = "hi";
  EXPECT_EQ(ChangeLevelName(Ref("low"), newName, taken), 0);
  EXPECT_EQ(Values("a>>Levels"), (Strings{"low", "hi"}));
}

TEST_F(NamingTest, LevelsLinkToPlainFactorsAndFactorsNestInLevels) {
  OpenLines(Renaming());
  // The kind words are copied into strings so that data() can hand the connect functions a
  // writable buffer.
  std::string level = BuilderString(_str_LEVEL), factor = BuilderString(_str_FACTOR);
  EXPECT_EQ(Values("LF>>IsList"), (Strings{"true"}));
  EXPECT_EQ(IsListFactor(Ref("LF")), 1);
  EXPECT_EQ(ConnectToFactor(Ref("LF"), Ref("hi"), level.data()), -1) << "a list factor takes no levels";
  EXPECT_EQ(ConnectToFactor(Ref("c"), Ref("c"), factor.data()), -1) << "a factor takes only levels";
  // The same level that LF refused is accepted by c, whose Levels list starts empty, so the
  // refusal above came from the list factor and not from hi.
  EXPECT_EQ(ConnectToFactor(Ref("c"), Ref("hi"), level.data()), 1) << Messages();
  EXPECT_EQ(Values("c>>Levels"), (Strings{"hi"}));
  // The kind passed in decides the outcome: the same pair is refused with -1 as a level and joined
  // with 1 as a factor.
  EXPECT_EQ(ConnectToLevel(Ref("hi"), Ref("b"), level.data()), -1);
  EXPECT_EQ(ConnectToLevel(Ref("hi"), Ref("b"), factor.data()), 1);
  EXPECT_EQ(Values("hi>>Factors"), (Strings{"b"}));
  // The new link is appended, so b keeps its place in the block Blk and gains hi behind it.
  EXPECT_EQ(Values("BuilderData>>b>>Links"), (Strings{"Blk", "hi"}));
}

TEST_F(NamingTest, ASingleListFactorGetsItsFieldAndASetOfItsOwn) {
  OpenLines(Renaming());
  // A negative argument selects a list factor type, while the next test passes icon codes as
  // positive values.
  EntryRef* f = CreateFactorObject(-ft_Single);
  ASSERT_NE(f, nullptr);
  // The new factor's name is picked by the creating code, so the test reads it back and builds its
  // paths from it.
  const std::string name = tree::NameOf(f);
  EXPECT_EQ(Values(name + ">>IsList"), (Strings{GlobalString(sc_TRUE_WORD)}));
  EXPECT_EQ(GetListFactorType(f), kListFactorWithListIcon);
  short count = 0;
  AttribItemDef* defs = ReadDefinedAttribsList(f, BuilderString(_str_FACTOR_ATTRIBS), &count, nullptr);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(defs[0].name, BuilderString(_str_LIST));
  // The definitions come back as an allocated block that belongs to the caller.
  Free(defs);
  EXPECT_EQ(Values(name + ">>" + BuilderString(_str_LIST)), Strings{});
  // A single list factor does not join the last set as a member. Sets 2 1 becomes 2 1 1, and Types
  // gains List at the same position, so the two lists stay in step.
  EXPECT_EQ(AddFactorToObject(Ref("Blk"), f), 1);
  EXPECT_EQ(Values("Blk>>Factors"), (Strings{"a", "b", "c", name}));
  EXPECT_EQ(Values("Blk>>Factors>>Sets"), (Strings{"2", "1", "1"}));
  EXPECT_EQ(Values("Blk>>Factors>>Types"), (Strings{"Latin", "Norm", "List"}));
}

TEST_F(NamingTest, ACompactListFactorIsOnlyMarkedAList) {
  OpenLines(Renaming());
  // The icon code given at creation is the type read back afterwards, for the compact list as well
  // as for the plain factor below.
  EntryRef* f = CreateFactorObject(kListFactorIcon);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(GetListFactorType(f), kListFactorIcon);
  EntryRef* plain = CreateFactorObject(kFactorIcon);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(GetListFactorType(plain), kFactorIcon);
}

TEST_F(NamingTest, RemovingAFactorTakesItOutOfTheListAndTheTable) {
  Strings s = Renaming();
  // Index 10 is just after the Types line of Blk, so the block gains a table naming a beside its
  // factor list. The partition line that follows then nests under this table.
  s.insert(s.begin() + 10, "\tFactorTable: c a");
  s.insert(s.begin() + 11, "\t\tFactTypes:> Normal External");
  OpenLines(s);
  RemoveFactor(Ref("a"), Ref("Blk"));
  EXPECT_EQ(Values("Blk>>Factors"), (Strings{"b", "c"}));
  // The factor a was one of two in the first set, so Sets 2 1 becomes 1 1: the set shrinks and
  // stays.
  EXPECT_EQ(Values("Blk>>Factors>>Sets"), (Strings{"1", "1"}));
  EXPECT_EQ(Values("Blk>>FactorTable"), (Strings{"c"}));
  // The column's type goes with its name: a was second in c a, so External, the second type, is
  // removed and Normal still belongs to c.
  EXPECT_EQ(Values("Blk>>FactorTable>>FactTypes"), (Strings{"Normal"}));
  // Just the link to Blk is dropped. The factor's entry survives, because the trial types T, T2
  // and T3 still refer to it.
  EXPECT_EQ(Values("BuilderData>>a>>Links"), (Strings{"T", "T2", "T3"}));
}

}  // namespace
}  // namespace factorlist_test
