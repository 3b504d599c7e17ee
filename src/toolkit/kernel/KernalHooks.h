// What the dialog kernel asks of the shell: a pop-up's item found by its
// text in the menu, the dialog list of an entry run by the standard dialog
// set, and a modeless kernel dialog's place in the Windows menu and among
// the attribute editors that outlive their call. The shell registers them at start-up
// (`RegisterSubsystemHooks`, shell/startup/SubsystemHooks.h); until then
// each stops the program naming itself, since a pop-up would otherwise
// show no current item and a dialog list would never run.
#pragma once

#include "platform/base/Types.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"

struct EntryRef;

struct KernalHooks {
  // The number (from 1) of the first item of `menu` whose text equals
  // `item`, case and accents ignored; 0 when none.
  SInt16 (*FindInMenu)(MenuHandle menu, ConstStr255Param item);
  // Runs the dialogs of the entries `entry` names: 0 as soon as one is
  // cancelled, else 1.
  SInt16 (*DlogList)(EntryRef* entry);
  // The Windows menu (shell/menus/WindowsMenu.h).
  void (*AddWindowToMenu)(WindowPtr wind);
  void (*RemoveWindowFromMenu)(WindowPtr wind);
  // The attribute editors whose windows stay open
  // (shell/services/AsyncEditors.h).
  void (*RemoveWindowFromAsyncList)(WindowPtr wind);
};

extern KernalHooks kernalHooks;

void RegisterKernalHooks(const KernalHooks& hooks);
