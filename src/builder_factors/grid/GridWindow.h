// The factor-table grid window (dialog 741, window code 'GRID'): one set of
// a table template's factor table at a time, with zoom, fit, scrolling, the
// set pop-up and its information line. The window keeps no model of its
// own: its records are the template's shared grid data and its own
// geometry; every edit goes into the script and is read back when idle.
#pragma once

#include "builder_factors/grid/GridModel.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"

constexpr short kGridDialogID = 741;
constexpr SInt32 kGridWindowCode = 'GRID';
constexpr short kGridIconID = 188;
constexpr short kZoomInIconID = 142;
constexpr short kZoomOutIconID = 143;
constexpr short kFitIconID = 144;
constexpr short kGridStartScale = 32;
constexpr const char* kGridDisplayData = "GridDisplayData";

// Items of dialog 741.
enum : short {
  kGridItem = 1,
  kGridHScroll = 2,
  kGridVScroll = 3,
  kGridNewFactor = 4,
  kGridNewLevel = 5,
  kGridDeleteFactor = 6,
  kGridDeleteLevels = 7,
  kGridZoomOut = 8,
  kGridZoomIn = 9,
  kGridFit = 10,
  kGridSetPopUp = 12,
  kGridDeleteSet = 13,
  kGridOpen = 14,
  kGridSetInfoLine = 15,
  kGridSetInfo = 16,
  kGridSummary = 17,
};

// The grid record of a grid window, null for any other window.
GridRec* GetGridWindowRec(WindowPtr wind);

void CheckGridEnables(WindowPtr wind);
void ResizeGridWindow(WindowPtr wind);
void DoSetMenuClick(WindowPtr wind);
void DoZoomIcon(WindowPtr wind, short item);
void DoSetInfoClick(WindowPtr wind, short force);
void DoGridScroll(WindowPtr wind, Point mouse);
void ScrollGridForDrag(WindowPtr wind, Point mouse);
void ScrollRectIntoView(GridRec* rec, const GridBox* box);
short ZoomOpenTemplate(WindowPtr wind, Rect* box, EntryRef* ref, SInt32 tag);

// The zoom steps, exposed for the icons' drawing.
short ZoomedInScale(short scale);
short ZoomedOutScale(short scale);

// Window procedures.
short GridEvent(WindowPtr wind, EventRecord* event);
short CloseGridDialog(WindowPtr wind);
void GridBackground(WindowPtr wind);
void ZoomGridDialog(WindowPtr wind, short part, Point where);
void ActivateGridDialog(WindowPtr wind, short active);
void GridEdit(WindowPtr wind, short code, intptr_t data);

// Item drawing procedures.
void DrawGridIcons(DialogPtr dial, short which);
void DrawGridSetsMenu(DialogPtr dial, short which);
