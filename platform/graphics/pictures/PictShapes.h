// Regions and polygons as pictures store them: a size word, a bounding
// box, then (regions) the inversion points of each scan line or
// (polygons) the points. Read into live handles, checked on the way.
#pragma once

#include "platform/graphics/shapes/Polygon.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/pictures/PictReader.h"

// Reads a region into rgn; false (and the reader failed) when damaged.
bool ReadPictRegion(PictReader& r, RgnHandle rgn);
// Reads a polygon into a new handle; null when damaged or memory is short.
PolyHandle ReadPictPolygon(PictReader& r);
// Skips a region or polygon record by its size word.
bool SkipPictSized(PictReader& r);
