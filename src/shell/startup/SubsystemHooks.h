// The hooks through which the lower subsystems reach the ones above them,
// registered once at start-up before anything can call them: the program's
// start-up (`MentovaStartUp`) and every test program's start-up call it.
#pragma once

// Registers the run-time's, the toolkit's and the shell's procedures with
// foundations (foundations/messages/UpperHooks.h), the shell's extension
// calls with the script engine (script/functions/ExtensionHooks.h), the
// shell's services with the dialog kernel (toolkit/kernel/KernalHooks.h),
// the window utilities (toolkit/windows/WindowHooks.h) and the run-time
// (runtime/ShellHooks.h).
void RegisterSubsystemHooks();
