// The block window: the block's summary, the count and duration modes, the
// rows and their weights, the weight editor, reordering and removing rows,
// and the idle re-read.
#include "builder_layout/structure/BlockWindow.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "platform/controls/Control.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/screen/GoldenImage.h"
#include "platform/screen/Screen.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "shell/events/EventLoop.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/windows/RefWindows.h"

namespace {

using edit_test::Strings;

// B holds A, B2 and A again; only the first row has a weight.
const Strings kBlock = {
    "Experiments:: Exp",
    "Exp::",      "\tBlocks: B",
    "B::",        "\tTrialTypes: A T A", "\t\tWeights:> 5", "\tBlockCount: 7",
    "A:: x",
    "T:: x",
    "BuilderData::",
    "\tExp:",     "\t\tObjectType:> Experiment",
    "\tB:",       "\t\tObjectType:> Block", "\t\tLinks:> Exp",
    "\tA:",       "\t\tObjectType:> TrialType", "\t\tLinks:> B",
    "\tT:",       "\t\tObjectType:> TrialType", "\t\tLinks:> B",
    "\tDesk:",
    "\tTrash:",
    "\t\"Blocks In Script\": B",
    "\t\"TrialTypes In Script\": A T",
};

class BlockWindowTest : public BuilderWindowTest {
 protected:
  void TearDown() override {
    ClearScriptUndo();
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
      if (GetBlockWindowData(w)) {
        CloseBlockWindow(w);
        w = GetWindowList();
        if (!w) break;
      }
    BuilderWindowTest::TearDown();
  }
  // The window is looked up after the call, so the result is null when no block window stands for
  // the entry.
  WindowPtr Open(const char* name = "B") {
    OpenBlockWindow(Ref(name), nullptr, 181);
    return GetRefWindow(Ref(name), '!blk', 0);
  }
  // The row text comes back raw: name, backslash, weight and x, so A\5x is A with weight 5.
  static std::string Cell0(WindowPtr w, short row) {
    char bytes[300];
    short len = sizeof bytes;
    LGetCell(bytes, &len, Cell{row, 0}, GetBlockWindowData(w)->list);
    return std::string(bytes, static_cast<size_t>(len));
  }
  static std::string Text(WindowPtr w, short item) {
    Str255 p;
    GetDItemText(GetDialogFromWindow(w), item, p);
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
  }
  static short Value(WindowPtr w, short item) {
    return GetControlValue(reinterpret_cast<ControlHandle>(GetDItemCtl(GetDialogFromWindow(w), item)));
  }
  // Writes the state of each row, so an earlier selection cannot linger and be edited or deleted
  // along with the wanted row.
  static void Select(WindowPtr w, short row) {
    ListHandle list = GetBlockWindowData(w)->list;
    for (short r = 0; r < (**list).dataBounds.bottom; r++) LSetSelect(r == row, Cell{r, 0}, list);
  }
  static Point RowPoint(WindowPtr w, short row, short h) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(w), blk_List, &r);
    return Global(w, Point{static_cast<short>(r.top + row * 18 + 9), static_cast<short>(r.left + h)});
  }
  // Timed input is played first, with three event passes for each tick of the clock. Then at least
  // five more passes run, and up to 40 while events are still queued.
  void Drain() {
    for (int i = 0; i < 30 && input->Pending(); ++i) {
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
};

TEST_F(BlockWindowTest, TheSummaryFollowsDurationOrCount) {
  // A duration of -1 means that the block runs by count. The \r separates two script lines within
  // one string: with TrialCount: 4 and Cycles: 2 the Cycles line wins. Without any of these lines
  // the block is scalable with a count of 1.
  struct Case {
    const char* lines;
    SInt32 duration;
    short count, scalable;
  } cases[] = {
      {"\tBlockDuration: 0", 0, 0, 0},
      {"\tBlockDuration: 30", 30, 1, 0},
      {"\tBlockDuration:", 0, 0, 0},
      {"\tBlockCount: 5", -1, 5, 1},
      {"\tFixedCycles: 3", -1, 3, 0},
      {"\tTrialCount: 4\r\tCycles: 2", -1, 2, 1},
      {"\tx: 1", -1, 1, 1},
  };
  for (const Case& c : cases) {
    // The empty Blocks line added to each case is what makes super come out 1 throughout.
    OpenLines({"B::", c.lines, "\tBlocks:"});
    BlockInfoStruct info{};
    ReadBlockInformation(Ref("B"), &info, 1, nullptr);
    EXPECT_STREQ(info.name, "B") << c.lines;
    EXPECT_EQ(info.duration, c.duration) << c.lines;
    EXPECT_EQ(info.count, c.count) << c.lines;
    EXPECT_EQ(info.scalable, c.scalable) << c.lines;
    EXPECT_EQ(info.super, 1) << c.lines;
  }
  BlockInfoStruct info{};
  // With 0 as the third argument the entry's own values are not used: the same B gives the default
  // summary, named - with count 1 and duration 0.
  ReadBlockInformation(Ref("B"), &info, 0, nullptr);
  EXPECT_STREQ(info.name, "-");
  EXPECT_EQ(info.count, 1);
  EXPECT_EQ(info.duration, 0);
}

TEST_F(BlockWindowTest, TheTrialCountOfAPreview) {
  // Cycles goes before FixedCycles when both are there, hence 9 and not 3. Text without a number
  // and a missing count both give 1.
  const std::pair<const char*, short> cases[] = {
      {"\tFixedCycles: 3\r\tCycles: 9", 9}, {"\tTrialCount: abc", 1}, {"\tx: 1", 1}, {"\tBlockCount: 12", 12}};
  for (const auto& [lines, count] : cases) {
    OpenLines({"B::", lines});
    EXPECT_EQ(TotalBlockTrialCount(Ref("B")), count) << lines;
  }
}

TEST_F(BlockWindowTest, SwitchingToDurationStoresSixtyThenRestoresTheLastDuration) {
  OpenLines({"B::", "\tTrialTypes:", "BuilderData::"});
  // The toggle moves the value and does not drop it: switching off parks 45 under B in
  // BuilderData, and switching on again takes it from there. The first switch found nothing stored
  // and used 60.
  BlockToggleDurationExistence(Ref("B"));
  EXPECT_EQ(Values("B>>BlockDuration"), (Strings{"60"}));
  SetATok(Ref("B>>BlockDuration"), 0, const_cast<char*>("45"));
  BlockToggleDurationExistence(Ref("B"));
  EXPECT_EQ(Ref("B>>BlockDuration"), nullptr);
  EXPECT_EQ(Values("BuilderData>>B>>BlockDuration"), (Strings{"45"}));
  BlockToggleDurationExistence(Ref("B"));
  EXPECT_EQ(Values("B>>BlockDuration"), (Strings{"45"}));
}

TEST_F(BlockWindowTest, RowsShowTheirWeightOrOneAndAnEditedWeightWritesOneTokenPerRow) {
  OpenLines(kBlock);
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Cell0(w, 0), "A\\5x");
  EXPECT_EQ(Cell0(w, 1), "T\\1x");
  EXPECT_EQ(Cell0(w, 2), "A\\1x");
  EXPECT_EQ(Text(w, blk_Count), "7");
  EXPECT_EQ(Value(w, blk_Scalable), 1);
  EXPECT_EQ(Text(w, blk_Duration), "60");
  EXPECT_EQ(Text(w, blk_Name), "B");

  // Makes the weights 5 8 8 9, one more than the three rows, so the commit below has to drop the
  // surplus: row 1 becomes 3 and the result is 5 3 8.
  SetATok(Ref("B>>TrialTypes>>Weights"), 0, const_cast<char*>("5"));
  AddATok(Ref("B>>TrialTypes>>Weights"), -1, 0, const_cast<char*>("8"));
  AddATok(Ref("B>>TrialTypes>>Weights"), -1, 0, const_cast<char*>("8"));
  AddATok(Ref("B>>TrialTypes>>Weights"), -1, 0, const_cast<char*>("9"));
  ASSERT_EQ(RereadBlockData(w, 0), 1);
  Select(w, 1);
  EventRecord key{};
  key.what = keyDown;
  key.modifiers = cmdKey;
  key.message = 29;
  BlockEvent(w, &key);
  // portEdit holds the edited row plus one, so row 1 gives 2, and 0 is left to mean that no editor
  // is open.
  ASSERT_EQ(GetBlockWindowData(w)->portEdit, 2) << "Command-right arrow opens the editor on the selected row";
  EXPECT_EQ(Text(w, blk_Weight), "8");
  SetDItemText(GetDialogFromWindow(w), blk_Weight, reinterpret_cast<const unsigned char*>("\x01" "3"));
  EndPortEdit(w, 1);
  EXPECT_EQ(Values("B>>TrialTypes>>Weights"), (Strings{"5", "3", "8"})) << "none beyond the last row";
  EXPECT_EQ(Cell0(w, 1), "T\\3x");
}

TEST_F(BlockWindowTest, AClickLeftOfTheWeightColumnDoesNotOpenTheEditor) {
  OpenLines(kBlock);
  WindowPtr w = Open();
  Show(w);
  Select(w, 0);
  // The row is already selected, so only the horizontal position decides: 20 pixels left of the
  // column does nothing, 20 to the right of it opens the editor.
  input->Click(RowPoint(w, 0, kWeightColumn - 20), 0, TickCount() + 2, 1);
  Drain();
  EXPECT_EQ(GetBlockWindowData(w)->portEdit, 0);
  input->Click(RowPoint(w, 0, kWeightColumn + 20), 0, TickCount() + 90, 1);  // not a double click
  Drain();
  EXPECT_EQ(GetBlockWindowData(w)->portEdit, 1);
}

TEST_F(BlockWindowTest, AFixedBlockCountBecomesFixedCyclesWithItsValue) {
  OpenLines(kBlock);
  WindowPtr w = Open();
  ChangeScalableness(w, 0);
  EXPECT_EQ(Ref("B>>BlockCount"), nullptr);
  EXPECT_EQ(Values("B>>FixedCycles"), (Strings{"7"}));
  EXPECT_EQ(Value(w, blk_Fixed), 1);
  ChangeScalableness(w, 0);
  EXPECT_EQ(Values("B>>FixedCycles"), (Strings{"7"})) << "no change when already fixed";
}

TEST_F(BlockWindowTest, AMovedRowKeepsItsWeightWhenTheWeightsStopShort) {
  OpenLines(kBlock);
  WindowPtr w = Open();
  // The rows weigh 5, 1, 1, the last two by default. Moving row 0 to row 2 gives 1, 1, 5, and the
  // default ones must now be written out, because a weight is found by its position.
  RearrangeListItems(w, 0, 2);
  EXPECT_EQ(Values("B>>TrialTypes"), (Strings{"T", "A", "A"}));
  EXPECT_EQ(Values("B>>TrialTypes>>Weights"), (Strings{"1", "1", "5"}));
  ListHandle list = GetBlockWindowData(w)->list;
  Cell c{0, 0};
  ASSERT_TRUE(LGetSelect(true, &c, list));
  EXPECT_EQ(c.v, 2);
}

TEST_F(BlockWindowTest, RemovingOneOfTwoEqualRowsLeavesTheTrialTypeLinked) {
  OpenLines(kBlock);
  WindowPtr w = Open();
  // Removing row 0 must take its weight along. Left behind, the 5 would fall to T, which moves up
  // into row 0. A's link stays because another row still names A.
  Select(w, 0);
  DeleteSelectedTrial(w);
  EXPECT_EQ(Values("B>>TrialTypes"), (Strings{"T", "A"}));
  EXPECT_EQ(Values("B>>TrialTypes>>Weights"), Strings{});
  EXPECT_EQ(Values("BuilderData>>A>>Links"), (Strings{"B"}));
  EXPECT_EQ(Values("BuilderData>>Trash"), Strings{});
  // This is the last A in B and nothing else links to it, so its link goes and A moves to the
  // trash.
  Select(w, 1);
  DeleteSelectedTrial(w);
  EXPECT_EQ(Values("B>>TrialTypes"), (Strings{"T"}));
  EXPECT_EQ(Values("BuilderData>>A>>Links"), Strings{}) << "the last row dismisses it";
  EXPECT_EQ(Values("BuilderData>>Trash"), (Strings{"A"}));
}

TEST_F(BlockWindowTest, TheIdlePassReReadsAChangeAndClosesWhenTheBlockIsTrashed) {
  OpenLines(kBlock);
  WindowPtr w = Open();
  // The script is changed without telling the window, so the new row can only come from the idle
  // pass noticing the difference and reading again.
  AddATok(Ref("B>>TrialTypes"), -1, 0, const_cast<char*>("T"));
  BlockBackground(w);
  EXPECT_EQ(Cell0(w, 3), "T\\1x");
  TrashBuilderEntry(Ref("B"));
  // This pass closes the window, so w must not be used after it.
  BlockBackground(w);
  EXPECT_EQ(GetRefWindow(Ref("B"), '!blk', 0), nullptr);
}

TEST_F(BlockWindowTest, OpeningHandsOverSuperBlocksAndEventHolders) {
  OpenLines({"S::", "\tBlocks: B", "E::", "\tEvents: V", "B:: x", "V:: x", "BuilderData::"});
  OpenBlockWindow(Ref("S"), nullptr, 185);
  // E is opened with 181, as Open does for B, and still gets no block window, because it holds
  // Events.
  OpenBlockWindow(Ref("E"), nullptr, 181);
  EXPECT_EQ(GetRefWindow(Ref("S"), '!blk', 0), nullptr);
  EXPECT_EQ(GetRefWindow(Ref("E"), '!blk', 0), nullptr);
  WindowPtr w = Open("B");
  ASSERT_NE(w, nullptr);
  EXPECT_NE(Ref("B>>TrialTypes"), nullptr) << "made for the rows";
  OpenBlockWindow(Ref("B"), nullptr, 181);
  EXPECT_EQ(GetRefWindow(Ref("B"), '!blk', 0), w) << "one window per block";
}

TEST_F(BlockWindowTest, ATypedCountCommitsAfterThePause) {
  OpenLines(kBlock);
  WindowPtr w = Open();
  SetDItemText(GetDialogFromWindow(w), blk_Count, reinterpret_cast<const unsigned char*>("\x02" "12"));
  // CheckNeedCountUpdate only notes that typed text is waiting; the script changes in a later
  // BlockBackground. At 60 ticks a second the commit has not happened after 3 seconds and has
  // after 5.
  CheckNeedCountUpdate(w);
  ASSERT_NE(GetBlockWindowData(w)->needsCountUpdate, 0);
  clock_test::AdvanceTicks(60 * 3);
  BlockBackground(w);
  EXPECT_EQ(Values("B>>BlockCount"), (Strings{"7"})) << "not before the pause";
  clock_test::AdvanceTicks(60 * 2);
  BlockBackground(w);
  EXPECT_EQ(Values("B>>BlockCount"), (Strings{"12"}));
}

TEST_F(BlockWindowTest, ALongNameIsCutBeforeTheWeightColumn) {
  Strings lines = kBlock;
  const std::string longName(60, 'W');
  // The name has to change in the token, the entry and its BuilderData record alike, or the row
  // would name an entry that does not exist.
  for (std::string& l : lines) {
    if (l == "\tTrialTypes: A T A") l = "\tTrialTypes: " + longName;
    if (l == "A:: x") l = longName + ":: x";
    if (l == "\tA:") l = "\t" + longName + ":";
  }
  OpenLines(lines);
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  Show(w);
  Rect list{};
  GetDItemRect(GetDialogFromWindow(w), blk_List, &list);
  const Point topLeft = Global(w, Point{list.top, list.left});
  const ScreenImage screen = ReadScreenImage();
  auto inked = [&](int from, int to) {
    int n = 0;
    for (int h = topLeft.h + from; h < topLeft.h + to; h++)
      for (int v = topLeft.v + 1; v < topLeft.v + 17; v++) n += (screen.At(h, v) & 0xFFFFFF) != 0xFFFFFF;
    return n;
  };
  EXPECT_GT(inked(25, 60), 0) << "the name is drawn";
  EXPECT_EQ(inked(kWeightColumn - 1, 170), 0) << "and stops before the weight column";
  EXPECT_GT(inked(170, 180), 0) << "the weight still shows";
}

TEST_F(BlockWindowTest, Picture) {
  OpenLines(kBlock);
  WindowPtr w = Open();
  SetATok(Ref("B>>TrialTypes"), 1, const_cast<char*>("T"));
  Show(w);
  ExpectGoldenWindow(w, MENTOVA_TEST_FIXTURES, "block-window.png");
}

}  // namespace

namespace {

// A commit after another step of the window is a step of its own, or, where
// it is no step, ends the older one: Undo never plays an older step over a
// script that changed since.
TEST_F(BlockWindowTest, NoEditLeavesAnOlderStepToUndoOverIt) {
  OpenLines(kBlock);
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  DialogPtr d = GetDialogFromWindow(w);
  Show(w);
  // Whole saved scripts are compared, not single attributes, so a leftover anywhere in the text is
  // noticed.
  auto saved = [&] {
    EXPECT_EQ(SaveConfig(), 0);
    return Read("main.txt");
  };
  auto type = [&](short item, const char* text) {
    Str255 p;
    p[0] = static_cast<unsigned char>(std::strlen(text));
    std::memcpy(p + 1, text, p[0]);
    SetDItemText(d, item, p);
  };
  struct Case {
    const char* name;
    std::function<void()> edit;
    bool isStep;
  };
  // The order of the cases matters. ChangeBlockCount also commits the duration field, but the
  // duration case counts on the switch case before it to have put the block into duration mode.
  const Case cases[] = {
      {"rename", [&] { type(blk_Name, "B9"); ChangeBlockName(w); }, true},
      {"count", [&] { type(blk_Count, "12"); ChangeBlockCount(w); }, true},
      {"duration switch", [&] { input->Click(ItemCentre(d, blk_ByDuration), 0, TickCount() + 2, 2); Drain(); }, false},
      {"duration", [&] { type(blk_Duration, "90"); ChangeBlockCount(w); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartScriptUndoable(d, "Scaleable");
    // Asking for the opposite of the current state makes for a real change, and so a real older
    // step, on each pass.
    ChangeScalableness(w, GetBlockWindowData(w)->info.scalable ? 0 : 1);
    EndScriptUndoable();
    ASSERT_EQ(CanScriptUndo(d, nullptr), 1);
    const std::string before = saved();
    c.edit();
    const std::string after = saved();
    ASSERT_NE(after, before);
    if (!c.isStep) {
      EXPECT_EQ(CanScriptUndo(d, nullptr), 0) << "the older step is forgotten";
      continue;
    }
    ASSERT_EQ(CanScriptUndo(d, nullptr), 1);
    DoScriptUndo(d);
    EXPECT_EQ(saved(), before);
    // A second call redoes what the first took back, which also leaves the edit in place for the
    // next case.
    DoScriptUndo(d);
    EXPECT_EQ(saved(), after);
  }
}

}  // namespace

namespace {

// The trial-types attribute that a new trial type needs is part of its
// step: Undo gives back the block as it was.
TEST_F(BlockWindowTest, ANewTrialTypeInABlockWithoutTrialTypesUndoesExactly) {
  OpenLines({"Experiments:: Exp", "Exp::", "\tBlocks: B", "B:: x", "BuilderData::", "\tExp:",
             "\t\tObjectType:> Experiment", "\tB:", "\t\tObjectType:> Block", "\t\tLinks:> Exp"});
  options.askObjName = 0;
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  // Opening the window made TrialTypes for its rows, so it is taken out again here. Clearing the
  // undo record below keeps this removal from being the step that is undone.
  KillAttribType(Ref("B"), const_cast<char*>("TrialTypes"));
  // The type list is made quietly on first reading and no undo takes it.
  LocateDataEntry("TrialTypes In Script");
  ClearScriptUndo();
  ASSERT_EQ(SaveConfig(), 0);
  const std::string before = Read("main.txt");
  CreateNewBlockTrial(w, 1);
  ASSERT_EQ(Values("B>>TrialTypes").size(), 1u);
  DoScriptUndo(GetDialogFromWindow(w));
  ASSERT_EQ(SaveConfig(), 0);
  // Comparing the saved text also catches an empty TrialTypes attribute left behind.
  EXPECT_EQ(Read("main.txt"), before);
}

}  // namespace
