// The window utilities' calls upward, unregistered until the start-up.
#include "toolkit/windows/WindowHooks.h"

#include "foundations/messages/UpperHooks.h"

WindowHooks windowHooks = {
    []() { HookNotSet("DoAboutEasterEggs"); },
    []() { HookNotSet("PurgeQORXs"); },
};

void RegisterWindowHooks(const WindowHooks& hooks) { windowHooks = hooks; }
