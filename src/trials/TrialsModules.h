// The trials builders and the factor tables' order and deletion
// procedures are modules resident in the program: their mains are bound
// into the run-time's registration table at start-up.
#pragma once

#include "platform/base/Types.h"

// The mains, each of the form of `QORXMain`: the original and the factor
// trials builders, the tables' deletion and order procedures.
SInt16 OriginalMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 FactorMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 StandardDeletionMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 StandardOrderMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);

// Binds each main to its registration's rows.
void InstallTrialsModules();
