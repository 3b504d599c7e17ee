// The token compiler under refused memory: a cancel from any allocation of
// a compile leaves nothing of the compile behind (the leak check at exit
// sees what is left).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/memory/CancelledAllocation.h"
#include "script/ScriptTestSupport.h"
#include "script/read/ConfigCompile.h"

namespace {

using CompileFaultsTest = ScriptTest;

TEST_F(CompileFaultsTest, ACancelFromAnyAllocationLeavesNothingBehind) {
  // Function parameters go through the compiler's own token list.
  const std::string text = "Sum(1 2 3 4 5 6 7 8 9 10 11 12) + Max(a b c) * {x}y";
  int cancelled = 0;
  int completed = 0;
  for (int n = 1; n <= 40; n++) {
    bool done = CompletesWithAllocationFailing(n, [&] { FreeEntry(Compile(text), 1); });
    (done ? completed : cancelled)++;
  }
  EXPECT_GT(cancelled, 0);
  EXPECT_GT(completed, 0);
}

}  // namespace
