// The tables of procedures the higher subsystems register, and what they
// hold until then: procedures that stop the program naming the one missing.
#include "foundations/messages/UpperHooks.h"

#include <cstdio>
#include <cstdlib>

void MissingHook(const char* name) {
  std::fprintf(stderr, "Mentova: %s was called before the start-up registered it.\n", name);
  std::fflush(stderr);
  std::abort();
}

namespace {

constexpr TrialSuspensionHooks kUnregisteredTrialSuspension = {
    []() -> short { MissingHook("SuspendTrials"); },
    []() -> short { MissingHook("ResumeTrials"); },
};

constexpr DialogHooks kUnregisteredDialogs = {
    [](WindowPtr, short) { MissingHook("ActivateDialog"); },
    [](DialogPtr, short, short) { MissingHook("CenterDial"); },
    [](DialogPtr, short) -> Handle { MissingHook("GetDItemCtl"); },
    [](DialogPtr, short, Rect*) { MissingHook("GetDItemRect"); },
    [](DialogPtr, short, UserItemProcPtr) { MissingHook("SetDItemProc"); },
    [](DialogPtr) { MissingHook("OutlineDefault"); },
    [](DialogPtr, EventRecord*, int16_t*) -> Boolean { MissingHook("KeyFilter"); },
    []() -> const unsigned char** { MissingHook("KeyMapping"); },
    [](short, short) -> DialogPtr { MissingHook("OpenADialog"); },
    [](DialogPtr, short) { MissingHook("CloseADialog"); },
    [](short, short, short) { MissingHook("ActivateFrontWindow"); },
    [](const Rect*) -> short { MissingHook("SetColorGrayForBox"); },
    [](short) { MissingHook("ResetColor"); },
    [](SInt32, const char*, const Rect*) { MissingHook("PlotColorIcon"); },
    []() { MissingHook("SuspendOrResumeWindowRedraw"); },
};

constexpr EventLoopHooks kUnregisteredEventLoop = {
    [](short, short) -> short { MissingHook("MainEvent"); },
};

}  // namespace

TrialSuspensionHooks trialSuspensionHooks = kUnregisteredTrialSuspension;
DialogHooks dialogHooks = kUnregisteredDialogs;
EventLoopHooks eventLoopHooks = kUnregisteredEventLoop;

void RegisterTrialSuspensionHooks(const TrialSuspensionHooks& hooks) { trialSuspensionHooks = hooks; }
void RegisterDialogHooks(const DialogHooks& hooks) { dialogHooks = hooks; }
void RegisterEventLoopHooks(const EventLoopHooks& hooks) { eventLoopHooks = hooks; }

namespace foundations_test {
void ForgetUpperHooks() {
  trialSuspensionHooks = kUnregisteredTrialSuspension;
  dialogHooks = kUnregisteredDialogs;
  eventLoopHooks = kUnregisteredEventLoop;
}
}  // namespace foundations_test
