// Drawing the graphic layout's content: items as small icons with their
// names, the links as mid-grey lines, the selection, the trash; and the
// shapes that clicks and drags use.
#pragma once

#include "builder_layout/tree/LayoutTree.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/graphics/shapes/Region.h"

void UpdateGraphicItems(DialogPtr dial, short which);
void PlotLayoutItems(short selected);
short PlotOneIcon(LayoutItem* obj, short justSelect);
void GetLineEndPoints(short x, short y, short width, LayoutItem* linked, short* x1, short* y1, short* x2, short* y2);
void MakeObjectRect(LayoutItem* obj, Rect* box);
RgnHandle MakeObjectGrayRgn(LayoutItem* obj);
void AddObjectRgn(LayoutItem* obj, RgnHandle rgn);
void UpdateTrashIcon(short draw);
void BlowUpIcons();

// The width of `name` in Geneva 9 plus `extra`, saturated.
short LayoutNameWidth(const char* name, short extra);

extern short redraw_only_in_area;
extern Rect fast_draw_box;
