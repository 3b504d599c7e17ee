// The attributes window's data-type pop-up, which the subject-information
// dialog shares.
#pragma once

#include "builder_core/config/DesignerConfiguration.h"
#include "platform/menus/Menu.h"

// Menu 403 with one item per data type of `types` (their prompts).
MenuHandle MakeDataTypesMenu(TypeDesc* types);
