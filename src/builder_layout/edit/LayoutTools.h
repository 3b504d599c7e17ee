// The graphic layout's tools other than plain selection: creating objects
// by a click or a palette drop, connecting with a dragged line, cutting a
// link with the scissors, the transform between trial-type and
// factor-table templates, and removing objects. Every change goes into the
// script through the builder core; the layout then reads itself again.
//
// LayoutTools.cpp holds the tool table, the cursor and the create,
// transform and remove tools; LayoutConnect.cpp the connect drag and the
// scissors.
#pragma once

#include "builder_layout/tree/LayoutTree.h"
#include "platform/dialogs/Dialog.h"

// Tool numbers: the rows of the palette's icon table.
enum : short {
  kArrowTool = 1,
  kConnectTool = 2,
  kScissorsTool = 3,
  kTransformTool = 4,
  kFirstCreateTool = 6,
  kFirstEventTool = 15,
};

// The walk records.
struct ConnectRec {
  LayoutItem* which;  // the target
  Point where;
};
struct SnipRec {
  Point click;
  SInt32 distance;
  LayoutItem* from;  // the owner
  LayoutItem* to;    // the owned item
  Point a, b;        // the line's end points
};

// Chooses `tool` and refreshes the tool bar, taking the tool's cursor.
void SetTool(short tool);
// A click in the layout area while a tool's special cursor shows (not the
// connect tool's); always 1.
short DoSpecialCursor(LayoutItem* hit, Point where);
// The palette's drop test: the layout area in `box`; released over it, runs
// the tool at the mouse. 2 with `switchToConnect`, else 1.
short GraphicDragIntoHere(Rect* box, DialogPtr wind, short tool, short released);
void DoConnectDrag();
// Connects the selected objects with `connecta`; 1 when it tried.
short DoConnectTool(LayoutItem* connecta);
void DoScissorsSnip(Point where);
void DoTransformOperation(LayoutItem* obj);
void RemoveSelectedItems();
void RemoveSelectedTree(LayoutItem* obj, EntryRef* from);

// The special cursor off and the arrow back (after Clean Up).
void LayoutToolCursorOff();
