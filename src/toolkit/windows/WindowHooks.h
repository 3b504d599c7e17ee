// What the window utilities ask of the subsystems above the toolkit: the
// About box's hidden pictures, opened by an Option-click on the program's
// icon window, and the extension modules' memory, given back when the
// application's memory is cleaned. The shell registers them at start-up
// (`RegisterSubsystemHooks`, shell/startup/SubsystemHooks.h); until then
// each stops the program naming itself.
#pragma once

struct WindowHooks {
  void (*DoAboutEasterEggs)();  // shell/about/EasterEggs.h
  void (*PurgeQORXs)();         // runtime/extensions/ExtensionRegistry.h
};

extern WindowHooks windowHooks;

void RegisterWindowHooks(const WindowHooks& hooks);
