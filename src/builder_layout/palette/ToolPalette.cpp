// The icon bars and the floating tool palette (see the header).
#include "builder_layout/palette/ToolPalette.h"

#include <algorithm>
#include <vector>

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_layout/window/GraphicLayoutOpen.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/events/Events.h"
#include "platform/graphics/icons/Cursor.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/time/Clock.h"
#include "shell/menus/Menus.h"
#include "shell/startup/Options.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/BoxTracking.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/drawing/IconCursors.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/WindowRedraw.h"

namespace {

// The list factor's Command-click chooses its list type in the factor
// builder.
short PaletteFactorType(short oldtype) { return builderWindowHooks.ChangePaletteFactorType(oldtype); }

}  // namespace

// Positions 0 to 14 are indexes into this table; the last row only ends it, since position 15 is
// already the first event type. Rows with a negative icon are section headers. The row {0, -1} at
// position 7 is a blank cell that keeps the icon before it alone on its line: icon 0 can't be
// selected, and section -1 counts as switched off.
StandardIconRec standardIcons[kStandardIconCount] = {
    {-1, 0, nullptr, nullptr},  {190, 0, nullptr, nullptr}, {191, 0, nullptr, nullptr},
    {192, 0, nullptr, nullptr}, {196, 0, nullptr, nullptr}, {-2, 0, nullptr, nullptr},
    {180, 1, nullptr, nullptr}, {0, -1, nullptr, nullptr},  {181, 1, nullptr, nullptr},
    {185, 1, nullptr, nullptr}, {182, 1, nullptr, nullptr}, {188, 1, nullptr, nullptr},
    {187, 2, PaletteFactorType, nullptr}, {194, 2, nullptr, nullptr}, {-3, 0, nullptr, nullptr},
    {0, 0, nullptr, nullptr},
};
// Pascal strings, each led by its length byte. "Events" is a separate literal because its E is a
// hex digit and would otherwise be read as part of the \x06 escape.
const unsigned char* const standardSectionHeaders[3] = {reinterpret_cast<const unsigned char*>("\x05Tools"),
                                                        reinterpret_cast<const unsigned char*>("\x07Objects"),
                                                        reinterpret_cast<const unsigned char*>("\x06" "Events")};

// The state shared by the floating palette and the windows linked to it while `usePalette` is on.
// With the option off, each linked window works on its own copy.
PaletteInfo pinfo{};
DialogPtr paletteWindow = nullptr;
// 1 while the palette is open and within sight; 0 when it is closed or has been moved off the
// screen. UpdatePalettePosition does nothing while it is 0.
short palette_is_on = 0;
// The window the palette last docked to. With `wntLeft` and `wntTop`, that window's position at
// the time, it lets UpdatePalettePosition tell a moved window from a moved palette.
WindowPtr windowNextTo = nullptr;
short wntLeft = 0, wntTop = 0;
short ghost_windows_suspended = 0;

namespace {

bool pinfoReady = false;
// Created at the first link. Each row owns the PaletteInfo it points to, which RemoveMagnetLink
// deletes.
std::vector<MagLinkRec>* magnetIcons = nullptr;
std::vector<SuspendRestoreRec>* suspendRestoreProcs = nullptr;
WindowProcRec pprocs{};
// Also serves as the flag for being out of sight: 0 means the palette stands at its real position.
short movedOutOfSight = 0;  // the palette was moved down by this much

// An icon cell is 20 pixels square and the next one starts 21 further on, which leaves a gap of
// one pixel. A header pushes the cells below it down by 13.
constexpr short kCell = 20, kStep = 21, kHeaderDrop = 13;

// One cursor per event type, made at their first use.
std::vector<Handle>* odevIconCursors = nullptr;
Handle closedScissors = nullptr;

// Where the cursor of position `pos` is cached.
Handle* CursorSlot(short pos) {
  if (pos < kFirstEventPosition) return &standardIcons[pos].cursor;
  if (!odevIconCursors) odevIconCursors = new std::vector<Handle>;
  const size_t i = static_cast<size_t>(pos - kFirstEventPosition);
  if (odevIconCursors->size() <= i) odevIconCursors->resize(i + 1, nullptr);
  return &(*odevIconCursors)[i];
}

bool IsHeader(short pos) { return pos < kFirstEventPosition && standardIcons[pos].icon < 0; }
// For an event type only the low 16 bits of its icon ID are returned, because callers put the
// resource file into the high half themselves. An event without a table entry gives 0, which makes
// it unselectable.
short IconAt(short pos) {
  if (pos < kFirstEventPosition) return standardIcons[pos].icon;
  const short i = static_cast<short>(pos - kFirstEventPosition);
  return i < sbOdevCount && sbOdevs ? static_cast<short>(sbOdevs[i].iconID & 0xFFFF) : 0;
}
// An unknown flag, such as the -1 of the blank cell, counts as a section that is off.
char SectionOn(const PaletteInfo* p, short flag) {
  switch (flag) {
    case 0: return p->tools_on;
    case 1: return p->objects_on;
    case 2: return p->factors_on;
    case 3: return p->events_on;
    default: return 0;
  }
}
short SectionOf(short pos) { return pos < kFirstEventPosition ? standardIcons[pos].enabled : 3; }

// The positions an icon bar shows, in order.
std::vector<short> Shown(short start, short end, short start2, short end2) {
  const short total = PalettePositionCount();
  std::vector<short> out;
  auto add = [&](short a, short b) {
    if (a < 0) return;
    if (b < 0 || b > total) b = total;
    for (short i = a; i < b; i++) out.push_back(i);
  };
  add(start, end);
  add(start2, end2);
  return out;
}

// Walks the cells of the shown positions: `visit(pos, cell)` per position.
template <typename Visit>
Rect WalkCells(const Rect& item, const std::vector<short>& shown, short scroll, Visit visit) {
  Rect cell{static_cast<short>(item.top + 2 + scroll), static_cast<short>(item.left + 2),
            static_cast<short>(item.top + 2 + scroll + kCell), static_cast<short>(item.left + 2 + kCell)};
  int count = 0, parity = 0;
  for (short pos : shown) {
    if (IsHeader(pos)) {
      // A header must start a new line. If the left cell of a line is already filled, the walk
      // goes back left and down by 21 + 13 = 34 pixels; else it goes down by 13, and `parity`
      // makes up for the header's own step in `count`, so the sum is even again afterwards.
      if ((count + parity) & 1) OffsetRect(&cell, -kStep, kStep + kHeaderDrop);
      else {
        OffsetRect(&cell, 0, kHeaderDrop);
        parity++;
      }
      // The header is handed the cell of the icon that follows it, which is why its text is drawn
      // above `cell.top`.
      visit(pos, cell);
    } else {
      visit(pos, cell);
      if (((count + parity) & 1) == 0) OffsetRect(&cell, kStep, 0);
      else OffsetRect(&cell, -kStep, kStep);
    }
    count++;
  }
  return cell;
}

void FrameGray(const Rect& r, short size) {
  PenSize(size, size);
  DrawImage(0, 0, &r);
  PenNormal();
}

// Fits the window to its contents. The table gives 3 headers and 12 icons, counting the blank
// cell. With 5 event types that is 39 + 9 * 21 + 3 = 231 pixels; with 13 it would be 315, so the
// height stops at 300 and the icon bar scrolls.
void SetPaletteWindowHeight() {
  if (!paletteWindow) return;
  short headers = 0, icons = 0;
  for (short pos = 0; pos < kFirstEventPosition; pos++) {
    if (IsHeader(pos)) headers++;
    else if (pos != kFirstEventPosition - 1 && !(standardIcons[pos].icon == 0 && standardIcons[pos].enabled == 0)) icons++;
  }
  icons = static_cast<short>(icons + std::max<short>(0, sbOdevCount));
  const short height = std::min<short>(static_cast<short>(headers * kHeaderDrop + (icons + 1) / 2 * kStep + 3), 300);
  WindowPtr w = GetDialogWindow(paletteWindow);
  Rect bounds{};
  GetWindowPortBounds(w, &bounds);
  SizeWindow(w, static_cast<short>(bounds.right - bounds.left), height, true);
  Rect item{};
  GetDItemRect(paletteWindow, 1, &item);
  item.bottom = static_cast<short>(item.top + height + 1);
  SetDItemRect(paletteWindow, 1, &item);
}

// Redraws each linked window's magnet and hands the window the PaletteInfo it must use from now
// on, the shared one or its own, according to `usePalette`.
void SendAllChangeMessages() {
  if (!magnetIcons) return;
  for (MagLinkRec& link : *magnetIcons) {
    InvalDItem(link.dial, link.which);
    if (link.Proc) link.Proc(link.dial, options.usePalette ? &pinfo : link.p);
  }
}

// The result points into the vector, so it is valid only until a link is added or removed.
MagLinkRec* LinkOf(DialogPtr dial) {
  if (!magnetIcons) return nullptr;
  for (MagLinkRec& link : *magnetIcons)
    if (link.dial == dial) return &link;
  return nullptr;
}

short PaletteEvent(WindowPtr, EventRecord* event) {
  if (event->what == mouseDown) DoIconBarClick(paletteWindow, 1, 0, -1, -1, -1, &pinfo, event->where);
  return 1;
}

// Idle work of the palette. A selection that has become unselectable, for instance because its
// section was switched off, is replaced by searching again from the first position, which is what
// passing `shiftKey` asks for.
void PaletteBackground(WindowPtr) {
  if (!paletteWindow) return;
  if (CheckPaletteActive(pinfo.palette_active, &pinfo)) CyclePaletteActive(paletteWindow, 1, 0, -1, &pinfo, shiftKey);
  WindowPtr w = GetDialogWindow(paletteWindow);
  Rect bounds{};
  GetWindowBounds(w, kWindowContentRgn, &bounds);
  // With the tools off, the window is moved down by the height of the screen instead of being
  // closed: on a screen 768 pixels high, a top of 40 becomes 808. The distance is kept so that the
  // same amount is taken off later.
  if (!pinfo.tools_on && !movedOutOfSight) {
    movedOutOfSight = qd.screenBits.bounds.bottom - qd.screenBits.bounds.top;
    MoveWindow(w, bounds.left, static_cast<short>(bounds.top + movedOutOfSight), false);
  } else if (pinfo.tools_on && movedOutOfSight) {
    MoveWindow(w, bounds.left, static_cast<short>(bounds.top - movedOutOfSight), false);
    movedOutOfSight = 0;
  }
  // Must be set before UpdatePalettePosition below, which would otherwise pull a palette that is
  // out of sight back to the front window.
  palette_is_on = pinfo.tools_on ? 1 : 0;
  if (windowNextTo) UpdateMagnet(GetDialogFromWindow(windowNextTo));
  UpdatePalettePosition(FrontNonFloatingWindow());
}

// The magnet's icon now: docked while the palette follows this front window.
SInt32 MagnetIcon(DialogPtr dial) {
  const bool docked = GetDialogWindow(dial) == FrontNonFloatingWindow() && options.paletteOpen && options.paletteMagnet;
  return (SInt32(ApplicationResource) << 16) | (docked ? kMagnetOnIcon : kMagnetOffIcon);
}

void DrawMagnetItemProc(DialogPtr dial, short item) {
  if (!options.usePalette) return;
  Rect box{};
  GetDItemRect(dial, item, &box);
  PlotSmallIcon(MagnetIcon(dial), &box);
}

void UpdateToolPalette(DialogPtr dial, short) { UpdateIconBar(dial, 1, 0, -1, -1, -1, &pinfo, 0); }

}  // namespace

short PalettePositionCount() { return static_cast<short>(kFirstEventPosition + std::max<short>(0, sbOdevCount)); }

// The range test comes first because the later steps index the icon tables with `pos`. Returns 1
// for a position out of range, a header, an icon of 0 or a section that is off.
short CheckPaletteActive(short pos, PaletteInfo* p) {
  if (pos < 0 || pos >= PalettePositionCount()) return 1;
  if (IsHeader(pos)) return 1;
  const short icon = IconAt(pos);
  if (icon == 0) return 1;
  return SectionOn(p, SectionOf(pos)) ? 0 : 1;
}

// If the two ranges overlap, the first place of `pos` counts. `cell` is left unchanged when the
// result is false.
bool PaletteCellRect(const Rect& item, short start, short end, short start2, short end2, short scroll, short pos,
                     Rect* cell) {
  bool found = false;
  WalkCells(item, Shown(start, end, start2, end2), scroll, [&](short at, const Rect& r) {
    if (at == pos && !found) {
      *cell = r;
      found = true;
    }
  });
  return found;
}

// Runs once, however often it is called, so a later link or opening doesn't reset the shared
// selection. It selects position 1, since position 0 is a header.
void InitPInfo() {
  if (pinfoReady) return;
  pinfoReady = true;
  pinfo = PaletteInfo{};
  pinfo.palette_active = 1;
}

// Draws an icon bar and settles its scroll state on the way. While `usePalette` is on, the
// arguments for window, item, ranges and state are replaced by those of the floating palette, so
// callers in any window can pass their own.
void UpdateIconBar(DialogPtr dial, short item, short start, short end, short start2, short end2, PaletteInfo* p,
                   short setCursor) {
  if (options.usePalette) {
    if (!paletteWindow) return;
    dial = paletteWindow, item = 1, start = 0, end = -1, start2 = -1, end2 = -1, p = &pinfo;
  }
  if (!dial || !p) return;
  Rect box{};
  GetDItemRect(dial, item, &box);
  const std::vector<short> shown = Shown(start, end, start2, end2);
  short bottom = box.top;
  // A header's text stands above its cell; an icon's frame 2 pixels outside it.
  WalkCells(box, shown, 0, [&](short pos, const Rect& cell) {
    bottom = std::max<short>(bottom, static_cast<short>(IsHeader(pos) ? cell.top : cell.bottom + 2));
  });
  const short height = static_cast<short>(bottom - box.top);
  if (height > box.bottom - box.top) {
    // A value of -1, set while a band is pressed, must survive the redraws made during that press,
    // so only 0 is turned into 1.
    if (p->uses_scrolls == 0) p->uses_scrolls = 1;
    const short overflow = static_cast<short>(height - (box.bottom - box.top));
    // The extra step of 21 lets the last line clear the bottom band of 10 pixels. With 13 event
    // types the contents are 315 high in an item of 301, so the overflow is 14 and the scroll runs
    // from -35 to 0.
    p->scroll = std::clamp<short>(p->scroll, static_cast<short>(-(overflow + kStep)), 0);
  } else {
    p->uses_scrolls = 0;
    p->scroll = 0;
  }
  PortSwitch port(reinterpret_cast<GrafPtr>(GetWindowPort(GetDialogWindow(dial))));
  BeginWindowRedraw(&box, 0);
  Rect icons = box;
  if (p->uses_scrolls) {
    Rect top = box, bottom = box;
    top.bottom = static_cast<short>(box.top + 10);
    bottom.top = static_cast<short>(box.bottom - 10);
    if (p->uses_scrolls > 0) {
      FrameGray(top, 1);
      FrameGray(bottom, 1);
    }
    icons.top = top.bottom;
    icons.bottom = bottom.top;
  }
  // Keeps icons that are scrolled partly out from being drawn over the bands. The clip is widened
  // to the whole item again before the redraw ends.
  ClipRect(&icons);
  FrameGray(icons, 1);
  WalkCells(box, shown, p->scroll, [&](short pos, const Rect& cell) {
    if (IsHeader(pos)) {
      TextFont(3);
      TextFace(0);
      TextSize(9);
      MoveTo(static_cast<short>(cell.left + 2), static_cast<short>(cell.top - 4));
      // Header icons -1, -2 and -3 become the indexes 0, 1 and 2.
      DrawString(standardSectionHeaders[-standardIcons[pos].icon - 1]);
      TextFont(0);
      TextSize(12);
      MoveTo(static_cast<short>(cell.left - 1), static_cast<short>(cell.top - 15));
      DrawImage(static_cast<short>(cell.left + 40), static_cast<short>(cell.top - 15), nullptr);
      return;
    }
    if (pos >= kFirstEventPosition - 1 && pos < kFirstEventPosition) return;
    Rect frame = cell;
    InsetRect(&frame, -2, -2);
    FrameGray(frame, pos == p->palette_active ? 2 : 1);
    const short icon = IconAt(pos);
    if (icon) {
      Rect in = cell;
      InsetRect(&in, 1, 1);
      PlotIconInFamily('s', (SInt32(ApplicationResource) << 16) | icon, &in, SectionOn(p, SectionOf(pos)) ? 0 : -1);
    }
    // Reached for the selected position even when it is scrolled out of view, so the cursor
    // doesn't depend on the scroll. Position 1 takes the normal cursor; the others use one built
    // from their icon and cached at first use.
    if (pos == p->palette_active && setCursor) {
      if (pos == 1) {
        MentovaInitCursor();
        p->use_special_cursor = 0;
      } else if (Handle* cached = CursorSlot(pos)) {
        if (!*cached) SmallIcon2Cursor((SInt32(ApplicationResource) << 16) | icon, cached);
        if (*cached) UseIconCursor(*cached);
        p->special_cursor = *cached;
        p->use_special_cursor = 1;
      }
      p->special_cursor_on = 0;
    }
  });
  ClipRect(&box);
  EndWindowRedraw(1);
}

// Handles a press in an icon bar: a band scrolls, an icon is selected and may then be dragged.
// `where` is in global coordinates and is converted in the dialog's port, because item rectangles
// are local.
void DoIconBarClick(DialogPtr dial, short item, short start, short end, short start2, short end2, PaletteInfo* p,
                    Point where) {
  if (options.usePalette) {
    if (!paletteWindow) return;
    dial = paletteWindow, item = 1, start = 0, end = -1, start2 = -1, end2 = -1, p = &pinfo;
  }
  if (!dial || !p) return;
  Point local = where;
  {
    PortSwitch port(reinterpret_cast<GrafPtr>(GetWindowPort(GetDialogWindow(dial))));
    GlobalToLocal(&local);
  }
  Rect box{};
  GetDItemRect(dial, item, &box);
  // Tested before the icons, so that a cell lying under a band can't be hit. `uses_scrolls` comes
  // from the last UpdateIconBar, which therefore has to have run first.
  if (p->uses_scrolls && (local.v < box.top + 10 || local.v >= box.bottom - 10)) {
    const bool up = local.v < box.top + 10;
    Rect band = box;
    if (up) band.bottom = static_cast<short>(box.top + 10);
    else band.top = static_cast<short>(box.bottom - 10);
    PortSwitch scope(reinterpret_cast<GrafPtr>(GetWindowPort(GetDialogWindow(dial))));
    // While pressed the bands are kept free and not drawn; the pressed one
    // shows inverted while the mouse is in it.
    p->uses_scrolls = -1;
    bool inverted = false, stepped = false;
    UInt32 last = 0;
    Point mouse = local;
    do {
      const bool inside = PtInRect(mouse, &band);
      // The first step comes at once and further ones at least 10 ticks apart, a sixth of a
      // second. UpdateIconBar keeps the scroll within its limits, so holding the button at an end
      // does no harm.
      if (inside && (!stepped || TickCount() - last >= 10)) {
        p->scroll = static_cast<short>(p->scroll + (up ? kStep : -kStep));
        UpdateIconBar(dial, item, start, end, start2, end2, p, 0);
        last = TickCount();
        stepped = true;
        inverted = false;  // the redraw left the band blank
      }
      // `inverted` tells what is on the screen now. Inverting only when it differs from `inside`
      // keeps the two in step, as a second InvertRect would undo the first.
      if (inside != inverted) {
        InvertRect(&band);
        inverted = inside;
      }
      GetMouse(&mouse);
    } while (StillDown());
    if (inverted) InvertRect(&band);
    p->uses_scrolls = 1;
    UpdateIconBar(dial, item, start, end, start2, end2, p, 0);
    return;
  }
  short hit = -1;
  WalkCells(box, Shown(start, end, start2, end2), p->scroll, [&](short pos, const Rect& cell) {
    if (!IsHeader(pos) && PtInRect(local, &cell)) hit = pos;
  });
  // A press in the gap between cells, on a header or on an unselectable icon ends here and leaves
  // the selection as it was.
  if (hit < 0 || CheckPaletteActive(hit, p)) return;
  if (hit != p->palette_active) {
    p->palette_active = hit;
    UpdateIconBar(dial, item, start, end, start2, end2, p, 1);
  }
  EventRecord probe{};
  if (hit < kFirstEventPosition && standardIcons[hit].SelectProc && (GetCurrentKeyModifiers() & cmdKey)) {
    // The new icon goes into the shared table, so every icon bar shows it from its next redraw. A
    // result of 0 keeps the old one.
    if (short icon = standardIcons[hit].SelectProc(standardIcons[hit].icon)) standardIcons[hit].icon = icon;
  } else if (hit >= 6 && StillDown()) {
    // A drop that returns a position makes it the new selection; 0 leaves the selection alone.
    if (short made = DoPaletteDrag(GetDialogFromWindow(FrontNonFloatingWindow()), p)) p->palette_active = made;
  }
  (void)probe;
  UpdateIconBar(dial, item, start, end, start2, end2, p, 1);
}

// Drags the selected icon into `dial`. The window's DProc is called twice: with `drop` 0 to fill
// in the area that accepts the icon, then with 1 if the button is released inside it. Returns that
// second result, or 0 when the window takes no drops or the release was outside.
short DoPaletteDrag(DialogPtr dial, PaletteInfo* p) {
  MagLinkRec* link = LinkOf(dial);
  if (!link || !link->DProc) return 0;
  Rect area{};
  short result = link->DProc(&area, dial, p->palette_active, 0);
  if (p->special_cursor) UseIconCursor(p->special_cursor);
  p->special_cursor_on = static_cast<short>(!p->special_cursor_on);
  while (StillDown()) {
    // Waiting for the mouse-up here also takes it out of the event queue, so the main loop doesn't
    // see it.
    EventRecord e;
    WaitNextEvent(mUpMask, &e, 1, nullptr);
  }
  Point mouse{};
  {
    // The drop area is compared in the target window's coordinates, so the mouse must be read in
    // that window's port.
    PortSwitch port(reinterpret_cast<GrafPtr>(GetWindowPort(GetDialogWindow(dial))));
    GetMouse(&mouse);
  }
  if (PtInRect(mouse, &area)) return link->DProc(&area, dial, p->palette_active, 1);
  p->special_cursor_on = static_cast<short>(!p->special_cursor_on);
  MentovaInitCursor();
  (void)result;
  return 0;
}

// Moves the selection to the next selectable position, or with Shift looks from `start` itself.
// For example, with start 0 and the tools on, the header at 0 is passed over and position 1 is
// chosen.
void CyclePaletteActive(DialogPtr dial, short item, short start, short end, PaletteInfo* p, short modifiers) {
  if (options.usePalette) {
    if (!paletteWindow) return;
    dial = paletteWindow, item = 1, start = 0, end = -1, p = &pinfo;
  }
  if (!p) return;
  if (end < 0) end = PalettePositionCount();
  short pos = p->palette_active;
  bool wrapped = false;
  auto step = [&]() {
    pos++;
    if (pos >= end) {
      pos = start;
      wrapped = true;
    }
  };
  if (modifiers & shiftKey) pos = start;
  else step();
  // `guard` bounds the search, so it ends even when no position can be selected.
  for (short guard = 0; CheckPaletteActive(pos, p) && guard <= end; guard++) {
    if (wrapped && pos == start && guard > 0) break;
    step();
  }
  p->palette_active = pos;
  if (dial) UpdateIconBar(dial, item, start, end, -1, -1, p, 1);
}

// Does nothing if the palette is already open. The size and the docked position are set before
// ShowWindow, and `palette_is_on` before UpdatePalettePosition, which needs it.
void OpenToolPalette() {
  if (paletteWindow) return;
  InitPInfo();
  paletteWindow = GetNewDialog(kPaletteDialogID, nullptr, reinterpret_cast<WindowPtr>(-1));
  if (!paletteWindow) return;
  SetPaletteWindowHeight();
  palette_is_on = 1;
  UpdatePalettePosition(FrontNonFloatingWindow());
  WindowPtr w = GetDialogWindow(paletteWindow);
  ShowWindow(w);
  DoneOpeningGhost(w, nullptr);
  SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(w)));
  TextFont(3);
  TextSize(9);
  pprocs = WindowProcRec{};
  pprocs.verify = kVerifyIconified;
  pprocs.closeWithConfig = 1;
  pprocs.CloseProc = CloseToolPalette;
  pprocs.EventProc = PaletteEvent;
  pprocs.NeedTimeProc = PaletteBackground;
  RegisterWindow(w, &pprocs);
  SetDItemProc(paletteWindow, 1, UpdateToolPalette);
}

short CloseToolPalette(WindowPtr) {
  if (!paletteWindow) return 1;
  WindowPtr w = GetDialogWindow(paletteWindow);
  // The window is hidden before it is moved back, so it doesn't flash up at its real position.
  // Clearing the distance matters for the next opening, which would otherwise be shifted by it.
  if (movedOutOfSight) {
    HideWindow(w);
    Rect bounds{};
    GetWindowBounds(w, kWindowContentRgn, &bounds);
    MoveWindow(w, bounds.left, static_cast<short>(bounds.top - movedOutOfSight), false);
    movedOutOfSight = 0;
  }
  CloseGhostWindow(w);
  DeregisterWindow(w);
  DisposeDialog(paletteWindow);
  paletteWindow = nullptr;
  palette_is_on = 0;
  // The option is cleared and saved only when the palette closes while the tools are on. Closing
  // it while they are off leaves the user's setting for an open palette as it was.
  if (pinfo.tools_on) {
    options.paletteOpen = 0;
    if (windowNextTo) UpdateMagnet(GetDialogFromWindow(windowNextTo));
    if (MenuHandle menu = GetMenuHandle(kWindowsMenu)) CheckMenuItem(menu, ToolsPaletteItem, false);
    SaveOptions(0);
  }
  return 1;
}

// Call this after `options.usePalette` has been changed. The palette is opened before the windows
// are told to use it, and closed only after they have gone back to their own state.
void TogglePaletteState() {
  builder_test::NoteTogglePaletteState();
  if (options.usePalette) {
    InitPInfo();
    OpenToolPalette();
  }
  SendAllChangeMessages();
  if (!options.usePalette && paletteWindow) CloseToolPalette(GetDialogWindow(paletteWindow));
}

// Keeps the palette's top left corner on that of `wind`, but not left of 1. It runs again and
// again from PaletteBackground, and so has to work out who moved when the two no longer match.
void UpdatePalettePosition(WindowPtr wind) {
  if (!paletteWindow || !palette_is_on || !options.paletteMagnet || !wind) return;
  Rect front{};
  GetWindowBounds(wind, kWindowStructureRgn, &front);
  const short left = std::max<short>(front.left, 1), top = front.top;
  WindowPtr pw = GetDialogWindow(paletteWindow);
  Rect mine{};
  GetWindowBounds(pw, kWindowStructureRgn, &mine);
  if (mine.left == left && mine.top == top) return;
  // The followed window stands where it was, so it is the palette that was dragged away, and the
  // magnet is released. Example: both at (50, 60), palette dragged to 300: it stays there. If the
  // window goes to 80 instead, the palette follows. The window's real left edge is compared, not
  // the one limited to 1.
  if (wind == windowNextTo && front.left == wntLeft && front.top == wntTop) {
    options.paletteMagnet = 0;
    UpdateMagnet(GetDialogFromWindow(windowNextTo));
    // Forgetting the window lets a later docking to it move the palette, instead of being taken
    // for another drag and released at once.
    windowNextTo = nullptr;
    SaveOptions(0);
    return;
  }
  WindowPtr previous = windowNextTo;
  windowNextTo = wind;
  wntLeft = front.left;
  wntTop = front.top;
  Rect content{};
  GetWindowBounds(pw, kWindowContentRgn, &content);
  // Positions are compared by the window's outer frame, but MoveWindow places its content, so the
  // frame's width at the left and top is added.
  MoveWindow(pw, static_cast<short>(left + (content.left - mine.left)), static_cast<short>(top + (content.top - mine.top)),
             false);
  if (previous != wind) {
    UpdateMagnet(GetDialogFromWindow(wind));
    if (previous) UpdateMagnet(GetDialogFromWindow(previous));
  }
}

// Registers a window's magnet and returns the state it should use now. Its own copy starts from
// the shared state and lives on the heap, so the pointer stays valid when the list grows, until
// RemoveMagnetLink deletes it.
PaletteInfo* LinkMagnetIcon(DialogPtr dial, short which, ChangePalettePosProc Proc, GetObjectDropArea DProc) {
  InitPInfo();
  if (!magnetIcons) magnetIcons = new std::vector<MagLinkRec>;
  PaletteInfo* own = new PaletteInfo(pinfo);
  magnetIcons->push_back(MagLinkRec{dial, which, Proc, DProc, own});
  SetDItemProc(dial, which, DrawMagnetItemProc);
  return options.usePalette ? &pinfo : own;
}

// Must be called before a linked dialog goes away: the state from LinkMagnetIcon is freed here,
// and the palette stops following the window.
void RemoveMagnetLink(DialogPtr dial) {
  if (!magnetIcons) return;
  for (auto it = magnetIcons->begin(); it != magnetIcons->end(); ++it)
    if (it->dial == dial) {
      if (!options.usePalette && it->p->special_cursor_on) MentovaInitCursor();
      delete it->p;
      magnetIcons->erase(it);
      break;
    }
  if (windowNextTo && GetDialogFromWindow(windowNextTo) == dial) windowNextTo = nullptr;
}

void UpdateMagnet(DialogPtr dial) {
  if (MagLinkRec* link = LinkOf(dial)) InvalDItem(dial, link->which);
}

// With the palette open, a click switches docking on or off; with it closed, a click opens it
// docked. The options are set before OpenToolPalette, because the first positioning happens inside
// it and tests `paletteMagnet`.
void DoMagnetIconClick(DialogPtr dial) {
  MagLinkRec* link = LinkOf(dial);
  if (!options.usePalette || !link) return;
  Rect box{};
  GetDItemRect(dial, link->which, &box);
  {
    // Released outside the magnet, the click changes nothing.
    PortSwitch scope(reinterpret_cast<GrafPtr>(GetWindowPort(GetDialogWindow(dial))));
    if (!TrackActionBox(&box, DrawTrackedIcon, MagnetIcon(dial))) return;
  }
  if (paletteWindow) options.paletteMagnet = static_cast<short>(!options.paletteMagnet);
  else {
    options.paletteOpen = 1;
    options.paletteMagnet = 1;
    OpenToolPalette();
  }
  SaveOptions(0);
  UpdateMagnet(dial);
}

// The cursor is made once and kept, so each caller gets the same handle and must not dispose of
// it.
Handle GetClosedScissors() {
  if (!closedScissors) SmallIcon2Cursor((SInt32(ApplicationResource) << 16) | 193, &closedScissors);
  return closedScissors;
}

void PrepareToOpenGhost() {}

// Registers `proc` to be told when floating windows are suspended or resumed. A window without
// one, such as the palette, gets no row.
short DoneOpeningGhost(WindowPtr wind, SnRProc proc) {
  if (proc) {
    if (!suspendRestoreProcs) suspendRestoreProcs = new std::vector<SuspendRestoreRec>;
    suspendRestoreProcs->push_back(SuspendRestoreRec{wind, proc});
  }
  return ghost_windows_suspended;
}

void CloseGhostWindow(WindowPtr wind) {
  if (!suspendRestoreProcs) return;
  std::erase_if(*suspendRestoreProcs, [&](const SuspendRestoreRec& r) { return r.wind == wind; });
}

void SuspendGhostWindows() {
  if (!suspendRestoreProcs) return;
  // Works on a copy, because a proc may open or close floating windows and so change the list
  // during the walk. Such changes count from the next round on.
  const std::vector<SuspendRestoreRec> rows = *suspendRestoreProcs;
  for (const SuspendRestoreRec& r : rows) r.snRProc(r.wind, 0);
}

// Resuming tells each registered window with 1, as suspending told it 0.
void ResumeGhostWindows() {
  if (!suspendRestoreProcs) return;
  const std::vector<SuspendRestoreRec> rows = *suspendRestoreProcs;
  for (const SuspendRestoreRec& r : rows) r.snRProc(r.wind, 1);
}

// The visible floating window that holds the global point, or null.
WindowPtr PtInGhost(Point pt) {
  // The window list runs from front to back, so where floating windows overlap, the frontmost
  // wins. The test uses the outer frame, so a title bar counts as part of the window.
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
    if (!IsFloatingWindow(w) || !IsWindowVisible(w)) continue;
    Rect bounds{};
    GetWindowBounds(w, kWindowStructureRgn, &bounds);
    if (PtInRect(pt, &bounds)) return w;
  }
  return nullptr;
}

void RestorePaletteTraps() {}
