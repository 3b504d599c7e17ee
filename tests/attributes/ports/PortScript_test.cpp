// Ports and points read from the script and written back.
#include "PortsTestSupport.h"

#include "attributes/ports/PortTokens.h"
#include "foundations/memory/MemoryLayer.h"
#include "platform/memory/Memory.h"

namespace {

using edit_test::Strings;
using PortScriptTest = PortsTest;

// The script has only an empty definitions block, so the read itself must create the screen port,
// its entry, PortNames and the display flag.
TEST_F(PortScriptTest, ScriptWithoutPortsGetsTheScreenPortInItsBlock) {
  OpenLines({"Stim:: x", "\tPort:", "#> PortDefinitions", "#> Other", "Later:: y"});
  EntryRef* attr = Ref("Stim>>Port");
  ASSERT_NE(attr, nullptr);
  ASSERT_NE(ReadFromScript(attr, ""), nullptr);
  ASSERT_NE(screenPort, nullptr);
  EXPECT_EQ(curBox, screenPort);
  EXPECT_EQ(boxes, screenPort);
  EXPECT_EQ(boxes->next, nullptr);
  EXPECT_EQ(Values("Entire Screen"), (Strings{"Center", "100%", "Center", "100%", "1"}));
  EXPECT_EQ(Values("PortNames"), (Strings{"Entire Screen"}));
  ASSERT_NE(Ref("Entire Screen>>Points"), nullptr);
  EXPECT_EQ(Values("Entire Screen>>Points"), Strings{});
  EXPECT_EQ(Values("BuilderData>>Entire Screen>>Display"), (Strings{"TRUE"}));
  const std::string text = Saved();
  // The new entries must land between the two block markers. A name that is not found gives npos,
  // which fails the `at < other` half of the check. Saved lines end in a carriage return, hence
  // the leading \r in the names.
  const size_t block = text.find("#> PortDefinitions"), other = text.find("#> Other");
  for (const char* name : {"\rPortNames::", "\rEntire Screen::"}) {
    const size_t at = text.find(name);
    EXPECT_TRUE(at > block && at < other) << name << "\n" << text;
  }
}

// An "Entire Screen" entry that exists but is not listed goes to the front of PortNames; one that
// has to be made is added at the end. The list of boxes follows the same order, so its head is
// names[0].
TEST_F(PortScriptTest, ScreenPortJoinsPortNamesFirstWhenItExistsAndLastWhenMade) {
  struct Case {
    Strings lines;
    Strings names;
  };
  const Case cases[] = {
      {{"PortNames:: Box", "Box:: 1 2 3 4 5", "\"Entire Screen\":: Center 100% Center 100% 1"},
       {"Entire Screen", "Box"}},
      {{"PortNames:: Box", "Box:: 1 2 3 4 5"}, {"Box", "Entire Screen"}},
  };
  for (const Case& c : cases) {
    Strings lines = c.lines;
    lines.push_back("Stim:: x");
    lines.push_back("\tPort:");
    OpenLines(lines);
    ReadFromScript(Ref("Stim>>Port"), "");
    EXPECT_EQ(Values("PortNames"), c.names);
    ASSERT_NE(boxes, nullptr);
    EXPECT_EQ(std::string(boxes->entryName), c.names[0]);
    // The cases share one fixture, so each must clean up after itself. Without the reset, `boxes`
    // would still point at freed records when the next script is read.
    KillStructure(boxes);
    boxes = nullptr;
    for (auto* s : opened) CloseScript(s);
    opened.clear();
  }
}

TEST_F(PortScriptTest, PortTokensReadAsTheirModes) {
  OpenLines({"PortNames:: P \"Entire Screen\"", "P:: 10% 25 top 50% 7", "Q:: Top 5 Right 6",
             "Stim:: x", "\tPort: PortName(\"P\")"});
  // The five tokens are horizontal position, width, vertical position, height and thickness. A
  // percent sign on a position becomes its mode, but on a size it sets a separate Per flag and
  // leaves the number alone: "50%" is height 50 with heightPer set.
  ReadFromScript(Ref("Stim>>Port"), "");
  GBBox* p = FindGBBox("P");
  ASSERT_NE(p, nullptr);
  // The attribute's PortName("P") picks the current port and marks it with cur.
  EXPECT_EQ(curBox, p);
  EXPECT_EQ(p->cur, 1);
  EXPECT_EQ(p->horiz_p, percentage);
  EXPECT_EQ(p->where.h, 10);
  EXPECT_EQ(p->width, 25);
  EXPECT_EQ(p->widthPer, 0);
  EXPECT_EQ(p->vert_p, pa_left);
  EXPECT_EQ(p->height, 50);
  EXPECT_NE(p->heightPer, 0);
  EXPECT_EQ(p->thickness, 7);
  // Without a Name attribute the port is shown under its entry's name. Names in these records are
  // Pascal strings, which PName turns back into ordinary ones.
  EXPECT_EQ(PName(p->name), "P");
  // The alignment point is the first record of the port's point list. Without an AlignmentPoint
  // attribute it follows the port, which auto_hp says.
  EXPECT_EQ(p->hotspot, p->points);
  EXPECT_EQ(p->hotspot->auto_hp, 1);
}

// Both axes share the same mode values, so "Top" in the horizontal slot reads as pa_left and
// "Right" in the vertical slot as pa_right. Writing picks the word by axis, giving "Left" and
// "Bottom". The thickness left out of the script comes back as 1.
TEST_F(PortScriptTest, WordsOfTheOtherAxisAreWrittenBackInTheirOwn) {
  OpenLines({"PortNames:: Q \"Entire Screen\"", "Q:: Top 5 Right 6", "Stim:: x", "\tPort: PortName(\"Q\")"});
  ReadFromScript(Ref("Stim>>Port"), "");
  GBBox* q = FindGBBox("Q");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->horiz_p, pa_left);
  EXPECT_EQ(q->vert_p, pa_right);
  WriteToScript(Ref("Stim>>Port"), boxes, "");
  EXPECT_EQ(Values("Q"), (Strings{"Left", "5", "Bottom", "6", "1"}));
}

TEST_F(PortScriptTest, MalformedTokensKeepTheDefaultsAndAnEmptyAlignmentPointIsMissing) {
  OpenLines({"PortNames:: M N Gone \"Entire Screen\"", "M:: zz Center 12 Left", "N:: 40 1 5% 1", "\tAlignmentPoint:",
             "Stim:: x", "\tPort:"});
  // Messages are emptied first so that the check below sees those of this read alone. Bad tokens
  // and a listed port without an entry must both pass silently.
  seen().clear();
  ReadFromScript(Ref("Stim>>Port"), "");
  EXPECT_TRUE(seen().empty()) << Messages();
  GBBox* m = FindGBBox("M");
  ASSERT_NE(m, nullptr);
  // A bad token still uses up its slot. "zz" leaves the centre, "Center" is no width and leaves
  // 100, 12 is a vertical pixel position, and "Left" is no height and leaves 100.
  EXPECT_EQ(m->horiz_p, pa_center);
  EXPECT_EQ(m->where.h, 0);
  EXPECT_EQ(m->width, 100);
  EXPECT_EQ(m->widthPer, 0);
  EXPECT_EQ(m->vert_p, pa_none);
  EXPECT_EQ(m->where.v, 12);
  EXPECT_EQ(m->height, 100);
  EXPECT_EQ(m->heightPer, 0);
  GBBox* n = FindGBBox("N");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->hotspot->auto_hp, 1);
  EXPECT_EQ(n->hotspot->horiz_p, pa_center) << "a pixel position is followed from the centre";
  EXPECT_EQ(n->hotspot->vert_p, pa_center);
  EXPECT_EQ(FindGBBox("Gone"), nullptr);
}

TEST_F(PortScriptTest, ShapesReadByTheMenuAndWrittenOnlyWhenNeeded) {
  OpenLines({"PortNames:: R O U \"Entire Screen\"", "R:: 1 2 3 4 5", "O:: 1 2 3 4 5", "\tShape: OVAL",
             "U:: 1 2 3 4 5", "\tShape: star", "Stim:: x", "\tPort:"});
  ReadFromScript(Ref("Stim>>Port"), "");
  ASSERT_TRUE(FindGBBox("R") && FindGBBox("O") && FindGBBox("U"));
  // Shape words match in any case, and an unknown one falls back to the rectangle.
  EXPECT_EQ(FindGBBox("R")->shape, rect_shape);
  EXPECT_EQ(FindGBBox("O")->shape, ellip_shape);
  EXPECT_EQ(FindGBBox("U")->shape, rect_shape);
  // R had no Shape attribute and gains one because its shape is no longer the default. The screen
  // port, still a rectangle and without the attribute, must not get one.
  FindGBBox("R")->shape = round_shape;
  WriteToScript(Ref("Stim>>Port"), boxes, "");
  EXPECT_EQ(Values("R>>Shape"), (Strings{"round rect"}));
  EXPECT_EQ(Values("O>>Shape"), (Strings{"oval"}));
  EXPECT_EQ(Values("U>>Shape"), (Strings{"rect"})) << "an existing attribute is rewritten";
  EXPECT_EQ(Ref("Entire Screen>>Shape"), nullptr);
}

// The function returns 1 when the token gave a value and 0 when the two defaults were used. The
// second number is too large even for 32 bits, so it must be clamped without passing through a
// type that wraps, and its percent sign must still count.
TEST_F(PortScriptTest, NumbersBeyondSixteenBitsClamp) {
  short where = 0, pos = 0;
  EXPECT_EQ(FigureNumberOrPos("99999", &where, &pos, 0, pa_center), 1);
  EXPECT_EQ(where, 32767);
  EXPECT_EQ(pos, pa_none);
  FigureNumberOrPos("-4000000000%", &where, &pos, 0, pa_center);
  EXPECT_EQ(where, -32768);
  EXPECT_EQ(pos, percentage);
  EXPECT_EQ(FigureNumberOrPos(nullptr, &where, &pos, 3, pa_right), 0);
  EXPECT_EQ(where, 3);
  EXPECT_EQ(pos, pa_right);
}

TEST_F(PortScriptTest, PointTokensSayWhereTheyAreMeasured) {
  OpenLines({"PortNames:: P \"Entire Screen\"", "P:: Center 100 Center 100 1", "\tPoints: A B C D E",
             "A:: 5 Box 37 6 P Top", "B:: 5 port Left 6 S Bottom", "C:: 5 P Right 6 Screen Center",
             "D:: 5 S Center 6 window Center", "E:: 5", "Stim:: x", "\tPort:"});
  ReadFromScript(Ref("Stim>>Port"), "");
  GBBox* p = FindGBBox("P");
  ASSERT_NE(p, nullptr);
  struct Want {
    char h, v;
    short ha, va;
  };
  // Each axis takes three tokens: a number, what it is measured in, and the alignment. Box, Port
  // and P give 1, while S, Screen and window give 0. Alignments are 1 for centre, 2 for left or
  // top and 3 for right or bottom. A's "37" is no alignment and becomes centre; E, with one token,
  // gets port and centre on both axes.
  const Want want[] = {{1, 1, 1, 2}, {1, 0, 2, 3}, {1, 0, 3, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
  for (short i = 0; i < 5; i++) {
    GBPoint* pt = FindIthPoint(p, i);
    ASSERT_NE(pt, nullptr) << i;
    EXPECT_EQ(pt->relToBox_h, want[i].h) << i;
    EXPECT_EQ(pt->relToBox_v, want[i].v) << i;
    EXPECT_EQ(pt->horiz_a, want[i].ha) << i;
    EXPECT_EQ(pt->vert_a, want[i].va) << i;
  }
  // The index counts the entries of Points and skips the alignment point, which also sits in the
  // port's list. Five entries therefore end at index 4.
  EXPECT_EQ(FindIthPoint(p, 5), nullptr);
}

// A port has two names: the shown one from the Name attribute and the entry's own. Writing must go
// by the entry name; going by "Shown" would create a second entry and break the reference.
TEST_F(PortScriptTest, AcceptingNamesThePortAndAPortWithANameGoesBackToItsEntry) {
  OpenLines({"PortNames:: P \"Entire Screen\"", "P:: 1 2 3 4 5", "\tName: Shown", "Stim:: x", "\tPort:"});
  EntryRef* attr = Ref("Stim>>Port");
  ReadFromScript(attr, "");
  GBBox* p = FindGBBox("P");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(PName(p->name), "Shown");
  // The attribute was empty, so the current port is set by hand, as a choice in the editor would
  // do. Writing then turns it into a PortName expression.
  curBox = p;
  WriteToScript(attr, boxes, "");
  EXPECT_EQ(Ref("Shown"), nullptr);
  EXPECT_EQ(Values("P"), (Strings{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(Values("PortNames"), (Strings{"P", "Entire Screen"}));
  EXPECT_EQ(Expressions("Stim>>Port"), (Strings{"PortName(\"P\")"}));
}

TEST_F(PortScriptTest, InlinePortKeepsItsValuesInTheAttribute) {
  OpenLines({"PortNames:: \"Entire Screen\"", "Stim:: x", "\tPort: 10 20 30 40 2"});
  EntryRef* attr = Ref("Stim>>Port");
  ReadFromScript(attr, "");
  ASSERT_NE(curBox, nullptr);
  // A set notEntry marks a port whose values live in the attribute itself. Writing must send them
  // back there and keep the port out of PortNames, since it has no entry to list.
  EXPECT_NE(curBox->notEntry, nullptr);
  EXPECT_EQ(curBox->where.h, 10);
  curBox->where.h = 11;
  WriteToScript(attr, boxes, "");
  EXPECT_EQ(Values("Stim>>Port"), (Strings{"11", "20", "30", "40", "2"}));
  EXPECT_EQ(Values("PortNames"), (Strings{"Entire Screen"}));
}

TEST_F(PortScriptTest, RenamedPointsClashGetPtAndHiddenPointsStayHidden) {
  OpenLines({"PortNames:: P \"Entire Screen\"", "P:: 1 2 3 4 5", "\tPoints: A B", "A:: 1 Port Center 2 Port Center",
             "B:: 3 Port Center 4 Port Center", "Stim:: x", "\tPort: PortName(\"P\")"});
  EntryRef* attr = Ref("Stim>>Port");
  ReadFromScript(attr, "");
  GBBox* p = FindGBBox("P");
  ASSERT_NE(p, nullptr);
  GBPoint* a = FindIthPoint(p, 0);
  GBPoint* b = FindIthPoint(p, 1);
  ASSERT_TRUE(a && b);
  // Both points get the same name, which has to be resolved on writing: the first keeps it and the
  // second becomes "Same_pt". The name is formatted as a C string and then converted in place,
  // because the field holds a Pascal string.
  for (GBPoint* pt : {a, b}) {
    std::snprintf(pt->name, sizeof pt->name, "%s", "Same");
    CtoPstr(pt->name);
  }
  // Hiding is not one of the point's six values. It is stored as a Display flag in BuilderData,
  // filed under the point's new name.
  b->display = 0;
  WriteToScript(attr, boxes, "");
  EXPECT_EQ(Values("P>>Points"), (Strings{"Same", "Same_pt"}));
  EXPECT_EQ(Values("Same_pt"), (Strings{"3", "Port", "Center", "4", "Port", "Center"}));
  EXPECT_EQ(Values("BuilderData>>Same_pt>>Display"), (Strings{"FALSE"}));

  // A second read and write without changes must give the same text. This would catch a suffix
  // added again to a name that was already resolved, or a hidden flag lost on the way.
  const std::string first = Saved();
  KillStructure(boxes);
  boxes = nullptr;
  ReadFromScript(Ref("Stim>>Port"), "");
  GBPoint* hidden = FindIthPoint(FindGBBox("P"), 1);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->display, 0);
  WriteToScript(Ref("Stim>>Port"), boxes, "");
  EXPECT_EQ(Saved(), first);
}

TEST_F(PortScriptTest, APointRenamedOnlyInCaseKeepsItsName) {
  OpenLines({"PortNames:: P \"Entire Screen\"", "P:: 1 2 3 4 5", "\tPoints: Alpha", "Alpha:: 1 Port Center 2 Port Center",
             "Stim:: x", "\tPort:"});
  ReadFromScript(Ref("Stim>>Port"), "");
  GBPoint* a = FindIthPoint(FindGBBox("P"), 0);
  ASSERT_NE(a, nullptr);
  // Entry names match regardless of case, so "ALPHA" finds the point's own old entry. That must
  // not count as a clash, or the point would end up with a "_pt" suffix.
  CopyPortName(a->name, "ALPHA");
  CtoPstr(a->name);
  WriteToScript(Ref("Stim>>Port"), boxes, "");
  EXPECT_EQ(Values("P>>Points"), (Strings{"ALPHA"}));
}

TEST_F(PortScriptTest, LongPointNamesAreCutAndNumberedInsteadOfGrowing) {
  const std::string longName(255, 'n');
  OpenLines({"PortNames:: P \"Entire Screen\"", "P:: 1 2 3 4 5", "\tPoints: A", "A:: 1 Port Center 2 Port Center",
             "\"" + longName + "\":: 0", "Stim:: x", "\tPort:"});
  ReadFromScript(Ref("Stim>>Port"), "");
  GBPoint* a = FindIthPoint(FindGBBox("P"), 0);
  ASSERT_NE(a, nullptr);
  // The copy is cut to 255 characters, the most a Pascal string's length byte can hold. What
  // remains equals the entry of 255 n's in the script, which forces a clash at full length.
  CopyPortName(a->name, (longName + "tail").c_str());
  EXPECT_EQ(std::strlen(a->name), 255u);
  CtoPstr(a->name);
  WriteToScript(Ref("Stim>>Port"), boxes, "");
  const Strings points = Values("P>>Points");
  ASSERT_EQ(points.size(), 1u);
  // The suffix replaces the end of the name instead of extending it: 251 n's and the four
  // characters of "_pt2" make 255 again.
  EXPECT_EQ(points[0], longName.substr(0, 255 - 4) + "_pt2");
}

// Point mode needs the word "pointmode" somewhere in the message, in any case. A Locked attribute
// under the point turns it off even when its value is FALSE.
TEST_F(PortScriptTest, PointModeOnlyWithoutLocked) {
  struct Case {
    const char* lines;
    const char* message;
    short pointMode;
  };
  const Case cases[] = {
      {"\tPoint:", "pointmode", 1},
      {"\tPoint:", "xPOINTMODEx", 1},
      {"\tPoint:", "", 0},
      {"\tPoint:\r\t\tLocked:> FALSE", "PointMode", 0},
  };
  for (const Case& c : cases) {
    OpenLines({"Stim:: x", c.lines});
    KillStructure(ReadFromScript(Ref("Stim>>Point"), c.message));
    boxes = nullptr;
    EXPECT_EQ(point_mode, c.pointMode) << c.message;
    for (auto* s : opened) CloseScript(s);
    opened.clear();
  }
}

}  // namespace

namespace {

using edit_test::Strings;
using PointModeTest = PortsTest;

// Here a point is edited, so its port has to be found through the Port attribute of the same
// entry. That port is then locked and fixed, which leaves only the points open to change.
TEST_F(PointModeTest, ThePortComesFromTheRelatedAttributeAndAcceptingNamesThePoint) {
  OpenLines({"PortNames:: P \"Entire Screen\"", "P:: 1 2 3 4 5", "\tPoints: A", "A:: 1 Port Center 2 Port Center",
             "Stim:: x", "\tPort: PortName(\"P\")", "\tPoint: PointName(\"A\")", "\tOther: 7 Screen Left 8 Screen Top"});
  EntryRef* attr = Ref("Stim>>Point");
  ReadFromScript(attr, "PointMode");
  EXPECT_EQ(point_mode, 1);
  GBBox* p = FindGBBox("P");
  ASSERT_EQ(curBox, p);
  EXPECT_EQ(p->locked, 1);
  EXPECT_EQ(p->fixed, 1);
  GBPoint* a = GetcurPoint(curBox, attr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(PName(a->name), "A");
  EXPECT_EQ(FindIthPoint(p, 1), nullptr) << "a named point is not read twice";
  curPoint = a;
  // Accepting writes the name of curPoint into the edited attribute and must leave the Port
  // expression as it was.
  WriteToScript(attr, boxes, "PointMode");
  EXPECT_EQ(Expressions("Stim>>Point"), (Strings{"PointName(\"A\")"}));
  EXPECT_EQ(Expressions("Stim>>Port"), (Strings{"PortName(\"P\")"}));

  // The second half starts from a fresh read. curPoint is cleared as well because it pointed into
  // the list just freed.
  KillStructure(boxes);
  boxes = nullptr;
  curPoint = nullptr;
  EntryRef* other = Ref("Stim>>Other");
  ReadFromScript(other, "PointMode");
  // A is at index 0, so the point read from the attribute's own six values comes next. As with
  // inline ports, notEntry marks it, and its changed position goes back into the attribute.
  GBPoint* held = FindIthPoint(FindGBBox("P"), 1);
  ASSERT_NE(held, nullptr) << "an inline point joins the current port";
  EXPECT_NE(held->notEntry, nullptr);
  EXPECT_EQ(held->where.h, 7);
  EXPECT_EQ(held->relToBox_h, 0);
  EXPECT_EQ(held->horiz_a, pa_left);
  held->where.h = 9;
  curPoint = held;
  WriteToScript(other, boxes, "PointMode");
  EXPECT_EQ(Values("Stim>>Other"), (Strings{"9", "Screen", "Left", "8", "Screen", "Top"}));
}

}  // namespace

namespace {

using PortMemoryTest = PortsTest;

// Reading under an allocation failure at every step: what could be read
// is kept, nothing is written past a missing record, and everything made
// is freed again.
TEST_F(PortMemoryTest, ReadingSurvivesAFailureAtEveryAllocation) {
  // The script gives both ports an entry and points, so the failures can strike while ports,
  // alignment points and listed points are being made.
  OpenLines({"PortNames:: P \"Entire Screen\"", "\"Entire Screen\":: Center 100% Center 100% 1", "\tPoints: S",
             "S:: 1 Port Center 2 Port Center", "P:: 1 2 3 4 5", "\tPoints: A B", "A:: 1", "B:: 2", "Stim:: x",
             "\tPort: PortName(\"P\")"});
  KillStructure(ReadFromScript(Ref("Stim>>Port"), ""));  // makes the builder data once
  boxes = nullptr;
  // The engine's pools grow now and then on their own: the reads without
  // a failure give the growth to compare with.
  auto readAll = [&](bool failing) {
    const long before = memory_test::LiveBlocks();
    for (int n = 1; n <= 400; n++) {
      if (failing) memory_test::FailNthAllocation(n);
      GBBox* list = ReadFromScript(Ref("Stim>>Port"), "");
      // Failures are switched off before the list is checked and freed, so that they strike the
      // read alone.
      memory_test::FailNthAllocation(0);
      for (GBBox* b = list; b; b = b->next)
        for (GBPoint* p = b->points; p; p = p->next) EXPECT_EQ(p->owner, b) << n;
      KillStructure(list);
      boxes = nullptr;
    }
    return memory_test::LiveBlocks() - before;
  };
  const SInt16 savedOK = allocationFailureOK;
  allocationFailureOK = 1;
  // The run without failures has to come first, since its growth is the limit for the failing run.
  // The flag that permits failures is a global and is put back afterwards.
  const long plainGrowth = readAll(false);
  EXPECT_LE(readAll(true), plainGrowth);
  allocationFailureOK = savedOK;
  // After all the failed reads a normal one must still give the full result, with point B at index
  // 1.
  GBBox* whole = ReadFromScript(Ref("Stim>>Port"), "");
  ASSERT_NE(FindGBBox("P"), nullptr);
  EXPECT_NE(FindIthPoint(FindGBBox("P"), 1), nullptr);
  KillStructure(whole);
  boxes = nullptr;
}

}  // namespace
