// Reference windows: one window per entry and window code, brought to the
// front when asked for again, and records that go with their windows.
#include "toolkit/windows/RefWindows.h"

#include "WindowsTestSupport.h"
#include "script/read/EntryRefs.h"

namespace {

// Exercises the registry that ties a window to a script entry and a four-character window code.
// RegisterRefWindow adds a record and takes a share in the reference, GetRefWindow finds the
// window again, and RefWindowClosed removes the record and releases the share. The registry
// outlives a test, so TearDown reports each window as closed before the base class cleans up.
class RefWindows : public WindowsTest {
 protected:
  void TearDown() override {
    for (WindowPtr w : made_) RefWindowClosed(w);
    WindowsTest::TearDown();
  }
  EntryRef* Ref(EntryType* entry) { return MakeEntryRef(entry, kSelfRef, nullptr, REG_REFERENCE); }

  EntryType first{};
  EntryType second{};
};

TEST_F(RefWindows, AnEntryHasOneWindowOfEachCode) {
  EntryRef* ref = Ref(&first);
  WindowPtr editor = Make();
  RegisterRefWindow(ref, editor, 'EDIT');
  EXPECT_EQ(ref->keep, 1) << "the registry holds a share";
  WindowPtr other = Make(40);  // opened later, so in front
  ASSERT_EQ(FrontWindow(), other);

  // Asked again through another reference to the same entry.
  EntryRef* again = Ref(&first);
  // The lookup goes by the entry behind the reference, not by the reference's own address, so a
  // second reference finds the same window.
  EXPECT_EQ(GetRefWindow(again, 'EDIT', 0), editor);
  EXPECT_EQ(FrontWindow(), other) << "without select it stays behind";
  EXPECT_EQ(GetRefWindow(again, 'EDIT', 1), editor);
  EXPECT_EQ(FrontWindow(), editor) << "brought to the front";

  EXPECT_EQ(GetRefWindow(again, '_att', 1), nullptr) << "another code: a window of its own";
  WindowPtr attributes = Make(80);
  RegisterRefWindow(again, attributes, '_att');
  EXPECT_EQ(GetRefWindow(ref, '_att', 0), attributes);
  EXPECT_EQ(GetRefWindow(ref, 'EDIT', 0), editor);
  EXPECT_EQ(GetRefWindow(Ref(&second), 'EDIT', 0), nullptr) << "another entry";
}

TEST_F(RefWindows, ClosingGivesTheShareBackAndAnUnknownWindowChangesNothing) {
  EntryRef* ref = Ref(&first);
  WindowPtr editor = Make();
  RegisterRefWindow(ref, editor, 'EDIT');
  // The tests compare against a count taken here, not a fixed number, since the registry is shared
  // by the process.
  const short count = toolkit_test::RefWindowCount();
  WindowPtr stranger = Make(40);
  RefWindowClosed(stranger);
  EXPECT_EQ(toolkit_test::RefWindowCount(), count);
  RefWindowClosed(editor);
  EXPECT_EQ(toolkit_test::RefWindowCount(), count - 1);
  EXPECT_EQ(ref->keep, 0);
  EXPECT_EQ(GetRefWindow(ref, 'EDIT', 0), nullptr);
}

TEST_F(RefWindows, ARecordWhoseWindowClosedUntoldIsDropped) {
  EntryRef* ref = Ref(&first);
  WindowPtr editor = Make();
  RegisterRefWindow(ref, editor, 'EDIT');
  const short count = toolkit_test::RefWindowCount();
  DisposeWindow(editor);  // its close procedure forgot to tell
  // This lookup itself notices that the window is no longer valid, drops the record and gives back
  // its share, so no separate cleanup call is needed.
  EXPECT_EQ(GetRefWindow(ref, 'EDIT', 1), nullptr);
  EXPECT_EQ(toolkit_test::RefWindowCount(), count - 1);
  EXPECT_EQ(ref->keep, 0);
  WindowPtr reopened = Make();
  RegisterRefWindow(ref, reopened, 'EDIT');
  EXPECT_EQ(GetRefWindow(ref, 'EDIT', 0), reopened);
}

}  // namespace
