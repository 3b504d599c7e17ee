// Calls the options dialogs make into work of other engineers that is not
// in the code yet: the live script window's switch and the editors' line
// wrapping (editor commands), and the builder layout's reading and
// palettes.
//
// Stand-ins the lead removes as their owners land: each call is recorded
// (tests read the record) and does nothing else; `ReallyWantToChange`
// agrees unless a test says otherwise.
#pragma once

#include <string>
#include <vector>

// Nonzero when the user agrees to switch the live script window on or off.
short ReallyWantToChange();
// Brings the current script's window in line with `options.interactiveEdit`.
void CheckOnCurrentScriptWindow();
// Applies `options.teWrapDefault` to the open editor windows.
void EditorCorrectWraparounds();
// Reads the builder's layout again after its orientation or trash can changed.
void ExternReadLayout();
// Switches the builder's palettes after `options.usePalette` changed.
void TogglePaletteState();

namespace options_test {
// The calls made so far, oldest first.
std::vector<std::string>& LaterOptionsCalls();
// What `ReallyWantToChange` answers next (1 by default, kept until changed).
void SetReallyWantToChange(short answer);
}  // namespace options_test
