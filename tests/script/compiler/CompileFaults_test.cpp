// The token compiler under refused memory: a cancel from any allocation of
// a compile leaves nothing of the compile behind (the leak check at exit
// sees what is left).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/ErrorRecovery.h"
#include "foundations/MemoryLayer.h"
#include "platform/memory/Memory.h"
#include "script/ConfigCompile.h"
#include "script/ScriptTestSupport.h"

namespace {

struct CompileFaultsTest : ScriptTest {
  struct Run {
    CompileFaultsTest* test;
    std::string text;
  };
  static SInt32 CompileInShelter(Ptr data) {
    auto* run = reinterpret_cast<Run*>(data);
    EntryType* entry = run->test->Compile(run->text);
    FreeEntry(entry, 1);
    return 1;
  }
  void TearDown() override {
    memory_test::FailNthAllocation(0);
    MemFailCancelEnable = 0;
    DoCancelProc = nullptr;
  }
};

TEST_F(CompileFaultsTest, ACancelFromAnyAllocationLeavesNothingBehind) {
  // Function parameters go through the compiler's own token list.
  Run run{this, "Sum(1 2 3 4 5 6 7 8 9 10 11 12) + Max(a b c) * {x}y"};
  int cancelled = 0;
  int completed = 0;
  for (int n = 1; n <= 40; n++) {
    MemFailCancelEnable = 1;
    DoCancelProc = DoCancelStack;
    memory_test::FailNthAllocation(n);
    SInt32 done = ShelterProc(CompileInShelter, reinterpret_cast<Ptr>(&run));
    memory_test::FailNthAllocation(0);
    DoCancelProc = nullptr;
    MemFailCancelEnable = 0;
    (done ? completed : cancelled)++;
  }
  EXPECT_GT(cancelled, 0);
  EXPECT_GT(completed, 0);
}

}  // namespace
