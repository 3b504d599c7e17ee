// The frame every attribute editor's main shares: the registry's messages,
// option texts saved as message codes, and the 'DCOD' call.
#pragma once

#include "platform/base/Types.h"
#include "runtime/extensions/DCODParams.h"

// Runs the editor on `params->entry` with `options` (empty for none) and
// sets `returnValue`; answers nonzero when the call was handled.
using EditorRunProc = SInt16 (*)(DCODParams* params, const char* options);

// `ownCode` is the editor's four-character ID; only editors with
// `takesOptions` answer 'SMSG' and their saved codes.
SInt16 EditorFrameMain(SInt32 mssg, void* data, SInt32 ownCode, bool takesOptions, EditorRunProc run);

// Copies at most `maxlen` - 1 characters of `from` into `to` and ends it with a NUL.
void nstrcpy_(char* to, const char* from, SInt32 maxlen);
