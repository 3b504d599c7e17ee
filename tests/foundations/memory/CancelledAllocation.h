// Runs work with one allocation made to fail while memory failures are
// answered with Cancel, inside a shelter of its own, so that a test can
// check what the cancel leaves behind.
#pragma once

#include <functional>

#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "platform/memory/Memory.h"

// True when `work` completed, false when the failure of allocation `n`
// (counted from the start of `work`) cancelled it.
inline bool CompletesWithAllocationFailing(int n, const std::function<void()>& work) {
  struct Run {
    int n;
    const std::function<void()>* work;
  } run{n, &work};
  SInt16 savedEnable = MemFailCancelEnable;
  void (*savedCancel)() = DoCancelProc;
  MemFailCancelEnable = 1;
  DoCancelProc = DoCancelStack;
  SInt32 completed = ShelterProc(
      [](Ptr data) -> SInt32 {
        auto* r = reinterpret_cast<Run*>(data);
        // Room for one more cancel record first, so that the fault hits the
        // work's own blocks.
        PushCancelProc(nullptr, nullptr);
        PopCancelProc();
        memory_test::FailNthAllocation(r->n);
        (*r->work)();
        return 1;
      },
      reinterpret_cast<Ptr>(&run));
  memory_test::FailNthAllocation(0);
  DoCancelProc = savedCancel;
  MemFailCancelEnable = savedEnable;
  return completed != 0;
}
