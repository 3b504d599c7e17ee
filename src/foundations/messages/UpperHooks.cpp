// The tables of procedures the higher subsystems register, and what they
// hold until then: procedures that stop the program naming the one missing.
#include "foundations/messages/UpperHooks.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr TrialSuspensionHooks kUnregisteredTrialSuspension = {
    []() -> short { HookNotSet("SuspendTrials"); },
    []() -> short { HookNotSet("ResumeTrials"); },
};

constexpr DialogHooks kUnregisteredDialogs = {
    [](WindowPtr, short) { HookNotSet("ActivateDialog"); },
    [](DialogPtr, short, short) { HookNotSet("CenterDial"); },
    [](DialogPtr, short) -> Handle { HookNotSet("GetDItemCtl"); },
    [](DialogPtr, short, Rect*) { HookNotSet("GetDItemRect"); },
    [](DialogPtr, short, UserItemProcPtr) { HookNotSet("SetDItemProc"); },
    [](DialogPtr) { HookNotSet("OutlineDefault"); },
    [](DialogPtr, EventRecord*, int16_t*) -> Boolean { HookNotSet("KeyFilter"); },
    []() -> const unsigned char** { HookNotSet("KeyMapping"); },
    [](short, short) -> DialogPtr { HookNotSet("OpenADialog"); },
    [](DialogPtr, short) { HookNotSet("CloseADialog"); },
    [](short, short, short) { HookNotSet("ActivateFrontWindow"); },
    [](const Rect*) -> short { HookNotSet("SetColorGrayForBox"); },
    [](short) { HookNotSet("ResetColor"); },
    [](SInt32, const char*, const Rect*) { HookNotSet("PlotColorIcon"); },
    []() { HookNotSet("SuspendOrResumeWindowRedraw"); },
};

constexpr EventLoopHooks kUnregisteredEventLoop = {
    [](short, short) -> short { HookNotSet("MainEvent"); },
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
