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
