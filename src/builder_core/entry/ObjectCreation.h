// Naming new objects and asking for short texts: the builder's one-line
// text dialog and the name dialog of a new object.
#pragma once

#include "platform/base/Types.h"
#include "platform/menus/Menu.h"

// Nonzero when `text` is acceptable.
using ValidStringProc = short (*)(char* text, LogicalAddress data, SInt32* check_value);
using HitButtonProc = short (*)(char* text, LogicalAddress data, SInt32* check_value);

// The one-line text dialog: `result` is the proposal on entry and the
// text entered on return; 1 when confirmed with OK, 0 when cancelled.
short GetAString(char* result, char* tlabel, ValidStringProc CheckProc, HitButtonProc ButtonProc, MenuHandle menu,
                 SInt32* check_value, char* label, char* blabel, LogicalAddress data);
// The name dialog of a new object of `nameType` by naming `method`: 1
// confirmed, 0 cancelled, -1 a default name taken without asking.
short GetNewObjectName(char* result, char* objectDesc_ignored, char* nameType, short method, MenuHandle menu,
                       char* label, SInt32* data);
