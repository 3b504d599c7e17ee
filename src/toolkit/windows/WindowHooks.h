// What the window utilities ask of the subsystems above the toolkit: the
// About box's hidden pictures, opened by an Option-click on the program's
// icon window, and the extension modules' memory, given back when the
// application's memory is cleaned. The shell sets them at start-up
// (`InstallShellHooks`, shell/startup/ShellRegistration.h); a call before
// that stops the program naming the hook.
#pragma once

#include "foundations/hooks/Hook.h"

struct WindowHooks {
  Hook<void()> DoAboutEasterEggs{"DoAboutEasterEggs"};  // shell/about/EasterEggs.h
  Hook<void()> PurgeQORXs{"PurgeQORXs"};                // runtime/extensions/ExtensionRegistry.h
};

extern WindowHooks windowHooks;
