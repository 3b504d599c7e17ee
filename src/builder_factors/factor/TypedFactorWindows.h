// Opening a factor's window of its kind, and the column attribute a file
// factor keeps for each field.
//
// Minimal form until the factor windows are built: each call is noted in
// builder_test::ObjectProcCalls() and does nothing else.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "script/read/EntryRefs.h"

void OpenTypedFactor(EntryRef* factor, HierRec* hrec);
// Writes the file factor's column attribute for the field `attribName`.
void WriteFileFactorAttributeToScript(EntryRef* factor, char* attribName);
