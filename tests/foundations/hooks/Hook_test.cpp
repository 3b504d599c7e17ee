// A hook passes its arguments and result through once set, and stops the
// program with its name when called unset.
#include "foundations/hooks/Hook.h"

#include <gtest/gtest.h>

namespace {

int lastSeen = 0;
int Doubled(int n, const char* tag) {
  lastSeen = tag[0];
  return 2 * n;
}

TEST(HookTest, ASetHookPassesArgumentsAndResultThrough) {
  Hook<int(int, const char*)> hook{"Doubled"};
  EXPECT_FALSE(hook.IsSet());
  hook.Set(Doubled);
  ASSERT_TRUE(hook.IsSet());
  EXPECT_EQ(hook(21, "x"), 42);
  EXPECT_EQ(lastSeen, 'x');
}

TEST(HookDeathTest, AnUnsetHookStopsTheProgramWithItsName) {
  Hook<void(int)> hook{"OpenSomethingHigher"};
  EXPECT_DEATH(hook(1), "OpenSomethingHigher");
}

}  // namespace
