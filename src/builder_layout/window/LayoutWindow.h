// The graphic layout window (dialog 731): its state, the mapping between
// layout and window coordinates, and scrolling.
#pragma once

#include "builder_layout/tree/LayoutTree.h"
#include "platform/base/Types.h"
#include "platform/controls/Control.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"

// Items of dialog 731.
enum : short {
  kLayoutContentItem = 1,  // over the vertical bar; draws the content
  kLayoutHScrollItem = 2,
  kLayoutSeparatorItem = 3,
  kLayoutFactorsBox = 4,
  kLayoutAreaItem = 5,
  kLayoutToolBarItem = 7,
  kLayoutNameItem = 8,
  kLayoutPopUpItem = 9,
  kLayoutTrashBoxItem = 10,
  kLayoutMagnetItem = 11,
  kLayoutEventsBox = 12,
  kLayoutSubjectInfoBox = 13,
  kLayoutVariablesBox = 14,
  kLayoutNotesItem = 15,
};
constexpr short kGraphicLayoutDialogID = 731;

struct PaletteInfo;

extern DialogPtr graphic;
extern PaletteInfo* p;
extern ControlHandle vscroll, hscroll;
extern short layout_active;
extern short layout_area_h, layout_area_v;
extern SInt32 layout_h_off, layout_v_off;
extern Rect trash_can_box;
extern char experiment_name[50];
extern short graphic_need_update;

// Window coordinates of an item's top-left corner.
short XPos(LayoutItem* obj);
short YPos(LayoutItem* obj);
// Layout coordinates (screen axes) of a window point.
SInt32 XInvPos(SInt32 h);
SInt32 YInvPos(SInt32 v);

// The layout area (item 5) in window coordinates.
Rect LayoutArea();
void ResetLayoutScrollBars();
void ReadScrollsAndRedrawLayout();
void GraphicScrollToSelected();
short ScrollForDragging(Point mouse);

void OpenGraphicLayout();
short CloseGraphicLayoutWindow(WindowPtr window);
void ResizeGraphicLayout();
short GraphicLayoutEvent(WindowPtr wind, EventRecord* event);
short GraphicLayoutCommand(short commandChar, WindowPtr wind, SInt32 command, EventRecord* event);
void GraphicLayoutBackground(WindowPtr wind);
void ZoomGraphicLayout(WindowPtr wind, short part, Point start);
void ActivateGraphicLayout(WindowPtr wind, short on);
void GraphicLayoutEdit(WindowPtr wind, short code, intptr_t data);
void GraphicChangePaletteMode(DialogPtr dial, PaletteInfo* p_in);
short ZoomFromGraphics(WindowPtr wind, Rect* box, EntryRef* ref, SInt32 tag);
void DoGraphicLayoutScroll(short which, Point mouse);
// The Build menu's items while the layout is active: 3 is Clean Up.
short GraphicLayoutMenuHandler(short which);
// The smallest size a grow leaves the window.
constexpr short kLayoutMinWidth = 60, kLayoutMinHeight = 40;
// The grow limits: at least 60 by 40, no maximum.
Rect LayoutGrowLimits();
