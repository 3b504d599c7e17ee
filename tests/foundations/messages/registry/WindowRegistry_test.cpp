// The window-procedure registry, and the event loop pass that calls the
// registered slots with the window's port made current.
#include "foundations/messages/WindowRegistry.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "shell/events/EventLoop.h"

namespace {

// Turns a small number into a distinct address, so Fake(10) is 640. The pointer serves only as a
// lookup key and must not be dereferenced; n must not be 0, which would give null.
WindowPtr Fake(uintptr_t n) { return reinterpret_cast<WindowPtr>(n * 64); }

// Runs first: nothing has been registered in this process yet.
TEST(WindowRegistry, LookupBeforeAnyRegistrationIsNull) { EXPECT_EQ(WindowProcs(Fake(1)), nullptr); }

TEST(WindowRegistry, RecordFieldsKeepTheirOrder) {
  EXPECT_LT(offsetof(WindowProcRec, verify), offsetof(WindowProcRec, a4));
  // Listed in the order the fields must have in memory. Moving a field in the record breaks the
  // comparison with a neighbour, and the failure message gives the index of the later of the two.
  const std::vector<size_t> order = {
      offsetof(WindowProcRec, a4),          offsetof(WindowProcRec, UpdateProc),
      offsetof(WindowProcRec, EventProc),   offsetof(WindowProcRec, text),
      offsetof(WindowProcRec, CloseProc),   offsetof(WindowProcRec, CommandHook),
      offsetof(WindowProcRec, NeedTimeProc), offsetof(WindowProcRec, PrepareForChange),
      offsetof(WindowProcRec, RestoreAfterChange), offsetof(WindowProcRec, ZoomProc),
      offsetof(WindowProcRec, ModTitleProc), offsetof(WindowProcRec, ActivateProc),
      offsetof(WindowProcRec, EditProc),    offsetof(WindowProcRec, pasteType),
      offsetof(WindowProcRec, icon),        offsetof(WindowProcRec, data)};
  for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1], order[i]) << "field " << i;
  // The flag bits fit one 16-bit word after the tag.
  WindowProcRec rec{};
  // The values 3, 15 and 7 need at least two, four and three bits. Reading closeWithConfig and
  // autoEdit back afterwards shows that writing the other flags did not spill into them.
  rec.closeWithConfig = 3;
  rec.flag3 = 15;
  rec.flag2e = 7;
  EXPECT_EQ(rec.closeWithConfig, 3);
  EXPECT_EQ(rec.autoEdit, 0);
  EXPECT_LE(offsetof(WindowProcRec, a4), 4u);
}

// The lookups compare addresses, so the registry has to hand back the very record it was given,
// not a copy. The records are locals, so their entries are removed before the test ends.
TEST(WindowRegistry, RegisterFindDeregister) {
  WindowProcRec a{}, b{}, c{};
  RegisterWindow(Fake(10), &a);
  RegisterWindow(Fake(11), &b);
  EXPECT_EQ(WindowProcs(Fake(10)), &a);
  EXPECT_EQ(WindowProcs(Fake(11)), &b);
  EXPECT_EQ(WindowProcs(Fake(12)), nullptr);

  // Twice registered: the first pair is found and removed first.
  RegisterWindow(Fake(10), &c);
  EXPECT_EQ(WindowProcs(Fake(10)), &a);
  DeregisterWindow(Fake(10));
  EXPECT_EQ(WindowProcs(Fake(10)), &c);
  DeregisterWindow(Fake(10));
  EXPECT_EQ(WindowProcs(Fake(10)), nullptr);
  DeregisterWindow(Fake(10));  // not registered: nothing happens
  EXPECT_EQ(WindowProcs(Fake(11)), &b);
  DeregisterWindow(Fake(11));
  EXPECT_EQ(WindowProcs(Fake(11)), nullptr);
}

TEST(WindowRegistry, ManyWindowsGrowTheList) {
  // Sized once, because the registry keeps pointers to the elements and a reallocation would
  // invalidate them.
  std::vector<WindowProcRec> recs(300);
  for (uintptr_t i = 0; i < recs.size(); ++i) RegisterWindow(Fake(1000 + i), &recs[i]);
  for (uintptr_t i = 0; i < recs.size(); ++i) ASSERT_EQ(WindowProcs(Fake(1000 + i)), &recs[i]);
  // Taking out every second entry leaves gaps across the whole list. Afterwards 1000 must give
  // null while 1001 still gives &recs[1], so a removal may not disturb its neighbours.
  for (uintptr_t i = 0; i < recs.size(); i += 2) DeregisterWindow(Fake(1000 + i));
  for (uintptr_t i = 0; i < recs.size(); ++i)
    ASSERT_EQ(WindowProcs(Fake(1000 + i)), i % 2 ? &recs[i] : nullptr);
  for (uintptr_t i = 1; i < recs.size(); i += 2) DeregisterWindow(Fake(1000 + i));
}

// The event loop pass calls the slots of real windows.
class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    // The list is static and outlives each fixture object, so calls from an earlier test would
    // otherwise still be in it.
    calls.clear();
  }
  void TearDown() override {
    for (WindowPtr w : made) {
      // Entries go before their windows do, so the registry never refers to a disposed window.
      // Windows made without a record pass through here too, since deregistering an unknown window
      // does nothing.
      DeregisterWindow(w);
      DisposeWindow(w);
    }
    ResetEventState();
    clock_test::UseRealClock();
  }
  // Makes a visible window in front of the others and remembers it for TearDown. With a null
  // record the window exists but the registry does not know it.
  WindowPtr Make(Rect r, WindowProcRec* rec) {
    static const unsigned char title[] = {1, 'W'};
    WindowPtr w = NewCWindow(nullptr, &r, title, true, documentProc, kFirstWindowOfClass, true, 0);
    made.push_back(w);
    if (rec) RegisterWindow(w, rec);
    return w;
  }
  // Runs passes until nothing is pending.
  static void Drain() {
    // A fixed number of passes, so a window that keeps producing events cannot hang the test.
    for (int i = 0; i < 20; ++i) MainEvent(0, 0);
  }

  // One slot call: a letter for its kind and the port that was current at that moment, which could
  // not be found out afterwards.
  struct Call {
    char what;
    WindowPtr window;
    GrafPtr port;
  };
  // Static because the slots are plain function pointers and get no reference to the fixture.
  static inline std::vector<Call> calls;
  static GrafPtr Port() {
    GrafPtr p;
    GetPort(&p);
    return p;
  }
  static void OnUpdate(WindowPtr w) { calls.push_back({'u', w, Port()}); }
  static short OnEvent(WindowPtr w, EventRecord* e) {
    calls.push_back({e->what == mouseDown ? 'm' : e->what == keyDown ? 'k' : 'e', w, Port()});
    return 7;
  }
  static void OnActivate(WindowPtr w, short active) { calls.push_back({active ? 'A' : 'D', w, Port()}); }
  static short OnCommand(short key, WindowPtr w, SInt32, EventRecord*) {
    calls.push_back({'c', w, Port()});
    // Nonzero only for 'z', which marks that key as handled; other Command keys are passed on.
    return key == 'z';
  }
  std::vector<WindowPtr> made;
  InputDriver input;
};

TEST_F(Dispatch, UpdatesActivationClicksAndKeysReachTheSlots) {
  WindowProcRec rec{};
  rec.UpdateProc = OnUpdate;
  rec.EventProc = OnEvent;
  rec.ActivateProc = OnActivate;
  rec.CommandHook = OnCommand;
  WindowPtr w = Make(Rect{100, 100, 300, 400}, &rec);
  GrafPtr before = nullptr;
  GetWMgrPort(&before);
  // Starts from a port that is not the window's, so the port checks below fail if the loop does
  // not switch, and the last one fails if it does not switch back.
  SetPort(before);
  Drain();
  bool updated = false, activated = false;
  for (const Call& c : calls) {
    EXPECT_EQ(c.window, w);
    EXPECT_EQ(c.port, w) << "a slot runs in its window's port";
    updated |= c.what == 'u';
    activated |= c.what == 'A';
  }
  EXPECT_TRUE(updated);
  EXPECT_TRUE(activated);
  EXPECT_EQ(Port(), before) << "the port is put back";

  calls.clear();
  // The due times are staggered by three ticks, which fixes the order in which the four inputs
  // arrive.
  input.Click(Point{200, 250}, 0, TickCount() + 2, 1);
  input.TypeString("a", 0, TickCount() + 5);
  input.TypeString("z", cmdKey, TickCount() + 8);
  input.TypeString(".", cmdKey, TickCount() + 11);
  for (int i = 0; i < 40 && input.Pending(); ++i) MainEvent(1, 0);
  Drain();
  // The click gives m, plain a gives k, Command-z gives c alone, and Command-period gives c and
  // then k.
  std::string seen;
  for (const Call& c : calls) seen += c.what;
  // The handled Command key goes no further; Command-period reaches the window.
  EXPECT_EQ(seen, "mkcck");
}

TEST_F(Dispatch, WindowWithoutRecordIsOnlySelected) {
  WindowProcRec rec{};
  rec.EventProc = OnEvent;
  rec.ActivateProc = OnActivate;
  WindowPtr back = Make(Rect{100, 100, 300, 400}, &rec);
  // The two windows do not overlap: this one starts at horizontal 500 and the other ends at 400.
  // The click at vertical 200, horizontal 150 can therefore hit only the window behind.
  WindowPtr front = Make(Rect{120, 500, 300, 800}, nullptr);
  Drain();
  EXPECT_EQ(FrontWindow(), front);
  calls.clear();
  // A click in the window behind brings it forward without reaching its EventProc.
  input.Click(Point{200, 150}, 0, TickCount() + 2, 1);
  for (int i = 0; i < 20 && input.Pending(); ++i) MainEvent(1, 0);
  Drain();
  EXPECT_EQ(FrontWindow(), back);
  // Activation calls are expected here, so only the mouse letter is ruled out.
  for (const Call& c : calls) EXPECT_NE(c.what, 'm');
}

}  // namespace
