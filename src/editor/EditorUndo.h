// Kept so that callers written before the editor was split into folders
// still find its calls; new code includes "editor/keys/EditorUndo.h".
#pragma once

#include "editor/keys/EditorUndo.h"
