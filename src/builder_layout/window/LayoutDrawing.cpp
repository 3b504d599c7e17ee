// Drawing the graphic layout (see the header). Every full redraw goes
// through one off-screen buffer of the layout area, so nothing flickers;
// items wholly outside the area are skipped before any drawing.
#include "builder_layout/window/LayoutDrawing.h"

#include <algorithm>
#include <cstring>

#include "builder_layout/window/LayoutWindow.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "platform/events/Events.h"
#include "platform/graphics/icons/Cursor.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/sound/channels/SoundManager.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/Clock.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/drawing/ColorDepth.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/drawing/OffscreenRedraw.h"

// Draws the layout's items and links, and builds the shapes that stand for them on screen.
// PlotLayoutItems opens an off-screen pass, locks the layout and has ForAll hand items to
// PlotOneIcon, which draws links, icon and name; PlotOneIcon can also run a small pass of its own
// for one item. Places come from XPos and YPos, so drawing and shapes follow the same scrolling
// and orientation. While redraw_only_in_area is set, icons and names that miss fast_draw_box are
// left out.
short redraw_only_in_area = 0;
Rect fast_draw_box{};

namespace {

constexpr short kNameFont = 3;  // Geneva
constexpr short kNameSize = 9;

// A port to measure names in when no window is open.
GrafPort* MeasuringPort() {
  static GrafPort port;
  static bool opened = false;
  if (!opened) {
    OpenPort(&port);
    opened = true;
  }
  return &port;
}

// Edges that just touch do not count: a box ending at 16 and one starting at 16 share no pixel.
bool Meets(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

short LayoutNameWidth(const char* name, short extra) {
  GrafPtr port = graphic ? reinterpret_cast<GrafPtr>(GetWindowPort(GetDialogWindow(graphic))) : MeasuringPort();
  PortSwitch scope(port);
  // The name font is set in the window's own port when it is open, so the old font and size are
  // put back afterwards.
  const short font = port->txFont, size = port->txSize;
  TextFont(kNameFont);
  TextSize(kNameSize);
  Str255 text;
  StringToPString(name ? name : "", text);
  const SInt32 width = StringWidth(text) + extra;
  TextFont(font);
  TextSize(size);
  return SaturateCoordinate(width);
}

void MakeObjectRect(LayoutItem* obj, Rect* box) {
  const short x = XPos(obj), y = YPos(obj);
  const short w = obj->index == trash_item ? 16 : obj->width;
  // Added in 32 bits, since x or y may already be at the coordinate limit.
  SetRect(box, x, y, SaturateCoordinate(SInt32(x) + w), SaturateCoordinate(SInt32(y) + 16));
}

// The caller owns the region and has to dispose of it.
RgnHandle MakeObjectGrayRgn(LayoutItem* obj) {
  RgnHandle rgn = NewRgn();
  AddObjectRgn(obj, rgn);
  return rgn;
}

// Adds the icon square and the name box as separate parts, so the region keeps what it held and
// the gap between icon and name stays outside.
void AddObjectRgn(LayoutItem* obj, RgnHandle rgn) {
  const short x = XPos(obj), y = YPos(obj);
  RgnHandle part = NewRgn();
  Rect icon{y, x, SaturateCoordinate(SInt32(y) + 16), SaturateCoordinate(SInt32(x) + 16)};
  RectRgn(part, &icon);
  UnionRgn(rgn, part, rgn);
  if (obj->index != trash_item) {
    Rect name{SaturateCoordinate(SInt32(y) + 2), SaturateCoordinate(SInt32(x) + 18),
              SaturateCoordinate(SInt32(y) + 14), SaturateCoordinate(SInt32(x) + obj->width + 2)};
    RectRgn(part, &name);
    UnionRgn(rgn, part, rgn);
  }
  DisposeRgn(part);
}

void GetLineEndPoints(short x, short y, short width, LayoutItem* linked, short* x1, short* y1, short* x2, short* y2) {
  *x2 = XPos(linked);
  *y2 = YPos(linked);
  // The linked item counts as lying below when displayVert and the factor test agree, and the line
  // runs from this icon's bottom middle to the other's top middle; otherwise it ends at the
  // other's left side.
  if ((options.displayVert != 0) == IsFactorItem(linked)) {
    *x1 = static_cast<short>(x + 8);
    *y1 = static_cast<short>(y + 16);
    *x2 = static_cast<short>(*x2 + 8);
    return;
  }
  *y2 = static_cast<short>(*y2 + 8);
  // y2 is now the linked item's middle. With y at 100, a linked item at 130 gives 138, past 116,
  // and the line leaves the icon's lower right corner; one at 100 gives 108, and the line starts
  // after the name.
  if (*y2 < y) {
    *x1 = static_cast<short>(x + 16);
    *y1 = y;
  } else if (*y2 > y + 16) {
    *x1 = static_cast<short>(x + 16);
    *y1 = static_cast<short>(y + 16);
  } else {
    *x1 = SaturateCoordinate(SInt32(x) + width);
    *y1 = static_cast<short>(y + 8);
  }
}

short PlotOneIcon(LayoutItem* obj, short justSelect) {
  if (!graphic || !obj) return 0;
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  const Rect area = LayoutArea();
  const short x = XPos(obj), y = YPos(obj);
  // Links come before the visibility test because a line can cross the area while its item lies
  // outside.
  if (justSelect == 0 && !obj->links.empty()) {
    const short real = SetColorGrayForBox(&area);
    for (SInt16 i : obj->links) {
      LayoutItem* linked = layout->at(i);
      if (!linked) continue;
      short x1, y1, x2, y2;
      GetLineEndPoints(x, y, obj->width, linked, &x1, &y1, &x2, &y2);
      MoveTo(x1, y1);
      DrawImage(x2, y2, nullptr);
    }
    ResetColor(real);
  }
  Rect box;
  MakeObjectRect(obj, &box);
  const bool touches = y >= area.top - 16 && y <= area.bottom && x <= area.right && x >= area.left - obj->width;
  Rect icon{y, x, static_cast<short>(y + 16), static_cast<short>(x + 16)};
  Rect name{static_cast<short>(y + 2), static_cast<short>(x + 18), static_cast<short>(y + 14),
            SaturateCoordinate(SInt32(x) + obj->width)};
  bool draw = touches;
  if (draw && redraw_only_in_area) draw = Meets(icon, fast_draw_box) || Meets(name, fast_draw_box);
  if (draw) {
    bool started = false;
    if (justSelect) {
      Rect part = box;
      part.right = std::max(part.right, name.right);
      SectRect(&part, &area, &part);
      OffscreenWindowUtilsStart(&part, justSelect == 1, nullptr, 1, nullptr);
      started = true;
    }
    // An inactive window shows no selection, which is why ActivateGraphicLayout plots again.
    const bool hilite = obj->selected && layout_active;
    PlotIconInFamily('s', obj->icon, &icon, hilite ? 1 : 0);
    if (!obj->nameInEdit && obj->index != trash_item) {
      EraseRect(&name);
      TextFont(kNameFont);
      TextSize(kNameSize);
      MoveTo(static_cast<short>(x + 19), static_cast<short>(y + 11));
      Str255 text;
      StringToPString(obj->name, text);
      DrawString(text);
      // The pen state saved above does not cover the font, so it is set back by hand.
      TextFont(0);
      TextSize(12);
      if (hilite) {
        PenMode(patXor);
        DrawImage(0, 0, &name);
        PenNormal();
      }
    }
    if (started) OffscreenWindowUtilsEnd(1, nullptr, 1, nullptr);
  }
  SetPenState(&pen);
  // Tells whether the whole box lies inside the area, whether or not anything was drawn.
  return box.top >= area.top && box.left >= area.left && box.bottom <= area.bottom && box.right <= area.right;
}

void PlotLayoutItems(short selected) {
  if (graphic_suspend_redraw || !graphic || !layout) return;
  const Rect area = LayoutArea();
  OffscreenWindowUtilsStart(&area, selected != -2, nullptr, 1, nullptr);
  LockLayout();
  ForAll([](LayoutItem* obj, intptr_t) -> SInt32 { return PlotOneIcon(obj, 0); }, 0, selected, 1, 0);
  UnlockLayout();
  OffscreenWindowUtilsEnd(selected == -2, nullptr, 1, nullptr);
}

void UpdateTrashIcon(short draw) {
  if (!layout || trash_item < 0) return;
  LayoutItem* t = layout->at(trash_item);
  if (!t) return;
  // The count below fills the markers anew, and GraphicLayoutBackground compares them to find out
  // when the trash has changed.
  ReleaseVersionMarkers(&trash_vm);
  const SInt16 count = t->ref ? CountTokensWithVersions(t->ref, &trash_vm) : 0;
  t->icon = (SInt32(ApplicationResource) << 16) | (count ? 177 : 178);
  if (draw) PlotOneIcon(t, 2);
}

void UpdateGraphicItems(DialogPtr, short) {
  if (!graphic || !layout) return;
  LockLayout();
  // A redraw limited to a box leaves the separator alone.
  if (!(redraw_only_in_area && !EmptyRect(&fast_draw_box))) {
    Rect sep{};
    GetDItemRect(graphic, kLayoutSeparatorItem, &sep);
    MoveTo(sep.left, sep.top);
    DrawImage(sep.right, sep.top, nullptr);
  }
  PlotLayoutItems(-2);
  UnlockLayout();
}

namespace {

// The explode animation's state, only while it runs.
Rect e_icon{};
bool quit = false;
SndChannelPtr channel = nullptr;
Handle ph = nullptr;

// The effect of the off-screen redraw: the icon's picture, taken from the
// off-screen copy of the area, grows on the window in 30 steps. The copy
// is left as it was, so ending the redraw puts the area back.
void ExplodeEffect(const BitMap* window, const BitMap* offscreen, const Rect* area) {
  Rect r = e_icon;
  for (int step = 0; step < 30; step++) {
    // An eighth of the size is added on either side, cut to whole pixels: a width of 16 grows to
    // 20, 24 and then 30.
    const short dh = static_cast<short>((r.right - r.left) * 0.25 / 2);
    const short dv = static_cast<short>((r.bottom - r.top) * 0.25 / 2);
    r = Rect{SaturateCoordinate(SInt32(r.top) - dv), SaturateCoordinate(SInt32(r.left) - dh),
             SaturateCoordinate(SInt32(r.bottom) + dv), SaturateCoordinate(SInt32(r.right) + dh)};
    Rect c{};
    if (!SectRect(&r, area, &c)) break;
    // The part of the icon that the clipping left, in proportion.
    const double w = r.right - r.left, h = r.bottom - r.top;
    // When r is 32 wide and 8 are clipped at the left, 8 / 32 * 16 takes 4 pixels off the source,
    // so the picture is cut and not squeezed.
    const Rect src{static_cast<short>(e_icon.top + static_cast<short>((c.top - r.top) / h * 16)),
                   static_cast<short>(e_icon.left + static_cast<short>((c.left - r.left) / w * 16)),
                   static_cast<short>(e_icon.bottom - static_cast<short>((r.bottom - c.bottom) / h * 16)),
                   static_cast<short>(e_icon.right - static_cast<short>((r.right - c.right) / w * 16))};
    CopyBits(offscreen, window, &src, &c, srcCopy, nullptr);
    Delay(2, nullptr);
  }
}

// Blows one icon up over the layout area, then pops it.
SInt32 ExplodeIcon(LayoutItem* obj, intptr_t) {
  // Nothing here tells ForAll to stop, so after a key or click the remaining items just return.
  if (quit) return 0;
  const Rect area = LayoutArea();
  const short x = XPos(obj), y = YPos(obj);
  e_icon = Rect{y, x, static_cast<short>(y + 16), static_cast<short>(x + 16)};
  OffscreenWindowUtilsStart(&area, 1, nullptr, 1, ExplodeEffect);
  // Played asynchronously, so the sound does not hold up the animation.
  if (channel && ph) SndPlay(channel, reinterpret_cast<SndListHandle>(ph), true);
  OffscreenWindowUtilsEnd(0, nullptr, 1, nullptr);
  EraseRect(&e_icon);
  EventRecord event;
  quit = QuickCheckForAction() || Button() || EventAvail(keyDownMask | mDownMask, &event);
  if (!quit) Delay(120, nullptr);
  return 0;
}

}  // namespace

// Every icon in turn blows up with a pop, until a key or the mouse is
// pressed; everything is drawn again afterwards.
void BlowUpIcons() {
  if (!graphic || !layout) return;
  quit = false;
  HideCursor();
  ph = GetNamedResource('snd ', reinterpret_cast<const unsigned char*>("\x03Pop"));
  if (ph) HLock(ph);
  channel = nullptr;
  if (SndNewChannel(&channel, sampledSynth, 0, nullptr) != noErr) channel = nullptr;
  ForAll(ExplodeIcon, 0, -2, 1, 0);
  // Disposed with the sound cut off, before the handle it plays from is unlocked and released.
  if (channel) SndDisposeChannel(channel, true);
  channel = nullptr;
  if (ph) {
    HUnlock(ph);
    ReleaseResource(ph);
  }
  ph = nullptr;
  ShowCursor();
  const Rect area = LayoutArea();
  // Icons were erased on the way; the update event this causes draws them again.
  InvalRect(&area);
}
