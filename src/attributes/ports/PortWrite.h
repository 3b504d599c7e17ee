// Writing the editor's ports and points back into the script, and the
// edited attribute's value, when the editor is accepted.
#pragma once

#include "attributes/ports/PortModel.h"

// "PortNames", created in "PortDefinitions" when missing.
EntryRef* LocateOrCreatePortNames();
void WriteToScript(EntryRef* entry, GBBox* gbbox, const char* message);
// Writes one port (tokens, attributes, builder data, its "Points"); the
// entry or attribute written.
EntryRef* WriteBoxEntryToScript(EntryRef* entry, GBBox* gbbox);
// Writes the point entries from `points` on (the port's own points).
void WritePointsToScript(EntryRef* boxEntry, GBBox* gbbox, GBPoint* points);
