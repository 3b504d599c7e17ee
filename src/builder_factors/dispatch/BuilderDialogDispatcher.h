// The builder's small editors as one resident extension module, bound into
// the run-time's registration table at start-up (`InstallFactorHooks`).
#pragma once

#include "platform/base/Types.h"

// The module's main, of the form of `QORXMain`: `who` is the editor's code.
SInt16 DoBuilderExtPatch(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 who);
