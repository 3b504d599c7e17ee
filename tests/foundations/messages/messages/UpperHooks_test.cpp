// A message, a system dialog or a time bar that reaches a hook no start-up
// registered stops the program naming the hook, instead of leaving a trial
// running under the alert or the alert unseen.
#include <functional>
#include <string>

#include "AppFixture.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/TimeBar.h"
#include "foundations/messages/UpperHooks.h"

namespace {

class UpperHooks : public AppFixture {};

struct UnregisteredCase {
  const char* what;
  std::function<void()> reach;
  const char* hook;
};

TEST_F(UpperHooks, AnUnregisteredHookStopsTheProgramNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const UnregisteredCase cases[] = {
      {"an alert suspends the running trials",
       [] { MsgPrint("Note", 1, "shown", NORMAL_OPTIONS, nullptr); }, "SuspendTrials"},
      {"a system dialog lets an open redraw reach the screen", [] { StartSystemModal(); },
       "SuspendOrResumeWindowRedraw"},
      {"a modal time bar deactivates the front window",
       [] {
         options.backgroundTimebar = 0;
         TimeBarRec bar{};
         OpenTimeBar(&bar, 10, "counting", 0);
       },
       "ActivateFrontWindow"},
  };
  for (const UnregisteredCase& c : cases) {
    const std::string expected = std::string(c.hook) + " was called before the start-up registered it";
    EXPECT_DEATH(
        {
          foundations_test::ForgetUpperHooks();
          c.reach();
        },
        expected)
        << c.what;
  }
}

}  // namespace
