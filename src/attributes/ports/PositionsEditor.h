// The Positions editor's run: the controls window and its lists, the
// area's clicks, and the run state both share. Valid during one editor
// call, which is never re-entered.
#pragma once

#include "attributes/ports/PortModel.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "toolkit/dialogs/DialogLists.h"

// Items of "Positions Controls".
enum : short {
  kPosOK = 1,
  kPosCancel = 2,
  kPosAddPort = 3,
  kPosAddPoints = 4,
  kPosDelete = 5,
  kPosFrame = 6,
  kPosPortList = 7,
  kPosPointList = 8,
  kPosPortName = 11,
  kPosPointName = 12,
  kPosPortCheck = 13,
  kPosPointCheck = 14,
  kPosPortLabel = 15,
  kPosPointLabel = 16,
  kPosMakeCurrent = 17,
  kPosAlignment = 18,
};

constexpr const char kControlsDialogName[] = "Positions Controls";
constexpr short kHorizModeMenuID = 711;
constexpr short kVertModeMenuID = 710;
constexpr short kHorizAlignMenuID = 707;
constexpr short kVertAlignMenuID = 706;
constexpr short kNewPointsMenuID = 715;

extern DialogPtr controls;
extern ListDialogItemStruct portsLInfo, pointsLInfo;
extern EntryRef* param_entry;
extern char* in_Message;
extern UInt32 lastClick;
extern void* lastClickOn;
extern short positionWindowsOpen;
extern short cur_new_points;
extern MenuHandle horizModeMenu, vertModeMenu, horizAlignMenu, vertAlignMenu, newPointsMenu;

// The controls window.
void InitPositionMenus(const char* title);
void DeinitPositionMenus(DialogPtr dial);
// 1 accept, 2 cancel, 7, 8 or 17 handled, 0 otherwise.
short DoControlsEvent(WindowPtr wind, EventRecord* event);
void UpdateButtons();
void SelectGBPoints(GBBox* gbbox, ListHandle points);
GBBox* FindSelectedGBBox(ListHandle list);
GBBox* GetCurSelectedBox();
void SetToSelectedPort();
void SetToSelectedPoint();
void SelectGBBox(GBBox* newBox);
void SelectGBPoint(GBPoint* newPoint);
void SelectTheBoxListItem(short which, ListDialogItemStruct* linfo);
void SelectThePointListItem(short which, ListDialogItemStruct* linfo);
void DoClickInList(DialogPtr dial, short item, Point where, ListHandle list, ListDialogItemStruct* linfo);
void DoClickInPointsList(DialogPtr dial, short item, Point where, ListHandle list, ListDialogItemStruct* linfo);
void DoDisplayClick(GBBox* gbbox);
void DoDisplayPointClick(GBPoint* point);
void DefaultListProc(int16_t msg, Boolean select, Rect* r, Cell cell, int32_t off, int16_t len, ListHandle list);
void DefaultPointListProc(int16_t msg, Boolean select, Rect* r, Cell cell, int32_t off, int16_t len, ListHandle list);
void DrawBordAndLine(DialogPtr dial, int16_t which);
void DrawPortPointLabels(DialogPtr dial, int16_t which);
// Rows of the port list follow the port list itself (after adds and deletes).
void SyncPortRows();

// The area.
void ClickInBoxWindow(Point where, UInt32 time);
void CheckRegMode(WindowPtr which, WindowPtr old);
Boolean FilterAreaUpdates(WindowPtr wind, EventRecord* event, int16_t* in_hit);
void ClearAllSelections();

// Closes every open port and point window of the list.
void CloseAllWindows(GBBox* list);
void ClosePointWindows(GBPoint* points);
