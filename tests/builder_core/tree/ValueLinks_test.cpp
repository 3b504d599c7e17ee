// Factor references in attribute expressions: scanning, renaming, the
// records on both sides, and calls naming factors the object lacks.
#include "TreeFixture.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ValueLinks.h"
#include "platform/time/Clock.h"

namespace {

using tree_test::Strings;

// Starts each test with no remembered answer to the question about unknown factors.
class ValueLinksTest : public tree_test::TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    // A Yes keeps the question quiet for some seconds. Left over from one test, it would suppress
    // the message the next one waits for.
    builder_test::ForgetUnknownFactorAnswer();
  }
};

// Block B uses the factor Speed of its own in its Dur attribute.
const Strings kBlock = {
    "Exp::", "\tBlocks: B",
    "B::",   "\tFactors: Speed", "\tDur: FactorAttrib(Speed, Dur)", "\tColor: FactorAttrib(Nope, Col) 3",
    "Speed::", "\tLevels: L1",
    "L1::",  "\tDur: 100",
    "BuilderData::",
    "\tB:",  "\t\tObjectType:> Block", "\t\tLinks:> Exp",
    "\tSpeed:", "\t\tObjectType:> Factor", "\t\tLinks:> B",
};

// Renames `name` to `newName` in the scanned text.
struct Rename {
  LinkCheckStruct data{nullptr, 0, nullptr, -1, "Speed", "Tempo"};
};

// Answers the scanner for one name it found: 0 leaves the name alone, 1 replaces it by the output.
// The output is the bare name, as the scanner adds the quotes.
short RenameProc(const char* name, std::string& output, LinkCheckStruct* data) {
  if (strcasecmp(name, data->name) != 0) return 0;
  output = data->newName;
  return 1;
}

// The answer -1 asks the scanner to take out the whole call and not just the name.
short RemoveGone(const char* name, std::string&, LinkCheckStruct*) { return strcmp(name, "Gone") == 0 ? -1 : 0; }

TEST_F(ValueLinksTest, TheScannerFindsCallsOutsideQuotesAndBraces) {
  OpenLines({"X:: 1"});
  struct Case {
    std::string text, first, second;  // as given; factor renamed; attribute Dur renamed Length
  };
  // A new name is written in quotes whether or not the old one had them, and the rest of the call
  // keeps its spacing and case. Names are compared whole, so Speedy is not Speed, and a blank
  // before the parenthesis means it is no call.
  const Case cases[] = {
      {"FactorAttrib(Speed, Dur)", "FactorAttrib(\"Tempo\", Dur)", "FactorAttrib(Speed, \"Length\")"},
      {"FactorAttrib(\"Speed\", \"Dur\")", "FactorAttrib(\"Tempo\", \"Dur\")", "FactorAttrib(\"Speed\", \"Length\")"},
      {"factorattrib(speed,dur)", "factorattrib(\"Tempo\",dur)", "factorattrib(speed,\"Length\")"},
      {"ListAttrib(Speed, Dur)", "ListAttrib(\"Tempo\", Dur)", "ListAttrib(Speed, \"Length\")"},
      {"FactorAttrib(Speed,Dur)+FactorAttrib(Speed,Dur)", "FactorAttrib(\"Tempo\",Dur)+FactorAttrib(\"Tempo\",Dur)",
       "FactorAttrib(Speed,\"Length\")+FactorAttrib(Speed,\"Length\")"},
      {"\"FactorAttrib(Speed, Dur)\"", "\"FactorAttrib(Speed, Dur)\"", "\"FactorAttrib(Speed, Dur)\""},
      {"{FactorAttrib(Speed, Dur)}", "{FactorAttrib(Speed, Dur)}", "{FactorAttrib(Speed, Dur)}"},
      {"FactorAttrib(Speedy, Dura)", "FactorAttrib(Speedy, Dura)", "FactorAttrib(Speedy, Dura)"},
      {"FactorAttrib (Speed, Dur)", "FactorAttrib (Speed, Dur)", "FactorAttrib (Speed, Dur)"},
  };
  for (const Case& c : cases) {
    LinkCheckStruct factor{Ref("X"), 0, nullptr, -1, "Speed", "Tempo"};
    std::string text = c.text;
    // The result tells whether the text was changed, which is checked against the table by
    // comparing the two texts.
    EXPECT_EQ(LookForFactorOrAttribReferences(text, RenameProc, &factor, 0), c.first != c.text) << c.text;
    EXPECT_EQ(text, c.first);
    LinkCheckStruct attrib{Ref("X"), 0, nullptr, -1, "Dur", "Length"};
    text = c.text;
    // With the last argument 1 the callback is given the second name of each call, the attribute,
    // and no longer the factor.
    LookForFactorOrAttribReferences(text, RenameProc, &attrib, 1);
    EXPECT_EQ(text, c.second);
  }
}

TEST_F(ValueLinksTest, RemovingACallResumesWhereItWas) {
  OpenLines({"X:: 1"});
  // In the first row the second call moves to the very place where the first one stood, so a
  // scanner that skipped ahead after removing would miss it. In the second row the parenthesis
  // inside the quotes must not end the call.
  const std::pair<std::string, std::string> cases[] = {
      {"FactorAttrib(Gone, A)FactorAttrib(Gone, B) + 1", " + 1"},
      {"2 * FactorAttrib(\"Gone\", \"(x)\")", "2 * "},
      {"FactorAttrib(Gone, A", "FactorAttrib(Gone, A"},  // no ")": nothing is removed
  };
  for (const auto& [given, left] : cases) {
    // The two names can stay null because RemoveGone compares with a fixed name and does not read
    // the structure.
    LinkCheckStruct data{Ref("X"), 1, nullptr, -1, nullptr, nullptr};
    std::string text = given;
    LookForFactorOrAttribReferences(text, RemoveGone, &data, 0);
    EXPECT_EQ(text, left) << given;
  }
}

TEST_F(ValueLinksTest, AReplacementPassingTheBufferIsSkippedAndReported) {
  OpenLines({"X:: 1"});
  LinkCheckStruct data{Ref("X"), 0, nullptr, -1, "Speed", "Tempo"};
  // The call, the plus sign and the opening quote take 28 characters and the closing quote 1, so
  // the text is one short of the buffer size. Changing Speed to a quoted Tempo adds two
  // characters, one more than the buffer size.
  const std::string given = "FactorAttrib(Speed, Dur) + \"" + std::string(kExpressionBufferSize - 30, 'a') + "\"";
  std::string text = given;
  EXPECT_FALSE(LookForFactorOrAttribReferences(text, RenameProc, &data, 0));
  EXPECT_EQ(text, given);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_NE(seen()[0].text.find("X"), std::string::npos);
}

TEST_F(ValueLinksTest, RenamesReachTheExpressions) {
  OpenTree(kBlock);
  // The name is given in lower case and still matches. The next call then works on the expression
  // this one has written.
  ChangeLinkedItemName(Ref("B>>Dur"), W("speed"), W("Tempo"));
  EXPECT_EQ(Expressions("B>>Dur"), (Strings{"FactorAttrib(\"Tempo\", Dur)"}));
  ChangeLinkedAttribName(Ref("B>>Dur"), W("DUR"), W("Length"));
  // Only the name inside the call changes. The attribute holding the expression is itself called
  // Dur and keeps that name.
  EXPECT_EQ(Expressions("B>>Dur"), (Strings{"FactorAttrib(\"Tempo\", \"Length\")"}));
}

TEST_F(ValueLinksTest, VerifyingRecordsBothSidesOnceAndRemovingTakesThemBack) {
  OpenTree(kBlock);
  warnBeforeLinking = 0;
  // Both output pointers may be null when the caller does not want the factor list.
  EXPECT_EQ(CheckValueLinksGivenFactors(Ref("B>>Dur"), nullptr, nullptr), 1);
  EXPECT_EQ(warnBeforeLinking, 1);
  EntryRef** factors = nullptr;
  // An impossible count, so that the 1 below can only have been written by the call.
  short fcount = -1;
  // This second check of the same attribute must not record anything twice. The lists below still
  // hold one reference each.
  CheckValueLinksGivenFactors(Ref("B>>Dur"), &factors, &fcount);
  EXPECT_EQ(fcount, 1) << "the list is handed back";
  FreeObjectList(factors, fcount);
  EXPECT_EQ(RefNames("Speed>>LinkedItems"), (Strings{"B>>Dur"}));
  EXPECT_EQ(RefNames("B>>FactorLinks"), (Strings{"Speed"}));
  EXPECT_EQ(Expressions("B>>Dur"), (Strings{"FactorAttrib(Speed, Dur)"}));

  RemoveValueLinks(Ref("B>>Dur"));
  EXPECT_EQ(RefNames("Speed>>LinkedItems"), Strings{});
  EXPECT_EQ(RefNames("B>>FactorLinks"), Strings{});
  EXPECT_EQ(Expressions("B>>Dur"), (Strings{"FactorAttrib(Speed, Dur)"}));
}

TEST_F(ValueLinksTest, APastedFactorIsFoundByItsFormerName) {
  std::vector<std::string> lines = kBlock;
  // These lines go in first because the end of the list still lies inside BuilderData. The
  // top-level Tempo entry added below closes that part.
  lines.insert(lines.end(), {"\tTempo:", "\t\tObjectType:> Factor", "\t\tLinks:> B", "\t\tPasteAlias:> Speed"});
  lines[3] = "\tFactors: Tempo";
  lines.push_back("Tempo:: x");
  OpenTree(lines);
  CheckValueLinksGivenFactors(Ref("B>>Dur"), nullptr, nullptr);
  // B no longer has a factor Speed, but its factor Tempo gives that as its former name. The call
  // is therefore rewritten to Tempo and nobody is asked.
  EXPECT_EQ(Expressions("B>>Dur"), (Strings{"FactorAttrib(\"Tempo\", Dur)"}));
  EXPECT_EQ(RefNames("Tempo>>LinkedItems"), (Strings{"B>>Dur"}));
  EXPECT_TRUE(seen().empty());
}

TEST_F(ValueLinksTest, AnUnknownFactorIsAskedAbout) {
  OpenTree(kBlock);
  // The quiet time is measured by the clock, so the test moves a clock of its own instead of
  // waiting.
  clock_test::UseVirtualClock();
  answer() = MSG_CANCEL;  // "Yes": keep it
  CheckValueLinksGivenFactors(Ref("B>>Color"), nullptr, nullptr);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].icon, 5);
  EXPECT_EQ(seen()[0].text, "The factor Nope named in B>>Color is not a factor of this object. Keep the reference?");
  EXPECT_EQ(seen()[0].defaultCode, MSG_EXTRA) << "No is the default";
  clock_test::AdvanceMicroseconds(7'000'000);
  CheckValueLinksGivenFactors(Ref("B>>Color"), nullptr, nullptr);
  EXPECT_EQ(seen().size(), 1u) << "quiet for 7 seconds after a Yes";
  // At exactly 7 seconds the question was still held back. One second later it is asked again.
  clock_test::AdvanceMicroseconds(1'000'000);
  answer() = MSG_OK;  // "Ignore": remove the call
  CheckValueLinksGivenFactors(Ref("B>>Color"), nullptr, nullptr);
  EXPECT_EQ(seen().size(), 2u);
  // The attribute held the call followed by a 3. Only the call is removed and the rest of the
  // expression stays.
  EXPECT_EQ(Expressions("B>>Color"), (Strings{"3"}));
  // An unknown factor leaves no record, not even an empty one, whichever answer was given.
  EXPECT_EQ(RefNames("B>>FactorLinks"), (Strings{"<none>"}));
  clock_test::UseRealClock();
}

TEST_F(ValueLinksTest, CheckLinksCountsRepairsThatAValueLinkFollows) {
  // Only B lacks its bookkeeping; its value link is recorded after its
  // repairs, which once made the check report that nothing was repaired.
  OpenTree({"Exp::", "\tFactors: Speed", "\tBlocks: B", "B::", "\tDur: FactorAttrib(Speed, Dur)", "Speed:: x",
            "BuilderData::", "\tExp:", "\t\tObjectType:> Experiment", "\tSpeed:", "\t\tObjectType:> Factor",
            "\t\tLinks:> Exp", "\t\"Factors In Script\": Speed"});
  CheckLinksCommand();
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, BuilderString(_msg_SOME_OBJ_RELINK));
  // Speed is a factor of Exp and not of B, so the reference is resolved through B's owner. That
  // owner is known only after the repair has given B its Links.
  EXPECT_EQ(RefNames("Speed>>LinkedItems"), (Strings{"B>>Dur"}));
  EXPECT_EQ(RefNames("B>>Links"), (Strings{"Exp"}));
}

}  // namespace
