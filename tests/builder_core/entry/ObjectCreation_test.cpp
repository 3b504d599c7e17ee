// Creating and naming objects: the one-line dialog driven by keys and
// clicks, the proposals of the naming methods, creation into the type
// lists, renaming and retyping, the New and Get menu texts, and importing.
#include "BuilderTestSupport.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/choosers/ObjectChooser.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/textedit/TextEdit.h"

namespace {

// Runs the modal naming dialog and the object chooser without a user: keys, clicks and later steps
// are queued first, then the blocking call consumes them at their ticks, and its answer is checked
// once it returns. The input must therefore be scheduled before the call and has to end by
// confirming or cancelling, or nothing would close the dialog. Creation, renaming and retyping are
// mostly called directly, and their effect is read from the lists under BuilderData.
struct ObjectCreationTest : BuilderTest {
  // Runs GetAString on `proposal` with `check`; the answer and the text.
  std::pair<short, std::string> Ask(const std::string& proposal, ValidStringProc check = nullptr) {
    // The buffer goes both ways: it carries the proposal in and holds the text left by the dialog
    // on return, so it has the full 256 bytes whatever the proposal's length.
    char text[256];
    std::snprintf(text, sizeof text, "%s", proposal.c_str());
    const short answer = GetAString(text, "Name:", check, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return {answer, text};
  }
  static std::string FrontText() {
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    if (!d) return "<no dialog>";
    Str255 t;
    // Item 3 is the dialog's text field.
    GetDItemText(d, 3, t);
    return PString(t);
  }
};

TEST_F(ObjectCreationTest, CommandKeysConfirmAndCancel) {
  OpenLines({"E:: 1"});
  // The step runs inside the dialog's own loop, so the picture shows the open dialog; Command-W is
  // timed from that tick and not from the start of the test.
  later->At(Soon(4), [this] {
    SavePNG("builder-one-line-dialog.png");
    Key(kWKey, cmdKey, 1);
  });
  EXPECT_EQ(Ask("Block1").first, 0) << "Command-W cancels";
  Type("Trial", 4);
  // Tick 20 leaves time for the five characters that start at tick 4. The result "Trial" and not
  // "Block1Trial" shows that typing replaces the proposal.
  Key(kSKey, cmdKey, 20);
  EXPECT_EQ(Ask("Block1"), (std::pair<short, std::string>{1, "Trial"})) << "Command-S confirms";
  Key(kPeriodKey, cmdKey, 4);
  EXPECT_EQ(Ask("x").first, 0) << "Command-period cancels";
}

TEST_F(ObjectCreationTest, ARefusedNameKeepsTheDialogOpenWithTheTextSelected) {
  OpenLines({"Taken:: 1"});
  Type("Taken", 4);
  Key(kReturnKey, 0, 20);
  // By tick 30 the Return of tick 20 has been refused, so the step sees the dialog after the
  // refusal.
  later->At(Soon(30), [this] {
    EXPECT_EQ(FrontText(), "Taken") << "still open";
    TEHandle te = GetDialogTextEditHandle(GetDialogFromWindow(FrontWindow()));
    ASSERT_NE(te, nullptr);
    EXPECT_EQ((*te)->selStart, 0);
    EXPECT_EQ((*te)->selEnd, 5) << "the text is selected again";
    // Nothing is deleted first: the selection from 0 to 5 covers "Taken", and typing replaces it.
    Type("Fresh", 2);
    Key(kReturnKey, 0, 16);
  });
  EXPECT_EQ(Ask("Block1", kCheckNewEntryName), (std::pair<short, std::string>{1, "Fresh"}));
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, BuilderString(_msg_SIMPLE_BAD_NAME));
}

TEST_F(ObjectCreationTest, TheExtraButtonAndTheCheckBox) {
  OpenLines({"E:: 1"});
  // Command and the title's initial press the extra button; its -1 puts
  // the text it left back in the field.
  static int pressed = 0;
  // The button procedure is a plain function pointer and cannot capture, so the count is static
  // and has to be cleared for a repeated run.
  pressed = 0;
  HitButtonProc browse = [](char* text, LogicalAddress, SInt32*) -> short {
    pressed++;
    std::snprintf(text, 256, "Chosen");
    return -1;
  };
  Key(kBKey, cmdKey, 4);
  later->At(Soon(12), [this] {
    EXPECT_EQ(FrontText(), "Chosen");
    // Item 8 is the check box. The click falls at tick 13, ahead of the Return sent after tick 20,
    // so the box is on before the dialog closes.
    ClickFrontItem(8, 1);
  });
  later->At(Soon(20), [this] { Key(kReturnKey, 0, 1); });
  char text[256] = "x";
  SInt32 check = 0;
  EXPECT_EQ(GetAString(text, "Name:", nullptr, browse, nullptr, &check, "Random", "Browse", nullptr), 1);
  EXPECT_STREQ(text, "Chosen");
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(check, 1) << "the check box was clicked on";
}

TEST_F(ObjectCreationTest, AProposalOfOneMarksTheFirstTable) {
  OpenLines({"E:: 1"});
  struct Case {
    const char* proposal;
    short first;
  } cases[] = {{"1", 1}, {"01", 1}, {"2", 0}, {"x", 0}};
  for (const Case& c : cases) {
    // Starts from the opposite of the expected value: for "1" the flag must rise from 0 to 1, for
    // "2" it must fall from 1 to 0. A call that left it alone would fail each case.
    g_bFirstTable = static_cast<short>(1 - c.first);
    Key(kPeriodKey, cmdKey, 4);
    // The dialog is cancelled every time, so the mark follows the proposal and not the answer.
    Ask(c.proposal);
    EXPECT_EQ(g_bFirstTable, c.first) << c.proposal;
  }
}

TEST_F(ObjectCreationTest, DefaultNamesCountPastTheTakenOnes) {
  OpenLines({"Block1:: 1", "Block2:: 2"});
  char name[256] = {0};
  // With asking off the name is settled without a dialog and the answer is -1; with asking on,
  // further down, the same name is only proposed and Return gives 1.
  options.askObjName = 0;
  EXPECT_EQ(GetNewObjectName(name, nullptr, "Block", new_obj_default, nullptr, nullptr, nullptr), -1);
  EXPECT_STREQ(name, "Block3");
  EXPECT_EQ(FrontWindow(), nullptr) << "no dialog";

  options.askObjName = 1;
  later->At(Soon(4), [this] {
    EXPECT_EQ(FrontText(), "Block3");
    Key(kReturnKey, 0, 1);
  });
  // Emptied so that the second Block3 is counted afresh and not carried over from the first call.
  name[0] = 0;
  EXPECT_EQ(GetNewObjectName(name, nullptr, "Block", new_obj_default, nullptr, nullptr, nullptr), 1);
  EXPECT_STREQ(name, "Block3");
}

TEST_F(ObjectCreationTest, ANewObjectIsAnEntryWithItsTypeInItsList) {
  OpenLines({"E:: 1"});
  char name[] = "Block1";
  static int inits = 0;
  inits = 0;
  // The 5 is handed on to the initialiser, which adds it up: a sum of 5 means it ran exactly once,
  // since two runs would give 10.
  EntryRef* made = CreateNewNamedObject(name, "Block", [](EntryRef*, SInt32 data) { inits += data; }, 5);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(inits, 5);
  EXPECT_EQ(Values("BuilderData>>Block1>>ObjectType"), (Strings{"Block"}));
  EXPECT_EQ(Values("BuilderData>>Blocks In Script"), (Strings{"Block1"}));
  // Saved lines end in a carriage return, so the leading \r finds the name as an entry at the
  // start of a line and not inside a list.
  EXPECT_NE(Saved().find("\rBlock1::"), std::string::npos);
}

TEST_F(ObjectCreationTest, RenamingReachesEveryListThatHoldsTheName) {
  OpenLines({"Old:: 1", "\tOnset: 0", "F:: 1", "Other:: 1",
             "BuilderData:: 0", "\t\"Blocks In Script\": Old Other", "\tTrash: Old", "\tDesk: Other",
             "\tOld: 0", "\t\tObjectType:> Block", "\t\tInTrash:> true", "\t\tOnDesk:> 0", "\t\tFactorLinks:> F",
             "\tF: 0", "\t\tLinkedItems:> Old>>Onset"});
  // The flags in Old's mirror decide which lists are visited: InTrash is true and OnDesk is 0.
  // FactorLinks names F, whose LinkedItems holds Old>>Onset; only the name part changes there,
  // giving New>>Onset.
  ChangeObjectName(Ref("Old"), "Block", "Old", "New");
  EXPECT_EQ(Values("BuilderData>>Blocks In Script"), (Strings{"New", "Other"}));
  EXPECT_EQ(Values("BuilderData>>Trash"), (Strings{"New"})) << "trashed: renamed in the trash";
  EXPECT_EQ(Values("BuilderData>>Desk"), (Strings{"Other"})) << "not on the desk: untouched";
  EXPECT_EQ(Expressions("BuilderData>>F>>LinkedItems"), (Strings{"New>>Onset"}));
  EXPECT_NE(Ref("BuilderData>>New>>ObjectType"), nullptr) << "the mirror follows";
  EXPECT_NE(Ref("New"), nullptr);
  EXPECT_EQ(Ref("Old"), nullptr);

  // The flag and the list entry are set together by hand, so that the next rename meets an object
  // that both counts as on the desk and is listed there.
  SetAttribTok(Ref("BuilderData>>New"), "OnDesk", 0, const_cast<char*>("true"));
  AddATok(Ref("BuilderData>>Desk"), -1, 1, const_cast<char*>("New"));
  ChangeObjectName(Ref("New"), "Block", "New", "Newer");
  EXPECT_EQ(Values("BuilderData>>Desk"), (Strings{"Other", "Newer"})) << "on the desk: renamed there";
}

// An owner that no back-link reaches (a trashed one keeps naming what it
// held) still takes the new name in its link list; a list left with the
// old name would lose it at its next reading. What merely spells the name
// in a text attribute is left alone.
TEST_F(ObjectCreationTest, RenamingReachesTheLinksOfOwnersNoBackLinkReaches) {
  OpenLines({"T:: 1", "Blk::", "\tTrialTypes: U T", "\tTitle: T", "Gone::", "\tTrialTypes: T", "U:: 1",
             "BuilderData:: 0", "\t\"TrialTypes In Script\": T U", "\t\"Blocks In Script\": Blk Gone",
             "\tTrash: Gone", "\tT: 0", "\t\tObjectType:> TrialType", "\tBlk: 0", "\t\tObjectType:> Block",
             "\tGone: 0", "\t\tObjectType:> Block", "\t\tInTrash:> true", "\tU: 0", "\t\tObjectType:> TrialType"});
  // T's mirror carries no link to Blk or Gone, so their TrialTypes lists have to be found without
  // one.
  ChangeObjectName(Ref("T"), "TrialType", "T", "Trial");
  EXPECT_EQ(Values("Gone>>TrialTypes"), (Strings{"Trial"})) << "the trashed owner";
  EXPECT_EQ(Values("Blk>>TrialTypes"), (Strings{"U", "Trial"}));
  EXPECT_EQ(Values("Blk>>Title"), (Strings{"T"}));
  EXPECT_EQ(Values("BuilderData>>TrialTypes In Script"), (Strings{"Trial", "U"}));
  EXPECT_NE(Ref("Trial"), nullptr);
}

TEST_F(ObjectCreationTest, RetypingMovesTheNameBetweenTypeLists) {
  OpenLines({"X:: 1", "BuilderData:: 0", "\t\"Blocks In Script\": X", "\tX: 0", "\t\tObjectType:> Block"});
  ChangeObjectType(Ref("X"), "Group");
  EXPECT_EQ(Values("BuilderData>>Blocks In Script"), (Strings{}));
  EXPECT_EQ(Values("BuilderData>>Groups In Script"), (Strings{"X"}));
  EXPECT_EQ(Values("BuilderData>>X>>ObjectType"), (Strings{"Block"})) << "the type itself is the caller's";
  // The recorded type still says Block, so this call repeats the first one exactly while X is
  // already in the Groups list.
  ChangeObjectType(Ref("X"), "Group");
  EXPECT_EQ(Values("BuilderData>>Groups In Script"), (Strings{"X"})) << "listed once";
}

TEST_F(ObjectCreationTest, NewAndGetItemTexts) {
  const unsigned char* item = BuildNewOrGetMenuItem(1, "Group");
  // Nine characters for "New Group" and one for \xC9, the ellipsis in Mac Roman.
  EXPECT_EQ(item[0], 10);
  EXPECT_EQ(PString(item), "New Group\xC9");
  // The type name is cut to 40 characters before the ellipsis, so 60 letters cannot overrun the
  // menu text.
  item = BuildNewOrGetMenuItem(0, std::string(60, 'w').c_str());
  EXPECT_EQ(PString(item), "Get " + std::string(40, 'w') + "\xC9");
}

TEST_F(ObjectCreationTest, ImportTakesChosenObjectsOutOfTrashAndDesk) {
  OpenLines({"A:: 1", "B:: 2", "C:: 3", "BuilderData:: 0", "\t\"Blocks In Script\": A B C", "\tA: 0",
             "\t\tInTrash:> true",
             "\tB: 0", "\t\tOnDesk:> true", "\tC: 0", "\t\tInTrash:> false"});
  infstr list = newinfstr(16);
  EntryRef* held = Ref("C");
  // The list holds raw EntryRef pointers laid end to end, so C's pointer goes in byte by byte.
  // With A and B added by the chooser the length becomes three pointers.
  for (size_t i = 0; i < sizeof held; i++) infaddchar(list, reinterpret_cast<unsigned char*>(&held)[i]);
  // Rows A and B chosen in the modal chooser, then OK.
  auto rowPoint = [](short row) {
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    Rect r{};
    GetDItemRect(d, kObjectListList, &r);
    // Aims at the middle of a row taken as 18 high: row 0 is 9 below the top of the list, row 1 is
    // 27 below.
    return GlobalPoint(d, Point{static_cast<short>(r.top + row * 18 + 9), static_cast<short>(r.left + 30)});
  };
  std::string title;
  later->At(Soon(3), [&] {
    Str255 t;
    GetWTitle(FrontWindow(), t);
    title = PString(t);
    input->Click(rowPoint(0), 0, Soon(2), 1);
    // Command adds row 1 to the selection; a plain click would drop row 0.
    input->Click(rowPoint(1), cmdKey, Soon(30), 1);
    input->Click(ItemCentre(GetDialogFromWindow(FrontWindow()), kObjectListOK), 0, Soon(60), 1);
  });
  EntryRef* first = ImportObjectsWithFilter("Block", nullptr, list);
  EXPECT_EQ(title, "Get Block");
  // C was in the list before the chooser opened, so it comes first, ahead of the objects just
  // chosen.
  EXPECT_TRUE(ReferenceSameEntry(first, held)) << "the list's first reference";
  EXPECT_EQ(inflength(list), static_cast<SInt32>(3 * sizeof held));
  // The flag is written as the false word and not deleted, so the attribute still exists
  // afterwards.
  EXPECT_EQ(Values("BuilderData>>A>>InTrash"), (Strings{GlobalString(sc_FALSE_WORD)})) << "out of the trash";
  EXPECT_EQ(Values("BuilderData>>B>>OnDesk"), (Strings{GlobalString(sc_FALSE_WORD)})) << "off the desk";
  tossinfstr(list);

  later->At(Soon(3), [&] { input->Click(ItemCentre(GetDialogFromWindow(FrontWindow()), kObjectListCancel), 0, Soon(2), 1); });
  EXPECT_EQ(ImportObject("Block"), nullptr) << "cancelled";
}

}  // namespace
