// The Positions editor's controls window as the geometry sees it.
//
// Minimal form until the Positions editor's windows: there is no controls
// window yet, so bringing its lists and buttons up to date only counts the
// calls.
#pragma once

// Brings the port and point lists and the buttons up to date.
void CorrectPortsAndPointsMenu();

namespace positions_test {
// How often the lists were brought up to date.
int& ListUpdates();
}  // namespace positions_test
