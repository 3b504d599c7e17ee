// The window utilities' hooks upward, set by the shell's start-up.
#include "toolkit/windows/WindowHooks.h"

WindowHooks windowHooks;
