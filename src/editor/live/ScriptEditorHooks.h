// The live script window's side: what the script engine asks of it and
// what the editor windows tell it.
//
// Minimal form until the live script window: `scriptWind` stays null
// unless a test sets it; filling a window from the parsed script answers
// 0 (the window cannot go live), text changes and entry corrections are
// recorded and change nothing.
#pragma once

#include <cstdint>

#include "platform/graphics/port/Port.h"

struct EntryType;

// The live script window, or null: the engine asks for a new line map
// only while there is one.
extern WindowPtr scriptWind;

// Rebuilds the script window's map from config strings to lines; only
// while `scriptWind` is open.
void SetUpSE();

// Called by every `SetUpSE`, so that tests can see the engine's requests.
extern void (*SetUpSEProbe)();

// Writes the new text of one changed entry into the live script window;
// nothing until the editor's window exists.
void SECorrectEntry(EntryType* entry);

// Fills the window's text from the parsed script; 0 when it cannot.
short LoadInCurScript(WindowPtr wind);
// The live window's text changed between the lines given (as before the
// change) and up to `newEndLine` after it.
void SETextChanged(WindowPtr wind, int32_t beforeLine, int32_t oldEndLine, int32_t newEndLine);
// Refills the live window from the parsed script.
void ResetSE();
