// The Positions editor's controls window as the geometry and the edits see
// it (the rest of the window is in PositionsEditor.h).
#pragma once

// Brings the port and point lists and the buttons up to date.
void CorrectPortsAndPointsMenu();

namespace positions_test {
// How often the lists were brought up to date.
int& ListUpdates();
}  // namespace positions_test
