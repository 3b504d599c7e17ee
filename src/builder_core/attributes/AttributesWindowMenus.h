// The type pop-ups of the attributes window and the attribute type
// dialog: event types, action types or data types, with the entries of
// the wrong multiplicity disabled.
#pragma once

#include "builder_core/config/DesignerConfiguration.h"
#include "platform/menus/Menu.h"

enum : short { kTypesMenuID = 403 };
// Flags of MakeEventTypesMenu.
enum : short { et_Actions = 1, et_Multiple = 2, et_Single = 4 };

// 1 when `type` has an attribute marked multiple (`multiple` set) or one
// that is single (`multiple` clear).
short HasMultOrSingType(const TypeDesc* type, short multiple);
// Menu 403: the event types' prompts (with `mha` above 0 only those with
// attributes or a prompt beginning with "("), or with et_Actions the
// action types that have attributes; et_Multiple or et_Single disable the
// entries without an attribute of that kind.
MenuHandle MakeEventTypesMenu(short mha, short specialFlags);
// Menu 403: the prompts of the first data type's attributes.
MenuHandle MakeDataTypesMenu(TypeDesc* dataTypes);
