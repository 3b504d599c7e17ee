// The script editor's keyword menus (minimal form, see the header).
#include "builder_core/config/KeywordMenus.h"

void SetUpForMenuFillIn() {}
void DoneWithMenuFillIn() {}
void FillInExperimentKeywords(MenuHandle) {}
void FillInActionKeywords(MenuHandle) {}
void FillInStateKeywords(MenuHandle) {}
