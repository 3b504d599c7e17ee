// What the messages and the time bar ask of the subsystems above
// foundations: the run-time's trial suspension around an alert, the
// toolkit's dialog items, icons and dimmed drawing, and the shell's event
// loop between a time bar's updates. Each is a table of procedures that the
// higher subsystem's start-up registers once (the shell does it for all:
// `RegisterSubsystemHooks`, shell/startup/SubsystemHooks.h), before any
// message can be shown.
//
// Until it is registered, every procedure of a table ends the program with
// a line on standard error naming it: an alert without them would leave a
// running trial's clock going or draw nothing, so a missing registration is
// a fault to see at once, never a silent skip.
#pragma once

#include <cstdint>

#include "foundations/hooks/Hook.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/windows/Window.h"

// The run-time's suspension of a running experiment's trials while an
// alert is up (runtime/TrialSuspension.h).
struct TrialSuspensionHooks {
  short (*SuspendTrials)();
  short (*ResumeTrials)();
};

// The toolkit's helpers that the alert and the time bar draw and run with
// (toolkit/dialogs/DialogUtils.h and toolkit/drawing/).
struct DialogHooks {
  void (*ActivateDialog)(WindowPtr window, short active);
  void (*CenterDial)(DialogPtr dial, short forLR, short forTB);
  Handle (*GetDItemCtl)(DialogPtr dial, short which);
  void (*GetDItemRect)(DialogPtr dial, short which, Rect* box);
  void (*SetDItemProc)(DialogPtr dial, short which, UserItemProcPtr proc);
  void (*OutlineDefault)(DialogPtr dial);
  ModalFilterProcPtr KeyFilter;
  // The key table `KeyFilter` answers keys by.
  const unsigned char** (*KeyMapping)();
  DialogPtr (*OpenADialog)(short id, short show);
  void (*CloseADialog)(DialogPtr dial, short id);
  void (*ActivateFrontWindow)(short active, short menuid, short which);
  short (*SetColorGrayForBox)(const Rect* box);
  void (*ResetColor)(short wasReal);
  void (*PlotColorIcon)(SInt32 extID, const char* name, const Rect* box);
  // Switches an open off-screen redraw to its window and back, so that an
  // alert shown meanwhile reaches the screen.
  void (*SuspendOrResumeWindowRedraw)();
};

// The shell's event loop, passed through while a time bar is up.
struct EventLoopHooks {
  short (*MainEvent)(short giveBackground, short moveableModal);
};

extern TrialSuspensionHooks trialSuspensionHooks;
extern DialogHooks dialogHooks;
extern EventLoopHooks eventLoopHooks;

void RegisterTrialSuspensionHooks(const TrialSuspensionHooks& hooks);
void RegisterDialogHooks(const DialogHooks& hooks);
void RegisterEventLoopHooks(const EventLoopHooks& hooks);


namespace foundations_test {
// Puts every table back to its unregistered state.
void ForgetUpperHooks();
}  // namespace foundations_test
