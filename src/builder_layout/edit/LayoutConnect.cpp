// The connect drag and the scissors of the graphic layout (see
// LayoutTools.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_layout/edit/LayoutClicks.h"
#include "builder_layout/edit/LayoutTools.h"
#include "builder_layout/palette/ToolPalette.h"
#include "builder_layout/window/LayoutDrawing.h"
#include "builder_layout/window/LayoutWindow.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/screen/Screen.h"
#include "platform/system/Beep.h"
#include "script/read/EntryRefs.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/drawing/IconCursors.h"

namespace {

// Lines and highlights are drawn in grey, exclusive-or, so a second drawing
// takes them off.
void XorPen(short size) {
  PenNormal();
  PenSize(size, size);
  PenMode(patXor);
  PenPat(&qd.gray);
}

void DrawConnectLines(const std::vector<LayoutItem*>& from, Point to) {
  XorPen(1);
  for (LayoutItem* obj : from) {
    // Lines start 8 pixels in from the item's corner. Erasing recomputes these starts, so the
    // items must not have moved on screen since the drawing.
    MoveTo(static_cast<short>(XPos(obj) + 8), static_cast<short>(YPos(obj) + 8));
    LineTo(to.h, to.v);
  }
  PenNormal();
}

SInt32 CollectSelected(LayoutItem* obj, intptr_t data) {
  // The trash is never a party to a connection.
  if (obj->index != trash_item) reinterpret_cast<std::vector<LayoutItem*>*>(data)->push_back(obj);
  return 1;
}

SInt32 DoConnections(LayoutItem* obj, intptr_t data) {
  auto* rec = reinterpret_cast<ConnectRec*>(data);
  // Selected items are the sources, so they can't become the target.
  if (obj->selected == 1) return 1;
  Rect box;
  MakeObjectRect(obj, &box);
  if (PtInRect(rec->where, &box)) {
    // The tentative mark follows the mouse: set on entering an item's box, cleared on leaving it.
    rec->which = obj;
    if (obj->selected != -1) SelectObject(obj, 13);
  } else if (obj->selected == -1) {
    SelectObject(obj, 14);
  }
  // Set after the SelectObject calls, which clear the visit mark.
  obj->flag = 1;
  return 1;
}

// One object to connect, held apart from the layout's items.
struct Party {
  EntryRef* ref;
  ObjectWindowRec* rec;
};

short AskToTake(const Party& owner, const Party& item) {
  // Only -1 counts as a refusal in TryConnectObjects, so this 0 ends the attempt without a
  // message.
  if (!owner.rec || !owner.rec->ConnectProc || !item.rec) return 0;
  char type[256];
  std::snprintf(type, sizeof type, "%s", BuilderString(item.rec->name));
  return owner.rec->ConnectProc(owner.ref, item.ref, type);
}

// `b` a selected object, `a` the target: the target is asked to take it,
// and when that way is not allowed the selected object to take the target.
void TryConnectObjects(const Party& b, const Party& a) {
  // Objects without a window record or of unknown kind are passed over silently.
  if (!a.rec || !b.rec || a.rec->name == _str_UNKNOWN || b.rec->name == _str_UNKNOWN) return;
  if (AskToTake(a, b) != -1) return;
  if (AskToTake(b, a) != -1) return;
  char nameA[kEntryNameBufferSize] = "", nameB[kEntryNameBufferSize] = "";
  GetEntryName(nameA, a.ref);
  GetEntryName(nameB, b.ref);
  char text[256];
  // The message text is the format: it receives the target's name first, then the selected
  // object's.
  std::snprintf(text, sizeof text, BuilderString(_msg_BAD_CONNECT), nameA, nameB);
  MsgPrint(BuilderString(_SB_ERROR), 2, text, ALLOW_OK | OK_DEFAULT, LogFP);
}

SInt32 LookForLine(LayoutItem* obj, intptr_t data) {
  auto* rec = reinterpret_cast<SnipRec*>(data);
  const SInt32 h = rec->click.h, v = rec->click.v;
  for (SInt16 link : obj->links) {
    LayoutItem* to = layout->at(link);
    if (!to) continue;
    short x1, y1, x2, y2;
    GetLineEndPoints(XPos(obj), YPos(obj), obj->width, to, &x1, &y1, &x2, &y2);
    // A cheap box test first. The click counts as the point 8 pixels right and down of `click`:
    // for a line from x 100 to 200, h may be 84 to 200, which puts that point 8 pixels beyond
    // either end at most.
    if (h < std::min(x1, x2) - 16 || h > std::max(x1, x2) || v < std::min(y1, y2) - 16 || v > std::max(y1, y2))
      continue;
    const SInt32 dx = x2 - x1;
    // Vertical distance from the line at the click's column. For a line from (100,100) to
    // (200,150) and a click at h 142, v 120 this is |128 + 50 * 50 / 100 - 150| = 3. Lines within
    // 2 pixels of upright use the horizontal distance, which also avoids dividing by zero.
    const SInt32 distance = std::abs(dx) > 2 ? std::abs(v + 8 + (y2 - y1) * (x2 - (h + 8)) / dx - y2)
                                             : std::abs(h + 8 - x1);
    // Links more than 16 away are out; of equally near ones the first found stays.
    if (distance > 16 || (rec->from && distance >= rec->distance)) continue;
    rec->distance = distance;
    rec->from = obj;
    rec->to = to;
    rec->a = Point{y1, x1};
    rec->b = Point{y2, x2};
  }
  return 1;
}

bool NearLine(const SnipRec& rec, Point mouse) {
  const SInt32 dx = rec.b.h - rec.a.h;
  // A nearly upright line counts as near wherever the mouse is, so its highlight stays on until
  // the release.
  if (std::abs(dx) <= 2) return true;
  return std::abs(mouse.v + (rec.b.v - rec.a.v) * (rec.b.h - mouse.h - 8) / dx - rec.b.v + 8) <= 15;
}

void HighlightLine(const SnipRec& rec) {
  XorPen(2);
  // The 2-pixel pen hangs right and down of its position, so stepping back by 1 centres it on the
  // line.
  MoveTo(static_cast<short>(rec.a.h - 1), static_cast<short>(rec.a.v - 1));
  LineTo(static_cast<short>(rec.b.h - 1), static_cast<short>(rec.b.v - 1));
  PenNormal();
}

}  // namespace

void DoConnectDrag() {
  if (!graphic || !layout) return;
  std::vector<LayoutItem*> selected;
  ForAll(CollectSelected, reinterpret_cast<intptr_t>(&selected), 1, 0, 0);
  const Rect area = LayoutArea();
  RgnHandle savedClip = NewRgn();
  GetClip(savedClip);
  ClipRect(&area);
  ConnectRec rec{nullptr, Point{0, 0}};
  Point mouse{0, 0}, drawnTo{0, 0};
  bool drawn = false, first = true;
  while (StillDown()) {
    GetMouse(&mouse);
    // `first` lets the opening pass through even if the mouse is at 0,0, the value rec.where
    // starts with.
    if (!first && EqualPt(mouse, rec.where)) continue;
    first = false;
    // Old lines go before the scroll: afterwards the items' screen positions differ and the second
    // drawing would miss the first.
    if (drawn) DrawConnectLines(selected, drawnTo);
    drawn = false;
    if (ScrollForDragging(mouse)) ClipRect(&area);
    rec.where = mouse;
    // DoConnections sets the target only on a hit, so it is cleared at each pass; a release over
    // empty ground then connects nothing.
    rec.which = nullptr;
    ForAll(DoConnections, reinterpret_cast<intptr_t>(&rec), -2, 0, 0);
    DrawConnectLines(selected, mouse);
    drawnTo = mouse;
    drawn = true;
    // The loop handles no events, so the drawing is pushed to the screen here.
    QDFlushPortBuffer(GetWindowPort(GetDialogWindow(graphic)), nullptr);
  }
  if (drawn) DrawConnectLines(selected, drawnTo);
  SetClip(savedClip);
  DisposeRgn(savedClip);
  if (!rec.which) return;
  // Takes off the tentative mark left by the last pass.
  SelectObject(rec.which, 14);
  DoConnectTool(rec.which);
  DefineScriptUndo("Connect");
  SetTool(kArrowTool);
}

short DoConnectTool(LayoutItem* connecta) {
  // These are the modifiers of the press, as stored by DoLayoutClick, not those held at the
  // release.
  if (!connecta || (layout_click_modifiers & (shiftKey | optionKey | controlKey)) || !CountSelected(nullptr, 0))
    return 0;
  if (connecta->selected == 1) return 0;
  std::vector<LayoutItem*> selected;
  ForAll(CollectSelected, reinterpret_cast<intptr_t>(&selected), 1, 0, 0);
  // Connect procedures write the script; the parties are held by share.
  std::vector<Party> parties;
  for (LayoutItem* obj : selected) {
    // All refs are held before the first connection. From here on only the copied ref and rec are
    // used, not the LayoutItem pointers, which a rewritten script could leave stale.
    UntrashRef(obj->ref);
    parties.push_back(Party{obj->ref, obj->rec});
  }
  Party target{connecta->ref, connecta->rec};
  UntrashRef(target.ref);
  // An earlier connection may have invalidated a ref, so both are checked before each attempt.
  for (const Party& b : parties)
    if (ValidRef(b.ref) && ValidRef(target.ref)) TryConnectObjects(b, target);
  for (const Party& b : parties) TrashRef(b.ref);
  TrashRef(target.ref);
  SetTool(kArrowTool);
  return 1;
}

void DoScissorsSnip(Point where) {
  if (!layout) return;
  SnipRec rec{where, 0, nullptr, nullptr, Point{0, 0}, Point{0, 0}};
  ForAll(LookForLine, reinterpret_cast<intptr_t>(&rec), -2, 0, 0);
  if (!rec.from) {
    SysBeep(1);
    return;
  }
  bool lit = false;
  Point mouse = where;
  while (StillDown()) {
    GetMouse(&mouse);
    const bool near = NearLine(rec, mouse);
    // Drawing happens only when nearness changes, so each call switches the highlight and `lit`
    // tells whether it is on screen.
    if (near != lit) {
      HighlightLine(rec);
      lit = near;
      if (near) {
        if (Handle closed = GetClosedScissors()) UseIconCursor(closed);
      } else if (p && p->special_cursor) {
        UseIconCursor(p->special_cursor);
      }
    }
  }
  if (lit) HighlightLine(rec);
  // The link found at the press is cut wherever the button went up.
  EntryRef* owner = rec.from->ref;
  // The owner's ref is held because it is still needed after the removal, when rec.from may no
  // longer be valid.
  UntrashRef(owner);
  orphansToDesk = 1;
  RemoveSelectedTree(rec.to, owner);
  TrashRef(owner);
  DefineScriptUndo("Scissors");
  graphic_need_update = 1;
}
