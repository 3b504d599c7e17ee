// New Factor, New Level and the renames through the grid window and its
// name prompt, driven by the input driver: what goes into the factor
// table, the set's count, "FactTypes" and the cell names; Another, Done and
// Cancel in the prompt; the name checks; one undoable step each. Adding a
// factor entry to a table from outside.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GridFixture.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_factors/forms/TableAttributes.h"
#include "builder_factors/grid/GridEdits.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/LaterSteps.h"
#include "platform/screen/GoldenImage.h"
#include "script/values/AttribLocation.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

using grid_test::GridTest;
using grid_test::Strings;
using CellSet = std::set<std::string>;

constexpr UInt8 kOptionKey = 58;

// A hidden item's left edge lies beyond 8191.
bool IsVisibleDItem(DialogPtr d, short item) {
  int16_t type = 0;
  Handle handle = nullptr;
  Rect r{};
  GetDialogItem(d, item, &type, &handle, &r);
  // Hiding an item in the Dialog Manager moves it 16384 to the right: a left edge of 20 becomes
  // 16404, which fails this test.
  return r.left < 8192;
}

// One answer to the prompt: the text typed over the selected name ("" to
// keep it), the weight typed over the weight field ("" to keep it), then
// the item pressed.
struct Reply {
  std::string text;
  short item;
  std::string weight = "";
};

// Most tests here follow one pattern: Open loads a table and shows its grid, Replies schedules the
// answers, and Press or DoubleClick opens the prompt and drains until the answers have been used.
// The order matters, since the prompt runs inside that drain and nothing can be added from the
// test body meanwhile. The clock must not be moved between Replies and the action, because the
// answers are tied to fixed ticks.
class GridFactorEditsTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    // The grid remembers its last click across windows, and every test's
    // clock starts alike: each test's clicks lie far from the last one's.
    static UInt32 run = 0;
    // The counter lasts for the whole run of the program: the first test starts 2000 ticks on, the
    // second 4000, and so on.
    clock_test::AdvanceTicks(++run * 2000);
    savedAsk = options.askObjName;
    options.askObjName = 1;
  }
  void TearDown() override {
    options.askObjName = savedAsk;
    // Put back here as well as in the test that changes it, so an assertion that leaves that test
    // early does not pass its answer on to the next one.
    answer() = kDefaultAnswer;
    GridTest::TearDown();
  }
  // Answers the prompts to come, one reply at a time; what each prompt
  // proposed (item 3 when the reply came) goes to `proposals`.
  void Replies(std::vector<Reply> replies) {
    UInt32 at = TickCount() + 10;
    for (const Reply& r : replies) {
      // The reply is captured by value, because the vector is gone by the time the step runs.
      later.At(at, [this, r] {
        DialogPtr d = GetDialogFromWindow(FrontWindow());
        Str255 p = {0};
        GetDItemText(d, gnd_Name, p);
        // Read before anything is typed, so this records what the prompt offered. After a refused
        // name that is the refused text itself.
        proposals.push_back(grid_test::Text(p));
        if (!r.text.empty()) input->TypeString(r.text, 0, TickCount() + 1, 1);
      });
      later.At(at + 15, [this, r] {
        DialogPtr d = GetDialogFromWindow(FrontWindow());
        if (!r.weight.empty()) {
          // The weight field is made active and fully selected first, so that the typed digits
          // replace the old weight instead of joining it.
          SetActiveInDialog(d, gnd_Weight);
          FullSelection(d, gnd_Weight);
          input->TypeString(r.weight, 0, TickCount() + 1, 1);
        }
        // The click is put back by one tick for each character of the weight, so that it comes
        // after the typing.
        input->Click(ItemCentre(d, r.item), 0, TickCount() + 3 + static_cast<UInt32>(r.weight.size()));
      });
      at += 40;
    }
  }
  // Returns null if the grid does not open, which callers must check. Undo is cleared last, so any
  // later step belongs to the action under test.
  GridRec* Open(const Strings& lines) {
    OpenLines(lines);
    GridRec* rec = OpenGrid("T");
    if (!rec) return nullptr;
    Show(rec->wind);
    PlotGrid(rec->wind, rec);
    ClearScriptUndo();
    return rec;
  }
  // Returns only after the click and everything it led to, including a prompt and its scheduled
  // replies, has been handled.
  void Press(GridRec* rec, short item) {
    input->Click(ItemCentre(rec->wind, item));
    Drain();
  }
  // Finds the title by factor name and column, counted from 0, and returns the centre of its box.
  // The same index serves boxes and boxesPos. A title that is not there records a failure and
  // gives the zero point.
  Point TitlePoint(GridRec* rec, const std::string& factor, SInt32 col) {
    const std::vector<TitleRec>& titles = *rec->grid->boxes;
    for (size_t i = 0; i < titles.size(); i++)
      if (grid_test::Text(titles[i].grid->name) == factor && titles[i].col == col) {
        const GridBox& b = (*rec->graph->boxesPos)[i];
        return Global(rec->wind, Point{static_cast<short>((b.top + b.bottom) / 2),
                                       static_cast<short>((b.left + b.right) / 2)});
      }
    ADD_FAILURE() << "no title " << factor << " " << col;
    return {};
  }
  // Items without a ref, such as the pseudo-factor, are passed over, so this finds real factors
  // only.
  Point NamePoint(GridRec* rec, const std::string& factor) {
    for (GridItem* i = rec->grid->top; i; i = i->next)
      if (i->ref && grid_test::Text(i->name) == factor) {
        const GridBox& b = (*rec->graph->gridBoxes)[static_cast<size_t>(i->boxid)];
        return Global(rec->wind, Point{static_cast<short>((b.top + b.bottom) / 2),
                                       static_cast<short>((b.left + b.right) / 2)});
      }
    ADD_FAILURE() << "no factor " << factor;
    return {};
  }
  // Past the double-click time of an earlier click in the same grid;
  // before Replies.
  static void Settle() { clock_test::AdvanceTicks(GetDblTime() + 1); }
  // A single click that no earlier click makes a double one.
  void ClickOnce(Point p) {
    Settle();
    input->Click(p);
    Drain();
    Settle();
  }
  // The two clicks are 3 ticks apart. Callers settle first, so that the first of them is not
  // paired with an older click.
  void DoubleClick(Point p) {
    const UInt32 now = TickCount();
    input->Click(p, 0, now + 1);
    input->Click(p, 0, now + 4);
    Drain();
  }
  static CellSet Cells() {
    CellSet out;
    EntryRef* dur = Ref("T>>CrossingValues>>E>>Dur");
    for (SInt16 i = 0; EntryRef* c = dur ? LocateIndexedAttrib(dur, i) : nullptr; i++) out.insert(c->entry->name);
    return out;
  }
  // Gives the reported problem, or "" when the table is consistent, so that comparing with ""
  // prints the reason on failure.
  static std::string Problem() {
    std::string problem;
    return CheckTableInvariants(Ref("T"), &problem) ? "" : problem;
  }
  // Builds the script lines for the cells, at the same path that Cells reads back.
  static Strings Cellular(const Strings& cells) {
    Strings lines = {" CrossingValues:", "  E:>", "   Dur:>> "};
    for (const std::string& c : cells) lines.push_back("    " + c + ":>>> 5");
    return lines;
  }
  // Appends the cell lines to a copy of the table lines. Other entries such as X:: must be added
  // after the result, or the cells would fall under them.
  static Strings Table(Strings head, const Strings& cells) {
    const Strings tail = Cellular(cells);
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  }
  short savedAsk = 0;
  LaterSteps later;
  // Grows with each reply and is not cleared by Replies, so tests that loop over cases clear it
  // themselves.
  Strings proposals;
};

TEST_F(GridFactorEditsTest, TheNamePromptOffersTheListBoxAndAccessMenuWithOption) {
  GridRec* rec = Open(TwoFactors(2, 2));
  ASSERT_NE(rec, nullptr);
  // Capturing by reference is sound here, because Press below drains the step while the test's
  // locals still exist.
  later.At(TickCount() + 10, [&] {
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    for (short item : {gnd_Menu, gnd_List, gnd_Another, gnd_Done})
      EXPECT_TRUE(IsVisibleDItem(d, item)) << item;
    for (short item : {gnd_Weight, gnd_WeightLabel}) EXPECT_FALSE(IsVisibleDItem(d, item)) << item;
    ExpectGoldenWindow(FrontWindow(), MENTOVA_TEST_FIXTURES, "grid-name-prompt.png");
    // The prompt is cancelled, so the table must end with the factors it began with.
    input->Click(ItemCentre(d, gnd_Cancel), 0, TickCount() + 2);
  });
  // The key stays down across the whole press, so it is already held when the prompt opens.
  input->HoldKey(kOptionKey);
  Press(rec, kGridNewFactor);
  input->ReleaseKey(kOptionKey);
  EXPECT_EQ(Values("T>>FactorTable"), (Strings{"A", "B"}));
}

// New factors join the end of the set shown, so they go in front of C, which belongs to the second
// set. Another keeps the prompt open for a further name, Done ends without adding the one on
// offer, and Cancel also undoes the names already added.
TEST_F(GridFactorEditsTest, NewFactorWithAnotherAddsEachNameAndCancelTakesThemBack) {
  struct Case {
    const char* what;
    std::vector<Reply> replies;
    Strings factors;
    Strings proposals;
    std::string cell;  // what 1_a1_b1_ becomes
  };
  // Each added factor lengthens the cells of the first set by a blank component, "__": Speed turns
  // "1_a1_b1_" into "1_a1_b1___", and Load adds two more underscores. Factor1 is offered twice
  // because Speed uses up no number. In the last case "b" clashes with B when case is ignored, so
  // the prompt stays open and still shows "b".
  const Case cases[] = {
      {"Another, then OK", {{"Speed", gnd_Another}, {"Load", gnd_OK}}, {"A", "B", "Speed", "Load"},
       {"Factor1", "Factor1"}, "1_a1_b1_____"},
      {"Another, then Done", {{"Speed", gnd_Another}, {"", gnd_Done}}, {"A", "B", "Speed"},
       {"Factor1", "Factor1"}, "1_a1_b1___"},
      {"Another, then Cancel", {{"Speed", gnd_Another}, {"", gnd_Cancel}}, {"A", "B"}, {"Factor1", "Factor1"},
       "1_a1_b1_"},
      {"a name in use, then OK", {{"b", gnd_OK}, {"Load", gnd_OK}}, {"A", "B", "Load"}, {"Factor1", "b"},
       "1_a1_b1___"},
  };
  for (const Case& c : cases) {
    GridRec* rec = Open(Table({"T::", " FactorTable: A B C", "  Sets:> 2 1", "  SetNames:> 1 2",
                               "  FactTypes:> Normal Normal Normal", "  A:> a1 a2", "  B:> b1 b2", "  C:> c1"},
                              {"1_a1_b1_", "2_c1_", "_"}));
    ASSERT_NE(rec, nullptr);
    proposals.clear();
    seen().clear();
    Replies(c.replies);
    Press(rec, kGridNewFactor);
    Strings all = c.factors;
    all.push_back("C");
    EXPECT_EQ(Values("T>>FactorTable"), all) << c.what << ": the second set's factor stays last";
    EXPECT_EQ(Values("T>>FactorTable>>Sets"), (Strings{std::to_string(c.factors.size()), "1"})) << c.what;
    EXPECT_EQ(Values("T>>FactorTable>>FactTypes").size(), all.size()) << c.what;
    EXPECT_EQ(proposals, c.proposals) << c.what;
    EXPECT_EQ(Cells(), (CellSet{c.cell, "2_c1_", "_"})) << c.what;
    EXPECT_EQ(Problem(), "") << c.what;
    // More than A and B in the first set means that something was added. That is one undo step
    // even after two names.
    if (c.factors.size() > 2) {
      EXPECT_STREQ(undo_action, "New Factor") << c.what;
      EXPECT_NE(Ref("T>>FactorTable>>" + c.factors.back()), nullptr) << c.what << ": its level list";
      DoScriptUndo(rec->wind);
      EXPECT_EQ(Values("T>>FactorTable"), (Strings{"A", "B", "C"})) << c.what << ": undone";
      EXPECT_EQ(Cells(), (CellSet{"1_a1_b1_", "2_c1_", "_"})) << c.what << ": undone";
    } else {
      // Covers the cancelled case: the factor already added through Another was taken back without
      // leaving an undo step.
      EXPECT_EQ(CanScriptUndo(rec->wind, nullptr), 0) << c.what << ": nothing to undo";
    }
    CloseGridDialog(rec->wind);
  }
}

// Factor1 is already a factor of the table, so the number moves on to 2. The empty reply accepts
// the offered name.
TEST_F(GridFactorEditsTest, TheProposalIsTheFirstFreeFactorNumber) {
  GridRec* rec = Open({"T::", " FactorTable: A Factor1", "  A:> a1", "  Factor1:> f1"});
  ASSERT_NE(rec, nullptr);
  Replies({{"", gnd_OK}});
  Press(rec, kGridNewFactor);
  EXPECT_EQ(proposals, (Strings{"Factor2"}));
  EXPECT_EQ(Values("T>>FactorTable"), (Strings{"A", "Factor1", "Factor2"}));
}

// With a1 selected, the button asks where the factor should go. Yes places it under a1 beside C;
// No places it at the end of the first set, in front of D.
TEST_F(GridFactorEditsTest, ANewFactorWithALevelSelectedNestsOrGoesToTheEnd) {
  struct Case {
    short answer;  // 1 "Yes", -1 "No"
    Strings factors, nested;
    CellSet cells;
  };
  // Nested under a1, the blank goes after C's component and only into cells with a1, so "1___b1_"
  // stays as it is. At the end of the set, each of that set's cells gains a trailing blank.
  // "2_d1_" belongs to the other set and does not change.
  const Case cases[] = {
      {1, {"A", "B", "D"}, {"C", "Factor1"}, {"1_a1_c2___b1_", "1_a1_____b1_", "1___b1_", "2_d1_", "_"}},
      {-1, {"A", "B", "Factor1", "D"}, {"C"}, {"1_a1_c2_b1___", "1_a1___b1___", "1___b1___", "2_d1_", "_"}},
  };
  // The proposed name is taken without a prompt, so the question about nesting is the only one to
  // answer.
  options.askObjName = 0;
  for (const Case& c : cases) {
    GridRec* rec = Open(Table({"T::", " FactorTable: A B D", "  Sets:> 2 1", "  SetNames:> 1 2", "  A:> a1 a2",
                               "   a1:>> C", "    C:>>> c1 c2", "  B:> b1 b2", "  D:> d1"},
                              {"1_a1_c2_b1_", "1_a1___b1_", "1___b1_", "2_d1_", "_"}));
    ASSERT_NE(rec, nullptr);
    ClickOnce(TitlePoint(rec, "A", 0));
    ASSERT_TRUE(IsEnabledDItem(rec->wind, kGridNewFactor));
    seen().clear();
    answer() = c.answer;
    Press(rec, kGridNewFactor);
    answer() = kDefaultAnswer;
    ASSERT_EQ(seen().size(), 1u) << "the question";
    EXPECT_EQ(Values("T>>FactorTable"), c.factors) << c.answer;
    EXPECT_EQ(Values("T>>FactorTable>>A>>a1"), c.nested) << c.answer;
    // Sets counts only the factors listed directly in the table: nesting leaves it at 2, adding to
    // the end makes it 3.
    EXPECT_EQ(Values("T>>FactorTable>>Sets"), (Strings{c.answer == 1 ? "2" : "3", "1"})) << c.answer;
    EXPECT_EQ(Cells(), c.cells) << c.answer;
    EXPECT_EQ(Problem(), "") << c.answer;
    CloseGridDialog(rec->wind);
  }
}

// No grid window is used. The call enters X in the factor table as External and in the template's
// own factor list as an Omit set of one, and gives the existing cell a blank component: "1_a1_"
// becomes "1_a1___".
TEST_F(GridFactorEditsTest, AFactorEntryAddedFromOutsideJoinsTheSetAsAnExternalFactor) {
  const std::string factors = BuilderString(_str_FACTORS);
  Strings lines = Table({"T::", " FactorTable: A", "  Sets:> 1", "  SetNames:> 1", "  A:> a1 a2"}, {"1_a1_", "_"});
  lines.insert(lines.end(), {"X::", " Levels: x1 x2", "BuilderData::", " X:", "  ObjectType:> Factor"});
  OpenLines(lines);
  char set[] = "1";
  EXPECT_EQ(OutsiderAddFactorToTable(Ref("T"), Ref("X"), set), 1);
  EXPECT_EQ(Values("T>>FactorTable"), (Strings{"A", "X"}));
  EXPECT_EQ(Values("T>>FactorTable>>Sets"), (Strings{"2"}));
  EXPECT_EQ(Values("T>>FactorTable>>FactTypes"), (Strings{"Normal", "External"}));
  EXPECT_EQ(Values("T>>" + factors), (Strings{"X"}));
  EXPECT_EQ(Values("T>>" + factors + ">>Sets"), (Strings{"1"}));
  EXPECT_EQ(Values("T>>" + factors + ">>Types"), (Strings{"Omit"}));
  EXPECT_EQ(Cells(), (CellSet{"1_a1___", "_"}));
  EXPECT_EQ(Problem(), "");

  seen().clear();
  // Adding X a second time is refused with one message and leaves the table alone.
  EXPECT_EQ(OutsiderAddFactorToTable(Ref("T"), Ref("X"), set), 0) << "already connected";
  EXPECT_EQ(seen().size(), 1u);
  EXPECT_EQ(Values("T>>FactorTable"), (Strings{"A", "X"}));
  char missing[] = "9";
  EXPECT_EQ(OutsiderAddFactorToTable(Ref("T"), Ref("X"), missing), 0) << "no such set";
}

// A null set name asks for a new set. It takes the next free name, 2, and holds X as its only
// factor, while A stays alone in set 1.
TEST_F(GridFactorEditsTest, AFactorAddedFromOutsideWithoutASetMakesOne) {
  options.askObjName = 0;
  OpenLines({"T::", " FactorTable: A", "  Sets:> 1", "  SetNames:> 1", "  A:> a1 a2", "X::", " Levels: x1 x2",
             "BuilderData::", " X:", "  ObjectType:> Factor"});
  EXPECT_EQ(OutsiderAddFactorToTable(Ref("T"), Ref("X"), nullptr), 1);
  EXPECT_EQ(Values("T>>FactorTable"), (Strings{"A", "X"}));
  EXPECT_EQ(Values("T>>FactorTable>>Sets"), (Strings{"1", "1"}));
  EXPECT_EQ(Values("T>>FactorTable>>SetNames"), (Strings{"1", "2"}));
  EXPECT_EQ(Problem(), "");
}

TEST_F(GridFactorEditsTest, NewLevelChecksEachNameAndPadsTheWeights) {
  const std::string weights = BuilderString(_str_WEIGHTS);
  // A has two levels but one weight. Adding a level must first fill the gap with 1, or the new
  // weight would land on b.
  GridRec* rec = Open(Table({"T::", " FactorTable: A B", "  A:> a1 b", "   " + weights + ":>> 2", "  B:> b1 b2"},
                            {"1_a1_b1_", "_"}));
  ASSERT_NE(rec, nullptr);
  ClickOnce(NamePoint(rec, "A"));
  ASSERT_TRUE(IsEnabledDItem(rec->wind, kGridNewLevel));
  seen().clear();
  // Due 5 ticks from now, ahead of the first reply at 10, so the prompt is examined before
  // anything is typed into it.
  later.At(TickCount() + 5, [&] {
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    EXPECT_TRUE(IsVisibleDItem(d, gnd_Weight));
    EXPECT_FALSE(IsVisibleDItem(d, gnd_Menu));
    EXPECT_FALSE(IsVisibleDItem(d, gnd_List));
  });
  // The weight 3 is kept for the next level.
  Replies({{"a3", gnd_Another, "3"}, {"x_1", gnd_OK}, {"A1", gnd_OK}, {"c", gnd_OK}});
  Press(rec, kGridNewLevel);
  // The last two proposals are the refused names, left in the prompt for correction.
  EXPECT_EQ(proposals, (Strings{"Level1", "Level1", "x_1", "A1"})) << "Level1 is free again after a3";
  EXPECT_EQ(Values("T>>FactorTable>>A"), (Strings{"a1", "b", "a3", "c"}));
  // The 2 was there, the 1 fills in for b, and both new levels have 3.
  EXPECT_EQ(Values("T>>FactorTable>>A>>" + weights), (Strings{"2", "1", "3", "3"}));
  // Two names are refused: "x_1" for its underscore, which separates cell components, and "A1"
  // because it equals a1 when case is ignored.
  ASSERT_EQ(seen().size(), 2u);
  EXPECT_EQ(seen()[0].text, BuilderString(_msg_GRID_BAD_SYM));
  EXPECT_NE(seen()[1].text.find("A1"), std::string::npos) << "the name in use";
  EXPECT_STREQ(undo_action, "New Level");
  EXPECT_EQ(Cells(), (CellSet{"1_a1_b1_", "_"}));
  EXPECT_EQ(Problem(), "");
  DoScriptUndo(rec->wind);
  EXPECT_EQ(Values("T>>FactorTable>>A"), (Strings{"a1", "b"}));
  EXPECT_EQ(Values("T>>FactorTable>>A>>" + weights), (Strings{"2"}));
}

// Another has already added a3 when Cancel is pressed. Both a3 and the a4 still in the prompt must
// be gone, with no undo step left.
TEST_F(GridFactorEditsTest, CancelInTheLevelPromptTakesBackTheLevelsOfAnother) {
  GridRec* rec = Open({"T::", " FactorTable: A", "  A:> a1 a2"});
  ASSERT_NE(rec, nullptr);
  ClickOnce(NamePoint(rec, "A"));
  Replies({{"a3", gnd_Another}, {"a4", gnd_Cancel}});
  Press(rec, kGridNewLevel);
  EXPECT_EQ(Values("T>>FactorTable>>A"), (Strings{"a1", "a2"}));
  EXPECT_EQ(CanScriptUndo(rec->wind, nullptr), 0);
}

// One prompt changes a level's name, its weight, or both. A new name must also reach the cells and
// the nested list kept under the level.
TEST_F(GridFactorEditsTest, DoubleClickingALevelTitleRenamesItInTheTableAndItsCells) {
  const std::string weights = BuilderString(_str_WEIGHTS);
  struct Case {
    const char* what;
    std::string text;
    std::string weight;  // "" keeps it
    Strings levels, weights;
    CellSet cells;
  };
  // The second case changes only the capital letter: b1 may become B1 because the name it matches
  // is its own. In the third the empty text keeps b1 and the weight alone goes from 1 to 4, which
  // still counts as a Rename step.
  const Case cases[] = {
      {"a new name", "bx", "", {"bx", "b2"}, {"1", "2"}, {"1_a1_bx_c1_", "1_a1_b2_", "1___b2_", "_"}},
      {"its own name in another case", "B1", "", {"B1", "b2"}, {"1", "2"},
       {"1_a1_B1_c1_", "1_a1_b2_", "1___b2_", "_"}},
      {"only a new weight", "", "4", {"b1", "b2"}, {"4", "2"}, {"1_a1_b1_c1_", "1_a1_b2_", "1___b2_", "_"}},
  };
  for (const Case& c : cases) {
    GridRec* rec = Open(Table({"T::", " FactorTable: A B", "  A:> a1 a2", "  B:> b1 b2", "   " + weights + ":>> 1 2",
                               "   b1:>> C", "    C:>>> c1"},
                              {"1_a1_b1_c1_", "1_a1_b2_", "1___b2_", "_"}));
    ASSERT_NE(rec, nullptr);
    proposals.clear();
    // Settling comes before Replies: moving the clock afterwards would use up the time the replies
    // wait for.
    Settle();
    Replies({{c.text, gnd_OK, c.weight}});
    DoubleClick(TitlePoint(rec, "B", 0));
    EXPECT_EQ(proposals, (Strings{"b1"})) << c.what;
    EXPECT_EQ(Values("T>>FactorTable>>B"), c.levels) << c.what;
    EXPECT_EQ(Values("T>>FactorTable>>B>>" + weights), c.weights) << c.what;
    // C hangs under an entry named after the level, so after the first case it must be found at
    // B>>bx.
    EXPECT_NE(Ref("T>>FactorTable>>B>>" + c.levels[0]), nullptr) << c.what << ": the nesting follows";
    EXPECT_EQ(Cells(), c.cells) << c.what;
    EXPECT_STREQ(undo_action, "Rename") << c.what;
    EXPECT_EQ(Problem(), "") << c.what;
    DoScriptUndo(rec->wind);
    EXPECT_EQ(Values("T>>FactorTable>>B"), (Strings{"b1", "b2"})) << c.what << ": undone";
    EXPECT_EQ(Cells(), (CellSet{"1_a1_b1_c1_", "1_a1_b2_", "1___b2_", "_"})) << c.what << ": undone";
    CloseGridDialog(rec->wind);
  }
}

// The Latin list repeats the factor names, so a rename has to change both places. The first
// answer, "b", is refused because it matches B without regard to case; the prompt stays open and
// takes "Alpha".
TEST_F(GridFactorEditsTest, DoubleClickingAFactorNameRenamesItAndItsLatinEntry) {
  GridRec* rec = Open({"T::", " FactorTable: A B", "  Sets:> 2", "  SetNames:> S", "  Types:> Latin",
                       "  S_LatinSets:> A B", "  A:> a1 a2", "  B:> b1 b2"});
  ASSERT_NE(rec, nullptr);
  seen().clear();
  Settle();
  Replies({{"b", gnd_OK}, {"Alpha", gnd_OK}});
  DoubleClick(NamePoint(rec, "A"));
  EXPECT_EQ(proposals, (Strings{"A", "b"}));
  EXPECT_EQ(seen().size(), 1u) << "B is taken";
  EXPECT_EQ(Values("T>>FactorTable"), (Strings{"Alpha", "B"}));
  EXPECT_EQ(Values("T>>FactorTable>>Alpha"), (Strings{"a1", "a2"}));
  EXPECT_EQ(Values("T>>FactorTable>>S_LatinSets"), (Strings{"Alpha", "B"}));
  EXPECT_STREQ(undo_action, "Rename");
  EXPECT_EQ(Problem(), "");
  DoScriptUndo(rec->wind);
  EXPECT_EQ(Values("T>>FactorTable"), (Strings{"A", "B"}));
}

}  // namespace
