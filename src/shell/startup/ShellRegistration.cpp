// The shell's registration: the lower subsystems' hooks get the procedures
// of the subsystems that stand above them, the shell's among them.
#include "shell/startup/ShellRegistration.h"

#include "foundations/messages/UpperHooks.h"
#include "runtime/ShellHooks.h"
#include "runtime/TrialSuspension.h"
#include "runtime/extensions/ExtensionRegistry.h"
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

// Connects lower subsystems to procedures that stand above them, so that the lower code can call
// upwards through hook tables without including the upper headers. Each `Set` stores one procedure
// in a global table; nothing is called here except the setters. The tables are grouped by the
// subsystem that reads them: trial suspension, dialogs, events, extensions, the dialog kernel,
// windows and the run-time. A hook has its procedure only after this has run, so it must come
// before code that goes through the tables.
void InstallShellHooks() {
  trialSuspensionHooks.SuspendTrials.Set(SuspendTrials);
  trialSuspensionHooks.ResumeTrials.Set(ResumeTrials);

  // A reference, as `k` and `s` are below: a copy would take the procedures and leave the global
  // table unset.
  DialogHooks& d = dialogHooks;
  d.ActivateDialog.Set(ActivateDialog);
  d.CenterDial.Set(CenterDial);
  d.GetDItemCtl.Set(GetDItemCtl);
  d.GetDItemRect.Set(GetDItemRect);
  d.SetDItemProc.Set(SetDItemProc);
  d.OutlineDefault.Set(OutlineDefault);
  d.KeyFilter.Set(KeyFilter);
  // Hands out the address of `keyMapping`, not its value, so a caller sees later changes, such as
  // the null that `DoStartupMessage` stores.
  d.KeyMapping.Set([] { return &keyMapping; });
  d.OpenADialog.Set(OpenADialog);
  d.CloseADialog.Set(CloseADialog);
  d.ActivateFrontWindow.Set(ActivateFrontWindow);
  d.SetColorGrayForBox.Set(SetColorGrayForBox);
  d.ResetColor.Set(ResetColor);
  d.PlotColorIcon.Set(PlotColorIcon);
  d.SuspendOrResumeWindowRedraw.Set(SuspendOrResumeWindowRedraw);

  eventLoopHooks.MainEvent.Set(MainEvent);

  extensionHooks.RunDialog.Set(RunDialog);
  extensionHooks.CallExtResult.Set(CallExtResult);

  KernalHooks& k = kernalHooks;
  k.DlogList.Set(DlogList);
  k.AddWindowToMenu.Set(AddWindowToMenu);
  k.RemoveWindowFromMenu.Set(RemoveWindowFromMenu);
  k.RemoveWindowFromAsyncList.Set(RemoveWindowFromAsyncList);

  windowHooks.DoAboutEasterEggs.Set(DoAboutEasterEggs);
  windowHooks.PurgeQORXs.Set(PurgeQORXs);

  ShellHooks& s = shellHooks;
  s.GetCurExpEntry.Set(GetCurExpEntry);
  s.CheckMemoryUsage.Set(CheckMemoryUsage);
  s.CheckForRandomSeed.Set(CheckForRandomSeed);
  s.DoDlogList.Set(DoDlogList);
  s.MonitorWasClosed.Set(MonitorWasClosed);
  s.GetDefTrials.Set(GetDefTrials);
}
