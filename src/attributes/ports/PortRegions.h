// Regions of ports and points (outlines, dragging, hit tests) and the
// hit tests of the area.
#pragma once

#include "attributes/ports/PortModel.h"

// New regions, owned by the caller.
RgnHandle MakePointRgn(GBPoint* point);
RgnHandle MakeBoxRgn(GBBox* gbbox, short attachedPoints, short allPointsToo);
short IsInBox(Point where, GBBox* gbbox, GBPoint** whichPoint);
short FindClickEffect(Point where, GBBox* in_gbbox, GBBox** whichBox, GBPoint** whichPoint);
short PointOfBoxSelected(GBBox* gbbox, short regMode);
// Each adds the regions of selected items to `curRegions` (and some port
// regions to `updateArea`); either may be null. With `deselect` the
// selections are cleared as they are met.
void GetSelectedRegions(short deselect, RgnHandle curRegions, RgnHandle updateArea, short boxAttached);
void GetSelectedRegionsWOBoxes(short deselect, RgnHandle curRegions, RgnHandle updateArea, short boxAttached);
void GetSelectedRegionsWOvh(short deselect, RgnHandle curRegions, RgnHandle updateArea, short boxAttached);
void GetSelectedRegionsWH(short deselect, RgnHandle curRegions, RgnHandle updateArea, short boxAttached);
void GetSelectedRegionsWV(short deselect, RgnHandle curRegions, RgnHandle updateArea, short boxAttached);
