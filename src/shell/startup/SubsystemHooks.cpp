// The tables of the lower subsystems' hooks, filled with the procedures of
// the subsystems that stand above them.
#include "shell/startup/SubsystemHooks.h"

#include "foundations/messages/UpperHooks.h"
#include "runtime/ShellHooks.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "runtime/TrialSuspension.h"
#include "script/functions/ExtensionHooks.h"
#include "shell/about/EasterEggs.h"
#include "shell/events/EventLoop.h"
#include "shell/events/MemoryCheck.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/run/RunWindow.h"
#include "shell/run/RunWindowState.h"
#include "shell/run/StartingRuns.h"
#include "shell/services/AsyncEditors.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/services/ShellServices.h"
#include "toolkit/dialogs/DialogUtils.h"
#include "toolkit/drawing/ColorDepth.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/OffscreenRedraw.h"
#include "toolkit/kernel/KernalHooks.h"
#include "toolkit/windows/WindowHooks.h"
#include "toolkit/windows/WindowPrepare.h"

// Fills the hook tables through which lower subsystems call procedures that stand above them. Each
// Register call hands over one braced table, and position alone ties a procedure to its slot, so
// the order here must match the order of the hook type's members. The calls don't depend on one
// another, but all must have run before a lower subsystem uses a hook.
void RegisterSubsystemHooks() {
  RegisterTrialSuspensionHooks({SuspendTrials, ResumeTrials});
  // The one lambda in this table returns the address of `keyMapping`, so the dialog code reaches
  // the shell's own object through it and not a copy taken at registration.
  RegisterDialogHooks({
      ActivateDialog,
      CenterDial,
      GetDItemCtl,
      GetDItemRect,
      SetDItemProc,
      OutlineDefault,
      KeyFilter,
      []() { return &keyMapping; },
      OpenADialog,
      CloseADialog,
      ActivateFrontWindow,
      SetColorGrayForBox,
      ResetColor,
      PlotColorIcon,
      SuspendOrResumeWindowRedraw,
  });
  RegisterEventLoopHooks({MainEvent});
  RegisterExtensionHooks({RunDialog, CallExtResult});
  RegisterKernalHooks({FindInMenu, DlogList, AddWindowToMenu, RemoveWindowFromMenu, RemoveWindowFromAsyncList});
  RegisterWindowHooks({DoAboutEasterEggs, PurgeQORXs});
  RegisterShellHooks(
      {GetCurExpEntry, CheckMemoryUsage, CheckForRandomSeed, DoDlogList, MonitorWasClosed, GetDefTrials});
}
