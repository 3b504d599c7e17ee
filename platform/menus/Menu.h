// Menus: the menu record, menus read from 'MENU' resources or built in
// code, and the calls that change items (text, enabling, marks, styles,
// key equivalents, icons) and work out a menu's size.
//
// The menu bar, the menu list and choosing from menus are in MenuBar.h.
//
// 'MENU' layout (big-endian): menuID, width, height, procID (the
// definition's resource ID), a filler word, enableFlags (32 bits: bit 0 the
// menu itself, bit i item i), the title as a length-prefixed string, then
// per item its length-prefixed text and four bytes (icon, key equivalent,
// mark, style); a length byte of 0 ends the items. An item whose text
// begins with '-' is a dividing line.
//
// A hierarchical item has the key equivalent hMenuCmd (0x1B) and its
// submenu's ID in the mark byte.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/port/TextTypes.h"

struct MenuItemRecord {
  std::string text;  // Mac Roman
  UInt8 icon = 0;           // 'ICON' 256 + icon; 0 none
  UInt8 keyEquivalent = 0;  // Command-key character, or hMenuCmd and friends
  UInt8 mark = 0;           // mark character, or the submenu ID
  UInt8 style = 0;          // Style bits
  bool divider = false;     // drawn as a line, never chosen
  bool enabled = true;      // items past 31, which have no flag bit
};

// Lives in a relocatable block made by the memory service; only the menu
// calls make and dispose of it (its members are not plain bytes).
struct MenuInfo {
  SInt16 menuID = 0;
  SInt16 menuWidth = 0;   // panel size in pixels, kept by CalcMenuSize
  SInt16 menuHeight = 0;
  SInt16 procID = 0;
  UInt32 enableFlags = 0;
  std::string title;  // Mac Roman
  std::vector<MenuItemRecord> items;
};

using MenuPtr = MenuInfo*;
using MenuHandle = MenuPtr*;
using MenuRef = MenuHandle;

// Special key equivalents.
enum : UInt8 {
  hMenuCmd = 0x1B,        // hierarchical item: the mark holds the submenu ID
  kMenuScriptCmd = 0x1C,  // the icon byte names a script; no key
  kMenuNarrowIconCmd = 0x1D,
  kMenuSmallIconCmd = 0x1E,
};

// Marks.
enum : UInt8 {
  noMark = 0,
  commandMark = 0x11,
  checkMark = 0x12,
  diamondMark = 0x13,
  appleMark = 0x14,
};

// Marks the menu's ID as one of the submenus for InsertMenu.
enum : SInt16 { hierMenu = -1 };

// A new empty menu, enabled, with the given title (length-prefixed); null
// when memory is short (MemError() says so).
MenuHandle NewMenu(SInt16 menuID, ConstStr255Param menuTitle);
// The menu of 'MENU' resource `resourceID` from the resource chain; null
// when it is missing or damaged. Each call makes a menu of its own.
MenuHandle GetMenu(SInt16 resourceID);
// A menu parsed from the bytes of a 'MENU' resource; null when damaged.
MenuHandle NewMenuFromResourceData(const UInt8* data, Size size);
// Frees the menu; a menu still in the menu list is taken out of it first.
void DisposeMenu(MenuHandle menu);

// Appends the items of `data`: items are separated by ';' or a carriage
// return, and within an item the metacharacters ^n (icon n), !c (mark c),
// <B <I <U <O <S <C <E (styles), /c (key c), ( (disabled) are taken out of
// the text; an item that begins with '-' is a disabled dividing line.
// Empty items are skipped.
void AppendMenu(MenuHandle menu, ConstStr255Param data);
// The same, inserting after item `afterItem` (0: before the first).
void InsertMenuItem(MenuHandle menu, ConstStr255Param itemString, SInt16 afterItem);
// One item whose text is taken literally, metacharacters included.
void AppendMenuItemText(MenuHandle menu, ConstStr255Param text);
void InsertMenuItemText(MenuHandle menu, ConstStr255Param text, SInt16 afterItem);
void DeleteMenuItem(MenuHandle menu, SInt16 item);
// Appends (or inserts after `afterItem`) the names of the resources of one
// type in the resource chain, sorted, leaving out names that begin with '.'
// or '%' (private ones) and duplicates. 'FOND' lists the installed fonts: the font map.
void AppendResMenu(MenuHandle menu, ResType theType);
void InsertResMenu(MenuHandle menu, ResType theType, SInt16 afterItem);

// Item 0 stands for the whole menu.
void EnableMenuItem(MenuHandle menu, SInt16 item);
void DisableMenuItem(MenuHandle menu, SInt16 item);
Boolean IsMenuItemEnabled(MenuHandle menu, SInt16 item);

SInt16 CountMenuItems(MenuHandle menu);
// The item's text as a length-prefixed string; empty for an item that does
// not exist.
void GetMenuItemText(MenuHandle menu, SInt16 item, Str255 itemString);
// Sets the text literally; a dividing line becomes a plain item.
void SetMenuItemText(MenuHandle menu, SInt16 item, ConstStr255Param itemString);
SInt16 GetMenuID(MenuHandle menu);
void SetMenuID(MenuHandle menu, SInt16 menuID);
void GetMenuTitle(MenuHandle menu, Str255 title);
void SetMenuTitle(MenuHandle menu, ConstStr255Param title);

// Marks: CheckMenuItem sets checkMark or none. Setting the mark of a
// hierarchical item changes which submenu it opens.
void CheckMenuItem(MenuHandle menu, SInt16 item, Boolean checked);
void SetItemMark(MenuHandle menu, SInt16 item, SInt16 markChar);
void GetItemMark(MenuHandle menu, SInt16 item, SInt16* markChar);
void SetItemStyle(MenuHandle menu, SInt16 item, SInt16 chStyle);
void GetItemStyle(MenuHandle menu, SInt16 item, Style* chStyle);
// Key equivalents: hMenuCmd makes the item hierarchical.
void SetItemCmd(MenuHandle menu, SInt16 item, SInt16 cmdChar);
void GetItemCmd(MenuHandle menu, SInt16 item, SInt16* cmdChar);
void SetItemIcon(MenuHandle menu, SInt16 item, SInt16 iconIndex);
void GetItemIcon(MenuHandle menu, SInt16 item, SInt16* iconIndex);
// The submenu ID of a hierarchical item, 0 for any other.
SInt16 GetItemSubmenuID(MenuHandle menu, SInt16 item);

// Works out menuWidth and menuHeight from the items as they draw in the
// system font. The item calls keep them up to date; a caller that changes
// the record itself calls this.
void CalcMenuSize(MenuHandle menu);

// Older names of the same calls.
inline SInt16 CountMItems(MenuHandle menu) { return CountMenuItems(menu); }
inline void EnableItem(MenuHandle menu, SInt16 item) { EnableMenuItem(menu, item); }
inline void DisableItem(MenuHandle menu, SInt16 item) { DisableMenuItem(menu, item); }
inline void CheckItem(MenuHandle menu, SInt16 item, Boolean checked) { CheckMenuItem(menu, item, checked); }
inline void GetItem(MenuHandle menu, SInt16 item, Str255 s) { GetMenuItemText(menu, item, s); }
inline void SetItem(MenuHandle menu, SInt16 item, ConstStr255Param s) { SetMenuItemText(menu, item, s); }
inline void InsMenuItem(MenuHandle menu, ConstStr255Param s, SInt16 after) { InsertMenuItem(menu, s, after); }
inline void DelMenuItem(MenuHandle menu, SInt16 item) { DeleteMenuItem(menu, item); }
inline void AddResMenu(MenuHandle menu, ResType type) { AppendResMenu(menu, type); }
