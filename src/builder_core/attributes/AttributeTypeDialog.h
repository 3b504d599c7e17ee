// The attribute type dialog (730, set menu 409): the user names a user
// attribute and picks the configured attribute it behaves like, from a
// set, for event and action types a type, and one of its attributes.
// GetAttribType and ChangeAttribType (declared with the attribute lists)
// run it.
#pragma once

#include "builder_core/config/DesignerConfiguration.h"
#include "platform/dialogs/Dialog.h"
#include "platform/menus/Menu.h"
#include "script/read/EntryRefs.h"

enum : short { kAttribTypeDialogID = 730, kAttribSetsMenuID = 409 };
enum : short { stimTSet = 1, eventTSet, actTSet, actionTSet, trialTSet, expTSet };

// The dialog: 0 cancelled, else 1 for a single and -1 for a multiple
// attribute; the list is changed and, unless the name is fixed,
// `name_out` gets it. `multType` 0 any attribute, 1 only multiple ones,
// -1 only single ones.
short GetOrChangeAttribType(EntryRef* ref, const char* attribListName, const char* changeAttr, char* name_out,
                            short multType, short checkKeyName, short statName, short isAField);
// Menu 404 of the type's attribute prompts, those of the wrong
// multiplicity disabled.
MenuHandle MakeAttribsMenuForType(TypeDesc* types, short multType);
// The type that item `n` of a type pop-up over `types` stands for.
TypeDesc* FindNthTypeDesc(TypeDesc* types, short n);
// The first enabled item, 0 when none is.
short FirstActiveInMenu(MenuHandle menu);
void DrawGAMenus(DialogPtr dial, short item);
