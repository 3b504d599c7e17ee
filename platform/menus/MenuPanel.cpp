// Menu panels: the size of a menu, where its items lie, and the panel
// drawn over the screen (frame, shadow, items with marks, icons, key
// equivalents and submenu arrows) with the pixels it covers put back when
// it closes.
#include <algorithm>
#include <cstring>

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/icons/Icons.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/menus/MenuInternal.h"
#include "platform/resources/Resources.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"

using namespace menus_internal;

namespace {

constexpr SInt16 kMinItemHeight = 16;
constexpr SInt16 kTextLeft = 14;    // room for the mark
// DrawItem puts the glyph 28 pixels and the key 15 pixels left of the item's right edge, so a
// change here moves both.
constexpr SInt16 kKeyRoom = 30;     // Command glyph and the key
constexpr SInt16 kArrowRoom = 22;   // submenu arrow
constexpr SInt16 kRightMargin = 8;
constexpr SInt16 kLargeIcon = 32;
constexpr SInt16 kSmallIcon = 16;

const RGBColor kBlack{0, 0, 0};
const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
const RGBColor kGray{0x8888, 0x8888, 0x8888};

// The key byte doubles as a marker: these two values ask for a small icon instead of naming a
// Command key.
bool SmallIcon(const MenuItemRecord& item) {
  return item.keyEquivalent == kMenuNarrowIconCmd || item.keyEquivalent == kMenuSmallIconCmd;
}

SInt16 IconSize(const MenuItemRecord& item) {
  // With kMenuScriptCmd in the key byte, the icon field is not taken as an icon number.
  if (item.icon == 0 || item.divider || item.keyEquivalent == kMenuScriptCmd) return 0;
  return SmallIcon(item) ? kSmallIcon : kLargeIcon;
}

// Whether the key byte is a Command key rather than a special marker.
bool HasKey(const MenuItemRecord& item) {
  return item.keyEquivalent > 0x20 && !item.divider;
}

SInt16 ItemText(const MenuItemRecord& item) {
  return static_cast<SInt16>(std::min<size_t>(item.text.size(), 255));
}

// Reads the current port's font, so MenuPort must be current with the plain face set.
FontInfo SystemFontInfo() {
  FontInfo info{};
  GetFontInfo(&info);
  return info;
}

// The Command glyph: four loops round a square, 9 pixels across.
void DrawCommandGlyph(SInt16 h, SInt16 v) {
  // Corner loops of 3 pixels and a middle square from 2 to 7, which shares one corner pixel with
  // each loop.
  Rect loops[] = {{0, 0, 3, 3}, {0, 6, 3, 9}, {6, 0, 9, 3}, {6, 6, 9, 9}, {2, 2, 7, 7}};
  for (Rect r : loops) {
    OffsetRect(&r, h, v);
    FrameRect(&r);
  }
}

void DrawCheck(SInt16 h, SInt16 baseline) {
  // Two passes one row apart make the stroke two pixels thick.
  for (SInt16 dv = 0; dv < 2; ++dv) {
    MoveTo(h, static_cast<SInt16>(baseline - 4 + dv));
    LineTo(static_cast<SInt16>(h + 3), static_cast<SInt16>(baseline - 1 + dv));
    LineTo(static_cast<SInt16>(h + 8), static_cast<SInt16>(baseline - 9 + dv));
  }
}

void DrawDiamond(SInt16 h, SInt16 baseline) {
  // Fills the diamond from both sides inward, in columns 1, 3, 5, 7 and 9 pixels tall; at i = 4
  // both sides meet in the middle column.
  for (SInt16 i = 0; i <= 4; ++i) {
    MoveTo(static_cast<SInt16>(h + i), static_cast<SInt16>(baseline - 5 - i));
    LineTo(static_cast<SInt16>(h + i), static_cast<SInt16>(baseline - 5 + i));
    MoveTo(static_cast<SInt16>(h + 8 - i), static_cast<SInt16>(baseline - 5 - i));
    LineTo(static_cast<SInt16>(h + 8 - i), static_cast<SInt16>(baseline - 5 + i));
  }
}

void DrawArrow(SInt16 h, SInt16 midV) {
  // Columns of 9, 7, 5, 3 and 1 pixels make a solid triangle pointing right.
  for (SInt16 i = 0; i < 5; ++i) {
    MoveTo(static_cast<SInt16>(h + i), static_cast<SInt16>(midV - 4 + i));
    LineTo(static_cast<SInt16>(h + i), static_cast<SInt16>(midV + 4 - i));
  }
}

}  // namespace

// Stores the size in the menu's record, where the Panel constructor reads it. An item with text 60
// wide and a Command key needs 14 + 60 + 8 + 30 = 112 pixels; a small icon adds 20. The widest
// item sets the width, and dividers add height only.
void CalcMenuSize(MenuHandle menu) {
  MenuInfo* m = Rec(menu);
  if (!m) return;
  PortSwitch keep;
  MenuPort();
  int width = 0;
  int height = 0;
  for (const MenuItemRecord& item : m->items) {
    height += ItemHeight(item);
    if (item.divider) continue;
    // Measured in the item's own style, as DrawItem draws it, since styled text may be wider.
    TextFace(item.style);
    int w = kTextLeft + TextWidth(item.text.data(), 0, ItemText(item)) + kRightMargin;
    if (SInt16 icon = IconSize(item)) w += icon + 4;
    if (item.keyEquivalent == hMenuCmd) {
      w += kArrowRoom;
    } else if (HasKey(item)) {
      w += kKeyRoom;
    }
    width = std::max(width, w);
  }
  TextFace(normal);
  (*menu)->menuWidth = static_cast<SInt16>(std::min(width, 0x3FFF));
  (*menu)->menuHeight = static_cast<SInt16>(std::min(height, 0x3FFF));
}

namespace menus_internal {

// 16 pixels without an icon, 20 with a small one and 36 with a large one. Layout, drawing and hit
// testing all go through this, so they agree.
SInt16 ItemHeight(const MenuItemRecord& item) {
  SInt16 h = kMinItemHeight;
  if (SInt16 icon = IconSize(item)) h = std::max<SInt16>(h, static_cast<SInt16>(icon + 4));
  return h;
}

// Adds up the heights before the item: with a top of 20 and heights 16, 36 and 16, item 3 starts
// at 72. An item past the end gives the bottom of the last one.
SInt16 ItemTop(MenuHandle menu, SInt16 item, SInt16 top) {
  MenuInfo* m = Rec(menu);
  int v = top;
  for (SInt16 i = 1; m && i < item && static_cast<size_t>(i) <= m->items.size(); ++i)
    v += ItemHeight(m->items[static_cast<size_t>(i) - 1]);
  return static_cast<SInt16>(std::clamp(v, -0x3FFF, 0x3FFF));
}

Rect ItemRect(MenuHandle menu, SInt16 item, const Rect& content) {
  const MenuItemRecord* rec = ItemOf(menu, item);
  SInt16 top = ItemTop(menu, item, content.top);
  // An item that doesn't exist gives a rectangle of no height.
  SInt16 h = rec ? ItemHeight(*rec) : 0;
  return Rect{top, content.left, static_cast<SInt16>(top + h), content.right};
}

SInt16 ItemAt(MenuHandle menu, const Rect& content, Point pt) {
  MenuInfo* m = Rec(menu);
  if (!m || !PtInRect(pt, &content)) return 0;
  int v = content.top;
  for (size_t i = 0; i < m->items.size(); ++i) {
    int next = v + ItemHeight(m->items[i]);
    // The upper edge belongs to the item and the lower one to the next: with the content at 20 and
    // items 16 high, row 36 is item 2.
    if (pt.v >= v && pt.v < next) return static_cast<SInt16>(i + 1);
    v = next;
  }
  return 0;
}

Panel::Panel(MenuHandle menu, Point topLeft) : menu_(menu) {
  // Must come first, as the placement below uses the menu's width and height.
  CalcMenuSize(menu);
  PortSwitch keep;
  MenuPort();
  MenuInfo& m = **menu;
  Rect screen = ScreenRect();
  // The extra row is for the frame: below a 20-pixel bar on a screen starting at 0, items start at
  // 21 and the frame is on row 20.
  SInt16 minTop = static_cast<SInt16>(screen.top + GetMBarHeight() + 1);
  // Kept on the screen with room for the frame and shadow.
  int left = std::clamp<int>(topLeft.h, screen.left + 1, std::max<int>(screen.left + 1, screen.right - 2 - m.menuWidth));
  const int lowest = screen.bottom - 2;  // room for the frame and shadow
  // On a screen 768 high a 100-pixel menu asked for at 700 moves up to 666. The inner max keeps
  // the upper bound from falling below the lower one, which std::clamp does not allow.
  int top = std::clamp<int>(topLeft.v, minTop, std::max<int>(minTop, lowest - m.menuHeight));
  const int right = std::min(left + m.menuWidth, 0x3FFF);
  if (top + m.menuHeight <= lowest) {
    content_ = Rect{static_cast<SInt16>(top), static_cast<SInt16>(left),
                    static_cast<SInt16>(top + m.menuHeight), static_cast<SInt16>(right)};
    view_ = content_;
  } else {
    // Taller than the screen: the view takes all of it, and the items
    // start where they were asked for as far as the view stays full (a
    // pop-up keeps its current item under the mouse).
    view_ = Rect{minTop, static_cast<SInt16>(left), static_cast<SInt16>(std::max<int>(minTop, lowest)),
                 static_cast<SInt16>(right)};
    // With a view from 21 to 766 and 1000 pixels of items, the items may start anywhere from -234
    // to 21, so neither end leaves blank space in the view.
    int itemsTop = std::clamp<int>(topLeft.v, view_.bottom - m.menuHeight, view_.top);
    content_ = Rect{static_cast<SInt16>(std::max(itemsTop, -0x3FFF)), static_cast<SInt16>(left),
                    static_cast<SInt16>(std::min(itemsTop + m.menuHeight, 0x3FFF)), static_cast<SInt16>(right)};
  }
  Rect frame = view_;
  InsetRect(&frame, -1, -1);
  Rect withShadow{frame.top, frame.left, static_cast<SInt16>(frame.bottom + 1),
                  static_cast<SInt16>(frame.right + 1)};
  // Cutting this to the screen keeps the rows and bytes copied below inside the screen's pixels.
  SectRect(&withShadow, &screen, &covered_);

  // Keep the covered pixels, whole bytes of each row.
  GDHandle gd = GetMainDevice();
  PixMapHandle pm = gd ? (**gd).gdPMap : nullptr;
  if (pm && (**pm).baseAddr && !EmptyRect(&covered_)) {
    const PixMap& px = **pm;
    // The top bits of rowBytes are flags, not part of the length.
    size_t rowBytes = static_cast<size_t>(px.rowBytes & kRowBytesMask);
    // Rounded down here and up below, so pixels sharing a byte are kept whole. At 4 bits a pixel,
    // columns 5 to 9 take bytes 2 up to 5.
    size_t from = static_cast<size_t>(covered_.left - px.bounds.left) * px.pixelSize / 8;
    size_t to = (static_cast<size_t>(covered_.right - px.bounds.left) * px.pixelSize + 7) / 8;
    // Rows are packed end to end and copied before any drawing. The destructor walks covered_ the
    // same way, so that rectangle must not change while the panel is open.
    for (SInt16 v = covered_.top; v < covered_.bottom; ++v) {
      const UInt8* row = reinterpret_cast<const UInt8*>(px.baseAddr) +
                         static_cast<size_t>(v - px.bounds.top) * rowBytes;
      saved_.insert(saved_.end(), row + from, row + to);
    }
  }

  RGBForeColor(&kBlack);
  FrameRect(&frame);
  // frame.bottom and frame.right lie just outside the frame, so these lines form the shadow,
  // starting 2 pixels in from the corners.
  MoveTo(static_cast<SInt16>(frame.left + 2), frame.bottom);
  LineTo(frame.right, frame.bottom);
  LineTo(frame.right, static_cast<SInt16>(frame.top + 2));
  DrawAll();
  ShowRect(covered_);
}

Rect Panel::UpStrip() const {
  return Rect{view_.top, view_.left, static_cast<SInt16>(view_.top + kMenuArrowStrip), view_.right};
}

Rect Panel::DownStrip() const {
  return Rect{static_cast<SInt16>(view_.bottom - kMenuArrowStrip), view_.left, view_.bottom, view_.right};
}

// A strip takes room only while items are hidden on its side, so the area changes as content_
// scrolls.
Rect Panel::ItemsArea() const {
  Rect r = view_;
  if (CanScrollUp()) r.top = static_cast<SInt16>(r.top + kMenuArrowStrip);
  if (CanScrollDown()) r.bottom = static_cast<SInt16>(r.bottom - kMenuArrowStrip);
  // A view too short for both strips gives an empty area instead of an inverted one.
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

SInt16 Panel::ItemUnder(Point pt) const {
  Rect area = ItemsArea();
  // An item hidden behind an arrow strip can't be picked, though its rectangle reaches there.
  if (!PtInRect(pt, &area)) return 0;
  return ItemAt(menu_, content_, pt);
}

// Erases the view, draws the items shown and the arrows of the strips.
void Panel::DrawAll() {
  RGBForeColor(&kBlack);
  Rect all = view_;
  ClipRect(&all);
  EraseRect(&all);
  Rect area = ItemsArea();
  for (SInt16 i = 1; i <= CountMenuItems(menu_); ++i) {
    Rect box = ItemRect(menu_, i, content_);
    Rect shown;
    if (SectRect(&box, &area, &shown)) DrawItem(i, i == hilited_);
  }
  // DrawItem narrowed the clip to the items area; the arrows lie outside it.
  ClipRect(&all);
  const SInt16 mid = static_cast<SInt16>((view_.left + view_.right) / 2);
  // Solid triangles pointing the way the hidden items lie.
  auto triangle = [mid](SInt16 apex, int dir) {
    for (SInt16 i = 0; i < 5; ++i) {
      SInt16 v = static_cast<SInt16>(apex + dir * i);
      MoveTo(static_cast<SInt16>(mid - i), v);
      LineTo(static_cast<SInt16>(mid + i), v);
    }
  };
  if (CanScrollUp()) triangle(static_cast<SInt16>(view_.top + 5), 1);
  if (CanScrollDown()) triangle(static_cast<SInt16>(view_.bottom - 6), -1);
  Rect wide{-0x3FFF, -0x3FFF, 0x3FFF, 0x3FFF};
  ClipRect(&wide);
}

// The last step is shortened to what is left: with content ending at 776 and the view at 766, a
// step down moves 10 pixels instead of 16.
void Panel::Scroll(int steps) {
  // Down moves the items up; never past either end.
  int by = steps * kMenuScrollStep;
  by = std::min(by, content_.bottom - view_.bottom);
  by = std::max(by, content_.top - view_.top);
  if (by == 0) return;
  OffsetRect(&content_, 0, static_cast<SInt16>(-by));
  // Other items now lie under the mouse; the tracker highlights again once it is off the strip.
  hilited_ = 0;
  PortSwitch keep;
  MenuPort();
  DrawAll();
  ShowRect(view_);
}

bool Panel::ScrollAt(Point pt) {
  Rect up = UpStrip(), down = DownStrip();
  int dir = 0;
  if (CanScrollUp() && PtInRect(pt, &up)) dir = -1;
  else if (CanScrollDown() && PtInRect(pt, &down)) dir = 1;
  if (!dir) {
    scrolling_ = false;
    return false;
  }
  const UInt32 now = TickCount();
  if (!scrolling_) {
    scrolling_ = true;
    lastScroll_ = now;
    Scroll(dir);
    return true;
  }
  // Unsigned subtraction stays right when the tick count wraps.
  const UInt32 steps = (now - lastScroll_) / kMenuScrollTicks;
  if (steps > 0) {
    // Advances by whole steps only, so the remainder counts towards the next one: after 10 ticks
    // it scrolls 2 steps and carries 2 ticks over.
    lastScroll_ += steps * kMenuScrollTicks;
    Scroll(dir * static_cast<int>(std::min<UInt32>(steps, 0x3FFF)));
  }
  return true;
}

// Puts back the pixels as they were when the panel opened, so overlapping panels must close newest
// first, as the tracker's CloseFrom does.
Panel::~Panel() {
  GDHandle gd = GetMainDevice();
  PixMapHandle pm = gd ? (**gd).gdPMap : nullptr;
  if (!pm || !(**pm).baseAddr || saved_.empty()) return;
  const PixMap& px = **pm;
  size_t rowBytes = static_cast<size_t>(px.rowBytes & kRowBytesMask);
  size_t from = static_cast<size_t>(covered_.left - px.bounds.left) * px.pixelSize / 8;
  size_t to = (static_cast<size_t>(covered_.right - px.bounds.left) * px.pixelSize + 7) / 8;
  const UInt8* at = saved_.data();
  for (SInt16 v = covered_.top; v < covered_.bottom; ++v) {
    UInt8* row = reinterpret_cast<UInt8*>(px.baseAddr) + static_cast<size_t>(v - px.bounds.top) * rowBytes;
    std::memcpy(row + from, at, to - from);
    at += to - from;
  }
  ShowRect(covered_);
}

// Counts the one-pixel frame but not the shadow. On the frame itself ItemUnder gives 0.
bool Panel::Contains(Point pt) const {
  Rect frame = view_;
  InsetRect(&frame, -1, -1);
  return PtInRect(pt, &frame);
}

void Panel::Hilite(SInt16 item) {
  if (item == hilited_) return;
  PortSwitch keep;
  MenuPort();
  SInt16 before = hilited_;
  hilited_ = item;
  if (before) DrawItem(before, false);
  if (item) DrawItem(item, true);
  ShowRect(view_);
}

void Panel::DrawItem(SInt16 item, bool hilited) {
  const MenuItemRecord* rec = ItemOf(menu_, item);
  if (!rec) return;
  const MenuInfo& m = **menu_;
  Rect box = ItemRect(menu_, item, content_);
  Rect area = ItemsArea();
  // Keeps an item that is only partly in view from painting over the strips.
  ClipRect(&area);
  RGBForeColor(&kBlack);
  if (hilited) {
    PaintRect(&box);
  } else {
    EraseRect(&box);
  }
  if (rec->divider) {
    RGBForeColor(&kGray);
    SInt16 mid = static_cast<SInt16>((box.top + box.bottom) / 2);
    MoveTo(box.left, mid);
    LineTo(static_cast<SInt16>(box.right - 1), mid);
    RGBForeColor(&kBlack);
    return;
  }
  bool enabled = MenuEnabled(m) && ItemEnabled(m, item);
  RGBForeColor(hilited ? &kWhite : enabled ? &kBlack : &kGray);
  FontInfo info = SystemFontInfo();
  SInt16 icon = IconSize(*rec);
  SInt16 textH = static_cast<SInt16>(info.ascent + info.descent);
  // Centres the text's height in the row: with ascent 12 and descent 3, the baseline is 12 below
  // the top of a 16-pixel item and 22 below that of a 36-pixel one.
  SInt16 baseline =
      static_cast<SInt16>(box.top + (box.bottom - box.top - textH) / 2 + info.ascent);

  // For a hierarchical item the mark field holds the submenu's ID, not a character to draw.
  if (rec->keyEquivalent != hMenuCmd) {
    SInt16 markH = static_cast<SInt16>(box.left + 2);
    if (rec->mark == checkMark) {
      DrawCheck(markH, baseline);
    } else if (rec->mark == diamondMark) {
      DrawDiamond(markH, baseline);
    } else if (rec->mark >= 0x20) {
      MoveTo(markH, baseline);
      DrawChar(rec->mark);
    }
  }
  SInt16 textLeft = static_cast<SInt16>(box.left + kTextLeft);
  if (icon) {
    Rect iconBox{static_cast<SInt16>(box.top + 2), textLeft, static_cast<SInt16>(box.top + 2 + icon),
                 static_cast<SInt16>(textLeft + icon)};
    // Icon number 1 is 'ICON' resource 257. If it is missing the space stays blank, matching the
    // width CalcMenuSize allowed.
    if (Handle h = GetResource('ICON', static_cast<SInt16>(256 + rec->icon))) PlotIcon(&iconBox, h);
    textLeft = static_cast<SInt16>(textLeft + icon + 4);
  }
  TextFace(rec->style);
  MoveTo(textLeft, baseline);
  DrawText(rec->text.data(), 0, ItemText(*rec));
  // Back to plain before the key is drawn, and so that the next item's font measurements don't
  // pick up this style.
  TextFace(normal);
  if (rec->keyEquivalent == hMenuCmd) {
    DrawArrow(static_cast<SInt16>(box.right - 14), static_cast<SInt16>(baseline - 5));
  } else if (HasKey(*rec)) {
    DrawCommandGlyph(static_cast<SInt16>(box.right - kKeyRoom + 2), static_cast<SInt16>(baseline - 9));
    MoveTo(static_cast<SInt16>(box.right - kKeyRoom + 15), baseline);
    DrawChar(rec->keyEquivalent);
  }
  RGBForeColor(&kBlack);
}

}  // namespace menus_internal
