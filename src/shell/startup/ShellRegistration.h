// What the shell sets at start-up in the subsystems below it.
#pragma once

// Sets the run-time's, the toolkit's and the shell's procedures in
// foundations' hooks (foundations/messages/UpperHooks.h), the shell's
// extension calls in the script engine's (script/functions/ExtensionHooks.h),
// the shell's services in the dialog kernel's (toolkit/kernel/KernalHooks.h),
// the window utilities' (toolkit/windows/WindowHooks.h) and the run-time's
// (runtime/ShellHooks.h). Once, before anything can show a message.
void InstallShellHooks();
