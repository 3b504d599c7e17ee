// Reading ports and points from the script into the editor's records,
// finding records, and freeing them.
#pragma once

#include <string>

#include "attributes/ports/PortModel.h"

// Builds the port list from the script for the edited attribute `origEntry`
// and the option text `message`; sets `entry_locked`, `point_mode`,
// `screenPort` and `curBox`. May create "PortNames", "Entire Screen" and
// the screen port's "Points".
GBBox* ReadFromScript(EntryRef* origEntry, const char* message);
// The "Entire Screen" port of `boxes_in` (`*merge_in_list` 0), or a new
// default one not linked anywhere (`*merge_in_list` 1).
GBBox* LocateOrCreateScreenPort(GBBox* boxes_in, short* merge_in_list);
GBBox* GetcurBox(EntryRef* entry);
GBPoint* GetcurPoint(GBBox* owner, EntryRef* entry);
GBBox* FindGBBox(const char* name);
GBBox* FindIthBox(short i);
GBPoint* FindIthPoint(GBBox* box, short i);
// A new cleared record (`Malloc`).
GBBox* NewGBBox();
GBPoint* NewGBPoint(GBBox* owner);
// Frees a port list with the points of each port, closing windows first.
void KillStructure(GBBox* kill_boxes);
void KillWindPoints(GBPoint* point);
// Shape menu item `item` (1 to 3) as text, or "" without the menu.
std::string ShapeItemText(short item);
