// The tables of hooks the higher subsystems set.
#include "foundations/messages/UpperHooks.h"

TrialSuspensionHooks trialSuspensionHooks;
DialogHooks dialogHooks;
EventLoopHooks eventLoopHooks;

namespace foundations_test {
void ForgetUpperHooks() {
  trialSuspensionHooks = TrialSuspensionHooks{};
  dialogHooks = DialogHooks{};
  eventLoopHooks = EventLoopHooks{};
}
}  // namespace foundations_test
