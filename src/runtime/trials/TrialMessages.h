// How preparing and scheduling trials report. Cancelling errors carry the
// header of run errors with icon 0 and only Cancel, so dismissing one stops
// the run; warnings the header of run warnings, icon 7, OK and Cancel with
// Cancel the default; notices the header of run notices, icon 1, OK the
// default. Every one is logged to the LOG file. The `f` forms fill the text
// of a slot of a constant list with their arguments.
#pragma once

#include "foundations/messages/StringConstants.h"

// The text of `slot` of constant list `list`, "" while missing.
const char* TrialText(short list, short slot);

short TrialError(const char* text);
short TrialErrorf(short list, short slot, ...);
short TrialWarningf(short list, short slot, ...);
short TrialNoticef(short list, short slot, ...);
// A script error of the builders' services: the header of script errors,
// the icon given, OK and Cancel with OK the default.
short TrialScriptError(short icon, const char* text);
