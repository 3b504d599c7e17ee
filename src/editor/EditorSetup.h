// Kept so that callers written before the editor was split into folders
// still find its calls; new code includes "editor/windows/EditorWindows.h".
#pragma once

#include "editor/windows/EditorWindows.h"
