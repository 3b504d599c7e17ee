// A clean event service under the virtual clock for each test.
#pragma once

#include <gtest/gtest.h>

#include "platform/events/Events.h"
#include "platform/time/Clock.h"

struct EventsTest : ::testing::Test {
  void SetUp() override {
    ResetEventState();
    clock_test::UseVirtualClock();
    // Start on a boundary of both ticks and microseconds (every third tick).
    clock_test::AdvanceToTick((TickCount() / 3 + 1) * 3);
  }
  void TearDown() override {
    ResetEventState();
    clock_test::UseRealClock();
  }
};
