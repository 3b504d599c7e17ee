// The menu bar and the menu list: menus in the bar left to right and the
// submenus and pop-up menus beside them, the bar drawn across the top of
// the main screen, and choosing an item by mouse or by Command key.
//
// A choice is (menu ID << 16) | item, or 0 for none. Choosing reads the
// mouse through the event service, so scripted input drives it exactly as
// a hand on the mouse would.
#pragma once

#include "platform/base/Types.h"
#include "platform/menus/Menu.h"

// Puts the menu in the bar before the menu with ID `beforeID`, or at the
// end when no such menu is in the bar (0 says so); hierMenu (-1) puts it
// in the list of submenus and pop-ups instead. A menu whose ID is already
// in the list is not added again.
void InsertMenu(MenuHandle theMenu, SInt16 beforeID);
// Takes the menu with that ID out of the bar or the submenu list; nothing
// is freed.
void DeleteMenu(SInt16 menuID);
// The menu with that ID in the bar or the submenu list, or null.
MenuHandle GetMenuHandle(SInt16 menuID);
inline MenuHandle GetMHandle(SInt16 menuID) { return GetMenuHandle(menuID); }
// Empties the whole list (bar and submenus); the menus are not freed.
void ClearMenuBar();

// Draws the bar with its titles. Nothing is drawn while the bar is hidden.
void DrawMenuBar();
// Asks for the bar to be drawn again (done at once here).
void InvalMenuBar();
// Highlights the title of the menu with that ID, taking the highlight from
// the one highlighted before; 0 highlights none.
void HiliteMenu(SInt16 menuID);
// Inverts the whole bar (0) or one title; doing it twice restores it.
void FlashMenuBar(SInt16 menuID);
// How many times a chosen item blinks (under the real clock only).
void SetMenuFlash(SInt16 count);

// A copy of the menu list in a handle of this layer's own layout (not
// meant to be read); hand it back to SetMenuBar to restore the list.
Handle GetMenuBar();
// Makes the list a copy of the one in `menuList`; the menus leaving the
// list are not freed. A handle of another layout is ignored.
void SetMenuBar(Handle menuList);
// A menu list made from 'MBAR' resource `menuBarID` (a count and the menu
// IDs), each menu read with GetMenu; the current list is not changed.
// Null when the resource is missing or damaged; a missing menu is left
// out.
Handle GetNewMBar(SInt16 menuBarID);
void DisposeMenuBar(Handle menuList);

// Follows the mouse from `startPt` (global) while the button is held,
// pulling down the menus of the titles it passes over and opening the
// submenus of hierarchical items; the item under the mouse when the button
// goes up is the choice when it is enabled. The chosen menu's title stays
// highlighted for the caller to clear with HiliteMenu(0).
SInt32 MenuSelect(Point startPt);
// The item whose key equivalent is `ch` (letters in either case) in an
// enabled menu, its title highlighted; 0 when none.
SInt32 MenuKey(SInt16 ch);
// Shows the menu with item `popUpItem`'s top-left at (top, left) in global
// coordinates (moved as needed to stay on the screen) and follows the
// mouse as MenuSelect does.
SInt32 PopUpMenuSelect(MenuHandle menu, SInt16 top, SInt16 left, SInt16 popUpItem);
// The disabled item the mouse was over when the last choice ended with
// none, as (menu ID << 16) | item; 0 when it was over none.
SInt32 MenuChoice();
// The enabled hierarchical item the mouse was released on when the last
// choice ended with none (such an item is no choice by itself), as
// (menu ID << 16) | item; 0 otherwise. Pop-ups that let such an item stand
// for itself read it.
SInt32 MenuHierChoice();

// Where the bar's title of a menu lies (global); false when the menu is
// not in the bar. For tests and for callers that point at a title.
Boolean GetMenuTitleRect(SInt16 menuID, Rect* titleRect);
