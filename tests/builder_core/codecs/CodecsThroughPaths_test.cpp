// Durations and onsets read and written through an object's path: values
// inherited from owners, cells that disagree, and writes into every chosen
// cell of a factor table.
#include "builder_core/codecs/TimingCodecs.h"
#include "builder_core/hierarchy/HierarchyFixture.h"

namespace {

using edit_test::Strings;
using hier_test::HierTest;

TEST_F(HierTest, DurationsReadThroughAPath) {
  OpenExperiment({"\t\tEv:>", "\t\t\tDuration:>> ", "\t\t\t\tA:>>> 300", "\t\t\t\tB:>>> 400"},
                 {"Stim::", "Other::", "\tDuration: 1 2"});
  HierRec* hrec = EventThroughTable();
  short menuID = 0, type = 0, inherited = 0;
  ChooseCells(hrec, {{"A"}, {"B"}});
  ReadEvtDuration(1, Ref("Ev"), nullptr, &menuID, &type, nullptr, nullptr, hrec, nullptr, &inherited, nullptr, 0);
  EXPECT_EQ(menuID, d_various) << "the cells disagree";
  EXPECT_EQ(type, d_various);
  ChooseCells(hrec, {{"B"}});
  EXPECT_EQ(ReadEvtDuration(1, Ref("Ev"), nullptr, &menuID, &type, nullptr, nullptr, hrec, nullptr, &inherited,
                            nullptr, 0),
            400);
  EXPECT_EQ(menuID, d_msecs);

  // An event without a duration of its own shows its owner's as the default.
  HierRec* stim = GetHierarchy(Ref("Ev"), nullptr, 0, nullptr);
  KillAttribType(Ref("Ev"), "Duration");
  AddAttribType(Ref("B1"), "Duration", 0);
  char v800[] = "800";
  AddATok(Ref("B1>>Duration"), -1, 1, v800);
  EXPECT_EQ(ReadEvtDuration(1, Ref("Ev"), nullptr, &menuID, &type, nullptr, nullptr, stim, nullptr, &inherited,
                            nullptr, 0),
            800);
  EXPECT_EQ(menuID, d_default);
  EXPECT_EQ(inherited, 1);
  TossHierarchy(stim);
  TossHierarchy(hrec);
}

TEST_F(HierTest, DurationsAndOnsetsWrittenIntoEveryChosenCell) {
  OpenExperiment();
  HierRec* hrec = EventThroughTable();
  ChooseCells(hrec, {{"A"}, {"B"}, {"C"}});
  WriteEvtDuration(1, Ref("Ev"), 650, d_msecs, nullptr, 0, -1, hrec, 0);
  for (const char* cell : {"A", "B", "C"})
    EXPECT_EQ(Values(std::string("T2>>CrossingValues>>Ev>>Duration>>") + cell), (Strings{"650"})) << cell;
  EXPECT_EQ(Values("Ev>>Duration"), (Strings{"1000"})) << "the object's own value stays";

  WriteOnsetString(1, Ref("Ev"), 20, "Cue", 1, hrec);
  for (const char* cell : {"A", "B", "C"})
    EXPECT_EQ(Values(std::string("T2>>CrossingValues>>Ev>>Onset>>") + cell), (Strings{"20 after start of Cue"}))
        << cell;

  // Given the attribute itself, the write stays in it even with a path.
  ChooseCells(hrec, {});
  WriteEvtDuration(0, Ref("Ev>>Duration"), 90, d_msecs, nullptr, 0, -1, hrec, 0);
  EXPECT_EQ(Values("Ev>>Duration"), (Strings{"90"}));
  EXPECT_EQ(Ref("Ev>>Duration>>Duration"), nullptr) << "no copy below the attribute";
  ChooseCells(hrec, {{"A"}, {"B"}, {"C"}});

  // The default through a path is the table's default word, not a removal.
  WriteEvtDuration(1, Ref("Ev"), 0, d_default, nullptr, 0, -1, hrec, 0);
  EXPECT_EQ(Values("T2>>CrossingValues>>Ev>>Duration>>B"), (Strings{"FACTOR_FORMAT_DEFAULT"}));
  TossHierarchy(hrec);
}

}  // namespace
