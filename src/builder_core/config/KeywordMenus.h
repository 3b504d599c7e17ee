// The script editor's keyword menus, filled from the designer catalogue:
// experiment, action and state keywords.
//
// Minimal form until the builder's keyword menus are built: the fills add
// nothing.
#pragma once
#include "platform/menus/Menu.h"

void SetUpForMenuFillIn();
void DoneWithMenuFillIn();
void FillInExperimentKeywords(MenuHandle menu);
void FillInActionKeywords(MenuHandle menu);
void FillInStateKeywords(MenuHandle menu);

struct TypeDesc;
// Menu 403 with one item per data type of `types` (their prompts).
MenuHandle MakeDataTypesMenu(TypeDesc* types);
// A text equal to an event type's prompt becomes that type's name.
void EventPromptToType(char* buffer);
