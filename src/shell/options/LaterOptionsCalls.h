// Calls the options dialogs make into the graphic layout, which is not
// built yet: reading the layout again and switching its palettes.
//
// Stand-ins until the layout's own work: each call is recorded (tests read
// the record) and does nothing else.
#pragma once

#include <string>
#include <vector>

// Reads the builder's layout again after its orientation or trash can changed.
void ExternReadLayout();
// Switches the builder's palettes after `options.usePalette` changed.
void TogglePaletteState();

namespace options_test {
// The calls made so far, oldest first.
std::vector<std::string>& LaterOptionsCalls();
}  // namespace options_test
