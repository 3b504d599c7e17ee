// The style dialog's controls: the size menu, the pop-ups (shown and
// popped up), the custom items drawn by item 17's procedure, and the sample.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <cstdio>
#include <cstring>

#include "attributes/style/StyleEditor.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Pattern.h"
#include "platform/graphics/shapes/Polygon.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "toolkit/dialogs/DialogItems.h"

using sty::rec;

namespace {

// PopUp calls it just before a menu is tracked; null means no call.
style_test::PopUpHook popUpHook = nullptr;

Rect ItemRect(DialogPtr dial, short item) {
  Rect r{};
  GetDItemRect(dial, item, &r);
  return r;
}

// Mode setStyle enables every part, and any other mode enables only its own. Without a current
// record everything draws as disabled.
bool PartIs(short a) { return rec && (rec->dmode == setStyle || rec->dmode == a); }

// Greys what was just drawn in `r` when it is disabled.
void Dim(const Rect& r) {
  // The erase below is for shallow screens only: patBic with the grey pattern clears every second
  // pixel, so the drawing looks dimmed.
  if (sty::colorDeep) return;  // drawn grey already
  PenPat(&patterns::kGray);
  PenMode(patBic);
  PaintRect(&r);
  PenNormal();
}

// The counterpart of Dim: on a deep screen a disabled item is drawn in grey from the start,
// otherwise it is drawn in black and thinned out afterwards. A drawing routine therefore calls
// this first and Dim last, with the same `enabled`.
void SetDrawColor(bool enabled) {
  if (!enabled && sty::colorDeep) {
    const RGBColor grey{32768, 32768, 32768};
    RGBForeColor(&grey);
  } else {
    ForeColor(blackColor);
  }
}

void DrawLabel(DialogPtr dial, short item, bool enabled) {
  Rect r = ItemRect(dial, item);
  // The Dialog Manager hides an item by moving its rectangle 16384 to the right, so a left edge
  // this large marks a hidden item, which is not drawn.
  if (r.left > 8191) return;
  Str255 t;
  GetDItemText(dial, item, t);
  EraseRect(&r);
  SetDrawColor(enabled);
  MoveTo(r.left, static_cast<short>(r.bottom - 4));
  DrawString(t);
  ForeColor(blackColor);
  if (!enabled) Dim(r);
}

// A filled triangle pointing down, 12 wide and 6 high, with (left, top) as its upper left corner.
// It takes the current foreground colour, so SetDrawColor must come before it.
void DrawArrow(short left, short top) {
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
}

// A pop-up box sized to its menu, with its current item and arrow; the
// item's rectangle becomes the box.
void DrawPopUp(DialogPtr dial, MenuHandle menu, short item, short current, bool enabled) {
  if (!menu) return;
  Rect r = ItemRect(dial, item);
  if (r.left > 8191) return;
  EraseRect(&r);
  // menuWidth is valid only after this call, and it can change with the item texts, so it is
  // measured at each drawing.
  CalcMenuSize(menu);
  const short menuWidth = (**menu).menuWidth;
  r.bottom = static_cast<short>(r.top + 20);
  // The extra 14 make room around the text: a menu 120 wide at left 90 gives a right edge of 224.
  // A menu wider than 200 ends at the fixed coordinate 260 instead.
  r.right = menuWidth > 200 ? 260 : static_cast<short>(r.left + menuWidth + 14);
  // Stored so that clicks are matched against the box as drawn; StyPopUpMenu also pads its menu to
  // this width.
  SetDItemRect(dial, item, &r);
  SetDrawColor(enabled);
  // One pixel is left free at the right and the bottom for the two shadow lines, which start one
  // pixel in from the corners.
  Rect frame{r.top, r.left, static_cast<short>(r.bottom - 1), static_cast<short>(r.right - 1)};
  FrameRect(&frame);
  MoveTo(static_cast<short>(frame.left + 1), frame.bottom);
  LineTo(frame.right, frame.bottom);
  LineTo(frame.right, static_cast<short>(frame.top + 1));
  Str255 text = {0};
  // An item number outside the menu leaves the text empty, so only the box and its arrow appear.
  if (current >= 1 && current <= CountMenuItems(menu)) GetMenuItemText(menu, current, text);
  MoveTo(static_cast<short>(r.left + 15), static_cast<short>(r.bottom - 5));
  DrawString(text);
  DrawArrow(static_cast<short>(r.right - 17), static_cast<short>(r.top + 7));
  ForeColor(blackColor);
  if (!enabled) Dim(r);
}

// The same shadowed box as a pop-up's, but the item keeps its own rectangle and shows no text.
void DrawSizeArrow(DialogPtr dial, bool enabled) {
  Rect r = ItemRect(dial, kStySizeArrow);
  if (r.left > 8191) return;
  EraseRect(&r);
  SetDrawColor(enabled);
  Rect frame{r.top, r.left, static_cast<short>(r.bottom - 1), static_cast<short>(r.right - 1)};
  FrameRect(&frame);
  MoveTo(static_cast<short>(frame.left + 1), frame.bottom);
  LineTo(frame.right, frame.bottom);
  LineTo(frame.right, static_cast<short>(frame.top + 1));
  // Centres the arrow, less one pixel for the shadow column: a box 20 wide puts it (20 - 12) / 2 -
  // 1 = 3 from the left.
  DrawArrow(static_cast<short>(r.left + (r.right - r.left - 12) / 2 - 1), static_cast<short>(r.top + 7));
  ForeColor(blackColor);
  if (!enabled) Dim(r);
}

bool SameText(const std::string& a, const std::string& b) {
  // Case matters, accents do not: compare the Mac Roman letters by their base.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // A difference is tolerated only between two bytes of 128 and up. Digits must match exactly,
    // so "12" and "14" differ at the second byte.
    if (x != y && (x < 128 || y < 128)) return false;
  }
  return true;
}

std::string ItemString(MenuHandle menu, short item) {
  Str255 s;
  GetMenuItemText(menu, item, s);
  return PStringToString(s);
}

// The menu is in the menu list only while it pops up; a menu of the same
// ID that another editor has put there is left alone.
SInt32 PopUp(MenuHandle menu, Point where, short current) {
  // Asked before inserting, because the same answer decides below whether the menu is taken out
  // again.
  const bool listed = GetMenuHandle(GetMenuID(menu)) != nullptr;
  if (!listed) InsertMenu(menu, hierMenu);
  if (popUpHook) popUpHook(menu, current);
  // The result holds the menu ID in its high word and the item in its low word; it is 0 when
  // nothing was chosen.
  const SInt32 chosen = PopUpMenuSelect(menu, where.v, where.h, current);
  if (!listed) DeleteMenu(GetMenuID(menu));
  return chosen;
}

// Pop-up menus are placed in global coordinates, and LocalToGlobal converts from the current port,
// so the dialog has to be current for the conversion.
Point GlobalCorner(DialogPtr dial, short item) {
  const Rect r = ItemRect(dial, item);
  Point p{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)};
  PortSwitch port(dial);
  LocalToGlobal(&p);
  return p;
}

}  // namespace

// Turns the chosen item of the font menu into a font number and rebuilds the size menu for that
// font. It must run whenever whichFont changes, since DrawSample uses the number and
// StyTextPopUpMenu the menu.
void FillInSizes(DialogPtr) {
  if (!rec) return;
  const std::string name = sty::fonts ? ItemString(sty::fonts, rec->style.whichFont) : "";
  Str255 p;
  StringToPString(name, p);
  // Stays 0, the system font, when there is no font menu or the item has no name.
  rec->style.font = 0;
  if (!name.empty()) GetFNum(p, &rec->style.font);
  if (sty::sizes) DisposeMenu(sty::sizes);
  Str255 title;
  StringToPString("Size", title);
  sty::sizes = NewMenu(kSizesMenuID, title);
  if (!sty::sizes) return;
  for (const short* s = sty::standardSizes; *s; ++s) {
    // AppendMenu reads "<O" as the outline style: "12<O" becomes an outlined item "12", which
    // marks a size the font really has.
    char text[16];
    std::snprintf(text, sizeof text, "%hd%s", *s, RealFont(rec->style.font, *s) ? "<O" : "");
    StringToPString(text, p);
    AppendMenu(sty::sizes, p);
  }
}

// Pops up the size menu with the dialog's present size checked. A choice goes into the size text
// and returns 1, and HitItem then reads the text as if it had been typed. The menu is changed only
// for the time it is up.
short StyTextPopUpMenu(DialogPtr dial) {
  if (!rec || !sty::sizes) return 0;
  Str255 t;
  GetDItemText(dial, kStySizeText, t);
  const std::string current = PStringToString(t);
  short found = 0;
  for (short i = 1; i <= CountMenuItems(sty::sizes) && !found; ++i)
    if (SameText(ItemString(sty::sizes, i), current)) found = i;
  if (found) {
    CheckMenuItem(sty::sizes, found, true);
  } else {
    // The text goes in as it stands: what the user typed is not menu syntax.
    InsertMenuItemText(sty::sizes, t, 0);
    const short size = static_cast<short>(std::atoi(current.c_str()));
    if (size > 0 && RealFont(rec->style.font, size)) SetItemStyle(sty::sizes, 1, outline);
    Str255 line;
    StringToPString("-", line);
    // A typed 13 now gives "13", a divider, then 9 as item 3.
    InsertMenuItem(sty::sizes, line, 1);
    CheckMenuItem(sty::sizes, 1, true);
  }
  const SInt32 chosen = PopUp(sty::sizes, GlobalCorner(dial, kStySizeArrow), found ? found : 1);
  const short item = static_cast<short>(chosen & 0xFFFF);
  short answered = 0;
  if (chosen && item > 0) {
    // Read before the temporary items are removed, which would shift the item numbers.
    const std::string text = ItemString(sty::sizes, item);
    if (text != current) {
      Str255 p;
      StringToPString(text, p);
      SetDItemText(dial, kStySizeText, p);
    }
    SelectDialogItemText(dial, kStySizeText, 0, 32767);
    answered = 1;
  }
  if (found) {
    CheckMenuItem(sty::sizes, found, false);
  } else {
    // The second call removes the divider, which has moved up to first place.
    DeleteMenuItem(sty::sizes, 1);
    DeleteMenuItem(sty::sizes, 1);
  }
  return answered;
}

// Returns the chosen item, or 0 for none. The first item is padded with spaces while the menu is
// up, so that the menu comes out about as wide as its box.
short StyPopUpMenu(DialogPtr dial, MenuHandle menu, short item, short current) {
  if (!menu || current < 0) return 0;
  Str255 first;
  GetMenuItemText(menu, 1, first);
  const Rect r = ItemRect(dial, item);
  Str255 padded;
  std::memcpy(padded, first, first[0] + 1u);
  {
    PortSwitch port(dial);
    TextFont(systemFont);
    TextSize(12);
    // A box 134 wide gives a goal of 107. The padding also stops at 255 characters, the limit of a
    // Pascal string.
    const short goal = static_cast<short>(r.right - r.left - 27);
    while (padded[0] < 255 && StringWidth(padded) < goal) padded[++padded[0]] = ' ';
  }
  SetMenuItemText(menu, 1, padded);
  const SInt32 chosen = PopUp(menu, GlobalCorner(dial, item), current);
  SetMenuItemText(menu, 1, first);
  return chosen ? static_cast<short>(chosen & 0xFFFF) : 0;
}

// Brings the dialog's controls in line with the current record, after the script has been read. It
// draws no custom items; UpdateStyleDialog does that.
void SetControlPositions(DialogPtr dial) {
  if (!rec) return;
  FillInSizes(dial);
  char size[16];
  std::snprintf(size, sizeof size, "%hd", rec->style.size);
  Str255 p;
  StringToPString(size, p);
  SetDItemText(dial, kStySizeText, p);
  SelectDialogItemText(dial, kStySizeText, 0, 32767);
  for (short i = kStyFirstFace; i <= kStyLastFace; ++i) {
    // Must stay in the same order as kFaceBits in StyleEditor.cpp, by which HitItem toggles the
    // boxes.
    static constexpr short kBits[8] = {0x20, 0x01, 0x02, 0x04, 0x08, 0x10, 0x40, 0x80};
    SetDItemValue(dial, i, (rec->style.face & kBits[i - kStyFirstFace]) ? 1 : 0);
  }
  EnableDItem(dial, kStyInvert, 0);
}

void UpdateStyleDialog(DialogPtr dial, int16_t) {
  AttribsRec* r = StyleRecOf(dial);
  if (!r) return;
  // Several style windows can be open, so the shared record is set to this dialog's own before
  // PartIs reads it.
  rec = r;
  PortSwitch port(dial);
  TextFont(systemFont);
  TextFace(normal);
  TextSize(12);
  DrawLabel(dial, kStyColorLabel, PartIs(setColor));
  DrawLabel(dial, kStyModeLabel, PartIs(setMode));
  DrawPopUp(dial, sty::fonts, kStyFontPopUp, r->style.whichFont, PartIs(setFont));
  // Modes count from 0 and menu items from 1, so srcOr (1) shows item 2.
  DrawPopUp(dial, sty::modes, kStyModePopUp, static_cast<short>(r->style.mode + 1), PartIs(setMode));
  DrawPopUp(dial, sty::colors, kStyColorPopUp, r->style.colorItem, PartIs(setColor));
  DrawSizeArrow(dial, PartIs(setSize));
  OutlineDefault(dial);
  DrawSample(dial);
  TextFont(systemFont);
  TextFace(normal);
  TextSize(12);
  ForeColor(blackColor);
}

void DrawSample(DialogPtr dial) {
  AttribsRec* r = StyleRecOf(dial);
  if (!r) return;
  const StimulusStyle& s = r->style;
  PortSwitch port(dial);
  Rect box = ItemRect(dial, kStySample);
  ForeColor(blackColor);
  FrameRect(&box);
  InsetRect(&box, 1, 1);
  EraseRect(&box);
  // Keeps a large sample inside its frame.
  ClipRect(&box);
  TextFont(s.font);
  // Bit 0x80 is not a QuickDraw face; it stands for inversion, which is applied after the text is
  // drawn.
  TextFace(static_cast<StyleParameter>(s.face & 0x7F));
  TextSize(s.size);
  TextMode(s.mode);
  if (sty::colorOK)
    RGBForeColor(&s.color);
  else
    ForeColor(blackColor);
  const short width = static_cast<short>(box.right - box.left);
  const short height = static_cast<short>(box.bottom - box.top);
  const short textWidth = StringWidth(s.sample);
  // Centred across, with the baseline raised by about a sixth of the size for descenders: 40 high
  // at size 24 puts it 8 + 4 = 12 above the bottom.
  MoveTo(static_cast<short>(box.left + (width - textWidth) / 2),
         static_cast<short>(box.bottom - (height - s.size) / 2 - s.size / 6));
  DrawString(s.sample);
  if (s.face & 0x80) InvertRect(&box);
  // The dialog's other items draw in the same port, so its clipping and text settings must not
  // stay as the sample left them.
  Rect all = dial->portRect;
  ClipRect(&all);
  TextFont(systemFont);
  TextFace(normal);
  TextSize(12);
  TextMode(srcOr);
  ForeColor(blackColor);
}

namespace style_test {
void SetPopUpHook(PopUpHook hook) { popUpHook = hook; }
}  // namespace style_test
