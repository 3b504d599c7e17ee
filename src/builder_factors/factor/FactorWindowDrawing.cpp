// The factor window's user items: the kind icon with the access pop-up,
// default outline, single-field type box and grow icon; the matrix frame;
// the column marks; the status pair.
#include <algorithm>
#include <cstring>
#include <string>

#include "builder_core/codecs/TimingCodecs.h"
#include "builder_core/values/StatusMenus.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "builder_factors/factor/FactorWindowLists.h"
#include "platform/graphics/port/Port.h"
#include "platform/system/Beep.h"
#include "foundations/messages/Messages.h"
#include "shell/startup/ShellGlobals.h"
#include "platform/menus/MenuBar.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/drawing/DrawingHelpers.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/WindowRedraw.h"

namespace {

using namespace factor_window;

Rect ItemRect(DialogPtr dial, short item) {
  Rect box{};
  GetDItemRect(dial, item, &box);
  return box;
}

void GrayFrame(const Rect& box) {
  RGBColor gray{0x8000, 0x8000, 0x8000}, black{0, 0, 0};
  RGBForeColor(&gray);
  FrameRect(&box);
  RGBForeColor(&black);
}

}  // namespace

// The weight frame is painted while portEdit is set, so CheckForFactorPortEdit sets that field and
// places the item before it draws the dialog, and EndFactorPortEdit clears it before its own
// redraw.
void DrawFactorStuff(DialogPtr dial, int16_t) {
  FactorWindowData* d = GetFactorWindowData(dial);
  if (!d) return;
  Str255 title{};
  if (MenuHandle menu = GetAccessTypeMenu()) GetMenuItemText(menu, d->levelAccessOrder, title);
  // The menu text is a Pascal string: title[0] holds its length and the characters start at
  // title[1]. Without a menu the zeroed title gives an empty text.
  DrawPullDownItem(dial, fw_Access, std::string(reinterpret_cast<const char*>(title + 1), title[0]).c_str());
  Rect icon = ItemRect(dial, fw_Stuff);
  icon.right = static_cast<short>(icon.left + 16);
  icon.bottom = static_cast<short>(icon.top + 16);
  // The icon number fills the low word; the UInt16 cast keeps a negative number from spreading its
  // sign over the high word.
  PlotSmallIcon((static_cast<SInt32>(ApplicationResource) << 16) | static_cast<UInt16>(d->icon), &icon);
  if (d->portEdit) {
    Rect frame = ItemRect(dial, fw_WeightFrame);
    EraseRect(&frame);
    FrameRect(&frame);
  }
  if (!d->fileSing) OutlineDefault(dial);
  if (d->single) {
    Rect box = ItemRect(dial, fw_SingleType);
    DrawSingleFieldType(&box, dial, 0);
  }
  DrawGrowIcon(dial);
}

// Item 0 asks for the frame alone. Other items also get the list's cells and, with more than a
// single field, the column marks.
void DrawLevelAttribMatrix(DialogPtr dial, int16_t item) {
  FactorWindowData* d = GetFactorWindowData(dial);
  if (!d) return;
  Rect frame = ItemRect(dial, fw_Matrix);
  // The frame stands one pixel outside the item, so the cells inside do not paint over it.
  InsetRect(&frame, -1, -1);
  GrayFrame(frame);
  if (item == 0 || !d->values) return;
  RgnHandle rgn = NewRgn();
  if (!rgn) {
    SysBeep(1);
    return;
  }
  // During an update visRgn is narrowed to the part that needs drawing, so LUpdate draws just the
  // cells touching it.
  CopyRgn(dial->visRgn, rgn);
  LUpdate(rgn, d->values);
  DisposeRgn(rgn);
  if (!d->single) DrawColumnMarks(dial, fw_ColumnMarks);
}

// Shows the status of the first selected matrix cell, searching from the top left. With no
// selection nothing is drawn.
void DrawFactorStatus(DialogPtr dial, int16_t) {
  FactorWindowData* d = GetFactorWindowData(dial);
  if (!d || !d->values) return;
  Cell c{0, 0};
  if (!LGetSelect(true, &c, d->values)) return;
  const std::string bytes = CellBytes(d->values, c);
  // The cell's first byte is its status; a cell without data counts as 2.
  const short status = bytes.empty() ? 2 : static_cast<unsigned char>(bytes[0]);
  LoadStatusMenu();
  Rect area = ItemRect(dial, fw_Status);
  area.right = static_cast<short>(area.right + 120);
  BeginWindowRedraw(&area, 0);
  DrawStatusMenuPair(dial, fw_Status, fw_Status2, status);
  EndWindowRedraw(0);
}

// With a negative `hilite` nothing is drawn: `box` is narrowed sideways to the area that can be
// clicked. Zero draws the icon and prompt, a positive value also selects them. Without an
// attribute definition `box` stays as it was.
void DrawSingleFieldType(Rect* box, WindowPtr wind, short hilite) {
  FactorWindowData* d = GetFactorWindowData(wind);
  if (!d || !d->adef || d->acount < 1) return;
  const AttribItemDef& def = d->adef[0];
  const std::string promptText =
      def.desc ? std::string(def.desc->prompt + 1, static_cast<unsigned char>(def.desc->prompt[0])) : "";
  const char* prompt = promptText.c_str();
  // TextWidth measures in the port's current font, so font and size are set first; both ways out
  // put 0 and 12 back.
  TextFont(3);
  TextSize(9);
  const short promptWidth = static_cast<short>(TextWidth(prompt, 0, static_cast<short>(std::strlen(prompt))));
  // For a box starting at 10 and a prompt 40 wide, the area runs from 28 to 74: the text starts at
  // 30, ends at 70 and has 4 to spare.
  Rect activeArea{box->top, static_cast<short>(box->left + 18), box->bottom,
                  static_cast<short>(box->left + 20 + promptWidth + 4)};
  if (hilite < 0) {
    box->left = activeArea.left;
    box->right = activeArea.right;
    TextFont(0);
    TextSize(12);
    return;
  }
  EraseRect(box);
  if (def.desc && def.desc->inType) {
    Rect icon{static_cast<short>(box->top + (box->bottom - box->top - 16) / 2), box->left, 0,
              static_cast<short>(box->left + 16)};
    icon.bottom = static_cast<short>(icon.top + 16);
    PlotSmallIcon(def.desc->inType->iconID, &icon);
  }
  MoveTo(static_cast<short>(box->left + 20), static_cast<short>(box->bottom - 4));
  DrawText(prompt, 0, static_cast<short>(std::strlen(prompt)));
  if (hilite > 0) SelectBox(&activeArea);
  TextFont(0);
  TextSize(12);
}
