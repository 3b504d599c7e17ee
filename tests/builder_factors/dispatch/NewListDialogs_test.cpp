// The list-of-items and number-type dialogs run through the dialog runner:
// the default taken from the first item, new, deleted and edited items,
// the type buttons and the range with its checks, and that an accepted
// session is one undoable change.
#include "builder_factors/dispatch/NewListDialogs.h"

#include <random>

#include "DispatchTestSupport.h"
#include "platform/controls/Control.h"

namespace {

using namespace dispatch_test;
// The one-line text dialog and the number-type dialog use the same numbers for OK and Cancel, so
// these two names serve all three dialogs.
enum : short { kNewListOK = 1, kNewListCancel = 2, kNewListBox = 4, kNew = 6, kDelete = 7 };
// The three type buttons have consecutive numbers. The tests below loop from kInt to kNumber and
// draw kInt + 0..2, so a button numbered out of this run would break them.
enum : short { kInt = 4, kRational = 5, kNumber = 6, kLow = 8, kHigh = 9, kRange = 10 };
enum : short { kTextField = 3, kTextPrompt = 4 };  // of the one-line text dialog

// The dialog item's handle is used as a control: 1 means a set button or ticked box, 0 a clear
// one.
short Value(DialogPtr d, short item) { return GetControlValue(reinterpret_cast<ControlHandle>(GetDItemCtl(d, item))); }

class NewListTest : public DispatchTest {
 protected:
  // Ref("E") is looked up at the call, so Script must already have loaded the entry. Each call
  // also undoes and redoes the session and ends in the redone state, which is what the checks
  // after it read. Cancelled sessions call Run directly instead.
  SInt16 RunList(const char* attrib = "Items") { return RunUndoable(Ref("E"), "DoNewListDialog", attrib, "E"); }
  SInt16 RunType() { return RunUndoable(Ref("E"), "DoNumberTypeDialog", nullptr, "E"); }
  // Answers the one-line text dialog in front with `text`.
  void Answer(const std::string& text, std::string* prompt = nullptr, std::string* proposal = nullptr) {
    // This takes one step of its own, so the step queued before it must have opened the text
    // dialog. The pointers are written later, inside the modal loop, and must stay valid until the
    // run returns.
    Then([this, text, prompt, proposal](DialogPtr d) {
      if (prompt) *prompt = ItemText(d, kTextPrompt);
      // The proposed text has to be read before SetText replaces it.
      if (proposal) *proposal = ItemText(d, kTextField);
      SetText(d, kTextField, text);
      ClickItem(d, kNewListOK);
    });
  }
};

TEST_F(NewListTest, AcceptingMakesTheFirstItemTheDefault) {
  // The old default holds two tokens and matches no item, so a result of just "b" shows that it
  // was replaced whole, not added to.
  Script({"E::\r Items: b a\r Default: x y\r"}, nullptr);
  // Steps capture locals by reference and only run inside RunList, so these locals are declared
  // first and checked after it returns.
  std::string title;
  Then([&](DialogPtr d) {
    title = Title(d);
    SavePNG(d, "new-list.png");
    ClickItem(d, kNewListOK);
  });
  EXPECT_EQ(RunList(), 1);
  EXPECT_EQ(title, "Items");
  EXPECT_EQ(Values(Attr("E", "Default")), std::vector<std::string>{"b"});
  EXPECT_EQ(Values(Attr("E", "Items")), (std::vector<std::string>{"b", "a"}));
}

TEST_F(NewListTest, DeletingTheSelectedFirstItemMakesTheSecondTheDefault) {
  Script({"E::\r Items: b a\r"}, nullptr);
  // The -1 start values match no expected result, so a step that never ran fails the checks.
  short rows = -1, enabledBefore = -1, enabledAfter = -1;
  Then([&](DialogPtr d) {
    enabledBefore = IsEnabledDItem(d, kDelete);
    Key(kKeyD);  // nothing selected: Delete is inactive
  });
  // Selecting and deleting are separate steps, because the dialog's loop has to handle the posted
  // click before the button's state is read or the key is sent.
  Then([&](DialogPtr d) { ClickRow(d, kNewListBox, 0); });
  Then([&](DialogPtr d) {
    enabledAfter = IsEnabledDItem(d, kDelete);
    Key(kKeyD);
  });
  Then([&](DialogPtr d) {
    rows = RowCount(d, kNewListBox);
    ClickItem(d, kNewListOK);
  });
  EXPECT_EQ(RunList(), 1);
  EXPECT_EQ(enabledBefore, 0);
  EXPECT_EQ(enabledAfter, 1);
  // Two items less one deletion. If the first Command-D had also deleted something, no row would
  // be left.
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(Values(Attr("E", "Items")), std::vector<std::string>{"a"});
  EXPECT_EQ(Values(Attr("E", "Default")), std::vector<std::string>{"a"});
}

TEST_F(NewListTest, CommandNAsksForAnItemAndAppendsIt) {
  Script({"E::\r Items: b a\r"}, nullptr);
  std::string prompt, proposal;
  short rows = -1;
  // This opens the text dialog on top of the list, so the next step receives that one as the front
  // dialog.
  Then([&](DialogPtr) { Key(kKeyN); });
  Answer("c", &prompt, &proposal);
  // The second request goes through the button, so both ways of asking for a new item are tried.
  Then([&](DialogPtr d) { ClickItem(d, kNew); });
  Then([&](DialogPtr) { Key(kKeyPeriod); });  // cancels the naming: nothing added
  Then([&](DialogPtr d) {
    rows = RowCount(d, kNewListBox);
    ClickItem(d, kNewListOK);
  });
  EXPECT_EQ(RunList(), 1);
  EXPECT_NE(prompt.find("Item"), std::string::npos) << prompt;
  EXPECT_EQ(proposal, "New Item");
  // Two rows at the start plus "c"; the cancelled naming must not leave a row behind.
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(Values(Attr("E", "Items")), (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(NewListTest, ADoubleClickEditsTheRowsToken) {
  Script({"E::\r Items: b a\r"}, nullptr);
  std::string prompt, proposal;
  // Rows count from 0, so row 1 is the second item, "a", which is also the text the edit must
  // propose.
  Then([&](DialogPtr d) { DoubleClickRow(d, kNewListBox, 1); });
  Answer("z", &prompt, &proposal);
  Then([&](DialogPtr d) { ClickItem(d, kNewListOK); });
  EXPECT_EQ(RunList(), 1);
  EXPECT_EQ(prompt, "Item");
  EXPECT_EQ(proposal, "a");
  EXPECT_EQ(Values(Attr("E", "Items")), (std::vector<std::string>{"b", "z"}));
}

TEST_F(NewListTest, AnEmptyListEmptiesTheDefault) {
  Script({"E::\r Items:\r Default: old\r"}, nullptr);
  Then([&](DialogPtr d) { ClickItem(d, kNewListOK); });
  EXPECT_EQ(RunList(), 1);
  // Values gives an empty vector for a missing attribute too, so this accepts a Default that is
  // empty or one that is gone.
  EXPECT_TRUE(Values(Attr("E", "Default")).empty());
}

TEST_F(NewListTest, AMissingListAttributeIsCreatedAndCancelTakesItBack) {
  // The entry has no "Things", so the session starts without a list to edit. An item is still
  // added before cancelling, which gives the cancel something to take back.
  Script({"E::\r Other: 1\r"}, nullptr);
  const std::string before = Text("E");
  Then([&](DialogPtr) { Key(kKeyN); });
  Answer("first");
  Then([&](DialogPtr) { Key(kKeyC); });
  // Run is used without recording: result 0 means the session was not accepted, and the text is
  // compared directly afterwards.
  EXPECT_EQ(Run(Ref("E"), "DoNewListDialog", "Things"), 0);
  EXPECT_EQ(Text("E"), before);
}

TEST_F(NewListTest, ARandomSessionUndoesAndRedoesAsOneChange) {
  // The fixed seed makes every run draw the same sessions, so a failure can be repeated.
  std::mt19937 random(1303);
  for (int round = 0; round < 3; ++round) {
    Script({"E::\r Items: b a c\r Default: q\r"}, nullptr);
    // All steps are queued before the dialog opens, so this count stands in for the list's length.
    // It must follow each queued addition and deletion, or later draws could name a row that won't
    // exist.
    int rows = 3;
    // Each session has 2 to 5 rounds of editing.
    for (int i = 0, n = 2 + static_cast<int>(random() % 4); i < n; ++i) {
      switch (random() % 3) {
        case 0:
          Then([&](DialogPtr) { Key(kKeyN); });
          Answer("n" + std::to_string(i));
          ++rows;
          break;
        case 1:
          // With no rows there is nothing to click, and the remainder below would divide by zero.
          // The break leaves only the switch, so the round passes without a step.
          if (rows == 0) break;
          // The row is drawn now and stored in the step by value; drawing it when the step runs
          // would use a later value of rows.
          Then([this, row = static_cast<short>(random() % rows)](DialogPtr d) { ClickRow(d, kNewListBox, row); });
          Then([&](DialogPtr d) { ClickItem(d, kDelete); });
          --rows;
          break;
        default:
          if (rows == 0) break;
          Then([this, row = static_cast<short>(random() % rows)](DialogPtr d) { DoubleClickRow(d, kNewListBox, row); });
          Answer("e" + std::to_string(i));
          break;
      }
    }
    Then([&](DialogPtr d) { ClickItem(d, kNewListOK); });
    EXPECT_EQ(RunList(), 1) << round;
    const std::vector<std::string> items = Values(Attr("E", "Items"));
    EXPECT_EQ(static_cast<int>(items.size()), rows) << round;
    // A session may delete everything, and then there is no first item to compare with.
    if (!items.empty()) {
      EXPECT_EQ(Values(Attr("E", "Default")), std::vector<std::string>{items[0]});
    }
  }
}

// Inherits RunType from the list tests' fixture and adds nothing of its own.
class NumberTypeTest : public NewListTest {};

// The last two cases cover the fallback: a type without a button, "Real", and a missing Type both
// open with Int set.
TEST_F(NumberTypeTest, TheTypeOpensItsButton) {
  struct Case {
    const char* entry;
    short button;
  } cases[] = {
      {"E::\r Type: Number\r", kNumber}, {"E::\r Type: Rational\r", kRational}, {"E::\r Type: Int\r", kInt},
      {"E::\r Type: Real\r", kInt},      {"E::\r", kInt},
  };
  for (const Case& c : cases) {
    Script({c.entry}, nullptr);
    // Both start values are the opposite of a pass, so the checks fail if the step doesn't run.
    short values[3] = {-1, -1, -1};
    bool rangeShown = true;
    Then([&](DialogPtr d) {
      for (short b = kInt; b <= kNumber; ++b) values[b - kInt] = Value(d, b);
      rangeShown = IsShownDItem(d, kLow);
      ClickItem(d, kNewListCancel);
    });
    EXPECT_EQ(Run(Ref("E"), "DoNumberTypeDialog", nullptr), 0);
    // All three buttons are compared, so a second button set beside the right one fails as well.
    for (short b = kInt; b <= kNumber; ++b) EXPECT_EQ(values[b - kInt], b == c.button ? 1 : 0) << c.entry << b;
    EXPECT_FALSE(rangeShown) << c.entry;
  }
}

TEST_F(NumberTypeTest, AnInvalidRangeHoldsBackOnlyOK) {
  // 1.5 is acceptable as a Number but not as an Int, so choosing Int makes a range that was valid
  // when the dialog opened invalid.
  Script({"E::\r Type: Number\r VRange: 1.5 3\r"}, nullptr);
  const std::string before = Text("E");
  bool stillOpen = false;
  Then([&](DialogPtr d) { ClickItem(d, kInt); });
  Then([&](DialogPtr d) { ClickItem(d, kNewListOK); });
  Then([&](DialogPtr d) {
    stillOpen = d != nullptr;
    SavePNG(d, "number-type.png");
    // The range is still invalid here, yet Cancel must close the dialog and return 0.
    ClickItem(d, kNewListCancel);
  });
  EXPECT_EQ(Run(Ref("E"), "DoNumberTypeDialog", nullptr), 0);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(Text("E"), before);

  // The cancelled run left the script alone, so this one starts from 1.5 and 3 again. After the
  // refused OK, changing the low bound to 1 is enough for the second OK to pass.
  Then([&](DialogPtr d) { ClickItem(d, kInt); });
  Then([&](DialogPtr d) { ClickItem(d, kNewListOK); });
  Then([&](DialogPtr d) {
    SetText(d, kLow, "1");
    ClickItem(d, kNewListOK);
  });
  EXPECT_EQ(Run(Ref("E"), "DoNumberTypeDialog", nullptr), 1);
  EXPECT_EQ(Values(Attr("E", "Type")), std::vector<std::string>{"Int"});
  EXPECT_EQ(Values(Attr("E", "VRange")), (std::vector<std::string>{"1", "3"}));
}

TEST_F(NumberTypeTest, SignedAndEmptyIntegerBoundsPass) {
  for (const char* bound : {"+3", "-3", ""}) {
    Script({"E::\r Type: Int\r VRange: 0 9\r"}, nullptr);
    Then([&](DialogPtr d) {
      SetText(d, kLow, bound);
      ClickItem(d, kNewListOK);
    });
    EXPECT_EQ(RunType(), 1) << bound;
    // An empty low bound must still take the first place. If it were dropped, "9" would move to
    // index 0 and at(1) would throw.
    EXPECT_EQ(Values(Attr("E", "VRange")).at(1), "9") << bound;
  }
}

TEST_F(NumberTypeTest, CommandRTogglesTheRange) {
  Script({"E::\r Type: Rational\r"}, nullptr);
  bool shownBefore = true, shownAfter = false;
  Then([&](DialogPtr d) {
    shownBefore = IsShownDItem(d, kLow);
    Key(kKeyR);
  });
  Then([&](DialogPtr d) {
    shownAfter = IsShownDItem(d, kLow) && IsShownDItem(d, kHigh) && Value(d, kRange) == 1;
    // The mixed number contains a space, but it must come back from the script as one token, not
    // two.
    SetText(d, kLow, "1 1/2");
    SetText(d, kHigh, "7/2");
    ClickItem(d, kNewListOK);
  });
  EXPECT_EQ(RunType(), 1);
  EXPECT_FALSE(shownBefore);
  EXPECT_TRUE(shownAfter);
  EXPECT_EQ(Values(Attr("E", "VRange")), (std::vector<std::string>{"1 1/2", "7/2"}));
}

TEST_F(NumberTypeTest, UntickingDropsTheRangeSoItReopensUnticked) {
  Script({"E::\r Type: Int\r VRange: 1 5\r"}, nullptr);
  // The box opens ticked because the entry has a VRange, so one click unticks it.
  Then([&](DialogPtr d) { ClickItem(d, kRange); });
  Then([&](DialogPtr d) { ClickItem(d, kNewListOK); });
  EXPECT_EQ(RunType(), 1);
  // RunType has already undone and redone the change, so the attribute must be gone after the redo
  // as well.
  EXPECT_EQ(Attr("E", "VRange"), nullptr);
  short ticked = -1;
  // The second session opens on the script as the first one left it, and accepting it must not
  // bring the range back.
  Then([&](DialogPtr d) {
    ticked = Value(d, kRange);
    ClickItem(d, kNewListOK);
  });
  EXPECT_EQ(RunType(), 1);
  EXPECT_EQ(ticked, 0);
  EXPECT_EQ(Attr("E", "VRange"), nullptr) << "an unticked range writes none";
  EXPECT_TRUE(Texts().empty()) << "a missing range is no error";
}

TEST_F(NumberTypeTest, ARandomSessionUndoesAndRedoesAsOneChange) {
  std::mt19937 random(1031);
  const char* bounds[] = {"1", "2", "-4", "7"};
  for (int round = 0; round < 3; ++round) {
    Script({"E::\r Type: Number\r VRange: 1 2\r"}, nullptr);
    for (int i = 0, n = 2 + static_cast<int>(random() % 5); i < n; ++i) {
      // 0 clicks one of the type buttons, 1 toggles the range box and 2 types a new high bound,
      // even if the range is hidden at that moment.
      const auto pick = random() % 3;
      if (pick == 2) {
        const char* b = bounds[random() % 4];
        Then([this, b](DialogPtr d) { SetText(d, kHigh, b); });
      } else {
        const auto item = static_cast<short>(pick == 0 ? static_cast<int>(kInt + random() % 3) : static_cast<int>(kRange));
        Then([this, item](DialogPtr d) { ClickItem(d, item); });
      }
    }
    // Whatever was left, integer bounds pass every type.
    Then([&](DialogPtr d) {
      // A click toggles the box, so it is sent only when the box is clear. The bounds wait for the
      // next step, when the click has been handled.
      if (Value(d, kRange) == 0) ClickItem(d, kRange);
    });
    Then([&](DialogPtr d) {
      SetText(d, kLow, "1");
      SetText(d, kHigh, "2");
      ClickItem(d, kNewListOK);
    });
    EXPECT_EQ(RunType(), 1) << round;
  }
}

}  // namespace
