// Clicks, moves, box selection and the arrow keys of the graphic layout
// (see the header).
#include "builder_layout/edit/LayoutClicks.h"

#include <algorithm>
#include <cstdlib>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_layout/edit/LayoutNameEdit.h"
#include "builder_layout/edit/LayoutTools.h"
#include "builder_layout/palette/ToolPalette.h"
#include "builder_layout/window/LayoutDrawing.h"
#include "builder_layout/window/LayoutWindow.h"
#include "foundations/messages/Cursors.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/drawing/IconCursors.h"

// Turns mouse presses and arrow keys in the graphic layout into selection changes, moves, drops on
// the trash, connections and opened editors. DoLayoutClick finds the item under the mouse, settles
// the selection and then hands over to box selection, opening, the connect drag or a move. The
// item walks run through ForAll, with their record passed as an integer argument. Drag and
// DraggingProc communicate through inTrashCan, draggingRgn and dragStart, because the drag's
// action procedure takes no arguments.
UInt32 lastClickOnThisOne = 0;
UInt32 option_click_time = 0;
short option_click_which = -1;
short inTrashCan = 0;
RgnHandle draggingRgn = nullptr;
short layout_click_modifiers = 0;

namespace {

// DragGrayRgn returns 0x8000 in both halves when the button goes up outside the slop rectangle.
constexpr int32_t kDragCancelled = static_cast<int32_t>(0x80008000u);

Point dragStart{0, 0};       // the press of the move being dragged

SInt32 HitOne(LayoutItem* obj, intptr_t data) {
  auto* rec = reinterpret_cast<ClickRec*>(data);
  Rect box;
  MakeObjectRect(obj, &box);
  // Later matches overwrite earlier ones, so where boxes overlap the last item visited wins.
  if (PtInRect(rec->where, &box)) rec->hit = obj;
  return 1;
}

LayoutItem* HitItem(Point where) {
  ClickRec rec{where, nullptr};
  ForAll(HitOne, reinterpret_cast<intptr_t>(&rec), -2, 1, 0);
  return rec.hit;
}

SInt32 DeselectOne(LayoutItem* obj, intptr_t keep) {
  // With a null `keep` no item is spared. The test also catches tentative marks, since -1 is not
  // 0.
  if (obj != reinterpret_cast<LayoutItem*>(keep) && obj->selected) SelectObject(obj, 10);
  // SelectObject clears the visit mark, so it is set again after the call to keep the walk from
  // taking the item twice.
  obj->flag = 1;
  return 1;
}

SInt32 AddDragShape(LayoutItem* obj, intptr_t rgn) {
  if (obj->index != trash_item || !options.fixedTrashCan) AddObjectRgn(obj, reinterpret_cast<RgnHandle>(rgn));
  return 1;
}

struct MoveRec {
  SInt32 dx, dy;  // screen axes
};

SInt32 MoveOne(LayoutItem* obj, intptr_t data) {
  if (obj->index == trash_item && options.fixedTrashCan) return 1;
  const auto* move = reinterpret_cast<MoveRec*>(data);
  // In vertical display position.h runs down the screen, so the axes are swapped: a screen move of
  // dx 5, dy 20 adds 20 to position.h and 5 to position.v.
  const SInt32 dh = options.displayVert ? move->dy : move->dx;
  const SInt32 dv = options.displayVert ? move->dx : move->dy;
  obj->position.h = SaturateCoordinate(obj->position.h + dh);
  obj->position.v = SaturateCoordinate(obj->position.v + dv);
  UpdateObjectPositionInScript(obj, 0);
  return 1;
}

bool Meets(LayoutItem* obj, const Rect& box) {
  Rect hit, common;
  MakeObjectRect(obj, &hit);
  // SectRect is true just for an overlap with some area, so touching edges don't count and an
  // empty box meets nothing.
  return SectRect(&hit, &box, &common);
}

SInt32 MarkInBox(LayoutItem* obj, intptr_t data) {
  auto* rec = reinterpret_cast<BoxSelectRecord*>(data);
  const bool in = Meets(obj, rec->box);
  if (in) rec->in++;
  // Items already selected (1) are left as they are, which keeps a Shift selection during the
  // sweep. Only 0 and -1 change places as the box grows and shrinks.
  if (obj->selected == 0 && in) SelectObject(obj, 13);
  else if (obj->selected == -1 && !in) SelectObject(obj, 14);
  obj->flag = 1;
  return 1;
}

SInt32 SelectInBox(LayoutItem* obj, intptr_t data) {
  auto* rec = reinterpret_cast<BoxSelectRecord*>(data);
  if (Meets(obj, rec->box)) SelectObject(obj, rec->selectMode);
  obj->flag = 1;
  return 1;
}

void FrameBox(const Rect& box) {
  // Exclusive-or drawing: a second call with the same box takes the frame off, so the box must not
  // change between the two.
  PenMode(patXor);
  PenPat(&qd.gray);
  FrameRect(&box);
  PenNormal();
}

// Where the mouse is; the button's state comes with it.
bool MouseNow(Point* mouse) {
  // The position is read after the button state and even when the button is up, so a loop on this
  // function ends with the mouse's latest place in `mouse`.
  const bool down = StillDown();
  GetMouse(mouse);
  return down;
}

// Whether the press at `where` turns into a drag: the button stays down and
// the mouse moves.
bool BecomesDrag(Point where) {
  // Waits until the mouse moves or the button goes up; a single pixel is enough for a drag.
  Point mouse = where;
  while (MouseNow(&mouse))
    if (!EqualPt(mouse, where)) return true;
  return false;
}

void Drag(LayoutItem* hit, Point where) {
  draggingRgn = NewRgn();
  ForAll(AddDragShape, reinterpret_cast<intptr_t>(draggingRgn), 1, 1, 0);
  // When the trash itself is dragged, -1 switches off DraggingProc's test, so it can't be dropped
  // on itself.
  inTrashCan = trash && trash->selected == 1 ? -1 : 0;
  // The grey-region drag follows the mouse on the desktop, so the outline,
  // the press and the limits are given there.
  Point origin{0, 0};
  LocalToGlobal(&origin);
  Rect area = LayoutArea();
  OffsetRect(&area, origin.h, origin.v);
  RgnHandle outline = NewRgn();
  // The drag gets a desktop copy; draggingRgn stays in window coordinates for DraggingProc to draw
  // with.
  CopyRgn(draggingRgn, outline);
  OffsetRgn(outline, origin.h, origin.v);
  dragStart = where;
  Point start{static_cast<short>(where.v + origin.v), static_cast<short>(where.h + origin.h)};
  const int32_t moved = DragGrayRgn(outline, start, &area, &area, noConstraint, DraggingProc);
  DisposeRgn(outline);
  DisposeRgn(draggingRgn);
  draggingRgn = nullptr;
  if (moved == kDragCancelled) {
    // Nothing changes.
  } else if (inTrashCan == 1) {
    RemoveSelectedItems();
    DefineScriptUndo("Trash");
    graphic_need_update = 1;
  } else {
    // The low half holds the horizontal move and the high half the vertical one, both signed:
    // 0x000AFFFB gives dh -5 and dv 10.
    const auto dh = static_cast<int16_t>(moved & 0xFFFF);
    const auto dv = static_cast<int16_t>(static_cast<uint32_t>(moved) >> 16);
    const SInt32 x = options.displayVert ? hit->position.v : hit->position.h;
    const SInt32 y = options.displayVert ? hit->position.h : hit->position.v;
    // The move is worked out once, from the item pressed: its screen place plus the drag, turned
    // back into layout coordinates, less its old position. All moved items get this same
    // difference and so keep their spacing.
    MoveRec move{XInvPos(XPos(hit) + dh) - x, YInvPos(YPos(hit) + dv) - y};
    ForAll(MoveOne, reinterpret_cast<intptr_t>(&move), 1, 1, 0);
    SetMinMax(0);
    ResetLayoutScrollBars();
    DefineScriptUndo("Move");
  }
  inTrashCan = 0;
  PlotLayoutItems(-2);
}

void BoxSelect(Point where) {
  if (p && p->palette_active == kConnectTool && SpecialCursorShowing()) {
    MentovaInitCursor();
    p->special_cursor_on = 0;
  }
  // A press on empty ground breaks the click sequence, so the next click on an item can't complete
  // a double click.
  lastClickOnThisOne = 0;
  const Rect area = LayoutArea();
  RgnHandle savedClip = NewRgn();
  GetClip(savedClip);
  ClipRect(&area);
  Point anchor = where, mouse = where, last = where;
  BoxSelectRecord rec{{where.v, where.h, where.v, where.h}, 0, 61};
  FrameBox(rec.box);
  while (MouseNow(&mouse)) {
    // A resting mouse is skipped only inside the area. Outside it the loop goes on, so scrolling
    // continues while the mouse is held still.
    if (EqualPt(mouse, last) && PtInRect(mouse, &area)) continue;
    last = mouse;
    // The frame comes off with the old box before the box changes and before any scroll, or stale
    // pieces would stay on screen.
    FrameBox(rec.box);
    Pt2Rect(anchor, mouse, &rec.box);
    rec.in = 0;
    ForAll(MarkInBox, reinterpret_cast<intptr_t>(&rec), -2, 1, 0);
    LayoutItem* item0 = layout->at(0);
    // Item 0 serves as a gauge of the scroll: if its x goes from 100 to 84, an anchor at 50
    // becomes 34, so the box's fixed corner stays with the contents.
    const short x0 = item0 ? XPos(item0) : 0, y0 = item0 ? YPos(item0) : 0;
    if (ScrollForDragging(mouse)) {
      ClipRect(&area);
      if (item0) {
        anchor.h = static_cast<short>(anchor.h + XPos(item0) - x0);
        anchor.v = static_cast<short>(anchor.v + YPos(item0) - y0);
      }
      Pt2Rect(anchor, mouse, &rec.box);
    }
    FrameBox(rec.box);
  }
  FrameBox(rec.box);
  PenNormal();
  SetClip(savedClip);
  DisposeRgn(savedClip);
  // The pass that finds the button up skips the loop body, so the box is built once more from the
  // release point.
  Pt2Rect(anchor, mouse, &rec.box);
  ForAll(SelectInBox, reinterpret_cast<intptr_t>(&rec), -2, 1, 0);
  // The tentative marks of items left outside go.
  for (LayoutItem& item : layout->items)
    if (item.selected == -1) SelectObject(&item, 14);
  if (CountSelected(nullptr, 0) == 0) SetTool(kArrowTool);
}

SInt32 Closer(LayoutItem* obj, intptr_t data) {
  auto* rec = reinterpret_cast<CloserRec*>(data);
  if (obj == rec->obj) return 1;
  const SInt32 dh = obj->position.h - rec->obj->position.h, dv = obj->position.v - rec->obj->position.v;
  bool ahead = false;
  switch (rec->key) {
    case 28: ahead = dh < 0; break;
    case 29: ahead = dh > 0; break;
    case 30: ahead = dv < 0; break;
    case 31: ahead = dv > 0; break;
    default: break;
  }
  if (!ahead) return 1;
  const bool across = rec->key == 28 || rec->key == 29;
  // Distance off the arrow's axis counts double. For the right arrow an item 40 right and 10 down
  // weighs 60 and beats one 30 right and 20 down, which weighs 70. Ties keep the item visited
  // first.
  const SInt32 weight = std::abs(dh) * (across ? 1 : 2) + std::abs(dv) * (across ? 2 : 1);
  if (!rec->sf || weight < rec->best) {
    rec->sf = obj;
    rec->best = weight;
  }
  return 1;
}

}  // namespace

// A true result also proves `p` non-null, and callers use `p` on the strength of it.
bool SpecialCursorShowing() { return p && p->use_special_cursor && p->special_cursor_on; }

void DoLayoutClick(Point where, short modifiers, short, UInt32 when) {
  option_click_which = -1;
  if (!graphic || !layout) return;
  layout_click_modifiers = modifiers;
  const bool shift = modifiers & shiftKey, command = modifiers & cmdKey, control = modifiers & controlKey,
             option = modifiers & optionKey;
  LayoutItem* hit = HitItem(where);
  const bool special = SpecialCursorShowing();
  // Tools other than connect take the press before the selection is touched.
  if (special && p->palette_active != kConnectTool) {
    DoSpecialCursor(hit, where);
    return;
  }
  // A press on an item already selected keeps the whole selection, so several items can be dragged
  // together; Shift keeps it too.
  if (!shift && (!hit || hit->selected != 1)) ForAll(DeselectOne, reinterpret_cast<intptr_t>(hit), -2, 1, 0);
  if (!hit) {
    BoxSelect(where);
    return;
  }
  const bool onTrash = hit->index == trash_item;
  bool doubleClick = false;
  if (hit->selected != 1 || shift) {
    SelectObject(hit, shift ? 62 : 61);
  } else if (lastClickOnThisOne && when - lastClickOnThisOne < GetDblTime() && !special) {
    doubleClick = true;
  }
  // 0 stands for no previous click.
  lastClickOnThisOne = when ? when : 1;
  if (doubleClick) {
    // Opening may read the layout again: the item is found afresh by its entry.
    EntryRef* ref = onTrash ? nullptr : hit->ref;
    // The ref is held across the opening because ref->entry is needed afterwards to look the item
    // up.
    if (ref) UntrashRef(ref);
    OpenSelectedItem();
    hit = nullptr;
    // Opening can close the layout window, so both globals are tested again.
    if (graphic && layout) {
      if (onTrash) hit = trash_item >= 0 ? layout->at(trash_item) : nullptr;
      else if (auto it = layout->byEntry.find(ref->entry); it != layout->byEntry.end()) hit = layout->at(it->second);
    }
    if (ref) TrashRef(ref);
    if (hit && control && !option) DoLayoutItemPopUp(hit, where);
    return;
  }
  // A Command press switches to the connect tool here, so the next test already sends this same
  // press to DoConnectDrag.
  if (command && p && !p->use_special_cursor && !onTrash) {
    SetTool(kConnectTool);
    if (p->special_cursor) UseIconCursor(p->special_cursor);
    p->special_cursor_on = 1;
  }
  if (SpecialCursorShowing() && p->palette_active == kConnectTool && !onTrash && !shift) {
    DoConnectDrag();
  } else if ((p && p->use_special_cursor) || shift || option) {
    if (option && !command && !SpecialCursorShowing()) {
      option_click_time = TickCount();
      option_click_which = hit->index;
    }
  } else {
    bool drag = false;
    // A Control press is left for the pop-up menu below, and a fixed trash can't be moved.
    if (StillDown() && !control && !(onTrash && options.fixedTrashCan)) drag = BecomesDrag(where);
    if (!drag) {
      // The name's box within the item: at x 100, y 50 and width 90 it spans 118 to 190 across and
      // 52 to 64 down.
      Rect name{static_cast<short>(YPos(hit) + 2), static_cast<short>(XPos(hit) + 18), static_cast<short>(YPos(hit) + 14),
                static_cast<short>(XPos(hit) + hit->width)};
      if (!SpecialCursorShowing() && (modifiers & ~btnState) == 0 && !onTrash && PtInRect(where, &name)) {
        in_name_edit = -1;
        in_name_click_time = TickCount();
      }
    } else {
      Drag(hit, where);
    }
  }
  if (graphic && control && !option) DoLayoutItemPopUp(hit, where);
}

void DraggingProc() {
  Point mouse;
  GetMouse(&mouse);
  if (inTrashCan != -1 && trash) {
    RgnHandle shape = MakeObjectGrayRgn(trash);
    const short over = PtInRgn(mouse, shape) ? 1 : 0;
    DisposeRgn(shape);
    // Redraws only when the mouse enters or leaves the trash, not at each call.
    if (over != inTrashCan) {
      inTrashCan = over;
      trash->selected = over;
      // The outline, where the drag shows it (the mouse pinned to the area),
      // is taken off and put back around the redraw.
      const Rect area = LayoutArea();
      // With an area from 0 to 400 and a press at 100, a mouse at 450 is pinned to 399 and dh is
      // 299.
      const short dh = static_cast<short>(std::clamp<short>(mouse.h, area.left, static_cast<short>(area.right - 1)) -
                                          dragStart.h);
      const short dv = static_cast<short>(std::clamp<short>(mouse.v, area.top, static_cast<short>(area.bottom - 1)) -
                                          dragStart.v);
      auto outline = [&] {
        if (!draggingRgn) return;
        // The region is shifted for the drawing and then shifted back, since later calls measure
        // from the press again.
        OffsetRgn(draggingRgn, dh, dv);
        PenMode(patXor);
        PenPat(&qd.gray);
        FrameRgn(draggingRgn);
        PenNormal();
        OffsetRgn(draggingRgn, static_cast<short>(-dh), static_cast<short>(-dv));
      };
      // Plotting straight over the exclusive-or outline would spoil it, and the drag's own next
      // erase would leave marks.
      outline();
      PlotOneIcon(trash, 1);
      outline();
    }
  }
  ScrollForDragging(mouse);
}

void DoLayoutArrowKey(short key) {
  if (!layout || !layout->count()) return;
  // Closer compares layout coordinates, so in vertical display the keys are swapped first: down
  // (31) becomes 29 and looks for a larger position.h.
  if (options.displayVert) {
    switch (key) {
      case 29: key = 31; break;
      case 31: key = 29; break;
      case 30: key = 28; break;
      case 28: key = 30; break;
      default: break;
    }
  }
  LayoutItem* base = nullptr;
  if (CountSelected(&base, 1) == 0) {
    SelectObject(layout->at(0), 11);
    return;
  }
  // The trash in its fixed box is placed where it shows.
  if (trash && options.fixedTrashCan) {
    trash->position.h = SaturateCoordinate(XInvPos(trash_can_box.left));
    trash->position.v = SaturateCoordinate(YInvPos(trash_can_box.top));
  }
  CloserRec rec{base, nullptr, key, 0};
  ForAll(Closer, reinterpret_cast<intptr_t>(&rec), -2, 1, 0);
  // With nothing in that direction the selection stays as it is.
  if (!rec.sf) return;
  SelectObject(base, 10);
  SelectObject(rec.sf, 71);
}
