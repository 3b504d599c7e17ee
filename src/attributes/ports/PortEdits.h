// Adding and deleting ports and points in the editor. New points get
// entries at once; deleting removes the entry at once (the dialog runner
// takes both back when the editor is cancelled).
#pragma once

#include "attributes/ports/PortModel.h"

// Appends `count` points, named `name` or "New Position %hd" with the
// first free numbers; the first new point, or null.
GBPoint* AddPoints(GBBox* gbbox, short count, const char* name);
// A set of new points by `type` (new_no_points to new_circle); the first
// new point, or null.
GBPoint* AddPointsToBox(GBBox* gbbox, short type, short inset, short count, const char* in_name);
// 1 done, 0 refused (reported) or not found.
short DeletePoint(GBPoint* points, GBPoint* del);
short BoxCanBeDeleted(GBBox* del);
short DeleteBox(GBBox** list, GBBox* del);
void DeleteSelectedItems(short points_only);
