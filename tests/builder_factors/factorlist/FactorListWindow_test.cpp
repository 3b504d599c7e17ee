// The factor-list window: its rows from the sets, drags between sets and
// past the last one, sets of factor tables that refuse moves, deleting,
// the crossing and access pop-ups with their follow-up windows, the Edit
// menu, growing, and the window's life with its object.
#include "builder_factors/factorlist/FactorListWindow.h"

#include "FactorListFixture.h"
#include "builder_core/entry/ObjectCreation.h"
#include "builder_factors/factorlist/SetIndexDialog.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/screen/GoldenImage.h"
#include "toolkit/dialogs/ListClicks.h"

namespace factorlist_test {
namespace {

TEST_F(FactorListTest, SetsOfTwoAndOneGiveNineRows) {
  OpenLines(ThreeFactors());
  WindowPtr w = Open("Blk");
  ASSERT_NE(w, nullptr);
  // The sets take 2 + 3 and 1 + 3 rows. The numbers are the codes in the cells: crossing 1 is Norm
  // and access 8 is Factor.
  EXPECT_EQ(RowKinds(w), (Strings{"f:a", "f:b", "cross:1", "access:8", "sep", "f:c", "cross:1", "access:8", "sep"}));
  EXPECT_EQ(Title(w), "Lists for Blk");
  Show(w);
  ExpectGoldenWindow(w, MENTOVA_TEST_FIXTURES, "factor-list.png");
}

TEST_F(FactorListTest, SetCountsAreCutToTheFactorsAndTheRestFormsASet) {
  // A count of 5 is cut to the three factors there are. A count of 1 leaves b and c over, and they
  // form a second set. With 3 2 nothing is left for the second set, yet it keeps its crossing,
  // access and separator rows.
  const std::vector<std::pair<std::string, Strings>> cases = {
      {"\t\tSets:> 5", {"f:a", "f:b", "f:c", "cross:1", "access:8", "sep"}},
      {"\t\tSets:> 1", {"f:a", "cross:1", "access:8", "sep", "f:b", "f:c", "cross:1", "access:8", "sep"}},
      {"\t\tSets:> 3 2", {"f:a", "f:b", "f:c", "cross:1", "access:8", "sep", "cross:1", "access:8", "sep"}},
  };
  for (const auto& [sets, rows] : cases) {
    Strings lines = ThreeFactors();
    std::replace(lines.begin(), lines.end(), std::string("\t\tSets:> 2 1"), sets);
    OpenLines(lines);
    WindowPtr w = Open("Blk");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(RowKinds(w), rows) << sets;
    // The window is closed so that the next case builds its rows from the new script.
    CloseListWindow(w);
  }
}

TEST_F(FactorListTest, LongNamesAreKeptWholeAndDrawnCut) {
  const std::string longName = std::string(47, 'i') + std::string(13, 'W');  // the W's are not drawn
  Strings lines = ThreeFactors();
  // The name is changed in the block's factor list, the factor's own entry and its builder data,
  // and added to the list of factors below, so that they all refer to the same object.
  for (auto& l : lines) {
    if (l == "\tFactors: a b c") l = "\tFactors: a b " + longName;
    if (l == "c::") l = longName + "::";
    if (l == "\tc:") l = "\t" + longName + ":";
  }
  lines.back() += " " + longName;
  OpenLines(lines);
  WindowPtr w = Open("Blk");
  ASSERT_NE(w, nullptr);
  // The two leading bytes of the cell are its kind and code. Row 5 is the first row of the second
  // set, after 2 + 3 rows of the first.
  EXPECT_EQ(Cell(w, 5).substr(2), longName) << "the cell holds the whole name";
  Show(w);
  ExpectGoldenWindow(w, MENTOVA_TEST_FIXTURES, "factor-list-long-name.png");
  // Moving it keeps it whole.
  Drag(w, 5, 0);
  EXPECT_EQ(Values("Blk>>Factors"), (Strings{longName, "a", "b"}));
}

TEST_F(FactorListTest, TheOnlyFactorOfASetDraggedIntoAnotherTakesItsSetAlong) {
  Strings lines = ThreeFactors();
  // The added attributes have one value for each set, like Types and AccessTypes, so they show
  // whether the right value is removed with the emptied set.
  lines.insert(lines.begin() + 10, {"\t\tSetNames:> First Second", "\t\tIndices:> DEFAULT @RunNumber"});
  OpenLines(lines);
  WindowPtr w = Open("Blk");
  Show(w);
  // c in row 5 is let go over b in row 1, so it takes position 1 and pushes b down. The first set
  // grows to 3 and the second falls to 0 and is removed.
  Drag(w, 5, 1);
  EXPECT_EQ(Values("Blk>>Factors"), (Strings{"a", "c", "b"}));
  EXPECT_EQ(Values("Blk>>Factors>>Sets"), (Strings{"3"}));
  EXPECT_EQ(Values("Blk>>Factors>>Types"), (Strings{"Norm"}));
  EXPECT_EQ(Values("Blk>>Factors>>AccessTypes"), (Strings{"Factor"}));
  EXPECT_EQ(Values("Blk>>Factors>>SetNames"), (Strings{"First"})) << "the emptied set's name goes too";
  EXPECT_EQ(Expressions("Blk>>Factors>>Indices"), (Strings{"DEFAULT"}));
  EXPECT_EQ(RowKinds(w), (Strings{"f:a", "f:c", "f:b", "cross:1", "access:8", "sep"}));
  EXPECT_EQ(GetDialogListSelect(w, fl_List), 1) << "the moved factor stays selected";
  // The drag changed the order, the counts and the set attributes, and a single undo has to bring
  // them back together.
  DoScriptUndo(D(w));
  EXPECT_EQ(Values("Blk>>Factors>>Sets"), (Strings{"2", "1"})) << "one undo step";
  EXPECT_EQ(Values("Blk>>Factors"), (Strings{"a", "b", "c"}));
}

TEST_F(FactorListTest, AFactorDroppedPastTheLastSetFormsANewLastSet) {
  OpenLines(ThreeFactors());
  WindowPtr w = Open("Blk");
  Show(w);
  DragPastEnd(w, 0);
  EXPECT_EQ(Values("Blk>>Factors"), (Strings{"b", "c", "a"}));
  // a leaves the first set with one factor and becomes a set of its own behind c, so three factors
  // now stand in three sets, the new one with Norm and Factor.
  EXPECT_EQ(Values("Blk>>Factors>>Sets"), (Strings{"1", "1", "1"}));
  EXPECT_EQ(Values("Blk>>Factors>>Types"), (Strings{"Norm", "Norm", "Norm"}));
  EXPECT_EQ(Values("Blk>>Factors>>AccessTypes"), (Strings{"Factor", "Factor", "Factor"}));
}

TEST_F(FactorListTest, SetsOfAFactorTableRefuseMovesInAndOut) {
  Strings lines = ThreeFactors();
  // The crossing type Omit marks the second set as one of a factor table; its row shows code 13.
  std::replace(lines.begin(), lines.end(), std::string("\t\tTypes:> Norm Norm"), std::string("\t\tTypes:> Norm Omit"));
  OpenLines(lines);
  WindowPtr w = Open("Blk");
  Show(w);
  EXPECT_EQ(RowKinds(w)[6], "cross:13");
  const std::string before = ScriptText();
  // Row 5 is c, in the table's set, and row 0 is a, in the ordinary one, so the first drag tries
  // to leave the table and the second to enter it.
  for (auto [from, to] : {std::pair<short, short>{5, 0}, {0, 5}}) {
    // The messages are cleared before each drag, so the count below proves that this drag alone
    // gave exactly one.
    seen().clear();
    Drag(w, from, to);
    EXPECT_EQ(ScriptText(), before) << from << " to " << to;
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].text, BuilderString(_msg_NO_MOD_HERE));
  }
  ExpectGoldenWindow(w, MENTOVA_TEST_FIXTURES, "factor-list-table-set.png");
}

TEST_F(FactorListTest, DeletingTheLastFactorOfASetRemovesTheSet) {
  Strings lines = ThreeFactors();
  lines.insert(lines.begin() + 10, "\t\tSetNames:> First Second");
  OpenLines(lines);
  WindowPtr w = Open("Blk");
  // Row 5 is c, the only factor of the second set, so clearing it has to take away that set's
  // count, types and name as well.
  Select(w, 5);
  Edit(w, edit_Clear);
  EXPECT_EQ(Values("Blk>>Factors"), (Strings{"a", "b"}));
  EXPECT_EQ(Values("Blk>>Factors>>Sets"), (Strings{"2"}));
  EXPECT_EQ(Values("Blk>>Factors>>Types"), (Strings{"Norm"}));
  EXPECT_EQ(Values("Blk>>Factors>>AccessTypes"), (Strings{"Factor"}));
  EXPECT_EQ(Values("Blk>>Factors>>SetNames"), (Strings{"First"}));
  // The factor leaves the block's list and also loses its link to the block, which the builder
  // data keeps separately.
  EXPECT_EQ(Values("BuilderData>>c>>Links"), Strings{}) << "c is unlinked from B";
  DoScriptUndo(D(w));
  EXPECT_EQ(Values("Blk>>Factors"), (Strings{"a", "b", "c"}));
}

// A factor whose entry went away leaves the list at the next idle pass,
// and its set keeps the others: the set shrinks, or goes when it held only
// that factor.
TEST_F(FactorListTest, AFactorWhoseEntryWentAwayLeavesItsSetAndTheOthersKeepTheirs) {
  struct Case {
    const char* gone;
    Strings factors, sets, types, rows;
  };
  // Without a, the first set shrinks from 2 to 1 and b stays in it rather than joining c. Without
  // c, the second set has nothing left and goes with its type.
  const Case cases[] = {
      {"a", {"b", "c"}, {"1", "1"}, {"Norm", "Norm"},
       {"f:b", "cross:1", "access:8", "sep", "f:c", "cross:1", "access:8", "sep"}},
      {"c", {"a", "b"}, {"2"}, {"Norm"}, {"f:a", "f:b", "cross:1", "access:8", "sep"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gone);
    OpenLines(ThreeFactors());
    WindowPtr w = Open("Blk");
    ASSERT_NE(w, nullptr);
    Show(w);
    DeleteEntry(const_cast<char*>(c.gone));
    Drain();
    EXPECT_EQ(Values("Blk>>Factors"), c.factors);
    EXPECT_EQ(Values("Blk>>Factors>>Sets"), c.sets);
    EXPECT_EQ(Values("Blk>>Factors>>Types"), c.types);
    EXPECT_EQ(RowKinds(w), c.rows);
    CloseListWindow(w);
  }
  // Gone through a step, it comes back with the step's undo, in its set.
  OpenLines(ThreeFactors());
  WindowPtr w = Open("Blk");
  ASSERT_NE(w, nullptr);
  Show(w);
  // Only the deletion lies inside the step. The list is tidied by the idle pass after the step has
  // ended, and still one undo has to restore the entry, the list and the counts.
  StartScriptUndoable(D(w), "Clear");
  DeleteEntry(const_cast<char*>("a"));
  EndScriptUndoable();
  Drain();
  ASSERT_EQ(Values("Blk>>Factors"), (Strings{"b", "c"}));
  DoScriptUndo(D(w));
  Drain();
  EXPECT_EQ(Values("Blk>>Factors"), (Strings{"a", "b", "c"}));
  EXPECT_EQ(Values("Blk>>Factors>>Sets"), (Strings{"2", "1"}));
  EXPECT_EQ(RowKinds(w), (Strings{"f:a", "f:b", "cross:1", "access:8", "sep", "f:c", "cross:1", "access:8", "sep"}));
}

TEST_F(FactorListTest, TheAccessPopUpWritesTheSetsAccessType) {
  OpenLines(ThreeFactors());
  WindowPtr w = Open("Blk");
  Show(w);
  // Row 3 is the access row of the first set. It shows item 8, Factor, and item 5 is Sequential,
  // so only the first of the two values may change.
  ChoosePopUp(w, 3, 8, 5);
  Drain();
  EXPECT_EQ(Values("Blk>>Factors>>AccessTypes"), (Strings{"Sequential", "Factor"}));
  EXPECT_EQ(RowKinds(w)[3], "access:5");
  // The text of the undo item comes back as a Pascal string, with its length in the first byte.
  unsigned char text[40] = {0};
  ASSERT_TRUE(CanScriptUndo(D(w), text));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Undo AccessType");
}

TEST_F(FactorListTest, BetweenOpensTheSetIndexDialogAgainAndCancelKeepsTheIndex) {
  OpenLines(ThreeFactors());
  WindowPtr w = Open("Blk");
  Show(w);
  int dialogs = 0;
  // Runs while the dialog waits for input. If the list is still in front, no dialog has come up;
  // it returns without counting, and the check of the count at the end fails.
  auto cancelWhenShown = [&] {
    WindowPtr front = FrontWindow();
    if (front == w) return;
    dialogs++;
    ExpectGoldenWindow(front, MENTOVA_TEST_FIXTURES, "set-index.png");
    Rect r{};
    GetDItemRect(GetDialogFromWindow(front), si_Cancel, &r);
    input->Click(Global(front, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 10)}),
                 0, TickCount() + 2, 1);
  };
  // The step must be set before Drain, because the dialog comes up within Drain and needs its
  // Cancel click there. Thirty ticks are well after the pop-up's release at 10.
  later.At(TickCount() + 30, cancelWhenShown);
  ChoosePopUp(w, 2, 1, 2);
  Drain();
  EXPECT_EQ(Values("Blk>>Factors>>Types"), (Strings{"Between", "Norm"}));
  EXPECT_EQ(Expressions("Blk>>Factors>>Indices"), (Strings{"DEFAULT"})) << "Cancel keeps the index";
  later.At(TickCount() + 30, cancelWhenShown);
  // Item 2 is already the current one, so the mouse is let go over the same item and the set's
  // type does not change. The dialog has to come up all the same.
  ChoosePopUp(w, 2, 2, 2);
  Drain();
  EXPECT_EQ(dialogs, 2) << "choosing Between again opens the dialog again";
}

TEST_F(FactorListTest, LatinOpensThePartitionsWindowOfTheSet) {
  OpenLines(ThreeFactors());
  WindowPtr w = Open("Blk");
  Show(w);
  ChoosePopUp(w, 2, 1, 3);
  Drain();
  EXPECT_EQ(Values("Blk>>Factors>>Types"), (Strings{"Latin", "Norm"}));
  WindowPtr latin = FrontWindow();
  // A record of this kind exists just for a partitions window, so it shows which kind of window
  // came to the front.
  ASSERT_NE(GetLatinSquarePartitionsRec(latin), nullptr);
  EXPECT_EQ(Title(latin), "Latin Square: 1");
  // The attribute's name starts with the set's number, as in the title. Each of the set's two
  // factors begins as a partition of its own, closed by a semicolon.
  EXPECT_EQ(Values("Blk>>Factors>>1_LatinSets"), (Strings{"a", ";", "b", ";"}));
}

TEST_F(FactorListTest, CopyChangesNothingAndPasteFormsANewLastSet) {
  OpenLines(ThreeFactors());
  WindowPtr w = Open("Blk");
  // Row 1 is b. The edit commands are called directly and work on the selection, so the window
  // needs neither showing nor mouse input here.
  Select(w, 1);
  const std::string before = ScriptText();
  Edit(w, edit_Copy);
  EXPECT_EQ(ScriptText(), before);
  Edit(w, edit_Paste);
  const Strings factors = Values("Blk>>Factors");
  ASSERT_EQ(factors.size(), 4u);
  // The copy's name is chosen by the program, so the test only requires that it differs from the
  // original's.
  EXPECT_NE(factors[3], "b") << "the pasted copy has a name of its own";
  EXPECT_EQ(Values("Blk>>Factors>>Sets"), (Strings{"2", "1", "1"}));
  DoScriptUndo(D(w));
  EXPECT_EQ(Values("Blk>>Factors"), (Strings{"a", "b", "c"}));
  EXPECT_EQ(Values("Blk>>Factors>>Sets"), (Strings{"2", "1"}));
  // Copy made no step of its own and Paste made just one, so a single undo leads back to the text
  // from before both.
  EXPECT_EQ(ScriptText(), before) << "one Create step";
}

TEST_F(FactorListTest, TheNewPullDownCreatesAFactorOfTheChosenListType) {
  OpenLines(ThreeFactors());
  WindowPtr w = Open("Blk");
  Show(w);
  Rect item{};
  GetDItemRect(D(w), fl_New, &item);
  const Point press = Global(w, Point{static_cast<short>((item.top + item.bottom) / 2), static_cast<short>(item.left + 8)});
  const Point corner = Global(w, Point{static_cast<short>(item.bottom + 1), static_cast<short>(item.left + 1)});
  // The menu hangs from the lower edge of the button with its first item on top. Item n has its
  // middle (n - 1) * 16 + 8 pixels below that edge, and the list type serves as the item number.
  const Point over{static_cast<short>(corner.v + (ft_Free - 1) * 16 + 8), static_cast<short>(corner.h + 10)};
  const UInt32 t = TickCount();
  input->MouseDown(press, 0, t + 2);
  input->MoveMouse(over, t + 6);
  input->MouseUp(over, t + 10);
  Drain();
  const Strings factors = Values("Blk>>Factors");
  ASSERT_EQ(factors.size(), 4u);
  EXPECT_EQ(GetListFactorType(Ref(factors[3])), kFactorIcon);
  EXPECT_EQ(Values("Blk>>Factors>>Sets"), (Strings{"2", "1", "1"}));
  // Four factor rows and three more for each of the three sets make 13.
  EXPECT_EQ(RowKinds(w).size(), 13u);
}

TEST_F(FactorListTest, AnImportedFactorFormsANewLastSet) {
  OpenLines(ThreeFactors());
  WindowPtr w = Open("Blk");
  Show(w);
  // The chooser is answered from inside the Import call, which returns only when it is closed, so
  // the clicks have to be arranged beforehand.
  later.At(TickCount() + 10, [&] {
    WindowPtr chooser = FrontWindow();
    ASSERT_NE(GetObjectListRecord(chooser), nullptr);
    ListHandle list = GetObjectListRecord(chooser)->list;
    short row = 0;
    // The row of d is searched for by the start of its text, so the test does not depend on the
    // order in which the chooser lists its objects.
    for (; row < (**list).dataBounds.bottom; row++) {
      char bytes[300];
      short len = sizeof bytes;
      LGetCell(bytes, &len, ::Cell{row, 0}, list);
      if (std::string(bytes, static_cast<size_t>(len)).starts_with("d")) break;
    }
    Rect r{};
    LRect(&r, ::Cell{row, 0}, list);
    input->Click(Global(chooser, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 30)}), 0,
                 TickCount() + 2, 1);
    // The click on OK comes 28 ticks after the one on the row, so d is selected by the time the
    // choice is confirmed.
    input->Click(ItemCentre(GetDialogFromWindow(chooser), kObjectListOK), 0, TickCount() + 30, 1);
  });
  Edit(w, edit_Import);
  EXPECT_EQ(Values("Blk>>Factors"), (Strings{"a", "b", "c", "d"}));
  EXPECT_EQ(Values("Blk>>Factors>>Sets"), (Strings{"2", "1", "1"}));
  // d had no owner before, and importing it links it to the block as well as listing it.
  EXPECT_EQ(Values("BuilderData>>d>>Links"), (Strings{"Blk"}));
}

TEST_F(FactorListTest, CutAndDuplicateAreEachOneStep) {
  // Both commands act on b in row 1. The name of the duplicate is not known beforehand, so a
  // fourth factor is replaced by "<copy>" before comparing.
  const std::pair<short, Strings> cases[] = {{edit_Cut, {"a", "c"}}, {edit_Duplicate, {"a", "b", "c", "<copy>"}}};
  for (const auto& [code, factors] : cases) {
    OpenLines(ThreeFactors());
    WindowPtr w = Open("Blk");
    Select(w, 1);
    const std::string before = ScriptText();
    Edit(w, code);
    Strings now = Values("Blk>>Factors");
    if (now.size() == 4) now[3] = "<copy>";
    EXPECT_EQ(now, factors) << code;
    DoScriptUndo(D(w));
    EXPECT_EQ(ScriptText(), before) << code;
    CloseListWindow(w);
  }
}

TEST_F(FactorListTest, GrowingChangesOnlyTheHeightAndNeverBelowTheOpeningHeight) {
  OpenLines(ThreeFactors());
  WindowPtr w = Open("Blk");
  Show(w);
  const short width = static_cast<short>(w->portRect.right - w->portRect.left);
  const short height = static_cast<short>(w->portRect.bottom - w->portRect.top);
  // The corner is read from the window at each call, because the first growth moves it. The press
  // lies 4 pixels inside the lower right corner.
  auto grow = [&](short dh, short dv) {
    const Point corner = Global(w, Point{static_cast<short>(w->portRect.bottom - 4),
                                         static_cast<short>(w->portRect.right - 4)});
    const UInt32 t = TickCount() + 2;
    input->MouseDown(corner, 0, t);
    input->MoveMouse(Point{static_cast<short>(corner.v + dv), static_cast<short>(corner.h + dh)}, t + 4);
    input->MouseUp(Point{static_cast<short>(corner.v + dv), static_cast<short>(corner.h + dh)}, t + 8);
    Drain();
  };
  grow(50, 100);
  // The mouse also moved 50 pixels to the right, which must have no effect.
  EXPECT_EQ(w->portRect.right - w->portRect.left, width);
  EXPECT_EQ(w->portRect.bottom - w->portRect.top, height + 100);
  Rect list{};
  GetDItemRect(D(w), fl_List, &list);
  EXPECT_EQ((**Data(w)->list).rView.bottom, list.bottom) << "the list follows its item";
  // The window is now 100 pixels taller than at opening, so going up by 300 would end 200 below
  // the opening height; it has to stop there.
  grow(0, -300);
  EXPECT_EQ(w->portRect.bottom - w->portRect.top, height);
}

TEST_F(FactorListTest, TheWindowLivesWithItsObject) {
  OpenLines(ThreeFactors());
  WindowPtr w = Open("Blk");
  Show(w);
  OpenFactorList(Ref("Blk"), nullptr);
  EXPECT_EQ(GetRefWindow(Ref("Blk"), 0x216661C7, 0), w) << "a second opening brings the one window forward";
  EXPECT_EQ(FrontWindow(), w);
  // A double-click opens the factor and leaves the list as it was.
  const std::string before = ScriptText();
  // The last argument makes this a double-click, here on c in row 5.
  input->Click(RowPoint(w, 5), 0, TickCount() + 2, 2);
  Drain();
  EXPECT_EQ(ScriptText(), before);
  EXPECT_EQ(GetDialogListSelect(w, fl_List), 5);
  EXPECT_EQ(IsEnabledDItem(D(w), fl_Open), 1) << "Open goes with a selected factor";
  // Deactivation forgets the window's undo.
  Select(w, 0);
  Edit(w, edit_Clear);
  ASSERT_TRUE(CanScriptUndo(D(w), nullptr));
  // The text is read from the menu at each call, since the same item names a factor while the list
  // is active and an object after it is deactivated.
  auto newItem = [&] {
    Str255 t{};
    GetMenuItemText(editMenu, 17, t);
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
  };
  auto made = [](StringPtr p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); };
  EXPECT_EQ(newItem(), made(BuildNewOrGetMenuItem(1, "Factor")));
  // Deactivation is called directly. The cleared factor could still be brought back a moment ago,
  // and after this call no undo is left.
  ListActivate(w, 0);
  EXPECT_FALSE(CanScriptUndo(D(w), nullptr));
  EXPECT_EQ(newItem(), made(BuildNewOrGetMenuItem(1, "Object")));
  // An object trashed elsewhere closes the window at the next idle pass.
  TrashBuilderEntry(Ref("Blk"));
  Drain();
  EXPECT_EQ(GetRefWindow(Ref("Blk"), kFactorListWindowCode, 0), nullptr);
  GrafPtr port = nullptr;
  GetPort(&port);
  // The window is gone by now, so its pointer is only compared as an address and must not be
  // followed.
  EXPECT_NE(port, w) << "the closed window's port is not made current again";
}

TEST_F(FactorListTest, ADragInALongListMovesTheFactorOfThatRow) {
  // Ten sets of 17 factors: 200 rows; row 150 is factor 10 of set 7 (f129).
  Strings lines = {"Experiments:: Exp", "Exp::", "\tGroups: G", "G::", "\tBlocks: Blk", "Blk::", "\tTrialTypes:"};
  std::string factors = "\tFactors:", sets = "\t\tSets:>";
  std::vector<std::vector<std::string>> objects = {{"Exp", "Experiment"}, {"G", "Group", "Exp"}, {"Blk", "Block", "G"}};
  Strings names;
  for (int i = 0; i < 170; i++) {
    const std::string n = "f" + std::to_string(i);
    factors += " " + n;
    names.push_back(n);
    objects.push_back({n, "Factor", "Blk"});
  }
  for (int i = 0; i < 10; i++) sets += " 17";
  lines.push_back(factors);
  lines.push_back(sets);
  // Each listed factor gets an entry of its own, since a factor without one is dropped from the
  // list in an idle pass.
  for (const auto& n : names) lines.insert(lines.end(), {n + "::", "\tLevels:"});
  // The function is named with its namespace because the fixture's own Data, which takes a window,
  // hides it inside a test.
  Strings data = factorlist_test::Data(objects, names);
  lines.insert(lines.end(), data.begin(), data.end());
  OpenLines(lines);
  WindowPtr w = Open("Blk");
  // A set takes 17 + 3 = 20 rows. Row 150 is 7 * 20 + 10, and with 17 factors in each set before
  // it that is position 7 * 17 + 10 = 129.
  ASSERT_EQ(Rows(w), 200);
  StartScriptUndoable(D(w), "Move");
  // The move is called by row number instead of being dragged, so the list needs no scrolling to
  // reach row 150.
  RearrangeFactors(D(w), 150, 0);
  EndScriptUndoable();
  const Strings after = Values("Blk>>Factors");
  EXPECT_EQ(after[0], "f129");
  EXPECT_EQ(after[1], "f0");
  // The first set gains the factor, 17 + 1, and set 7 loses it, 17 - 1. The selection follows the
  // factor to row 0.
  EXPECT_EQ(Values("Blk>>Factors>>Sets")[0], "18");
  EXPECT_EQ(Values("Blk>>Factors>>Sets")[7], "16");
  EXPECT_EQ(GetDialogListSelect(w, fl_List), 0);
}

}  // namespace
}  // namespace factorlist_test
