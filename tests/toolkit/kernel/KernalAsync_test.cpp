// The asynchronous (modeless) dialog: its window procedures, typing that is
// in the script at once, Return that accepts through the checks, a close
// the checks refuse, and a dialog whose entries went away.
#include "KernalTestSupport.h"
#include "toolkit/windows/RefWindows.h"

namespace {

using namespace kernal_fixture;

class KernalAsyncTest : public KernalTest {
 protected:
  // Event-loop passes until the window is gone or `passes` have run.
  void PumpUntilClosed(DialogPtr d, int passes) {
    for (int i = 0; i < passes && IsValidWindowPtr(d); ++i) MainEvent(1, 0);
  }
};

TEST_F(KernalAsyncTest, TheWindowGetsProceduresOfItsOwnAndAPlaceInTheWindowsMenu) {
  OpenLines({"Val:: a", "\tAsync: yes"});
  DialogPtr d = RunAsync("Val", Parts({{_FIELDS_, "Val"}}));
  ASSERT_NE(d, nullptr);
  WindowProcRec* rec = WindowProcs(d);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->verify, 42);
  EXPECT_EQ(rec->autoEdit, 1);
  EXPECT_EQ(rec->EventProc, StdDialogEvents);
  EXPECT_EQ(rec->CloseProc, AsyncStdClose);
  EXPECT_EQ(rec->NeedTimeProc, DoCheckAllValues);
  EXPECT_EQ(rec->ActivateProc, ActivateDialog);
  EXPECT_EQ(rec->text, reinterpret_cast<Handle>(GetDialogTextEditHandle(d)));
  EXPECT_NE(rec->text, nullptr);
  EXPECT_EQ(rec->UpdateProc, nullptr);
  EXPECT_EQ(shell_test::WindowsInMenu(), (std::vector<WindowPtr>{d}));
  EXPECT_EQ(FrontWindow(), d);
}

TEST_F(KernalAsyncTest, EachKeyIsInTheScriptAtOnceAndReturnAccepts) {
  OpenLines({"Val:: a b", "\tAsync: yes", "\tFormats: I"});
  DialogPtr d = RunAsync("Val", Parts({{_FIELDS_, "Val"}}));
  ASSERT_NE(d, nullptr);
  // A reference window and the runner's record go with the window.
  RegisterRefWindow(Ref("Val"), d, 'STD ');
  Type("1", 5);
  Pump();
  EXPECT_EQ(Values("Val"), (Strings{"1", "b"}));
  Type("2", 5);
  Pump();
  EXPECT_EQ(Values("Val"), (Strings{"12", "b"}));

  // Field 2 holds "b", no integer: Return is refused with the message.
  input_->PressKey(kKeyReturn, 0, TickCount() + 5, 1);
  Pump();
  ASSERT_TRUE(IsValidWindowPtr(d));
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, "An integer value is required.");
  EXPECT_EQ(GetDialogKeyboardFocusItem(d), Field(d, 1));
  EXPECT_EQ(AsyncStdClose(d), 0) << "the close box is refused the same way";

  Type("3", 5);
  input_->PressKey(kKeyReturn, 0, TickCount() + 20, 1);
  PumpUntilClosed(d, 200);
  EXPECT_FALSE(IsValidWindowPtr(d));
  EXPECT_EQ(Values("Val"), (Strings{"12", "3"}));
  EXPECT_TRUE(shell_test::WindowsInMenu().empty());
  EXPECT_EQ(shell_test::AsyncRemovalCount(d), 1);
  EXPECT_EQ(GetRefWindow(Ref("Val"), 'STD ', 0), nullptr);
  EXPECT_EQ(toolkit_test::RefWindowCount(), 0);
}

TEST_F(KernalAsyncTest, ADialogWhoseEntriesWentIgnoresEventsAndClosesUnchecked) {
  OpenLines({"Form:: f", "\tVal: x", "\t\tAsync:> yes", "\t\tFormats:> I"});
  DialogPtr d = RunAsync("Form>>Val", Parts({{_FIELDS_, "Form>>Val", "", "Form"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Text(d, Field(d, 0)), "x");
  KillAttribType(Ref("Form"), "Val");
  // A key now is taken and does nothing; the next idle turn closes the
  // window without the check that "x" would fail.
  Type("9", 5);
  clock_test::AdvanceTicks(10);
  MainEvent(0, 0);
  ASSERT_EQ(input_->Pending(), 0u);
  MainEvent(0, 0);
  ASSERT_TRUE(IsValidWindowPtr(d)) << "no idle time yet";
  PumpUntilClosed(d, 5);
  EXPECT_FALSE(IsValidWindowPtr(d));
  EXPECT_TRUE(seen().empty());
  EXPECT_EQ(Values("Form"), (Strings{"f"}));
}

TEST_F(KernalAsyncTest, ItsRecordsGoBackToTheirOwnZoneWhateverZoneIsCurrent) {
  OpenLines({"Val:: a b", "\tAsync: yes"});
  ExpZoneRec* own = curExpZone;
  DialogPtr d = RunAsync("Val", Parts({{_FIELDS_, "Val"}}));
  ASSERT_NE(d, nullptr);
  UseScratchZone();
  ASSERT_NE(curExpZone, own);
  EXPECT_EQ(AsyncStdClose(d), 1);
  EXPECT_TRUE(seen().empty()) << "no block was refused as not being in the zone";
  EXPECT_NE(curExpZone, own) << "the current zone is left as it was";
}

}  // namespace
