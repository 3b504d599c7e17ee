// The layout tree: what a read shows, link loops, the desk, stored and
// automatic positions, the writing back of positions and Clean Up.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "LayoutFixture.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_layout/window/LayoutDrawing.h"
#include "foundations/messages/StringConstants.h"

namespace {

using layout_test::LayoutTest;
using layout_test::Strings;

// T lists its owners as G2, G1 while E lists the groups as G1, G2. The back-links must follow T's
// own Links order, whichever group the read reaches first.
TEST_F(LayoutTest, AnObjectOfTwoOwnersShowsOnceWithALineFromEach) {
  OpenLines({"E::", "\tGroups: G1 G2", "G1::", "\tTrialTypes: T", "G2::", "\tTrialTypes: T", "T:: 1"});
  Mark("E", "Experiment");
  Mark("G1", "Group", {"E"});
  Mark("G2", "Group", {"E"});
  Mark("T", "TrialType", {"G2", "G1"});
  ReadLayoutInformation(1, 1, 0);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->count(), 5) << "four objects and the trash";
  // The trash is appended after the objects: they take indexes 0 to 3, it takes 4.
  EXPECT_EQ(trash_item, 4);
  LayoutItem* t = Item("T");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Names(t->backLinks), (std::vector<std::string>{"G2", "G1"}));
  EXPECT_EQ(Names(Item("G1")->links), (std::vector<std::string>{"T"}));
  EXPECT_EQ(Names(Item("G2")->links), (std::vector<std::string>{"T"}));
  EXPECT_EQ(t->position.v, 80) << "two levels of 40 below the experiment";
  int visits = 0;
  // The lambda captures nothing, so the counter's address travels through the integer argument. T
  // can be reached through both groups, and a walk that didn't remember it would count 2.
  ForAll([](LayoutItem* obj, intptr_t data) -> SInt32 {
    if (obj->name == "T") ++*reinterpret_cast<int*>(data);
    return 0;
  }, reinterpret_cast<intptr_t>(&visits), -2, 1, 0);
  EXPECT_EQ(visits, 1);
}

// The script holds two separate loops, B1 with B2 and C1 with C2, so the number of reports shows
// whether an answer to the first one affects the second.
TEST_F(LayoutTest, ALinkLoopIsCutInTheLayoutOnlyAndReportedUntilShutUp) {
  OpenLines({"E::", "\tGroups: G", "G::", "\tBlocks: B1 C1", "B1::", "\tBlocks: B2", "B2::", "\tBlocks: B1",
             "C1::", "\tBlocks: C2", "C2::", "\tBlocks: C1"});
  Mark("E", "Experiment");
  Mark("G", "Group", {"E"});
  Mark("B1", "Block", {"G", "B2"});
  Mark("B2", "Block", {"B1"});
  Mark("C1", "Block", {"G", "C2"});
  Mark("C2", "Block", {"C1"});
  struct Case {
    short answer, checkStruct;
    size_t reports;
  };
  // With checking on, the default answer gives one report per loop, 2 in all; MSG_EXTRA silences
  // what follows the first, leaving 1; with checking off there are none. The cut itself is made in
  // all three cases.
  for (const Case c : {Case{kDefaultAnswer, 1, 2}, Case{MSG_EXTRA, 1, 1}, Case{kDefaultAnswer, 0, 0}}) {
    seen().clear();
    answer() = c.answer;
    ReadLayoutInformation(0, c.checkStruct, 0);
    EXPECT_EQ(seen().size(), c.reports) << c.answer << " " << c.checkStruct;
    // Going down from G, B1 leads to B2 and B2 back to B1. The last of these links is dropped, so
    // walks down the tree come to an end.
    EXPECT_TRUE(Item("B2")->links.empty()) << "the link closing the loop is cut";
    EXPECT_EQ(Names(Item("B1")->links), (std::vector<std::string>{"B2"}));
    EXPECT_EQ(Names(Item("B1")->backLinks), (std::vector<std::string>{"G", "B2"})) << "back-links keep it";
  }
  // Reading must not edit the structure: the cut exists in the layout items and isn't written
  // back.
  EXPECT_EQ(Values("B2>>Blocks"), (Strings{"B1"})) << "the script keeps both links";
  EXPECT_EQ(Values("C2>>Blocks"), (Strings{"C1"}));
}

// G is listed on the desk although E owns it, while Loose has no owner. The read resolves the
// conflict in favour of the link and removes G from the desk list.
TEST_F(LayoutTest, ADeskObjectLinkedIntoTheExperimentLeavesTheDesk) {
  OpenLines({"E::", "\tGroups: G", "G:: 1", "Loose:: 1"});
  Mark("E", "Experiment");
  Mark("G", "Group", {"E"});
  Mark("Loose", "Group");
  char desk[] = "Desk";
  EntryRef* list = LocateDataEntry(desk);
  for (const char* name : {"G", "Loose"}) {
    std::string copy = name;
    AddATok(list, -1, 0, copy.data());
  }
  ReadLayoutInformation(1, 0, 0);
  EXPECT_EQ(Values("BuilderData>>Desk"), (Strings{"Loose"}));
  EXPECT_NE(Values("BuilderData>>G>>OnDesk"), (Strings{GlobalString(sc_TRUE_WORD)})) << "not marked on the desk";
  ASSERT_NE(Item("Loose"), nullptr);
  // The roots are item indexes: E is 0, G below it is 1, and Loose is 2. G is no root because it
  // hangs under E.
  EXPECT_EQ(*layout_roots, (std::vector<SInt16>{0, 2})) << "the desk object roots a tree of its own";
}

// Each option removes one kind from the layout altogether, so a hidden object has no item that
// could be given a position.
TEST_F(LayoutTest, HiddenKindsNeitherShowNorTakeSpace) {
  OpenLines({"E::", "\tFactors: F", "\tTrialTypes: T", "T::", "\tEvents: Ev", "F:: 1", "Ev:: 1"});
  Mark("E", "Experiment");
  Mark("T", "TrialType", {"E"});
  Mark("F", "Factor", {"E"});
  Mark("Ev", "Event", {"T"});
  struct Case {
    short factors, events;
    bool showsF, showsEv;
  };
  for (const Case c : {Case{1, 1, true, true}, Case{0, 1, false, true}, Case{1, 0, true, false}}) {
    options.showFactors = c.factors;
    options.eventsDisplayed = c.events;
    ReadLayoutInformation(0, 0, 0);
    EXPECT_EQ(Item("F") != nullptr, c.showsF);
    EXPECT_EQ(Item("Ev") != nullptr, c.showsEv);
    // The fixed 3 are E, T and the trash; each shown kind adds one, giving 5 with both options on
    // and 4 with one off.
    EXPECT_EQ(layout->count(), 3 + c.showsF + c.showsEv);
  }
}

// LayoutPos holds the horizontal value first, then the vertical one. With "auto" both are placed
// afresh, so A's 12 is ignored. B lacks a vertical value and gets its level's 40. D's first token
// is no number, so just that half is placed and 77 stays.
TEST_F(LayoutTest, StoredPositionsAreReadAndAutoOrMissingOnesPlaced) {
  OpenLines({"E::", "\tGroups: A B C D", "A:: 1", "B:: 1", "C:: 1", "D:: 1"});
  Mark("E", "Experiment");
  for (const char* g : {"A", "B", "C", "D"}) Mark(g, "Group", {"E"});
  Data("A", "LayoutPos", {"auto", "12"});
  Data("B", "LayoutPos", {"35"});
  Data("C", "LayoutPos", {"300", "77"});
  Data("D", "LayoutPos", {"x", "77"});
  ReadLayoutInformation(1, 0, 0);
  struct Case {
    const char* name;
    short v, h;  // -1: placed automatically
  };
  for (const Case c : {Case{"A", 40, -1}, Case{"B", 40, 35}, Case{"C", 77, 300}, Case{"D", 77, -1}}) {
    LayoutItem* it = Item(c.name);
    ASSERT_NE(it, nullptr) << c.name;
    EXPECT_EQ(it->position.v, c.v) << c.name;
    if (c.h >= 0) {
      EXPECT_EQ(it->position.h, c.h) << c.name;
    }
    // The positions are written back as plain numbers, so "auto" and the missing or unreadable
    // halves are gone from the script after one read.
    EXPECT_EQ(Position(c.name), (Strings{std::to_string(it->position.h), std::to_string(it->position.v)})) << c.name;
  }
}

TEST_F(LayoutTest, PlacementCentresParentsAndShiftsSubtreesWithTheirParents) {
  // X takes the first slot of level 1, so Y's slot lies right of its
  // children's centre: Y keeps the slot and everything below moves with it.
  OpenLines({"E::", "\tGroups: X Y", "X:: 1", "Y::", "\tBlocks: B1", "B1::", "\tBlocks: C1", "C1:: 1"});
  Mark("E", "Experiment");
  Mark("X", "Group", {"E"});
  Mark("Y", "Group", {"E"});
  Mark("B1", "Block", {"Y"});
  Mark("C1", "Block", {"B1"});
  ReadLayoutInformation(1, 0, 0);
  // The width depends on how the name is drawn, so the expected slot is computed from the item:
  // X's width plus a gap of 10.
  const short slot = static_cast<short>(Item("X")->width + 10);
  EXPECT_EQ(Item("X")->position.h, 0);
  EXPECT_EQ(Item("Y")->position.h, slot);
  EXPECT_EQ(Item("B1")->position.h, slot) << "the children move right by the difference";
  EXPECT_EQ(Item("C1")->position.h, slot) << "and the grandchildren with them";
  // C1 lies three levels below E, at 40 each. The sideways shift leaves the vertical position
  // alone.
  EXPECT_EQ(Item("C1")->position.v, 120);
  // If X were 40 wide, Y would be at 50 and E at 25, halfway between the two groups' left edges.
  const SInt32 span = slot;  // from X at 0 to Y at slot, Y's extent last
  EXPECT_EQ(Item("E")->position.h, span / 2) << "the experiment centred over its groups";
}

// In this display the levels advance along the other axis, so a level's start depends on the
// widths of the names before it. Short owns T but has a longer sibling, and T must clear that
// sibling too.
TEST_F(LayoutTest, VerticalDisplayStartsEachLevelBehindThePreviousWidest) {
  OpenLines({"E::", "\tGroups: Short AMuchLongerGroupName", "Short::", "\tTrialTypes: T", "AMuchLongerGroupName:: 1",
             "T:: 1"});
  // The option has to be set before the read, which computes the positions; the fixture puts the
  // old value back.
  options.displayVert = 1;
  Mark("E", "Experiment");
  Mark("Short", "Group", {"E"});
  Mark("AMuchLongerGroupName", "Group", {"E"});
  Mark("T", "TrialType", {"Short"});
  ReadLayoutInformation(1, 0, 0);
  const short level1 = Item("E")->width + 8;
  EXPECT_EQ(Item("E")->position.v, 0);
  EXPECT_EQ(Item("AMuchLongerGroupName")->position.v, level1);
  EXPECT_EQ(Item("T")->position.v, level1 + Item("AMuchLongerGroupName")->width + 8)
      << "level 3 starts behind level 2's widest name, not behind T's own owner";
}

// The first read stores the positions it chose, which changes attributes that the read itself
// watches. Unless its record were brought up to date after the writing, each idle pass would see a
// change and read again without end.
TEST_F(LayoutTest, AReadWritesPositionsOnceAndASecondWritesNothing) {
  OpenLines({"E::", "\tGroups: G1 G2", "G1:: 1", "G2:: 1"});
  Mark("E", "Experiment");
  Mark("G1", "Group", {"E"});
  Mark("G2", "Group", {"E"});
  ReadLayoutInformation(1, 0, 0);
  const Strings g2 = Position("G2");
  // Stops here if the pair is incomplete, since the next line indexes the second token.
  ASSERT_EQ(g2.size(), 2u);
  EXPECT_EQ(g2[1], "40");
  EXPECT_TRUE(SameVersions(attrib_vm)) << "the window does not re-read its own writes";
  const std::string text = Text();
  ReadLayoutInformation(0, 0, 0);
  EXPECT_EQ(Text(), text);
  EXPECT_TRUE(SameVersions(attrib_vm));
  EXPECT_TRUE(SameVersions(layout_vm));
}

// Values out of range are clamped, not cut to 16 bits, which would turn 99999 into -31073 and
// throw the object to the opposite side. The lower limit is -32767, so the range is symmetric.
TEST_F(LayoutTest, PositionsSaturateAtTheShortRange) {
  OpenLines({"E::", "\tGroups: G", "G:: 1"});
  Mark("E", "Experiment");
  Mark("G", "Group", {"E"});
  Data("G", "LayoutPos", {"99999", "-99999"});
  ReadLayoutInformation(1, 0, 0);
  EXPECT_EQ(Item("G")->position.h, 32767);
  EXPECT_EQ(Item("G")->position.v, -32767);
}

// With the cap at 3 the read takes E, A and B and stops before C. The trash is added on top and
// doesn't count against the cap.
TEST_F(LayoutTest, AReadTakesAtMostTheCapAndSaysSoOnce) {
  OpenLines({"E::", "\tGroups: A B C D", "A:: 1", "B:: 1", "C:: 1", "D:: 1"});
  Mark("E", "Experiment");
  for (const char* g : {"A", "B", "C", "D"}) Mark(g, "Group", {"E"});
  layout_max_objects = 3;
  for (int read = 0; read < 2; read++) {
    seen().clear();
    // The first pass forces a read and the second doesn't, and both must give their own single
    // message.
    ReadLayoutInformation(read == 0, 0, 0);
    ASSERT_EQ(seen().size(), 1u) << "once per read";
    EXPECT_EQ(seen()[0].text, "The layout shows only the first 32767 objects.");
    EXPECT_EQ(layout->count(), 4) << "three objects and the trash";
    EXPECT_EQ(Item("C"), nullptr);
  }
  // The cap is a global that the fixture's TearDown doesn't reset, so later tests would otherwise
  // inherit the 3.
  layout_max_objects = kMaxLayoutObjects;
}

// The name is longer than 99 characters, and its measured width must exceed that of 99 of the same
// letter. This catches a name stored whole but measured short.
TEST_F(LayoutTest, NamesOfAnyLengthAreKeptWhole) {
  const std::string name(150, 'N');
  OpenLines({"E::", "\tGroups: " + name, name + ":: 1"});
  Mark("E", "Experiment");
  Mark(name, "Group", {"E"});
  ReadLayoutInformation(1, 0, 0);
  ASSERT_NE(Item(name), nullptr);
  EXPECT_EQ(Item(name)->name, name);
  EXPECT_GT(Item(name)->width, LayoutNameWidth(std::string(99, 'N').c_str(), 21));
}

TEST_F(LayoutTest, CleanUpIsOneStepThatUndoRestores) {
  OpenLines({"E::", "\tGroups: G1 G2", "G1:: 1", "G2:: 1"});
  Mark("E", "Experiment");
  Mark("G1", "Group", {"E"});
  Mark("G2", "Group", {"E"});
  Data("G1", "LayoutPos", {"500", "300"});
  Data("G2", "LayoutPos", {"600", "300"});
  ReadLayoutInformation(1, 0, 0);
  // Taken after the read, because that read itself stores positions, such as the one E lacked. A
  // text taken earlier could not match after the undo.
  const std::string before = Text();
  LayoutCleanUp();
  EXPECT_EQ(layout_test::UndoMenuText(), "Undo Clean Up");
  // As the first group, G1 gets the leftmost slot of level one.
  EXPECT_EQ(Position("G1"), (Strings{"0", "40"}));
  EXPECT_NE(Text(), before);
  DoScriptUndo(undo_dial);
  EXPECT_EQ(Text(), before) << "every position comes back";
  // Undo changes the script's text; another read brings the layout's items back in line with it.
  ReadLayoutInformation(0, 0, 0);
  EXPECT_EQ(Item("G1")->position.h, 500);
}

// The window's idle pass: a read when what was read has changed.
void Idle() {
  // Just a changed structure asks for the loop check. A moved object changes attributes alone and
  // is re-read without it. When neither record differs, nothing is read.
  const bool structure = !SameVersions(layout_vm);
  if (structure || !SameVersions(attrib_vm)) ReadLayoutInformation(0, structure ? 1 : 0, 0);
}

// Applies random but repeatable edits with an idle pass after each, to show that reads settle at
// once and that equal edits give equal texts.
class LayoutSequenceTest : public LayoutTest {
 protected:
  // Creates a group named `name` (linked under the experiment, or put on
  // the desk) as one step.
  void NewGroup(const std::string& name, bool onDesk) {
    // Everything up to the matching end is one undo step, so a single undo removes the entry, its
    // place in the list and its builder data together.
    StartScriptUndoable(nullptr, "Create");
    std::string copy = name;
    ASSERT_NE(AllocNewEntry(copy.data(), 1), nullptr);
    std::string one = "1";
    AddATok(Ref(name), -1, 0, one.data());
    char deskName[] = "Desk";
    EntryRef* list = onDesk ? LocateDataEntry(deskName) : LocateOrCreateAttrib(Ref("E"), "Groups");
    AddATok(list, -1, 0, copy.data());
    // An empty owner list makes Mark write no Links at all, which leaves a desk group without an
    // owner.
    Mark(name, "Group", onDesk ? Strings{} : Strings{"E"});
    EndScriptUndoable();
  }
  // The script's text after each of `steps` seeded edits and its idle pass.
  Strings Run(unsigned seed, int steps) {
    OpenLines({"E::", "\tGroups: G0", "G0:: 1"});
    Mark("E", "Experiment");
    Mark("G0", "Group", {"E"});
    ReadLayoutInformation(1, 0, 0);
    // The engine's sequence for a seed is fixed by the C++ standard. Plain remainders are used on
    // it because the library's distributions may differ between implementations.
    std::mt19937 rng(seed);
    // Counts the names handed out and doesn't fall on an undo, so no name is given twice. Starting
    // at 1 also keeps the remainder below from dividing by zero.
    int made = 1;
    Strings texts;
    for (int step = 0; step < steps; step++) {
      std::string some = "G" + std::to_string(rng() % made);
      if (!Ref(some)) some = "G0";  // undone since
      switch (rng() % 6) {
        case 0: LayoutCleanUp(); break;
        case 1: NewGroup("G" + std::to_string(made++), false); break;
        case 2: NewGroup("G" + std::to_string(made++), true); break;
        case 3:
          StartScriptUndoable(nullptr, "Move");
          // A braced list is evaluated from left to right, so the horizontal number is drawn
          // before the vertical one in each run.
          Data(some, "LayoutPos", {std::to_string(rng() % 500), std::to_string(rng() % 300)});
          EndScriptUndoable();
          break;
        case 4: {
          StartScriptUndoable(nullptr, "Delete");
          char trashName[] = "Trash";
          std::string copy = some;
          AddATok(LocateDataEntry(trashName), -1, 0, copy.data());
          EndScriptUndoable();
          break;
        }
        default: DoScriptUndo(undo_dial); break;
      }
      // The first pass may write positions for what the edit changed, and the text is taken once
      // that has settled. The second must find both records current and leave the text alone.
      Idle();
      const std::string text = Text();
      Idle();
      EXPECT_EQ(Text(), text) << "a second pass writes nothing, step " << step;
      EXPECT_TRUE(SameVersions(layout_vm) && SameVersions(attrib_vm)) << step;
      texts.push_back(text);
    }
    // Run is called several times within one test, so it can't leave this to TearDown. Undo steps
    // and layout items refer to the open script and are dropped before it closes, and the next run
    // starts with nothing carried over.
    ClearScriptUndo();
    FreeLayout(1);
    ReleaseVersionMarkers(&layout_vm);
    ReleaseVersionMarkers(&attrib_vm);
    ReleaseVersionMarkers(&trash_vm);
    Close(opened.back());
    return texts;
  }
};

TEST_F(LayoutSequenceTest, EditsUndoAndCleanUpGiveTheSameTextsEveryRun) {
  for (unsigned seed : {1u, 7u, 2026u}) {
    const Strings first = Run(seed, 24);
    const Strings second = Run(seed, 24);
    EXPECT_EQ(first, second) << seed;
    // Without this, two runs that changed nothing would also compare equal.
    EXPECT_NE(first.front(), first.back()) << "the edits changed the script";
  }
}

// The read takes each object's type from its mirror index; the icons must
// be what GetIconNumber gives, and a type changed elsewhere must re-read.
TEST_F(LayoutTest, IconsAreGetIconNumbersAndFollowATypeChange) {
  OpenLines({"E::", "\tGroups: G N", "\tFactors: F", "G::", "\tBlocks: B S", "S::", "\tBlocks: B", "B::",
             "\tTrialTypes: T", "T:: 1", "F:: 1", "N:: 1", "X:: 1"});
  Mark("E", "Experiment");
  Mark("G", "Group", {"E"});
  Mark("B", "Block", {"G", "S"});
  Mark("S", "Block", {"G"});
  Mark("T", "TrialType", {"B"});
  Mark("F", "Factor", {"E"});
  Mark("X", "Whatever", {"G"});
  Data("G", "Links", {"E"});
  ReadLayoutInformation(1, 1, 0);
  ASSERT_NE(layout, nullptr);
  // Compares each item with GetIconNumber and returns how many different icons were met. The trash
  // is left out because it isn't one of the script's objects.
  auto same = [](const char* when) {
    std::set<SInt32> icons;
    for (LayoutItem& item : layout->items) {
      if (item.index == trash_item) continue;
      EXPECT_EQ(item.icon, GetIconNumber(item.ref, nullptr)) << item.name << " " << when;
      icons.insert(item.icon);
    }
    return icons.size();
  };
  // Guards against an empty success in which both sides give one icon for everything.
  EXPECT_GE(same("first read"), 5u) << "experiment, group, block, super-block, trial type, factor, untyped";
  for (const char* name : {"E", "G", "B", "S", "T", "F", "N"}) ASSERT_NE(Item(name), nullptr) << name;
  const SInt32 before = Item("T")->icon;
  // T keeps its owner and its links; just the type token differs. The record of attributes read
  // must notice that, or an idle pass would keep showing the old icon.
  Mark("T", "Block", {"B"});
  EXPECT_FALSE(SameVersions(attrib_vm)) << "the type's reading is recorded";
  ReadLayoutInformation(0, 0, 0);
  EXPECT_NE(Item("T")->icon, before);
  same("after the change");
}

}  // namespace
