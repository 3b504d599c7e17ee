// Pop-up menus in dialog items: sizing, drawing and choosing.
#include "toolkit/drawing/PopUpMenus.h"

#include <algorithm>

#include "platform/dialogs/Dialog.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/port/TextTypes.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Polygon.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "toolkit/drawing/ColorDepth.h"

namespace {

constexpr short kPopUpHeight = 19;
constexpr short kMarkAllowance = 11;
constexpr short kTextPadding = 18;
constexpr short kFrameExtra = 23;
// Bounds the padding loop in ClickPopUpMenu, which thus ends even if the menu never reaches the
// wanted width.
constexpr short kLongestWidenedItem = 127;
constexpr RGBColor kFrameGrey{0x8000, 0x8000, 0x8000};
constexpr RGBColor kArrowGrey{0x7FA6, 0x7FA6, 0x7FA6};

Rect ItemRect(DialogPtr dial, short which) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect r{};
  GetDialogItem(dial, which, &type, &h, &r);
  return r;
}

short MarkAllowance(MenuHandle menu, short item) {
  SInt16 mark = 0;
  GetItemMark(menu, item, &mark);
  return mark ? kMarkAllowance : 0;
}

// Draws with `color` as the foreground, the previous one put back.
template <typename Draw>
void InColor(const RGBColor& color, Draw draw) {
  RGBColor previous;
  GetForeColor(&previous);
  RGBForeColor(&color);
  draw();
  RGBForeColor(&previous);
}

}  // namespace

// Measures in the port's present font and size, so the caller sets those first. It leaves the
// port's face changed, to the style of item `current` when that is in range, and DrawPopUpMenu
// relies on this when it draws the item's text.
void SetUpPopUpMenu(DialogPtr dial, MenuHandle menu, short which, short current) {
  if (!dial || !menu) return;
  PortSwitch scope(dial);
  int16_t type = 0;
  Handle h = nullptr;
  Rect r{};
  GetDialogItem(dial, which, &type, &h, &r);
  r.bottom = static_cast<short>(r.top + kPopUpHeight);

  Str255 text = {0};
  Style faceSet = qd.thePort->txFace;
  short widest = 0;
  const short count = CountMenuItems(menu);
  // Counting down ends on item 1, so `text` and the port's face are that item's when the padding
  // below measures it.
  for (short i = count; i >= 1; --i) {
    GetMenuItemText(menu, i, text);
    Style style = normal;
    GetItemStyle(menu, i, &style);
    if (style != faceSet) {
      TextFace(style);
      faceSet = style;
    }
    widest = std::max<short>(widest, static_cast<short>(StringWidth(text) + MarkAllowance(menu, i)));
  }
  // Item 1's text, padded to the widest item and room for the arrow.
  const short allowance = count > 0 ? MarkAllowance(menu, 1) : 0;
  // With a widest item of 100 pixels, spaces are added until text and mark allowance reach at
  // least 118. If item 1 has a mark, its text stops near 107 and the box becomes about 107 + 23 =
  // 130 wide. An empty menu starts from no text and is padded to 18 pixels.
  if (count == 0) text[0] = 0;
  while (text[0] < 255 && StringWidth(text) + allowance < widest + kTextPadding) text[++text[0]] = ' ';
  r.right = static_cast<short>(r.left + StringWidth(text) + kFrameExtra);
  // Stored in the dialog, so that later reads of the item, for drawing or a click, get the fitted
  // box.
  SetDialogItem(dial, which, type, h, &r);

  if (current >= 1 && current <= count) {
    Style style = normal;
    GetItemStyle(menu, current, &style);
    TextFace(style);
  }
}

void DrawPopUpMenu(DialogPtr dial, MenuHandle menu, short which, short current) {
  if (!dial || !menu) return;
  PortSwitch scope(dial);
  GrafPtr port = qd.thePort;
  const short font = port->txFont, size = port->txSize;
  const Style face = port->txFace;
  // Set before SetUpPopUpMenu runs, because its widths depend on the port's font and size.
  TextFont(0);
  TextSize(12);
  TextFace(normal);

  // A negative `current` asks for the dimmed look of item -current: -3 draws item 3 greyed.
  const bool dimmed = current < 0;
  short realGrey = 0;
  if (dimmed) {
    current = static_cast<short>(-current);
    realGrey = SetColorGrayForBox(nullptr);
    if (!realGrey) PenNormal();
  }

  // The old box is erased before it is resized; otherwise a wider earlier box would leave its
  // right end on the screen.
  const Rect old = ItemRect(dial, which);
  EraseRect(&old);
  SetUpPopUpMenu(dial, menu, which, current);
  Rect r = ItemRect(dial, which);
  // Leaves a pixel for the shadow. With an item right edge of 150, r.right is 149, the frame's
  // last column is 148 and the shadow line runs down column 149.
  --r.right;
  --r.bottom;

  // InColor puts the foreground back afterwards, so a grey set for the dimmed look still applies
  // to the text below.
  InColor(kFrameGrey, [&] { FrameRect(&r); });
  InColor(kFrameGrey, [&] {
    MoveTo(static_cast<short>(r.left + 2), r.bottom);
    LineTo(r.right, r.bottom);
    LineTo(r.right, static_cast<short>(r.top + 2));
  });

  Str255 text = {0};
  // An item number out of range leaves the text empty, and the box is drawn with its arrow alone.
  if (current >= 1 && current <= CountMenuItems(menu)) GetMenuItemText(menu, current, text);
  MoveTo(static_cast<short>(r.left + 15), static_cast<short>(r.bottom - 5));
  DrawString(text);

  InColor(kArrowGrey, [&] {
    // The triangle is 12 pixels wide and 6 high, pointing down, with its right corner 5 pixels
    // inside r.right.
    const short left = static_cast<short>(r.right - 17), top = static_cast<short>(r.top + 7);
    PolyHandle arrow = OpenPoly();
    MoveTo(left, top);
    LineTo(static_cast<short>(left + 12), top);
    LineTo(static_cast<short>(left + 6), static_cast<short>(top + 6));
    LineTo(left, top);
    ClosePoly();
    if (arrow) {
      PaintPoly(arrow);
      KillPoly(arrow);
    }
  });

  // With a real grey the text is already dimmed and just the foreground needs resetting. Without
  // one, the dark grey pattern in patBic clears part of the pixels already drawn, in a box
  // slightly larger than the frame.
  if (dimmed && realGrey) {
    ForeColor(blackColor);
  } else if (dimmed) {
    Rect wide = r;
    InsetRect(&wide, -2, -1);
    PenPat(&patterns::kDkGray);
    PenMode(patBic);
    PaintRect(&wide);
    PenNormal();
  }
  TextFont(font);
  TextSize(size);
  TextFace(face);
}

// Answers 0 for a dimmed pop-up, whose `current` is negative, and for an empty menu.
SInt32 ClickPopUpMenu(DialogPtr dial, MenuHandle menu, short which, short flag, short current) {
  if (!dial || !menu || current < 0 || CountMenuItems(menu) == 0) return 0;
  PortSwitch scope(dial);
  const Rect r = ItemRect(dial, which);
  const short target = static_cast<short>(r.right - r.left - 3);
  Str255 first;
  GetMenuItemText(menu, 1, first);
  Str255 widened;
  std::copy(first, first + first[0] + 1, widened);
  CalcMenuSize(menu);
  // Spaces added to item 1 widen the menu towards the box's width. menuWidth changes only when
  // CalcMenuSize runs, hence the call after each space.
  while ((**menu).menuWidth < target && widened[0] < kLongestWidenedItem) {
    widened[++widened[0]] = ' ';
    SetMenuItemText(menu, 1, widened);
    CalcMenuSize(menu);
  }
  // One pixel inside the frame, turned into global coordinates as PopUpMenuSelect expects; the
  // port switched to above must be the dialog's for this.
  Point at{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)};
  LocalToGlobal(&at);
  SInt32 choice = PopUpMenuSelect(menu, at.v, at.h, current);
  if (!choice && flag == kHierarchicalPopUp) choice = MenuHierChoice();
  // The padding must come off again, or FindInMenu would no longer match item 1. The menu's width
  // stays as widened until the next CalcMenuSize.
  SetMenuItemText(menu, 1, first);
  return choice;
}

// Answers the number of the first match, counted from 1, or 0 for none.
SInt16 FindInMenu(MenuHandle menu, ConstStr255Param item) {
  if (!menu || !item) return 0;
  const SInt16 count = CountMenuItems(menu);
  for (SInt16 i = 1; i <= count; ++i) {
    Str255 text;
    GetMenuItemText(menu, i, text);
    // Both flags false: case and diacritical marks are ignored, so "Cafe" finds "CAFE".
    if (EqualString(text, item, false, false)) return i;
  }
  return 0;
}
