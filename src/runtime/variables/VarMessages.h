// How the run-time variables and expressions report: data errors cancel
// what is running (only a Cancel button), program errors offer Exit, OK
// and Cancel with OK the default. Texts come from EM_VARIABLE_MESSAGES;
// every report is logged to the LOG file.
#pragma once

#include "foundations/messages/StringConstants.h"

// The text of slot `slot` of EM_VARIABLE_MESSAGES ("" while missing).
const char* VarMessage(short slot);
// The header of run errors (EM_GENERAL_MESSAGES slot EMGME).
const char* RunErrorHeader();
const char* ProgramErrorHeader();

// A data error: header EMGME, icon 0, Cancel alone. Answers the button:
// OK only when nothing can be cancelled, and then the caller goes on.
short VarDataError(const char* text);
// A program error: header "Program Error", icon 11, Exit, OK and Cancel.
short VarProgramError(const char* text);

// The same with the slot's text filled with the arguments.
short VarDataErrorf(short slot, ...);
short VarProgramErrorf(short slot, ...);
