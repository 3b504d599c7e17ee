// The watch-cursor extension: its answers to the registry's messages, and
// levels that end only through this module's own 'Xwc-', a cancel, or the
// end of the computation that started them, never touching another's
// cancel record.
#include "foundations/messages/Cursors.h"
#include "foundations/messages/ErrorRecovery.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "runtime/extensions/ResidentModules.h"
#include "runtime/extensions/WatchCursorExtension.h"
#include "shell/services/ExtensionCalls.h"
#include "toolkit/kernel/KernalTestSupport.h"

namespace {

using namespace kernal_fixture;

int markerRuns = 0;
// Stands for a cancel record that belongs to somebody else. The count must stay 0 when the watch
// is turned off, since removing the module's own record may not run the ones around it.
void Marker(LogicalAddress) { ++markerRuns; }

class WatchCursorTest : public KernalTest {
 protected:
  // The nesting and the stack depth are taken as found, and the tests compare against them, so
  // they do not depend on either starting at zero.
  void SetUp() override {
    KernalTest::SetUp();
    markerRuns = 0;
    nesting_ = WatchCursorNesting();
    depth_ = Depth();
  }
  void TearDown() override {
    // The module is closed down while the base fixture is still standing, before the recorded
    // calls are reset.
    StandardWatchCursorMain('DINI', 0, nullptr, 'WatC');
    ResetExtensionCalls();
    KernalTest::TearDown();
  }
  static SInt16 Depth() { return CancelProcList ? CancelProcList->count : 0; }
  // Gives a copy of the last record. The list must not be empty, because item count - 1 is read
  // without a check; the tests push Marker before they ask.
  static CancelRecord Top() {
    return *static_cast<CancelRecord*>(GetFromList(CancelProcList, static_cast<SInt16>(CancelProcList->count - 1)));
  }
  static SInt16 On() { return WatchOn(nullptr, nullptr, nullptr, nullptr, 0); }
  static SInt16 Off() { return WatchOff(nullptr, nullptr, nullptr, nullptr, 0); }

  short nesting_ = 0;
  SInt16 depth_ = 0;
};

TEST_F(WatchCursorTest, RegistryMessages) {
  struct Case {
    const char* name;
    SInt16 answer;
    SInt32 code;
  };
  // "on" and "OFF" show that names are matched without regard to case. An unknown name gets the
  // answer 0 and leaves the code at 0.
  for (const Case& c : {Case{"on", 1, 'Xwc+'}, Case{"OFF", 1, 'Xwc-'}, Case{"Busy", 0, 0}}) {
    char name[16];
    std::snprintf(name, sizeof name, "%s", c.name);
    GetMsgCodeStruct rec{name, 0};
    EXPECT_EQ(StandardWatchCursorMain('SMSG', 0, &rec, 'WatC'), c.answer) << c.name;
    EXPECT_EQ(rec.msgCode, c.code) << c.name;
  }
  CodeFuncPair* table = nullptr;
  EXPECT_EQ(StandardWatchCursorMain('FUNC', 0, &table, 'WatC'), 1);
  EXPECT_EQ(table, WatchJumpTable);
  EXPECT_EQ(table[0].msgCode, SInt32('Xwc+'));
  EXPECT_EQ(table[0].Func, reinterpret_cast<QORXProc>(WatchOn));
  EXPECT_EQ(table[1].msgCode, SInt32('Xwc-'));
  EXPECT_EQ(table[1].Func, reinterpret_cast<QORXProc>(WatchOff));
  // A zero code ends the table.
  EXPECT_EQ(table[2].msgCode, 0);
  EXPECT_EQ(StandardWatchCursorMain('INIT', 0, nullptr, 'WatC'), 1);
  EXPECT_EQ(StandardWatchCursorMain('DINI', 0, nullptr, 'WatC'), 1);
  EXPECT_EQ(StandardWatchCursorMain('XRES', 0, nullptr, 'WatC'), 0);
}

TEST_F(WatchCursorTest, AScriptValueTurnsTheWatchOnAndOffLeavingTheValuesAlone) {
  ReadAvailableQorExtensions();
  TokenValue* toks = nullptr;
  SInt16 count = 0, owned = 0;
  // The value list goes in empty and must come back so: turning the watch on adds no token, and
  // the null pointer stays null.
  ASSERT_EQ(CallExtResult("WatchCursor", "On", 'XRES', &toks, &count, &owned, nullptr), 1);
  EXPECT_EQ(WatchCursorNesting(), nesting_ + 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(toks, nullptr);
  ASSERT_EQ(CallExtResult("WatchCursor", "off", 'XRES', &toks, &count, &owned, nullptr), 1);
  EXPECT_EQ(WatchCursorNesting(), nesting_);
  EXPECT_EQ(Depth(), depth_);
}

TEST_F(WatchCursorTest, AnOffWithoutAnOnTouchesNoOtherLevelOrRecord) {
  SetUpWatchCursor();  // another's level, with its record
  PushCancelProc(Marker, nullptr);
  // Taken after both pushes, so that a record removed by the stray Off would show as a smaller
  // depth.
  const SInt16 depth = Depth();
  EXPECT_EQ(Off(), 1);
  EXPECT_EQ(Depth(), depth);
  EXPECT_EQ(Top().proc, Marker) << "the top entry stays in place";
  EXPECT_EQ(WatchCursorNesting(), nesting_ + 1) << "the other level stays open";
  // Undone in the reverse order of the set-up: Marker lies above the other level's record and has
  // to go first.
  PopCancelProc();
  EndWatchCursor();
  EXPECT_EQ(Depth(), depth_);
}

TEST_F(WatchCursorTest, OffEndsItsOwnLevelWhereverItsRecordStands) {
  EXPECT_EQ(On(), 1);
  EXPECT_EQ(WatchCursorNesting(), nesting_ + 1);
  // The module's record now lies beneath Marker. Off must take it out from under, so the depth
  // goes from depth_ + 2 to depth_ + 1 and Marker stays on top.
  PushCancelProc(Marker, nullptr);  // a frame of the computation still open
  EXPECT_EQ(Off(), 1);
  EXPECT_EQ(WatchCursorNesting(), nesting_);
  EXPECT_EQ(Depth(), depth_ + 1);
  EXPECT_EQ(Top().proc, Marker);
  PopCancelProc();
  EXPECT_EQ(Off(), 1) << "a second off has no level left to end";
  EXPECT_EQ(Depth(), depth_);
  EXPECT_EQ(markerRuns, 0);
}

TEST_F(WatchCursorTest, LevelsEndWhenTheirComputationIsCancelledOrEnds) {
  // Cancelled: the level's record ends it as the stack unwinds.
  const SInt32 cancelled = ShelterProc(
      [](Ptr) -> SInt32 {
        On();
        On();
        // Control does not come back from here, so the shelter yields 0 and not the 1 of the next
        // line. Both levels opened above must be closed on the way out.
        DoCancelStack();
        return 1;
      },
      nullptr);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(WatchCursorNesting(), nesting_);
  // The module's own list of levels is checked as well as the cursor nesting, since a level
  // forgotten there would be ended a second time later.
  EXPECT_EQ(watch_test::OpenWatchLevels(), 0u);

  // Completed with a level open: the record went with the shelter, and
  // the module's next call ends the level without touching anything else.
  const SInt32 completed = ShelterProc([](Ptr) -> SInt32 { return On(); }, nullptr);
  EXPECT_EQ(completed, 1);
  PushCancelProc(Marker, nullptr);
  // The level left by the shelter is still counted when this call begins. It is ended first and a
  // new one opened, so the nesting is one above the start and not two.
  EXPECT_EQ(On(), 1);
  EXPECT_EQ(WatchCursorNesting(), nesting_ + 1) << "the ended level is gone, the new one open";
  EXPECT_EQ(Off(), 1);
  EXPECT_EQ(WatchCursorNesting(), nesting_);
  // On put its record above Marker and Off removed it again, so Marker is back on top.
  EXPECT_EQ(Top().proc, Marker);
  PopCancelProc();
  EXPECT_EQ(Depth(), depth_);
}

}  // namespace
