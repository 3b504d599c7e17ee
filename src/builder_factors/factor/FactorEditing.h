// What the factor window does to its factor: levels created, got, pasted,
// copied, deleted and moved; level attributes added, pasted, copied,
// deleted and retyped; values edited, copied and pasted; a value's status
// changed; the access order; a level opened. Each writes the script only;
// the window notices through its version markers and reads again.
#pragma once

#include "builder_factors/factor/FactorWindow.h"

#include "builder_core/window/BuilderClipboard.h"

// System clipboard flavors of values.
constexpr SInt32 kTextScrap = 'TEXT';
constexpr SInt32 kColumnScrap = 'COL ';

// how: 1 new, -1 paste, 0 get (import). Step "Create".
void CreateNewFactorLevel(WindowPtr wind, short how);
void DeleteSelectedLevel(WindowPtr wind);
void CopySelectedLevel(WindowPtr wind);
void RearrangeLevels(WindowPtr wind, short which, short where);
// 1, or 0 when the window was closed or nothing could be opened.
short DoSelectedLevel(WindowPtr wind);
void OpenFactorListForLevel(WindowPtr wind);

// how > 0 new, <= 0 paste. Step "Create Attrib".
void AddFactorAttribute(WindowPtr wind, short how);
void DeleteSelectedAttribute(WindowPtr wind);
void CopySelectedAttribute(WindowPtr wind);
void ChangeSelectedAttribute(WindowPtr wind);

// 1, or 0 when no value is selected. Step "Change".
short DoSelectedValue(WindowPtr wind);
void CopySelectedValues(WindowPtr wind);
void PasteValues(WindowPtr wind);
// 1 when the unchanged status was picked (the caller then edits the value).
short DoStatusMenuChange(WindowPtr wind, Point where, short item);
void DoLevelPopUpMenu(WindowPtr wind);

namespace factor_window {
// Whether the levels are named Item1 ... Itemn in order (and so renumber
// when one goes).
bool AutomaticallyNamed(EntryRef* levels);
}  // namespace factor_window
