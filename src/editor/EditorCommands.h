// Kept so that callers written before the editor was split into folders
// still find its calls; new code includes "editor/commands/EditorCommands.h".
#pragma once

#include "editor/commands/EditorCommands.h"
