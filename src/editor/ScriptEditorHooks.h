// What the script engine asks of the script editor. Until the editor
// exists there is no script window whose line map could be rebuilt.
#pragma once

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
