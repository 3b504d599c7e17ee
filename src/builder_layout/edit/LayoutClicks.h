// Selection and clicks in the graphic layout with the arrow tool: the
// selection codes, clicks, moves and drops on the trash, box selection,
// the arrow keys, opening objects' editors and the item pop-up menus.
// Clicks with other tools go to LayoutTools.
//
// LayoutClicks.cpp holds the click, drag, box and arrow-key handling;
// LayoutSelection.cpp the selection codes and counts; LayoutOpening.cpp the
// editors' opening and the pop-ups.
#pragma once

#include "builder_layout/tree/LayoutTree.h"
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/menus/Menu.h"

// The walk records.
struct ClickRec {
  Point where;
  LayoutItem* hit;
};
struct BoxSelectRecord {
  Rect box;
  short in;          // items meeting the box
  short selectMode;  // the code given to them
};
struct CloserRec {
  LayoutItem* obj;   // the base
  LayoutItem* sf;    // the best candidate so far
  short key;
  SInt32 best;
};

// The click state: the previous click that hit an object (for double
// clicks), a pending Option-click (its tick count and item, -1 none), and
// during a move drag whether the mouse is over the trash (-1 when the trash
// is dragged along) and the dragged outline.
extern UInt32 lastClickOnThisOne;
extern UInt32 option_click_time;
extern short option_click_which;
extern short inTrashCan;
extern RgnHandle draggingRgn;
// The modifiers of the press being handled: the tools read them from here.
extern short layout_click_modifiers;

// Pop-up menus and their items.
constexpr short kTrashPopUpMenuID = 410;
constexpr short kObjectPopUpMenuID = 411;
enum : short { OpenTrashItem = 1, EmptyTrashOpItem = 2 };
enum : short { EditObjectItem = 1, EditAttribsItem = 2, EditFactorsItem = 3, _Objecy_Ops_Line = 4, SelectOwnedItem = 5 };

// A mouse-down on the layout area or the trash box; inside the window's
// undoable step.
void DoLayoutClick(Point where, short modifiers, short item, UInt32 when);
// Arrow keys 28 left, 29 right, 30 up, 31 down.
void DoLayoutArrowKey(short key);
// The grey-region drag's action procedure of a move.
void DraggingProc();

// Selection codes: 50 added shows the entry in the live script window
// (with `interactiveScroll`), 20 added redraws and scrolls into view, 10
// added redraws; base 0/1 set, 2 toggle, 3 mark tentatively, 4 clear the
// tentative mark. Every call clears the visit mark.
void SelectObject(LayoutItem* obj, short select);
// Items with `selected` 1 (the trash only with `trashToo`); the first in
// walk order goes to `in_obj` when given.
short CountSelected(LayoutItem** in_obj, short trashToo);
void SelectAllObjects(short select, short trashToo);
// Selects (code 11) `obj` and everything reached from it.
void SelectOwnedBySelected(LayoutItem* obj);

// Open editors; 0 when the layout window was closed on the way, else 1.
short OpenSelectedItem();
short DoSelectItem(LayoutItem* obj, short handleMod);
short OpenAttribsForSelected(LayoutItem* obj, short handleMod);
// Opens the editor of an object named from outside (the hierarchy window).
void ExternSelectItem(EntryRef* ref, SInt32 icon);
void DoLayoutItemPopUp(LayoutItem* obj, Point where);
// The pop-up menu 410 or 411, loaded on first use and kept; 411's first
// three items carry the last kind word they were filled with.
MenuHandle LayoutPopUpMenu(short id);

// Whether the palette's special cursor is in use and showing.
bool SpecialCursorShowing();
