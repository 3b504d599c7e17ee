// The block-list window: rows from the owner's blocks or its one anonymous
// row, reordering by dragging, count and scale commits, fixed and scalable
// counts, the Build menu's super-block item, and adding and removing rows.
#include "builder_layout/structure/BlockListWindow.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "builder_layout/structure/BlockWindow.h"
#include "builder_core/choosers/ObjectChooser.h"
#include "platform/clipboard/Scrap.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/LaterSteps.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/screen/GoldenImage.h"
#include "script/edit/EditInterface.h"
#include "shell/events/EventLoop.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/windows/RefWindows.h"

namespace {

using edit_test::Strings;

// Group G holds B1, B2 and the super-block S (which holds B1).
const Strings kGroup = {
    "Experiments:: Exp",
    "Exp::",      "\tGroups: G",
    "G::",        "\tBlocks: B1 B2 S", "\tBlockCount: 4",
    "Empty::",    "\tBlocks:",
    "B1::",       "\tTrialTypes:", "\tFixedCycles: 3",
    "B2::",       "\tTrialTypes:", "\tBlockDuration: 20",
    "S::",        "\tBlocks: B1",
    "BuilderData::",
    "\tExp:",     "\t\tObjectType:> Experiment",
    "\tG:",       "\t\tObjectType:> Group", "\t\tLinks:> Exp",
    "\tEmpty:",   "\t\tObjectType:> Group",
    "\tB1:",      "\t\tObjectType:> Block", "\t\tLinks:> G S",
    "\tB2:",      "\t\tObjectType:> Block", "\t\tLinks:> G",
    "\tS:",       "\t\tObjectType:> Block", "\t\tLinks:> G",
    "\tDesk:",
    "\tTrash:",
    "\t\"Blocks In Script\": B1 B2 S",
    "\t\"Groups In Script\": G Empty",
};

// The tests compare the window's record and the script itself. The Build menu, the menu handler,
// the undo step and open windows outlive a test body, so TearDown has to put them back.
class BlockListTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    // Menu strings carry their length in the first byte. The literal is split after \x05 because
    // the hex escape would otherwise run on into the B, which is a hex digit too.
    buildMenu = NewMenu(kBuildMenuID, reinterpret_cast<const unsigned char*>("\x05" "Build"));
    for (int i = 0; i < 10; i++) AppendMenu(buildMenu, reinterpret_cast<const unsigned char*>("\x04" "Item"));
    InsertMenu(buildMenu, 0);
    ZeroScrap();
  }
  void TearDown() override {
    ClearScriptUndo();
    std::vector<WindowPtr> open;
    // The windows are gathered before any is closed, since GetNextWindow cannot be asked about a
    // window that is gone.
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) open.push_back(w);
    for (WindowPtr w : open) {
      if (GetBlockListRecord(w)) CloseBlockListWindow(w);
      else if (GetBlockWindowData(w)) CloseBlockWindow(w);
    }
    BuilderMenuItemHandler = nullptr;
    DeleteMenu(kBuildMenuID);
    DisposeMenu(buildMenu);
    BuilderWindowTest::TearDown();
  }
  WindowPtr Open(const char* name, SInt32 type) {
    OpenBlockListWindow(Ref(name), nullptr, type);
    return GetRefWindow(Ref(name), '!grp', 0);
  }
  // A row holds a whole BlockInfoStruct as its cell data. len goes in as the room available and
  // comes back as the bytes copied; Cell takes the row first and the column second.
  static BlockInfoStruct Row(WindowPtr w, short row) {
    BlockInfoStruct info{};
    short len = sizeof info;
    LGetCell(&info, &len, Cell{row, 0}, GetBlockListRecord(w)->expListH);
    return info;
  }
  // The name in a row is length-prefixed, unlike the C string that ReadBlockInformation fills in.
  // The cast keeps a length above 127 from turning negative.
  static std::string RowName(WindowPtr w, short row) {
    BlockInfoStruct info = Row(w, row);
    return std::string(info.name + 1, static_cast<unsigned char>(info.name[0]));
  }
  static DialogPtr D(WindowPtr w) { return GetDialogFromWindow(w); }
  // Tells hidden items from shown ones: the Dialog Manager hides an item by moving its rectangle
  // 16384 to the right, so a left edge beyond 8191 means hidden.
  static short GetDItemRectLeft(WindowPtr w, short item) {
    Rect r{};
    GetDItemRect(D(w), item, &r);
    return r.left;
  }
  static void SetText(WindowPtr w, short item, const char* text) {
    Str255 p;
    p[0] = static_cast<unsigned char>(std::strlen(text));
    std::memcpy(p + 1, text, p[0]);
    SetDItemText(D(w), item, p);
  }
  // Aims at the middle of a row 18 pixels high: row 2 gives 2 * 18 + 9 = 45 below the top of the
  // list. This holds only while the list is not scrolled.
  static Point RowPoint(WindowPtr w, short row) {
    Rect r{};
    GetDItemRect(D(w), bl_List, &r);
    return Global(w, Point{static_cast<short>(r.top + row * 18 + 9), static_cast<short>(r.left + 40)});
  }
  // The clock moves one tick at a time with three event passes per tick, so that timed input falls
  // due and is handled in order. Both loops are bounded, so a stuck queue cannot hang the test.
  void Drain() {
    for (int i = 0; i < 40 && input->Pending(); ++i) {
      clock_test::AdvanceTicks(1);
      for (int k = 0; k < 3; ++k) RealMainEvent(1, 0, 0);
    }
    for (int k = 0; k < 5 || (k < 40 && EventQueueLength() > 0); ++k) RealMainEvent(1, 0, 0);
  }
  void Show(WindowPtr w) {
    ShowWindow(w);
    SelectWindow(w);
    Drain();
  }
  // Reads the items past the ten that SetUp made, hence the start at 11. The menu is looked up in
  // the menu bar, and a missing one gives an empty result.
  static std::vector<std::string> BuildItems() {
    std::vector<std::string> out;
    MenuHandle m = GetMenuHandle(kBuildMenuID);
    for (short i = 11; m && i <= CountMenuItems(m); i++) {
      Str255 t;
      GetMenuItemText(m, i, t);
      out.emplace_back(reinterpret_cast<const char*>(t + 1), t[0]);
    }
    return out;
  }
  MenuHandle buildMenu = nullptr;
  LaterSteps later;
};

// The expected values come from kGroup: FixedCycles: 3 makes B1 a fixed block of count 3,
// BlockDuration: 20 gives B2 its duration, and S is a super-block because it has a Blocks
// attribute. The window's own cycles are G's BlockCount, 4.
TEST_F(BlockListTest, RowsCarryEachBlocksSummary) {
  OpenLines(kGroup);
  WindowPtr w = Open("G", 180);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(GetBlockListRecord(w)->blocks->count, 3);
  EXPECT_EQ(RowName(w, 0), "B1");
  EXPECT_EQ(Row(w, 0).scalable, 0);
  EXPECT_EQ(Row(w, 0).count, 3);
  EXPECT_EQ(Row(w, 1).duration, 20);
  EXPECT_EQ(Row(w, 2).super, 1);
  EXPECT_EQ(GetBlockListRecord(w)->cycles, 4);
  EXPECT_GT(GetDItemRectLeft(w, bl_Fixed), 8191) << "a group has no fixed/scalable choice";
  EXPECT_LT(GetDItemRectLeft(w, bl_Criteria), 8192);
  Show(w);
  ExpectGoldenWindow(w, MENTOVA_TEST_FIXTURES, "block-list-window.png");
}

TEST_F(BlockListTest, AnEmptyBlocksAttributeShowsOneAnonymousRow) {
  OpenLines(kGroup);
  WindowPtr w = Open("Empty", 180);
  ASSERT_NE(w, nullptr);
  BlockListRecord* r = GetBlockListRecord(w);
  // There is no block array to read here, yet the list has a row; dataBounds.bottom is one past
  // the last row and so equals the row count.
  EXPECT_EQ(r->blocks, nullptr);
  EXPECT_EQ((**r->expListH).dataBounds.bottom, 1);
  EXPECT_EQ(Row(w, 0).duration, 0) << "the default summary: Duration: 0 secs";
  EXPECT_EQ(RowName(w, 0), "-");
  EXPECT_GT(GetDItemRectLeft(w, bl_Access), 8191);
  EXPECT_GT(GetDItemRectLeft(w, bl_AccessLabel), 8191);
  Show(w);
  ExpectGoldenWindow(w, MENTOVA_TEST_FIXTURES, "block-list-empty.png");
}

TEST_F(BlockListTest, DraggingTheThirdRowAboveTheFirstIsOneMoveStep) {
  OpenLines(kGroup);
  WindowPtr w = Open("G", 180);
  Show(w);
  const UInt32 t = TickCount() + 2;
  input->MouseDown(RowPoint(w, 2), 0, t);
  input->MoveMouse(RowPoint(w, 1), t + 4);
  input->MoveMouse(RowPoint(w, 0), t + 8);
  input->MouseUp(RowPoint(w, 0), t + 12);
  Drain();
  EXPECT_EQ(Values("G>>Blocks"), (Strings{"S", "B1", "B2"}));
  // LGetSelect searches from c onward and writes the cell it finds back into c, so c.v shows that
  // the selection went along with the moved block.
  Cell c{0, 0};
  ASSERT_TRUE(LGetSelect(true, &c, GetBlockListRecord(w)->expListH));
  EXPECT_EQ(c.v, 0);
  DoScriptUndo(D(w));
  EXPECT_EQ(Values("G>>Blocks"), (Strings{"B1", "B2", "S"})) << "one undo step";
}

TEST_F(BlockListTest, CountsAndScalesAreStoredAsNumbers) {
  OpenLines(kGroup);
  WindowPtr w = Open("G", 180);
  // The order matters: empty text keeps the value already stored, so it yields 12 only because the
  // 12 case ran before it. Text without a leading number becomes 1, and 7x keeps its leading 7.
  const std::pair<const char*, const char*> cases[] = {{"abc", "1"}, {"12", "12"}, {"", "12"}, {"7x", "7"}};
  for (const auto& [typed, stored] : cases) {
    SetText(w, bl_Count, typed);
    ChangeBlockListCycles(D(w));
    EXPECT_EQ(Values("G>>BlockCount"), (Strings{stored})) << typed;
    SetText(w, bl_Scale, typed);
    ChangeBlockListScale(D(w));
    EXPECT_EQ(Values("G>>ScaleBlocks"), (Strings{stored})) << typed;
  }
  EXPECT_EQ(Ref("G>>Cycles"), nullptr) << "an existing BlockCount takes the count";
}

TEST_F(BlockListTest, SwitchingFixedAndScalableRenamesTheCount) {
  OpenLines(kGroup);
  WindowPtr w = Open("S", 185);
  ASSERT_NE(w, nullptr);
  AddAttribType(Ref("S"), "BlockCount", 1);
  AddATok(Ref("S>>BlockCount"), -1, 0, const_cast<char*>("6"));
  // The record's flag holds the wanted state before the call, and the script's attribute is
  // renamed to match. Going back does not restore the first name: the 6 travels from BlockCount to
  // FixedCycles and then to Cycles.
  GetBlockListRecord(w)->fixedCycles = 1;
  ChangeBlScalableness(D(w));
  EXPECT_EQ(Values("S>>FixedCycles"), (Strings{"6"}));
  EXPECT_EQ(Ref("S>>BlockCount"), nullptr);
  GetBlockListRecord(w)->fixedCycles = 0;
  ChangeBlScalableness(D(w));
  EXPECT_EQ(Values("S>>Cycles"), (Strings{"6"}));
  EXPECT_EQ(Ref("S>>FixedCycles"), nullptr);
}

TEST_F(BlockListTest, TheSuperBlockItemStandsWhileTheWindowIsActive) {
  OpenLines(kGroup);
  WindowPtr w = Open("G", 180);
  ActivateBlockWindow(w, 1);
  EXPECT_EQ(BuildItems(), (std::vector<std::string>{"-", "New Super Block\xC9"})) << "a separator, then the item";
  ActivateBlockWindow(w, 1);
  EXPECT_EQ(BuildItems().size(), 2u) << "added once";
  ActivateBlockWindow(w, 0);
  // Deactivating takes out the separator together with the item and clears the handler, so a menu
  // choice no longer reaches this window.
  EXPECT_EQ(BuildItems(), std::vector<std::string>{});
  EXPECT_EQ(BuilderMenuItemHandler, nullptr);
}

TEST_F(BlockListTest, ABlockHoldingTheOwnerIsRefused) {
  Strings lines = kGroup;
  // Top stands above S in the block tree, so adding Top to S would close a loop: S holds Top,
  // which holds S.
  lines.insert(lines.begin() + 1, "Top::\tBlocks: S");
  // The chooser's rows follow this list, so Top has to be named in it to be offered, as row 3
  // after B1, B2 and S.
  for (std::string& l : lines)
    if (l == "\t\"Blocks In Script\": B1 B2 S") l = "\t\"Blocks In Script\": B1 B2 S Top";
  OpenLines(lines);
  WindowPtr w = Open("S", 185);
  ASSERT_NE(w, nullptr);
  // Chooses row `row` of the modal chooser, then OK.
  auto choose = [&](short row) {
    // AddBlockToBlockList does not return until the chooser is closed, so the clicks are scheduled
    // beforehand. row is captured by value because the step runs after this lambda has returned
    // and its parameter is gone.
    later.At(TickCount() + 3, [&, row] {
      DialogPtr d = GetDialogFromWindow(FrontWindow());
      Rect r{};
      GetDItemRect(d, kObjectListList, &r);
      input->Click(Global(d, Point{static_cast<short>(r.top + row * 18 + 9), static_cast<short>(r.left + 30)}), 0,
                   TickCount() + 2, 1);
      input->Click(ItemCentre(d, kObjectListOK), 0, TickCount() + 30, 1);
    });
  };
  const std::pair<short, const char*> cases[] = {{3, "Top holds S"}, {2, "S itself"}};
  for (const auto& [row, what] : cases) {
    const size_t before = seen().size();
    choose(row);
    AddBlockToBlockList(w, Ref("S"), 0, 0);
    EXPECT_EQ(Values("S>>Blocks"), (Strings{"B1"})) << what;
    EXPECT_EQ(seen().size(), before + 1) << what;
  }
  // Row 1 is B2, which does not lead back to S. Accepting it writes both sides: the token in S and
  // the back link in B2's Links.
  choose(1);
  AddBlockToBlockList(w, Ref("S"), 0, 0);
  EXPECT_EQ(Values("S>>Blocks"), (Strings{"B1", "B2"})) << "a block below nothing of S is taken";
  EXPECT_EQ(Values("BuilderData>>B2>>Links"), (Strings{"G", "S"}));
}

TEST_F(BlockListTest, RemovingOneOfTwoEqualRowsKeepsTheBlockLinked) {
  OpenLines(kGroup);
  // Turns G's blocks into B1 B1 S before the window opens. After one B1 row is removed the other
  // still names B1, so the link to G has to stay.
  SetATok(Ref("G>>Blocks"), 1, const_cast<char*>("B1"));
  WindowPtr w = Open("G", 180);
  ListHandle list = GetBlockListRecord(w)->expListH;
  LSetSelect(true, Cell{0, 0}, list);
  RemoveSelectedBlocks(Ref("G"), list);
  EXPECT_EQ(Values("G>>Blocks"), (Strings{"B1", "S"}));
  EXPECT_EQ(Values("BuilderData>>B1>>Links"), (Strings{"G", "S"}));
}

}  // namespace

namespace {

// A typed name, count or scale committed after another step of the window
// is a step of its own: Undo never plays the older step over it.
TEST_F(BlockListTest, ACommitAfterAnotherStepUndoesAsItsOwnStep) {
  OpenLines(kGroup);
  WindowPtr w = Open("G", 180);
  ASSERT_NE(w, nullptr);
  auto saved = [&] {
    EXPECT_EQ(SaveConfig(), 0);
    return Read("main.txt");
  };
  struct Case {
    const char* name;
    std::function<void()> edit;
  };
  // The cases share one window and build on each other: each ends redone, so count and scale run
  // on the group already named G9.
  const Case cases[] = {
      {"rename", [&] { SetText(w, bl_Name, "G9"); ChangeBlockListName(D(w)); }},
      {"count", [&] { SetText(w, bl_Count, "9"); ChangeBlockListCycles(D(w)); }},
      {"scale", [&] { SetText(w, bl_Scale, "3"); ChangeBlockListScale(D(w)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartScriptUndoable(D(w), "Scaling");
    GetBlockListRecord(w)->fixedCycles = GetBlockListRecord(w)->fixedCycles ? 0 : 1;
    ChangeBlScalableness(D(w));
    EndScriptUndoable();
    const std::string before = saved();
    c.edit();
    const std::string after = saved();
    ASSERT_NE(after, before);
    ASSERT_EQ(CanScriptUndo(D(w), nullptr), 1);
    // The first call must take back the commit alone and leave the scaling step in place; the
    // second call redoes the commit.
    DoScriptUndo(D(w));
    EXPECT_EQ(saved(), before);
    DoScriptUndo(D(w));
    EXPECT_EQ(saved(), after);
  }
}

}  // namespace

namespace {

// The blocks attribute that a new block needs is part of its step: Undo
// gives back the owner as it was.
TEST_F(BlockListTest, ANewBlockUndoesExactly) {
  OpenLines(kGroup);
  options.askObjName = 0;
  WindowPtr w = Open("G", 180);
  ASSERT_NE(w, nullptr);
  // The attribute is removed once the window is open, and the undo record is cleared after that,
  // so the new block is the only step left to undo.
  KillAttribType(Ref("G"), const_cast<char*>("Blocks"));
  ClearScriptUndo();
  ASSERT_EQ(SaveConfig(), 0);
  const std::string before = Read("main.txt");
  // The 1 asks for a newly made block; with 0, as in the refusal test, the chooser comes up
  // instead.
  AddBlockToBlockList(w, Ref("G"), 1, 0);
  ASSERT_EQ(Values("G>>Blocks").size(), 1u);
  DoScriptUndo(D(w));
  ASSERT_EQ(SaveConfig(), 0);
  EXPECT_EQ(Read("main.txt"), before);
}

}  // namespace

namespace {

// The access type is no step: choosing one ends the older step, which must
// not be undone over it.
TEST_F(BlockListTest, ChoosingAnAccessTypeForgetsTheOlderStep) {
  OpenLines(kGroup);
  WindowPtr w = Open("G", 180);
  ASSERT_NE(w, nullptr);
  Show(w);
  StartScriptUndoable(D(w), "Scaling");
  GetBlockListRecord(w)->fixedCycles = 1;
  ChangeBlScalableness(D(w));
  EndScriptUndoable();
  ASSERT_EQ(CanScriptUndo(D(w), nullptr), 1);
  const short was = GetBlockListRecord(w)->blockAccessType;
  const short choice = was == 1 ? 2 : 1;
  Rect box{};
  GetDItemRect(D(w), bl_Access, &box);
  const Point press = Global(w, Point{static_cast<short>((box.top + box.bottom) / 2), static_cast<short>(box.left + 8)});
  // The menu opens below its box with items 16 pixels high, so choice 2 is aimed at 16 + 8 = 24
  // below the bottom edge and choice 1 at 8.
  const Point over = Global(w, Point{static_cast<short>(box.bottom + (choice - 1) * 16 + 8), static_cast<short>(box.left + 20)});
  const UInt32 t = TickCount() + 2;
  input->MouseDown(press, 0, t);
  input->MoveMouse(over, t + 4);
  input->MouseUp(over, t + 8);
  Drain();
  ASSERT_EQ(GetBlockListRecord(w)->blockAccessType, choice);
  EXPECT_EQ(CanScriptUndo(D(w), nullptr), 0);
}

}  // namespace
