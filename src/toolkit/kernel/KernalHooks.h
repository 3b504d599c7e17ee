// What the dialog kernel asks of the shell: the dialog list of an entry run
// by the standard dialog set, and a modeless kernel dialog's place in the Windows menu and among
// the attribute editors that outlive their call. The shell sets them at
// start-up (`InstallShellHooks`, shell/startup/ShellRegistration.h); a call
// before that stops the program naming the hook, since a dialog list would
// otherwise never run.
#pragma once

#include "foundations/hooks/Hook.h"
#include "platform/base/Types.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"

struct EntryRef;

struct KernalHooks {
  // Runs the dialogs of the entries `entry` names: 0 as soon as one is
  // cancelled, else 1.
  Hook<SInt16(EntryRef* entry)> DlogList{"DlogList"};
  // The Windows menu (shell/menus/WindowsMenu.h).
  Hook<void(WindowPtr wind)> AddWindowToMenu{"AddWindowToMenu"};
  Hook<void(WindowPtr wind)> RemoveWindowFromMenu{"RemoveWindowFromMenu"};
  // The attribute editors whose windows stay open
  // (shell/services/AsyncEditors.h).
  Hook<void(WindowPtr wind)> RemoveWindowFromAsyncList{"RemoveWindowFromAsyncList"};
};

extern KernalHooks kernalHooks;
