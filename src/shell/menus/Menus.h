// The shell's menu bar and the routing of its commands.
//
// Minimal form until the menus get their own work: `SetUpMenus` reads the
// options of the home resource file and puts the shell's menus (299 to
// 306; the Builder menu only in design mode) into the bar; `DoCommand`
// knows Quit only and answers 1 for everything else.
#pragma once

#include "platform/base/Types.h"

enum : SInt16 {
  kAppleMenu = 299,
  kFileMenu = 300,
  kEditMenu = 301,
  kRunMenu = 302,
  kBuilderMenu = 303,
  kWindowsMenu = 304,
  kUtilitiesMenu = 306,
  kHelpMenu = 254,
};
// Items of the File menu.
enum : SInt16 { Quit = 18 };

// Builds the menu bar; also loads `options` from 'OPTN' 0 of the home file.
void SetUpMenus();
// Routes one menu choice (menu in the high half, item in the low half): 0
// when the program is to quit, else nonzero.
SInt32 DoCommand(SInt32 mResult);
