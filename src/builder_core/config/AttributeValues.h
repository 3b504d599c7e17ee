// The value forms of user attributes: a new value's default and the links
// of values that take them from factors.
//
// Declarations the subject-information items need; the value forms' own
// work adds the rest.
#pragma once

#include "script/read/EntryRefs.h"

// Gives the token at `position` of `attrib` its default `defval` (the
// literal word of unknown values when it is empty; no literal for a single
// backslash).
void InitializeStatus(EntryRef* attrib, short status, short position, char* defval, void* changes);
