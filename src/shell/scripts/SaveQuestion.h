// Asking whether to save the changed script before it is closed, and the
// save itself inside a shelter so that a cancel during it stops the close.
#pragma once

#include "platform/base/Types.h"

// The question procedure: 1 yes, 2 no, 4 cancel (`CautionWithCancel`).
using SaveQuestionProc = short (*)(const char* text);

// Unless `options.autoSave` is 2, asks `__sgm_asks` with the script's
// name: cancel answers 0, no answers 1 unsaved. Then saves: 1 when the
// save succeeded, 0 when it failed or was cancelled (`configDirty` then
// stays set and the caller must not go on).
short CheckForSave(SaveQuestionProc cautionProc);
// Saves the script: 1 saved, 0 the write failed.
SInt32 ShelterableSave(Ptr data);
