// The mouse device "Mouse": conditions to masks (with stimulus ports),
// button and move changes fired once each and timed by their own events,
// the latest sample as data and as text.
#include <string>
#include <vector>

#include "KeyMouseTestSupport.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/StimPorts.h"

namespace {

// Feeds mouse events to the device through the headless input driver and checks which attached
// actions a poll reports, at what times, and what the latest sample then holds. The fixture builds
// the window's port list before it connects the device, because a condition with an IN part
// resolves to an entry of that list. A test attaches numbered actions to conditions, queues
// events, and polls one tick later. Each mask lives in the device's own list, and the tests read
// it there to check its bits and port.
constexpr SInt32 kMouse = 'MOUS';

struct MouseTest : KeyMouseTest {
  void SetUp() override {
    KeyMouseTest::SetUp();
    // The experiment window's port list over a 1024 x 768 world.
    ExperimentWindow.rect = ExperimentWindow.localCoords = Rect{0, 0, 768, 1024};
    ExperimentWindow.defaultPort = 0;
    StimPortList = InitZYMList(static_cast<SInt16>(sizeof(StimPortType)), structure, 10);
    StimPortList->compare = compare_stim_ports;
    add_default_port();
    Connect("Mouse");
    // Drops whatever connecting logged, so that the message counts in the tests start at 0.
    messages.clear();
  }
  void TearDown() override {
    // The device goes before the port list its masks refer to; the list pointer is then cleared so
    // that no later test sees a freed list.
    DisconnectIDEVs();
    free_clipRgns();
    KillList(StimPortList);
    StimPortList = nullptr;
    KeyMouseTest::TearDown();
  }

  // Read by value: the record is packed.
  static SInt32 SampleTime() { return last_mouse_response.time; }

  // A mask's number is its index in the device's list. Callers read one field at once and keep no
  // reference, since the record belongs to the list.
  static const MouseMask& MaskOf(SInt32 mask) {
    return *static_cast<MouseMask*>(GetFromList(MouseMaskList, static_cast<SInt16>(mask)));
  }
};

TEST_F(MouseTest, ConditionsBecomeChangeBitsAndAPort) {
  struct Case {
    const char* condition;
    SInt16 bits;
    bool ported;
  } cases[] = {
      {"DOWN", MOUSE_DOWN, false},  {"click", MOUSE_DOWN, false}, {"up", MOUSE_UP, false},
      {"Move", MOUSE_MOVE, false},  {"any", 7, false},            {"down\tup", 3, false},
      {"downward", 0, false},       {"", 0, false},               {"UP IN", MOUSE_UP, true},
  };
  // Words match whole and in either case: "downward" sets no bit, "down\tup" sets both of its bits
  // (3), and "any" sets all three (7). A port of -1 means the mask is not limited to a place,
  // while a bare IN takes the default port.
  for (const Case& c : cases) {
    const SInt32 mask = Watch(kMouse, c.condition, 1);
    EXPECT_EQ(MaskOf(mask).state_change, c.bits) << c.condition;
    EXPECT_EQ(MaskOf(mask).port, c.ported ? GetDefaultPort() : -1) << c.condition;
  }
  EXPECT_EQ(Watch(kMouse, "CLICK", 2), Watch(kMouse, "down", 3)) << "equal bits and port: one mask";

  // The first and third numbers give the centre, the second the width and the fourth the height:
  // 100 - 50/2 = 75 to 125 down, and 100 - 200/2 = 0 to 200 across.
  const SInt32 ported = Watch(kMouse, "DOWN IN 100 200 100 50", 4);
  const SInt16 port = MaskOf(ported).port;
  ASSERT_GT(port, 0);
  EXPECT_EQ(StimPort(port)->rect, (Rect{75, 0, 125, 200})) << "centred on (100, 100), 200 wide, 50 high";
  EXPECT_EQ(Watch(kMouse, "down in 100,200,100,50", 5), ported) << "the same port";
  EXPECT_EQ(MaskOf(Watch(kMouse, "UP IN 100 200 100 50 move", 6)).state_change, MOUSE_UP)
      << "the port description ends the condition";
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(MouseTest, ButtonMasksFireOncePerChangeAndMovesWithThem) {
  Watch(kMouse, "DOWN", 1);
  Watch(kMouse, "UP", 2);
  Watch(kMouse, "MOVE", 3);
  Watch(kMouse, "ANY", 4);

  input->MoveMouse({10, 10});
  EXPECT_EQ(Poll(), (Fired{3, 4}));
  input->MouseDown({10, 10});
  EXPECT_EQ(Poll(), (Fired{1, 4}));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Poll().empty()) << "held: no repeat";
  input->MouseUp({30, 40});
  // ANY is reported once although the sample holds two changes.
  EXPECT_EQ(Poll(), (Fired{2, 3, 4})) << "a release and a move in one sample";
  const mouse_states sample = last_mouse_response;
  EXPECT_EQ(sample.thebutton, 0);
  EXPECT_EQ(sample.where, (Point{30, 40}));

  // Within the tick of a poll that saw a change, the mouse is not read.
  input->MouseDown({30, 40});
  EXPECT_FALSE(Poll().empty());
  input->MouseUp({30, 40});
  reports.clear();
  // Polls without moving the clock on, so the release stays unread until the next call to Poll
  // advances a tick.
  EXPECT_EQ(PollIDEVs(), 0);
  EXPECT_EQ(Poll(), (Fired{2, 4})) << "seen at the next tick";
}

TEST_F(MouseTest, APortLimitedMaskIgnoresChangesOutsideItsPort) {
  Watch(kMouse, "DOWN IN 100 200 100 50", 1);  // top 75, left 0, bottom 125, right 200
  Watch(kMouse, "DOWN IN", 2);                 // the whole world
  struct Case {
    Point where;
    Fired fired;
  } cases[] = {{{100, 100}, {1, 2}}, {{130, 100}, {2}}, {{75, 0}, {1, 2}}, {{125, 100}, {2}}};
  // Points are given as v, h. The top left corner (75, 0) lies inside the port and the bottom
  // edge, v = 125, lies outside.
  for (const Case& c : cases) {
    input->MouseDown(c.where);
    EXPECT_EQ(Poll(), c.fired) << c.where.v << "," << c.where.h;
    input->MouseUp(c.where);
    // Takes the release out of the way, so that the next case's press is again a change.
    Poll();
  }
}

TEST_F(MouseTest, EachChangeIsTimedByItsOwnEvent) {
  Watch(kMouse, "DOWN", 1);
  Watch(kMouse, "MOVE", 2);
  // The events lie at 2000.5 and 2007.25 ms, well before the poll at 2016 ms. The reports carry
  // 2000 and 2007, the events' own times cut to whole milliseconds.
  input->MouseDownAtMicros({5, 5}, origin + 2'000'500);
  input->MoveMouseAtMicros({6, 9}, origin + 2'007'250);
  clock_test::AdvanceMicroseconds(2'016'000);
  reports.clear();
  PollIDEVs();
  EXPECT_EQ(GetMillisecs(), 2016u);
  EXPECT_EQ(reports, (std::vector<Report>{{Ref(1), 2000}, {Ref(2), 2007}}));
  EXPECT_EQ(SampleTime(), 2000) << "the sample's first change";

  clock_test::AdvanceMicroseconds(10'000);
  Poll();
  EXPECT_EQ(SampleTime(), static_cast<SInt32>(GetMillisecs())) << "no change: the poll's time";
}

TEST_F(MouseTest, TheSampleAsText) {
  IDEV* rec = idev_internal::At(idev_internal::IndexOf(kMouse));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->numFieldsToPrint, 1);
  EXPECT_EQ(rec->dataSize, static_cast<SInt16>(sizeof(mouse_states))) << "the template lays the record out";
  mouse_states data{1, {30, 40}, 1234};
  EXPECT_STREQ(GetMouseDataString(reinterpret_cast<Ptr>(&data), "\t"), "1");

  // The fields to print are settled on connecting, so a new "DataFields" entry needs a fresh
  // connection. Mouse_Pos counts as two fields, which with the button makes 3.
  DisconnectIDEVs();
  Connect("Mouse", "Response Mouse_Pos");
  rec = idev_internal::At(idev_internal::IndexOf(kMouse));
  EXPECT_EQ(rec->numFieldsToPrint, 3);
  EXPECT_STREQ(GetMouseDataString(reinterpret_cast<Ptr>(&data), "\t"), "1\t30\t40") << "button, v, h";
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(MouseTest, NoMemoryForTheSamplesCancels) {
  // Gives up the samples that the fixture's connection made, so that MouseInit has to allocate
  // them again and meets the failure.
  MouseClose();
  EXPECT_FALSE(Completes([] {
    memory_test::FailNthAllocation(1);
    MouseInit();
  }));
  memory_test::FailNthAllocation(0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Unable to allocate memory for ring buffer{MS3}");
  EXPECT_EQ(messages.last().header, "Mouse Input Device");
  EXPECT_EQ(mouse_state_table, nullptr);
}

TEST_F(MouseTest, ASecondConnectionIsACheckedFaultThatKeepsTheMasks) {
  const SInt32 m = Watch(kMouse, "DOWN", 1);
  Handle templ = nullptr;
  Ptr buffer = nullptr;
  SInt16 fields = 0;
  EXPECT_EQ(MouseConnect(nullptr, &templ, &buffer, &fields), 1);
  EXPECT_EQ(messages.count(), 1u);
  // Mask m is the last index, so a count of m + 1 shows that the list was neither emptied nor
  // extended.
  EXPECT_EQ(MouseMaskList->count, m + 1);
}

}  // namespace
