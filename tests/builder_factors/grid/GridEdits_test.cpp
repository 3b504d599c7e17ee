// Moving a factor by dragging its name onto another, through the input
// driver: the tokens of the set (and "FactTypes") change places, the cell
// names follow, "TopCount" changes when the factor crosses between top and
// left, and it is one undoable step "Move Factor". Deleting the selected
// levels takes their tokens, weights, nested structures and cells; deleting
// a factor takes its token, levels, cell components and, for an external
// one, its link and its one-factor set in the template's factor list; a
// new set takes the first free number; the name checks of levels and sets.
#include <set>
#include <string>

#include "GridFixture.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_factors/forms/TableAttributes.h"
#include "builder_factors/grid/GridEdits.h"
#include "builder_core/entry/SBxStrings.h"
#include "platform/dialogs/ItemPoints.h"
#include "script/values/AttribLocation.h"
#include "toolkit/dialogs/DialogItems.h"
#include "shell/startup/ShellGlobals.h"

namespace {

using grid_test::GridTest;
using grid_test::Strings;
using CellSet = std::set<std::string>;

// Each test writes a small script with OpenLines, opens its grid, acts on it mostly with simulated
// mouse and keyboard input, and then reads the script entries back by path. PlotGrid has to run
// before a test asks for a point, because the points come from the box positions stored in the
// grid's graph record. A cell name is the set name followed by one component per factor, each
// closed by "_". A blank component is itself "_", so "1_a2___c1_" has a2, no level of the second
// factor, and c1.
class GridEditsTest : public GridTest {
 protected:
  // Finds the factor in the grid's linked list and returns the centre of its name box in global
  // coordinates. An item without a ref compares as "", so passing "" finds the pseudo-factor. The
  // item's boxid is its index into gridBoxes. An unknown name records a failure and gives the zero
  // point, so the test carries on.
  static Point NameOf(GridRec* rec, const std::string& factor) {
    for (GridItem* i = rec->grid->top; i; i = i->next)
      if ((i->ref ? grid_test::Text(i->name) : "") == factor) {
        const GridBox& b = (*rec->graph->gridBoxes)[static_cast<size_t>(i->boxid)];
        Point p{static_cast<short>((b.top + b.bottom) / 2), static_cast<short>((b.left + b.right) / 2)};
        return Global(rec->wind, p);
      }
    ADD_FAILURE() << "no factor " << factor;
    return {};
  }
  // Queues press, move and release at 1, 3 and 5 ticks from now and only then drains, so the drag
  // finds its later steps already waiting while it is tracked.
  void Drag(Point from, Point to) {
    const UInt32 now = TickCount();
    input->MouseDown(from, 0, now + 1);
    input->MoveMouse(to, now + 3);
    input->MouseUp(to, now + 5);
    Drain();
  }
  // Collects the names of the entries under Dur. The result is a set, so order is ignored and two
  // cells of the same name would show as one. A missing path gives an empty set.
  static CellSet Cells() {
    CellSet out;
    EntryRef* dur = Ref("T>>CrossingValues>>E>>Dur");
    // The index runs until LocateIndexedAttrib finds no further entry. A null dur makes the
    // condition null at once, so the body is skipped.
    for (SInt16 i = 0; EntryRef* c = dur ? LocateIndexedAttrib(dur, i) : nullptr; i++) out.insert(c->entry->name);
    return out;
  }
};

// Each case checks the factor order, the matching types, the top count and the cell names after
// the drag, and then that a single undo restores the order, the count and the cells.
TEST_F(GridEditsTest, DraggingAFactorNameOntoAnotherMovesTheFactorAsOneStep) {
  struct Case {
    const char* what;
    Strings factors;
    // The first topCount factors of the list lie across the top, the rest down the left. With 3
    // and A B C D, only D is on the left.
    short topCount;
    const char* moved;
    const char* onto;  // "" the pseudo-factor "Trials:"
    Strings after;
    short topAfter;
    std::string cellBefore, cellAfter;
  };
  // In the first case C leaves the top for the place after D, so the count falls from 3 to 2 and
  // the components c2 and d1 swap. In the second B joins the top in front of A, so the count rises
  // from 1 to 2. The third moves a blank component: "1_a2___c1_" becomes "1___a2_c1_". The last
  // starts with nothing across the top, and the drop makes B the first top factor.
  const Case cases[] = {
      {"the last of three top factors onto the first left one", {"A", "B", "C", "D"}, 3, "C", "D",
       {"A", "B", "D", "C"}, 2, "1_a1_b1_c2_d1_", "1_a1_b1_d1_c2_"},
      {"a left factor in front of the top one", {"A", "B"}, 1, "B", "A", {"B", "A"}, 2, "1_a1_b2_", "1_b2_a1_"},
      {"within the top", {"A", "B", "C"}, 2, "A", "B", {"B", "A", "C"}, 2, "1_a2___c1_", "1___a2_c1_"},
      {"onto the pseudo-factor across the top", {"A", "B"}, 0, "B", "", {"B", "A"}, 1, "1_a1_b2_", "1_b2_a1_"},
  };
  for (const Case& c : cases) {
    std::string list = " FactorTable:", types = "  FactTypes:>";
    for (const std::string& f : c.factors) {
      list += " " + f;
      // Every factor gets a type of its own, NA for A and so on, so a type left behind by its
      // factor shows up in the comparison.
      types += " N" + f;
    }
    Strings lines = {"T::", list, types};
    std::string lower;
    for (const std::string& f : c.factors) {
      lower = f;
      // Turns the one-letter factor name into its lower case for the level names: B gets b1 and
      // b2. This works only for names that start with a capital letter from A to Z.
      lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
      lines.push_back("  " + f + ":> " + lower + "1 " + lower + "2");
    }
    // The second cell, "_", names no set and no level. It must come through the move and the undo
    // unchanged.
    lines.insert(lines.end(), {" CrossingValues:", "  E:>", "   Dur:>> ", "    " + c.cellBefore + ":>>> 5",
                               "    _:>>> 7"});
    OpenLines(lines);
    // The split between top and left is stored before the grid is opened, so the window is laid
    // out from it and the drag starts on the intended side.
    SetTopCount(Ref("T"), 0, c.topCount);
    GridRec* rec = OpenGrid("T");
    ASSERT_NE(rec, nullptr);
    Show(rec->wind);
    PlotGrid(rec->wind, rec);
    const std::string before = Definition("T");
    // Empties the undo state, so that the step checked below can only come from the drag.
    ClearScriptUndo();
    Drag(NameOf(rec, c.moved), NameOf(rec, c.onto));
    EXPECT_EQ(Values("T>>FactorTable"), c.after) << c.what;
    // The expected types are the same N names in the new factor order.
    Strings typesAfter;
    for (const std::string& f : c.after) typesAfter.push_back("N" + f);
    EXPECT_EQ(Values("T>>FactorTable>>FactTypes"), typesAfter) << c.what;
    EXPECT_EQ(GetTopCount(Ref("T"), 0, nullptr), c.topAfter) << c.what;
    EXPECT_EQ(Cells(), (CellSet{c.cellAfter, "_"})) << c.what;
    std::string problem;
    EXPECT_TRUE(CheckTableInvariants(Ref("T"), &problem)) << c.what << ": " << problem;
    EXPECT_STREQ(undo_action, "Move Factor") << c.what;
    // One undo must bring back everything the drag changed; a move recorded as several steps would
    // leave part of it in place.
    DoScriptUndo(rec->wind);
    EXPECT_EQ(Values("T>>FactorTable"), c.factors) << c.what << ": undone";
    EXPECT_EQ(GetTopCount(Ref("T"), 0, nullptr), c.topCount) << c.what << ": undone";
    EXPECT_EQ(Cells(), (CellSet{c.cellBefore, "_"})) << c.what << ": undone";
    CloseGridDialog(rec->wind);
  }
}

// Neither a drop on the factor's own name nor one away from all names may change the table or
// leave an undo step.
TEST_F(GridEditsTest, AFactorDroppedOnItselfOrEmptySpaceStaysWhereItIs) {
  OpenLines(TwoFactors(2, 2));
  GridRec* rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  Show(rec->wind);
  PlotGrid(rec->wind, rec);
  ClearScriptUndo();
  Drag(NameOf(rec, "A"), NameOf(rec, "A"));
  // The second drop lands 3 pixels inside the bottom right corner of the view, where this 2 by 2
  // grid has no factor name.
  Drag(NameOf(rec, "B"), Global(rec->wind, Point{static_cast<short>(rec->graph->view.bottom - 3),
                                                 static_cast<short>(rec->graph->view.right - 3)}));
  EXPECT_EQ(Values("T>>FactorTable"), (Strings{"A", "B"}));
  // Undo was cleared before both drags, so 0 here means that neither recorded a step.
  EXPECT_EQ(CanScriptUndo(rec->wind, nullptr), 0);
}

// Deletes b and d of A together. The cells "1_b_b1_" and "1_d_c1_b2_" name them and go. "1___b1_"
// has a blank in A's place, names no deleted level, and stays.
TEST_F(GridEditsTest, DeleteLevelsTakesTheSelectedLevelsWithTheirWeightsNestingAndCells) {
  const std::string weights = BuilderString(_str_WEIGHTS);
  // C is nested under d, so only cells with d carry a component for it, placed between those of A
  // and B. The weights equal the level positions, which shows exactly which ones were removed.
  OpenLines({"T::", " FactorTable: A B", "  A:> a b c d e", "   " + weights + ":>> 1 2 3 4 5", "   d:>> C",
             "    C:>>> c1 c2", "  B:> b1 b2", " CrossingValues:", "  E:>", "   Dur:>> ", "    1_b_b1_:>>> 5",
             "    1_d_c1_b2_:>>> 5", "    1_c_b1_:>>> 5", "    1___b1_:>>> 5", "    _:>>> 5"});
  GridRec* rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  Show(rec->wind);
  PlotGrid(rec->wind, rec);
  ClearScriptUndo();
  // Gives the centre of A's title in column col, counted from 0, so 1 is b and 3 is d. The titles
  // in boxes and the rectangles in boxesPos share one index.
  auto title = [&](SInt32 col) {
    const std::vector<TitleRec>& titles = *rec->grid->boxes;
    for (size_t i = 0; i < titles.size(); i++)
      if (grid_test::Text(titles[i].grid->name) == "A" && titles[i].col == col) {
        const GridBox& b = (*rec->graph->boxesPos)[i];
        return Global(rec->wind, Point{static_cast<short>((b.top + b.bottom) / 2), static_cast<short>((b.left + b.right) / 2)});
      }
    ADD_FAILURE() << "no title " << col;
    return Point{};
  };
  input->Click(title(1));
  Drain();
  // Moves the clock past the double-click time, so the next click is not paired with this one and
  // taken as a double click.
  clock_test::AdvanceTicks(GetDblTime() + 1);
  // The command key adds d to the selection; b stays selected, as the deletion of both shows.
  input->Click(title(3), cmdKey);
  Drain();
  ASSERT_TRUE(IsEnabledDItem(rec->wind, kGridDeleteLevels));
  input->Click(ItemCentre(rec->wind, kGridDeleteLevels));
  Drain();
  EXPECT_EQ(Values("T>>FactorTable>>A"), (Strings{"a", "c", "e"}));
  // Weights go by position: with levels 2 and 4 removed, 1 2 3 4 5 leaves 1 3 5.
  EXPECT_EQ(Values("T>>FactorTable>>A>>" + weights), (Strings{"1", "3", "5"}));
  EXPECT_EQ(Ref("T>>FactorTable>>A>>d"), nullptr) << "the nesting under d went with it";
  EXPECT_EQ(Cells(), (CellSet{"1_c_b1_", "1___b1_", "_"})) << "no cell names a deleted level";
  std::string problem;
  EXPECT_TRUE(CheckTableInvariants(Ref("T"), &problem)) << problem;
  EXPECT_STREQ(undo_action, "Delete Levels");
  DoScriptUndo(rec->wind);
  EXPECT_EQ(Values("T>>FactorTable>>A"), (Strings{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(Cells().size(), 5u);
}

// A factor can be chosen for deletion by its name or through one of its level titles. Either way
// the whole factor goes, and the set's count falls from 2 to 1.
TEST_F(GridEditsTest, DeleteFactorTakesTheSelectedFactorAndItsCellComponents) {
  struct Case {
    const char* what;
    bool byTitle;  // a title of B selected, else the name of A
    Strings left;
    CellSet cells;
  };
  // With A deleted, "1_a1_b1_" and "1___b1_" both shorten to "1_b1_". "1_a1___" would keep only a
  // blank component and is not among the cells expected to remain. Deleting B gives the mirror
  // image.
  const Case cases[] = {
      {"by its name", false, {"B"}, {"1_b1_", "_"}},
      {"by a selected level title", true, {"A"}, {"1_a1_", "_"}},
  };
  for (const Case& c : cases) {
    OpenLines({"T::", " FactorTable: A B", "  Sets:> 2", "  A:> a1 a2", "  B:> b1 b2", " CrossingValues:", "  E:>",
               "   Dur:>> ", "    1_a1_b1_:>>> 5", "    1___b1_:>>> 5", "    1_a1___:>>> 5", "    _:>>> 5"});
    GridRec* rec = OpenGrid("T");
    ASSERT_NE(rec, nullptr);
    Show(rec->wind);
    PlotGrid(rec->wind, rec);
    if (c.byTitle) {
      // Clicks the first title that belongs to B and stops; one selected level is enough to stand
      // for its factor.
      for (size_t i = 0; i < rec->grid->boxes->size(); i++)
        if (grid_test::Text((*rec->grid->boxes)[i].grid->name) == "B") {
          const GridBox& b = (*rec->graph->boxesPos)[i];
          input->Click(Global(rec->wind, Point{static_cast<short>((b.top + b.bottom) / 2),
                                               static_cast<short>((b.left + b.right) / 2)}));
          break;
        }
    } else {
      input->Click(NameOf(rec, "A"));
    }
    Drain();
    // Keeps the click that selected the factor from pairing with the click on the button.
    clock_test::AdvanceTicks(GetDblTime() + 1);
    ASSERT_TRUE(IsEnabledDItem(rec->wind, kGridDeleteFactor)) << c.what;
    input->Click(ItemCentre(rec->wind, kGridDeleteFactor));
    Drain();
    EXPECT_EQ(Values("T>>FactorTable"), c.left) << c.what;
    EXPECT_EQ(Values("T>>FactorTable>>Sets"), (Strings{"1"})) << c.what;
    EXPECT_EQ(Cells(), c.cells) << c.what;
    EXPECT_STREQ(undo_action, "Delete Factor") << c.what;
    std::string problem;
    EXPECT_TRUE(CheckTableInvariants(Ref("T"), &problem)) << c.what << ": " << problem;
    CloseGridDialog(rec->wind);
  }
}

// An external factor is recorded in three places: the factor table, the template's own factor
// list, and the Links of the factor's BuilderData. The deletion has to clear all of them.
TEST_F(GridEditsTest, DeletingAnExternalFactorAlsoRemovesItsOmitSet) {
  const std::string factors = BuilderString(_str_FACTORS);
  // X has its levels in its own entry X::, so FactorTable holds no level list for it. In the
  // template's list it forms a set of one factor with type Omit.
  OpenLines({"T::", " " + factors + ": X", "  Sets:> 1", "  Types:> Omit", " FactorTable: A X", "  Sets:> 2",
             "  FactTypes:> Normal External", "  A:> a1 a2", "X::", " Levels: x1 x2", "BuilderData::", " X:",
             "  ObjectType:> Factor", "  Links:> T"});
  GridRec* rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  Show(rec->wind);
  PlotGrid(rec->wind, rec);
  input->Click(NameOf(rec, "X"));
  Drain();
  input->Click(ItemCentre(rec->wind, kGridDeleteFactor));
  Drain();
  EXPECT_EQ(Values("T>>FactorTable"), (Strings{"A"}));
  EXPECT_EQ(Values("T>>FactorTable>>FactTypes"), (Strings{"Normal"}));
  EXPECT_EQ(Values("T>>" + factors), Strings{});
  // Two outcomes are accepted: the sub-entry is still there but empty, or it has gone, which
  // Values reports as "<no entry>".
  EXPECT_TRUE(Values("T>>" + factors + ">>Sets").empty() || Values("T>>" + factors + ">>Sets") == Strings{"<no entry>"})
      << "the one-factor set went with its factor";
  EXPECT_TRUE(Values("T>>" + factors + ">>Types").empty() || Values("T>>" + factors + ">>Types") == Strings{"<no entry>"});
  EXPECT_EQ(Values("BuilderData>>X>>Links"), Strings{}) << "the template is no longer its owner";
}

// Sets "2 1" gives A and B to the set One and C to Two. Deleting One must take the first two
// factors, their types and level lists, the Latin list named after the set, and its cells, while
// Two keeps its own data.
TEST_F(GridEditsTest, DeleteSetTakesTheSetShownWithItsFactorsListsAndCells) {
  // The cell "one___b2_" spells the set name in lower case. It must go with One all the same, so
  // cells are matched to their set without regard to case.
  OpenLines({"T::", " FactorTable: A B C", "  Sets:> 2 1", "  SetNames:> One Two", "  Types:> Latin Norm",
             "  FactTypes:> Normal Normal Normal", "  One_LatinSets:> A B", "  A:> a1 a2", "  B:> b1 b2", "  C:> c1 c2",
             " CrossingValues:", "  E:>", "   Dur:>> ", "    One_a1_b1_:>>> 5", "    one___b2_:>>> 5", "    Two_c1_:>>> 5",
             "    _:>>> 5"});
  GridRec* rec = OpenGrid("T");
  ASSERT_NE(rec, nullptr);
  Show(rec->wind);
  PlotGrid(rec->wind, rec);
  // The grid opens on the first set, and that is the one the button deletes.
  ASSERT_STREQ(rec->grid->setName, "One");
  ASSERT_TRUE(IsEnabledDItem(rec->wind, kGridDeleteSet));
  input->Click(ItemCentre(rec->wind, kGridDeleteSet));
  Drain();
  EXPECT_EQ(Values("T>>FactorTable"), (Strings{"C"}));
  EXPECT_EQ(Values("T>>FactorTable>>Sets"), (Strings{"1"}));
  EXPECT_EQ(Values("T>>FactorTable>>SetNames"), (Strings{"Two"}));
  EXPECT_EQ(Values("T>>FactorTable>>Types"), (Strings{"Norm"}));
  EXPECT_EQ(Values("T>>FactorTable>>FactTypes"), (Strings{"Normal"}));
  for (const char* gone : {"A", "B", "One_LatinSets"})
    EXPECT_EQ(Ref(std::string("T>>FactorTable>>") + gone), nullptr) << gone;
  EXPECT_EQ(Cells(), (CellSet{"Two_c1_", "_"}));
  EXPECT_STREQ(undo_action, "Delete Set");
  std::string problem;
  EXPECT_TRUE(CheckTableInvariants(Ref("T"), &problem)) << problem;
  DoScriptUndo(rec->wind);
  EXPECT_EQ(Values("T>>FactorTable"), (Strings{"A", "B", "C"}));
  EXPECT_EQ(Cells().size(), 4u);
}

// With the names 1 and 2 in use the new set is called 3; with only 2 in use it is called 1. It is
// added at the end with a factor count of 0.
TEST_F(GridEditsTest, ANewSetTakesTheFirstFreeNumberWithNoFactorsAndNormalCrossing) {
  struct Case {
    Strings table;
    Strings sets, names, types;
  };
  const Case cases[] = {
      {{"  Sets:> 1 1", "  SetNames:> 1 2", "  Types:> Norm Norm"}, {"1", "1", "0"}, {"1", "2", "3"},
       {"Norm", "Norm", "Norm"}},
      {{"  Sets:> 2", "  SetNames:> 2"}, {"2", "0"}, {"2", "1"}, {"Norm", "Norm"}},
  };
  // With this option off, GetNewSetName takes the free number itself and waits for no input.
  options.askObjName = 0;
  for (const Case& c : cases) {
    Strings lines = {"T::", " FactorTable: A B"};
    lines.insert(lines.end(), c.table.begin(), c.table.end());
    lines.insert(lines.end(), {"  A:> a1", "  B:> b1"});
    OpenLines(lines);
    // GetNewSetName writes the chosen name into this buffer, and it must agree with the last entry
    // of SetNames.
    char name[256] = {0};
    EXPECT_EQ(GetNewSetName(Ref("T"), name), 1);
    EXPECT_EQ(std::string(name), c.names.back());
    EXPECT_EQ(Values("T>>FactorTable>>Sets"), c.sets);
    EXPECT_EQ(Values("T>>FactorTable>>SetNames"), c.names);
    EXPECT_EQ(Values("T>>FactorTable>>Types"), c.types);
  }
}

// AlreadyToken returns 1 for a name that may be used and 0 for one that is refused, and each
// refusal must add a message.
TEST_F(GridEditsTest, LevelAndSetNamesAreCheckedIgnoringCase) {
  OpenLines({"T::", " FactorTable: A", "  A:> a1 a2"});
  struct Case {
    const char* name;
    const char* oldname;
    short accepted;
  };
  const Case cases[] = {
      {"a3", nullptr, 1},
      {"x_1", nullptr, 0},  // "_" separates cell components
      {"A1", nullptr, 0},   // matches the cells of a1
      {"A1", "a1", 1},      // its own name in another case
  };
  for (const Case& c : cases) {
    TokCountPair pair;
    // The token array and its count come from GetToksWithVersions and are handed back to FreeToks
    // at the end of each round.
    pair.toks = GetToksWithVersions(Ref("T>>FactorTable>>A"), &pair.count, nullptr);
    pair.no_underscore = 1;
    // The pair holds only a pointer to the old name, so this string must outlive the call. A null
    // pointer means a new name rather than a rename.
    std::string old = c.oldname ? c.oldname : "";
    pair.oldname = c.oldname ? old.data() : nullptr;
    std::string name = c.name;
    const size_t before = Messages().size();
    EXPECT_EQ(AlreadyToken(name.data(), &pair, nullptr), c.accepted) << c.name;
    EXPECT_EQ(Messages().size() > before, c.accepted == 0) << c.name << ": a refusal is reported";
    FreeToks(pair.toks, pair.count);
  }
}

// Tries both sides of the limit: 48 characters are accepted, 49 are refused with a message and
// leave the set list as it was.
TEST_F(GridEditsTest, ASetNameTooLongForTheTrialsIsRefusedWhenAsked) {
  constexpr UInt8 kReturnKey = 36, kPeriodKey = 47;
  struct Case {
    size_t length;
    short made;
  };
  for (const Case& c : {Case{49, 0}, Case{48, 1}}) {
    OpenLines({"T::", " FactorTable: A", "  Sets:> 1", "  SetNames:> 1", "  A:> a1"});
    options.askObjName = 1;
    const UInt32 now = TickCount();
    // The keys are queued before the call, because GetNewSetName runs the prompt and returns only
    // when it has been answered.
    input->TypeString(std::string(c.length, 'x'), 0, now + 2);
    input->PressKey(kReturnKey, 0, now + 6);
    input->PressKey(kPeriodKey, cmdKey, now + 12);  // cancels a refused name
    const size_t before = Messages().size();
    char name[256] = {0};
    EXPECT_EQ(GetNewSetName(Ref("T"), name), c.made) << c.length;
    // Turned off again straight after the call, so that later tests do not stop at a prompt.
    options.askObjName = 0;
    EXPECT_EQ(Values("T>>FactorTable>>SetNames").size(), c.made ? 2u : 1u) << c.length;
    EXPECT_EQ(Messages().size() > before, c.made == 0) << c.length;
    // With the accepted name the prompt closes at Return, so Drain takes up the queued cancel key
    // before the next round.
    Drain();
  }
}

}  // namespace
