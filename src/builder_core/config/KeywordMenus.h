// The script editor's keyword menus, built once from the designer
// catalogue when the shell sets up its menus: the attributes of the
// experiment, trial types, events and each event type (menu 234), the
// actions with their parameters (235) and the input conditions (236), with
// the keyword submenus their attributes and devices name. Also the lookups
// between event-type names, prompts and menu items.
#pragma once

#include "builder_core/config/DesignerConfiguration.h"
#include "foundations/lists/ListUtils.h"
#include "platform/menus/Menu.h"

// The submenu identifiers made for one attribute definition; `start` 0
// when it has none.
struct TmnuRec {
  char name[256];
  short start;
  short end;
};

// The next identifier counted out for a dynamic submenu.
extern short subMenuAdditionIndex;
// The definitions given submenus in this fill-in; only between
// SetUpForMenuFillIn and DoneWithMenuFillIn.
extern ZYMList tmnuInsertions;

void SetUpForMenuFillIn();
void DoneWithMenuFillIn();
void FillInExperimentKeywords(MenuHandle menu);
void FillInActionKeywords(MenuHandle menu);
void FillInStateKeywords(MenuHandle menu);

// The item (from 1) of the event type named `type` in event-type menus; 1
// for null or an unknown type.
short EventTypeToMenuItem(const char* type);
// When the length-prefixed `buffer` is an event type's prompt, `buffer`
// becomes the type's name (NUL-ended) and its item is returned; else 0.
short EventPromptToType(char* buffer);

// Internal operations, open to tests.
//
// A dynamic submenu identifier from 101 to 215, passing over those in the
// menu list; 0 when they are used up (reported once).
short GetExtensionSubmenuID();
// An empty, inserted submenu with a new identifier (in `id`), or null.
MenuHandle CreateNewTextSubmenu(short* id);
// A submenu `id` of the tokens of attribute `attr` of `msg` read as an
// entry's text, titled for `prompt`; null without tokens.
MenuHandle MakeKeywordListFrom(const char* msg, const char* attr, const char* prompt, short id);
// Installs the menus a 'tmnu' or 'imnu' resource names, appending their
// submenu items to `into` when given; the first identifier, or 0.
short InsertExtensionsubmenu(ResType type, const char* name, MenuHandle into, short* start, short* end);
TmnuRec* ReadAttributeSubmenuDef(TypeAttribDesc* desc, const char* prompt);
short DoAttributeListToMenu(TypeAttribDesc* attribs, short count, MenuHandle menu, short writeName);
