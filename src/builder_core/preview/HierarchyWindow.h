// The hierarchy window and the factor-table palette.
#pragma once

// Moves both windows off the screen until the next installation, while an
// attribute editor's dialog runs.
void TemporarilyHideHierarchy();
