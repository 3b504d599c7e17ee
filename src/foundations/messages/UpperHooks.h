// What the messages and the time bar ask of the subsystems above
// foundations: the run-time's trial suspension around an alert, the
// toolkit's dialog items, icons and dimmed drawing, and the shell's event
// loop between a time bar's updates. The shell sets them at start-up
// (`InstallShellHooks`, shell/startup/ShellRegistration.h), before any
// message can be shown.
//
// An alert without them would leave a running trial's clock going or draw
// nothing, so a call before they are set stops the program naming the hook
// (foundations/hooks/Hook.h), never a silent skip.
#pragma once

#include <cstdint>

#include "foundations/hooks/Hook.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/windows/Window.h"

// The run-time's suspension of a running experiment's trials while an
// alert is up (runtime/TrialSuspension.h).
struct TrialSuspensionHooks {
  Hook<short()> SuspendTrials{"SuspendTrials"};
  Hook<short()> ResumeTrials{"ResumeTrials"};
};

// The toolkit's helpers that the alert and the time bar draw and run with
// (toolkit/dialogs/DialogUtils.h and toolkit/drawing/).
struct DialogHooks {
  Hook<void(WindowPtr window, short active)> ActivateDialog{"ActivateDialog"};
  Hook<void(DialogPtr dial, short forLR, short forTB)> CenterDial{"CenterDial"};
  Hook<Handle(DialogPtr dial, short which)> GetDItemCtl{"GetDItemCtl"};
  Hook<void(DialogPtr dial, short which, Rect* box)> GetDItemRect{"GetDItemRect"};
  Hook<void(DialogPtr dial, short which, UserItemProcPtr proc)> SetDItemProc{"SetDItemProc"};
  Hook<void(DialogPtr dial)> OutlineDefault{"OutlineDefault"};
  // The dialogs' key filter; `ModalDialog` takes a plain procedure, so the
  // alert hands it one that calls this hook.
  Hook<Boolean(DialogPtr dial, EventRecord* event, int16_t* itemHit)> KeyFilter{"KeyFilter"};
  // The key table `KeyFilter` answers keys by.
  Hook<const unsigned char**()> KeyMapping{"KeyMapping"};
  Hook<DialogPtr(short id, short show)> OpenADialog{"OpenADialog"};
  Hook<void(DialogPtr dial, short id)> CloseADialog{"CloseADialog"};
  Hook<void(short active, short menuid, short which)> ActivateFrontWindow{"ActivateFrontWindow"};
  Hook<short(const Rect* box)> SetColorGrayForBox{"SetColorGrayForBox"};
  Hook<void(short wasReal)> ResetColor{"ResetColor"};
  Hook<void(SInt32 extID, const char* name, const Rect* box)> PlotColorIcon{"PlotColorIcon"};
  // Switches an open off-screen redraw to its window and back, so that an
  // alert shown meanwhile reaches the screen.
  Hook<void()> SuspendOrResumeWindowRedraw{"SuspendOrResumeWindowRedraw"};
};

// The shell's event loop, passed through while a time bar is up.
struct EventLoopHooks {
  Hook<short(short giveBackground, short moveableModal)> MainEvent{"MainEvent"};
};

extern TrialSuspensionHooks trialSuspensionHooks;
extern DialogHooks dialogHooks;
extern EventLoopHooks eventLoopHooks;

namespace foundations_test {
// Unsets every hook of the three tables.
void ForgetUpperHooks();
}  // namespace foundations_test
