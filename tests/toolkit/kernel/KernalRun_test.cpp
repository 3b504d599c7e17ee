// A modal dialog run from start to end: typing goes into the script as it
// is typed, OK and Cancel end the run, Command-period cancels without any
// check, and the caller's port is current again afterwards.
#include "KernalTestSupport.h"

namespace {

using namespace kernal_fixture;

class KernalRunTest : public KernalTest {};

TEST_F(KernalRunTest, TypingIsWrittenAtOnceAndOKEndsTheRun) {
  OpenLines({"Val:: alpha beta"});
  std::vector<Strings> seenWhileOpen;
  const SInt16 result = Run("Val", Parts({{_FIELDS_, "Val"}}), "", [&](DialogPtr d) {
    EXPECT_EQ(FieldCount(d), 2);
    EXPECT_EQ(Text(d, Field(d, 0)), "alpha");
    EXPECT_EQ(Text(d, Field(d, 1)), "beta");
    EXPECT_EQ(GetDialogKeyboardFocusItem(d), Field(d, 0)) << "the first field takes the typing";
    Type("x", 10);
    ClickItem(d, kKernalOK, 40);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Values("Val"), (Strings{"x", "beta"}));
  EXPECT_TRUE(seen().empty());
  GrafPtr port = nullptr;
  GetPort(&port);
  EXPECT_EQ(port, savedPort_) << "the caller's port is current again";
  EXPECT_EQ(GetWindowList(), nullptr) << "the dialog is gone";
}

}  // namespace
