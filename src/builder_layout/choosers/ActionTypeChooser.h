// Choosing one action type of the designer catalogue.
#pragma once

#include "script/model/ZYMxConfigStructure.h"

// Asks for an action type and writes its name as token N of `ref`, N read
// from `message` as a number (0 when there is none); Cancel leaves `ref`.
void DoGetActionDialog(EntryRef* ref, char* message);
