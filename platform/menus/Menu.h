// Menus: the menu record read from a 'MENU' resource, with item enabling
// and item texts.
//
// This is the first piece of the menu service: records only, no menu bar,
// no drawing and no tracking. The full menu manager keeps this record and
// these calls and adds the rest around them.
//
// 'MENU' layout (big-endian): menuID, width, height, procID (the
// definition's resource ID), a filler word, enableFlags (32 bits: bit 0 the
// menu itself, bit i item i), the title as a length-prefixed string, then
// per item its length-prefixed text and four bytes (icon, key equivalent,
// mark, style); a length byte of 0 ends the items.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"

struct MenuItemRecord {
  std::string text;  // Mac Roman
  UInt8 icon = 0;
  UInt8 keyEquivalent = 0;
  UInt8 mark = 0;
  UInt8 style = 0;
};

struct MenuInfo {
  SInt16 menuID = 0;
  SInt16 menuWidth = 0;
  SInt16 menuHeight = 0;
  SInt16 procID = 0;
  UInt32 enableFlags = 0;
  std::string title;  // Mac Roman
  std::vector<MenuItemRecord> items;
};

using MenuPtr = MenuInfo*;
using MenuHandle = MenuPtr*;
using MenuRef = MenuHandle;

// The menu of 'MENU' resource `resourceID` from the resource chain; null
// when it is missing or damaged.
MenuHandle GetMenu(SInt16 resourceID);
// A menu parsed from the bytes of a 'MENU' resource; null when damaged.
MenuHandle NewMenuFromResourceData(const UInt8* data, Size size);
void DisposeMenu(MenuHandle menu);

// Item 0 stands for the whole menu. Items above 31 have no flag bit and
// are always enabled, as with the original record.
void EnableMenuItem(MenuHandle menu, SInt16 item);
void DisableMenuItem(MenuHandle menu, SInt16 item);
Boolean IsMenuItemEnabled(MenuHandle menu, SInt16 item);

SInt16 CountMenuItems(MenuHandle menu);
// The item's text as a length-prefixed string; empty for an item that does
// not exist.
void GetMenuItemText(MenuHandle menu, SInt16 item, Str255 itemString);
SInt16 GetMenuID(MenuHandle menu);
