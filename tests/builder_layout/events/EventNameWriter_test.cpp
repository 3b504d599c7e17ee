// An event's summary for the trial window (shown name, direct value cut to
// fit, types without a direct value, onsets naming long event names), and
// the 'EVTS' editor in list and single mode through the modal chooser.
#include "builder_layout/events/EventNameWriter.h"

#include <string>
#include <vector>

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "builder_core/choosers/ObjectChooser.h"
#include "platform/events/LaterSteps.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

using edit_test::Strings;

// Runs ReadEventData and WriteEventName on a small script held in the fixture. SetUp swaps a table
// of two event types into the globals, OpenTrial writes a trial with three linked events and one
// unlinked, and Read fills a summary that the test must hand to FreeEventData. The chooser tests
// work the other way round: WriteEventName does not return until its window is answered, so the
// clicks are queued in `later` before the call.
class EventDataTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    // Sized before the types are filled, because both types keep a pointer into this vector;
    // resizing it later would leave them dangling.
    attribs.assign(1, TypeAttribDesc{});
    std::snprintf(attribs[0].attrib, sizeof attribs[0].attrib, "Stimulus");
    std::snprintf(attribs[0].cprompt, sizeof attribs[0].cprompt, "Stimulus");
    types.assign(2, TypeDesc{});
    std::snprintf(types[0].name, sizeof types[0].name, "Text");
    // Lower case here, "Stimulus" in the attribute table: the summary test still reads "short"
    // from E6, so the match must ignore case.
    std::snprintf(types[0].direct, sizeof types[0].direct, "stimulus");
    types[0].iconID = 301;
    types[0].attribCount = 1;
    types[0].attribs = attribs.data();
    std::snprintf(types[1].name, sizeof types[1].name, "Blank");
    std::snprintf(types[1].direct, sizeof types[1].direct, "Stimulus");
    // This flag is what empties the value of E3, which has a Stimulus of "x" and a type naming
    // that attribute.
    std::snprintf(types[1].flags, sizeof types[1].flags, "!");
    types[1].iconID = 302;
    types[1].attribCount = 1;
    types[1].attribs = attribs.data();
    savedTypes = sbOdevs;
    savedCount = sbOdevCount;
    sbOdevs = types.data();
    sbOdevCount = 2;
    options = OptionRecord{};
  }
  void TearDown() override {
    // The globals go back while the vectors are still alive, and before the base class tears down.
    sbOdevs = savedTypes;
    sbOdevCount = savedCount;
    BuilderWindowTest::TearDown();
  }
  // A trial type of three events, a fourth event elsewhere, and `extra`
  // lines after the events.
  void OpenTrial(const Strings& extra = {}) {
    // Order holds five names, but just two belong to events of T1: E3 by its own name and E2 by
    // its EventName, Second.
    Strings lines = {"T1::",         "\tEvents: E1 E2 E3", "\tOrder: Second E3 Foo Bar Baz", "\tOne: Unset",
                     "E1::",         "\tEventType: Text",  "E2::",                       "\tEventType: Text",
                     "\tEventName: Second", "E3::",        "\tEventType: Blank",         "\tStimulus: \"x\"",
                     "E4::",         "\tEventType: Text"};
    // Inserted ahead of BuilderData, so the extra events are entries of their own and carry no
    // link to T1.
    lines.insert(lines.end(), extra.begin(), extra.end());
    // The Links lines decide what the chooser offers: E1, E2 and E3 point to T1, E4 does not.
    const Strings data = {"BuilderData::",
                          "\t\"Events In Script\": E1 E2 E3 E4",
                          "\t\"TrialTypes In Script\": T1",
                          "\tT1:",
                          "\t\tObjectType:> TrialType",
                          "\tE1:",
                          "\t\tObjectType:> Event",
                          "\t\tLinks:> T1",
                          "\tE2:",
                          "\t\tObjectType:> Event",
                          "\t\tLinks:> T1",
                          "\tE3:",
                          "\t\tObjectType:> Event",
                          "\t\tLinks:> T1",
                          "\tE4:",
                          "\t\tObjectType:> Event"};
    lines.insert(lines.end(), data.begin(), data.end());
    OpenLines(lines);
  }
  // The record starts zeroed and is read with 0 as second argument; a record already filled is
  // read again with 1.
  static SBEventData Read(const char* name) {
    SBEventData evt{};
    evt.ref = Ref(name);
    ReadEventData(&evt, 0, nullptr);
    return evt;
  }
  // The value is a length byte followed by the text, so it is copied by count and not up to a
  // zero.
  static std::string Value(const SBEventData& evt) {
    return std::string(reinterpret_cast<const char*>(evt.value + 1), evt.value[0]);
  }
  // Rows are 18 pixels high, so row 0 is hit 9 below the list's top. The chooser must be the front
  // window when this runs.
  static Point RowPoint(short row) {
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    Rect r{};
    GetDItemRect(d, kObjectListList, &r);
    return Global(FrontWindow(), Point{static_cast<short>(r.top + row * 18 + 9), static_cast<short>(r.left + 30)});
  }
  static Point ItemPoint(short item) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(FrontWindow()), item, &r);
    return Global(FrontWindow(),
                  Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>((r.left + r.right) / 2)});
  }
  // The rows the chooser shows and which of them are selected.
  static void Rows(Strings* shown, std::vector<bool>* selected) {
    // Works just while the chooser is open. It appends to both vectors, so a test that uses them
    // twice clears them in between.
    ListHandle list = GetObjectListListHandle(FrontWindow());
    for (short row = 0; row < (**list).dataBounds.bottom; row++) {
      char bytes[300];
      // LGetCell reads the buffer size from this variable and writes the cell's length back, so it
      // is set afresh for each row.
      short len = sizeof bytes;
      LGetCell(bytes, &len, Cell{row, 0}, list);
      // The cell's text follows its 4-byte icon, a mark and the name.
      std::string text(bytes, static_cast<size_t>(len));
      shown->push_back(text);
      Cell c{row, 0};
      // With false as first argument LGetSelect tests this one cell and does not move on to the
      // next selected one.
      selected->push_back(LGetSelect(false, &c, list));
    }
  }

  std::vector<TypeDesc> types;
  std::vector<TypeAttribDesc> attribs;
  TypeDesc* savedTypes = nullptr;
  short savedCount = 0;
  LaterSteps later;
};

TEST_F(EventDataTest, SummaryNamesTypesAndDirectValues) {
  const std::string sixty(60, 'a');
  OpenTrial({"E5::", "\tEventType: Text", "\tStimulus: \"" + sixty + "\"", "E6::", "\tEventType: Text",
             "\tStimulus: short", "E7::", "\tEventType: Text", "\tEventName: \"" + std::string(80, 'n') + "\""});
  struct Case {
    const char* event;
    std::string name;
    std::string value;
    SInt32 icon;
  };
  // The opening quote, 37 letters and the ellipsis byte of Mac Roman make 39 characters, so the
  // last sits at index 38.
  const std::string cut = std::string("\"") + std::string(37, 'a') + "\xC9";
  // E2 has no Stimulus and gives the unknown text, while E3 gives an empty value. The 80 letters
  // of E7's name are cut to 69.
  const Case cases[] = {
      {"E5", "E5", cut, 301},
      {"E6", "E6", "short", 301},
      {"E2", "Second", BuilderString(_str_UNKNOWN), 301},
      {"E3", "E3", "", 302},
      {"E7", std::string(69, 'n'), BuilderString(_str_UNKNOWN), 301},
  };
  for (const Case& c : cases) {
    SBEventData evt = Read(c.event);
    EXPECT_EQ(evt.name, c.name) << c.event;
    EXPECT_EQ(Value(evt), c.value) << c.event;
    EXPECT_EQ(evt.iconId, c.icon) << c.event;
    EXPECT_TRUE(SameVersions(evt.vm)) << c.event;
    FreeEventData(&evt);
    EXPECT_EQ(evt.hrec, nullptr);
    EXPECT_EQ(evt.vm, nullptr);
  }
  EXPECT_EQ(static_cast<unsigned char>(cut[38]), 0xC9) << "39th character";
}

TEST_F(EventDataTest, VersionsNoticeADirectValueAndATypeAppearing) {
  OpenTrial();
  SBEventData evt = Read("E1");
  EXPECT_EQ(Value(evt), BuilderString(_str_UNKNOWN));
  ASSERT_TRUE(SameVersions(evt.vm));
  // The attribute did not exist when the summary was read, so the versions must also catch a line
  // that was missing then.
  AddAttribType(Ref("E1"), "Stimulus", 0);
  char v[] = "hello";
  AddATok(Ref("E1>>Stimulus"), -1, 1, v);
  EXPECT_FALSE(SameVersions(evt.vm)) << "the direct value appeared";
  ReadEventData(&evt, 1, nullptr);
  EXPECT_EQ(Value(evt), "hello");
  FreeEventData(&evt);
}

TEST_F(EventDataTest, OnsetKeepsTheWholeNameOfALongEvent) {
  // Far beyond the 69 characters a shown name keeps: the link must hold the full name to find its
  // event.
  const std::string longName(200, 'L');
  OpenTrial({"E8::", "\tEventType: Text", "\tOnset: \"40 after end of " + longName + "\""});
  SBEventData evt = Read("E8");
  EXPECT_EQ(evt.start, 40);
  EXPECT_EQ(std::string(evt.linkName), longName);
  EXPECT_EQ(evt.linkBefore, 0);
  FreeEventData(&evt);

  evt = Read("E1");
  EXPECT_EQ(evt.start, 0);
  EXPECT_EQ(evt.linkName[0], 0) << "no onset";
  FreeEventData(&evt);
}

TEST_F(EventDataTest, ListModeLeavesExactlyTheChosenNames) {
  OpenTrial();
  Strings shown;
  std::vector<bool> selected;
  later.At(TickCount() + 3, [&] {
    Rows(&shown, &selected);
    // The command key adds E1 to the rows already selected; a plain click would replace them. OK
    // follows 28 ticks later.
    input->Click(RowPoint(0), cmdKey, TickCount() + 2, 1);
    input->Click(ItemPoint(kObjectListOK), 0, TickCount() + 30, 1);
  });
  char msg[] = "List";
  EXPECT_EQ(WriteEventName(Ref("T1>>Order"), msg), 1);
  ASSERT_EQ(shown.size(), 3u) << "E4 is not connected";
  EXPECT_EQ(selected, (std::vector<bool>{false, true, true})) << "Second and E3 were named";
  // The names come out in row order, E1 first although it was picked last, and Foo, Bar and Baz
  // are dropped.
  EXPECT_EQ(Values("T1>>Order"), (Strings{"E1", "Second", "E3"})) << "five names became three";
}

TEST_F(EventDataTest, SingleModeWritesTheIndexedTokenAndCancelKeepsIt) {
  OpenTrial();
  // Past the last token: the base event (the onset's owner) is preselected.
  std::vector<bool> selected;
  Strings shown;
  later.At(TickCount() + 3, [&] {
    Rows(&shown, &selected);
    input->Click(ItemPoint(kObjectListOK), 0, TickCount() + 2, 1);
  });
  AddAttribType(Ref("E3"), "Onset", 0);
  char start[] = "0";
  AddATok(Ref("E3>>Onset"), -1, 1, start);
  // Index 1 with a single token in Onset: the choice is appended after "0", which stays as it was.
  char msg[] = "1";
  EXPECT_EQ(WriteEventName(Ref("E3>>Onset"), msg), 1);
  EXPECT_EQ(selected, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(Values("E3>>Onset"), (Strings{"0", "E3"}));

  // The named token preselects its event; Cancel writes nothing.
  selected.clear();
  shown.clear();
  later.At(TickCount() + 3, [&] {
    Rows(&shown, &selected);
    input->Click(ItemPoint(kObjectListCancel), 0, TickCount() + 2, 1);
  });
  char first[] = "0";
  SetATok(Ref("T1>>Order"), 0, const_cast<char*>("Second"));
  // A cancelled chooser returns 0, an accepted one 1.
  EXPECT_EQ(WriteEventName(Ref("T1>>Order"), first), 0);
  EXPECT_EQ(selected, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(Values("T1>>Order")[0], "Second");
}

}  // namespace
