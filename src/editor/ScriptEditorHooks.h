// Kept so that callers written before the editor was split into folders
// still find its calls; new code includes "editor/live/ScriptEditorHooks.h".
#pragma once

#include "editor/live/ScriptEditorHooks.h"
