// The console window: it exists exactly while a script or project is
// loaded and shows what is loaded.
//
// Minimal form until the console's own work: a window titled "Console"
// that draws the loaded script's name; closing it closes the script.
#pragma once

#include "platform/windows/Window.h"

extern WindowPtr ConsoleWindow;  // null while none is open

// Opens the console (or retitles the open one) for the script `name`.
void OpenConsole(const char* name);
void CloseConsole();
// The script name the console shows ("" while none is open).
const char* ConsoleScriptName();
