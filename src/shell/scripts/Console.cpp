// The console window (minimal form, see the header).
#include "shell/scripts/Console.h"

#include <cstdio>

#include "foundations/messages/WindowRegistry.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/text/PascalStrings.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/menus/WindowsMenu.h"

// Keeps the single console window, which draws the name of the loaded script. OpenConsole stores
// the name and then either marks the existing window for redrawing or builds, registers and lists
// a new one. The close box does not dispose of the window itself but asks for the script to be
// closed. CloseConsole undoes the registrations and nulls ConsoleWindow, the pointer that tells
// whether a console is open.
WindowPtr ConsoleWindow = nullptr;

namespace {

char scriptName[256] = "";
WindowProcRec consoleProcs{};

void DrawConsole(WindowPtr window) {
  GrafPtr save;
  GetPort(&save);
  SetPort(window);
  Rect r = window->portRect;
  EraseRect(&r);
  TextFont(3);
  TextSize(12);
  MoveTo(10, 24);
  Str255 text;
  c2pstrcpy(text, scriptName);
  DrawString(text);
  SetPort(save);
}

// The close box closes the script, which takes the console with it.
short CloseConsoleWindow(WindowPtr) { return CloseScriptOrProject(1); }

}  // namespace

void OpenConsole(const char* name) {
  // Stored before the window exists, so its first update already finds the name. A null name
  // becomes empty and a long one is cut to 255 characters.
  std::snprintf(scriptName, sizeof scriptName, "%s", name ? name : "");
  if (ConsoleWindow) {
    InvalWindowRect(ConsoleWindow, &ConsoleWindow->portRect);
    return;
  }
  const Rect bounds{40, 4, 120, 304};
  Str255 title;
  c2pstrcpy(title, "Console");
  ConsoleWindow = NewCWindow(nullptr, &bounds, title, true, noGrowDocProc, kFirstWindowOfClass, true, 0);
  if (!ConsoleWindow) return;
  consoleProcs = WindowProcRec{};
  consoleProcs.UpdateProc = DrawConsole;
  consoleProcs.CloseProc = CloseConsoleWindow;
  RegisterWindow(ConsoleWindow, &consoleProcs);
  AddWindowToMenu(ConsoleWindow);
}

void CloseConsole() {
  if (!ConsoleWindow) return;
  // The window leaves the menu and the registry before it is disposed of, so neither is left with
  // a dead pointer.
  RemoveWindowFromMenu(ConsoleWindow);
  DeregisterWindow(ConsoleWindow);
  DisposeWindow(ConsoleWindow);
  ConsoleWindow = nullptr;
  scriptName[0] = 0;
}

const char* ConsoleScriptName() { return scriptName; }
