// What the menus let the user do: the fixed rules by what is loaded, the
// Edit menu for the front window, the enabling and check marks a script
// gives through its entries, the graying under modal dialogs and during
// runs, and the Clear and Delete keys as the Edit menu's Clear.
#pragma once

#include "platform/base/Types.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"

struct MenuLinkStruct;
struct WindowProcRec;

extern short menusGrayed;           // 1 while the bar is grayed for a modal dialog
extern short editEnabled;           // the Edit menu's state for the front dialog's focus
extern SInt32 lastCheckGenVersion;  // the script's version at the last check; -1 forces one
extern UInt32 saveEditFlags;        // the Edit menu's enabling before the graying

// The fixed rules of the File, Run, Windows, Edit and Utilities menus, then
// the Builder menu's own.
void SetAllMenusEnable();
void SetFileMenuEnable();
void SetRunMenuEnable();
void SetUtilsMenuEnable();
void SetWindowMenuEnable();
void SetEditMenuEnable();
// `run` 0 when a run starts, 1 after it.
void EnableMenusDuringRun(short run);
// The Windows menu's window items and the script-driven enabling (at most
// once per change of the script).
void CheckMenusEnabled();
// The script-driven enabling of one menu: 1 when it enabled a disabled title.
short CheckOneMenuEnabled(MenuLinkStruct* link);
// The Edit menu for `wind` and its record; `active` is not used.
void CheckEditMenuEnables(WindowPtr wind, WindowProcRec* rec, short active);
// Grays (1) or restores (0) the recorded menus.
void ModalizeMenus(short disable);
// The Edit menu under a modal dialog, by the front dialog's focus.
void SetEditMenuModalEnabled(MenuHandle menu);
// Whether `editEnabled` still matches the front dialog's focus.
short EditMenuModalMatches();
// The Clear key (0) or the Delete key (1) as the Edit menu's Clear:
// nonzero when the key was used up.
short HandleClearKey(short actuallyDelete);
// Whether a switch token says no: the false word or exactly "0".
short TokenSaysNo(const char* token);
