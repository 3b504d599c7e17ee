// The port bracket around window procedures, and activating the front
// window through its procedures.
#include "toolkit/windows/WindowPrepare.h"

#include "WindowsTestSupport.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/WindowRegistry.h"

namespace {

// Checks that window procedures run with their own window's port current and that the caller's
// port returns afterwards. Recording procedures append a Call for each activation they receive,
// and the tests read that list after PrepareWindA4 and RestoreWindA4 or ActivateFrontWindow have
// run. The list, the hilite switch and the list of segments to unload are shared state, so the
// fixture resets them around each test.
struct Call {
  WindowPtr window;
  GrafPtr port;  // current during the call
  short active;  // ActivateProc's argument, or the event's modifiers
  EventKind what;
};
std::vector<Call> calls;

void RecordActivate(WindowPtr w, short active) { calls.push_back({w, qd.thePort, active, nullEvent}); }
short RecordEvent(WindowPtr w, EventRecord* e) {
  // The modifiers go into the same field as ActivateProc's argument, so both ways of activation
  // can be checked alike.
  calls.push_back({w, qd.thePort, static_cast<short>(e->modifiers), e->what});
  return 0;
}

// Used by one test only, so the process-wide list has not noted it yet.
short UnloadableEvent(WindowPtr, EventRecord*) { return 0; }

class WindowPrepare : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    calls.clear();
    activateFrontWindowHilite = 1;
  }
  void TearDown() override {
    for (WindowPtr w : made_) DeregisterWindow(w);
    activateFrontWindowHilite = 1;
    memory_test::ForgetSegmentsToUnload();
    WindowsTest::TearDown();
  }
};

TEST_F(WindowPrepare, TheWindowsPortIsCurrentInsideAndTheCallersAfter) {
  WindowPtr a = Make();
  WindowPtr b = Make(40);
  SetPort(a);
  PrepareStruct rec{};
  PrepareWindA4(b, &rec);
  EXPECT_EQ(qd.thePort, b);
  EXPECT_EQ(rec.port, a);
  RestoreWindA4(&rec);
  EXPECT_EQ(qd.thePort, a);

  PrepareWindA4(a, &rec);  // already current
  // A null port records that nothing was switched, and RestoreWindA4 then leaves the current port
  // alone.
  EXPECT_EQ(rec.port, nullptr);
  SetPort(b);  // what the procedure does stays
  RestoreWindA4(&rec);
  EXPECT_EQ(qd.thePort, b);
}

TEST_F(WindowPrepare, TheFrontWindowHearsOfItsActivation) {
  ActivateFrontWindow(1);  // no window: nothing
  EXPECT_TRUE(calls.empty());

  WindowPtr back = Make();
  WindowPtr front = Make(40);
  ASSERT_EQ(FrontWindow(), front);
  WindowProcRec withActivate{};
  withActivate.ActivateProc = RecordActivate;
  RegisterWindow(front, &withActivate);
  // The caller's port is deliberately not the front window's, so a missing switch or a missing
  // return would show.
  SetPort(back);
  ActivateFrontWindow(0);
  ActivateFrontWindow(1, 3, 7);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].window, front);
  EXPECT_EQ(calls[0].port, front) << "the window's port is current for the call";
  EXPECT_EQ(calls[0].active, 0);
  EXPECT_EQ(calls[1].active, 1);
  EXPECT_EQ(qd.thePort, back) << "and the caller's after it";
  EXPECT_TRUE(IsWindowHilited(front));

  // Without an ActivateProc the EventProc gets an activate event.
  DeregisterWindow(front);
  WindowProcRec withEvents{};
  withEvents.EventProc = RecordEvent;
  RegisterWindow(front, &withEvents);
  calls.clear();
  ActivateFrontWindow(0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].what, activateEvt);
  EXPECT_EQ(calls[0].active, 0);
  EXPECT_FALSE(IsWindowHilited(front));
  // Turning the switch off affects only the frame: the procedure is still told of the activation,
  // but the hilite stays off from the call before.
  activateFrontWindowHilite = 0;
  ActivateFrontWindow(1);
  EXPECT_EQ(calls.back().active, 1);
  EXPECT_FALSE(IsWindowHilited(front)) << "the frame is left alone when told so";
}

TEST_F(WindowPrepare, DeactivationNotesTheProceduresForUnloadingUnlessKept) {
  WindowPtr front = Make();
  WindowProcRec rec{};
  rec.EventProc = UnloadableEvent;
  rec.noPurgeSeg = 1;
  RegisterWindow(front, &rec);
  // The list may already hold entries from elsewhere in the process, so only the change in its
  // length is checked.
  const short before = SegmentsToUnloadCount();
  ActivateFrontWindow(0);
  EXPECT_EQ(SegmentsToUnloadCount(), before) << "kept";
  // The flag is changed in the local record after registration. The count can rise below only
  // because the registry reads this record itself, not a copy taken by RegisterWindow.
  rec.noPurgeSeg = 0;
  ActivateFrontWindow(1);
  EXPECT_EQ(SegmentsToUnloadCount(), before) << "only deactivation";
  ActivateFrontWindow(0);
  EXPECT_EQ(SegmentsToUnloadCount(), before + 1);
  ActivateFrontWindow(0);
  EXPECT_EQ(SegmentsToUnloadCount(), before + 1) << "noted once";
}

}  // namespace
