// In-place name editing of the graphic layout (see the header).
#include "builder_layout/edit/LayoutNameEdit.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/ObjectNames.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_layout/edit/LayoutClicks.h"
#include "builder_layout/tree/LayoutTree.h"
#include "builder_layout/window/LayoutDrawing.h"
#include "builder_layout/window/LayoutWindow.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/textedit/TextEdit.h"
#include "platform/text/PascalStrings.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/TextUndo.h"
#include "toolkit/drawing/OffscreenRedraw.h"

// Runs the in-place edit of one object's name. StartNameEditting lays the dialog's text field over
// the selected object's name, CheckNameEditSize refits it after each change, and EndNameEditting
// hides it and renames the object if asked. The edited item is known by its nameInEdit flag and
// the overall state by in_name_edit. Each step redraws only a strip around what changed.
short in_name_edit = 0;
UInt32 in_name_click_time = 0;

namespace {

constexpr short kNameFont = 3;  // Geneva
constexpr short kNameSize = 9;

// Finds the item by its flag, so no pointer into the layout's items is kept between the start and
// the end of an edit.
LayoutItem* EditedItem() {
  if (!layout) return nullptr;
  for (LayoutItem& item : layout->items)
    if (item.nameInEdit) return &item;
  return nullptr;
}

std::string FieldText() {
  Str255 text;
  GetDItemText(graphic, kLayoutNameItem, text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Redraws `strip` off screen: the layout only where it meets the strip.
void RedrawStrip(const Rect& strip) {
  const Rect area = LayoutArea();
  Rect part;
  if (!SectRect(&strip, &area, &part)) return;
  OffscreenWindowUtilsStart(&part, 0, nullptr, 1, nullptr);
  // These two globals confine drawing to the strip and must be cleared right after DrawDialog, or
  // later draws would be confined too.
  redraw_only_in_area = 1;
  fast_draw_box = part;
  DrawDialog(graphic);
  redraw_only_in_area = 0;
  fast_draw_box = Rect{};
  OffscreenWindowUtilsEnd(1, nullptr, 1, nullptr);
}

// The field's text record follows the field.
void FitTextRecord(const Rect& field) {
  TEHandle te = GetDialogTextEditHandle(graphic);
  if (!te || !*te) return;
  (*te)->destRect = field;
  (*te)->viewRect = field;
}

}  // namespace

void StartNameEditting() {
  if (!graphic || !layout) return;
  LayoutItem* obj = nullptr;
  // Needs exactly one selected object, the trash not counted; otherwise a pending edit is dropped.
  if (CountSelected(&obj, 0) != 1 || !obj) {
    in_name_edit = 0;
    return;
  }
  const short x = XPos(obj), y = YPos(obj);
  // The order is top, left, bottom, right. An object at x 100, y 50 with width 80 gets a field
  // from 52 to 64 down and from 118 to 180 across.
  const Rect field{static_cast<short>(y + 2), static_cast<short>(x + 18), static_cast<short>(y + 14),
                   SaturateCoordinate(SInt32(x) + obj->width)};
  ShowDialogItem(graphic, kLayoutNameItem);
  SetDItemRect(graphic, kLayoutNameItem, &field);
  Str255 name;
  CopyCStringToPascal(obj->name.c_str(), name);
  SetDItemText(graphic, kLayoutNameItem, name);
  SelectDialogItemText(graphic, kLayoutNameItem, 0, 32767);
  if (TEHandle te = GetDialogTextEditHandle(graphic); te && *te) {
    (*te)->txFont = kNameFont;
    (*te)->txSize = kNameSize;
    (*te)->lineHeight = 12;
    (*te)->fontAscent = 9;
    (*te)->crOnly = -1;
    // Automatic scrolling is turned off, since the field itself grows with the text.
    TEAutoView(false, te);
    FitTextRecord(field);
    // The font, line height and rectangles were written straight into the record, so its line
    // layout must be calculated again.
    TECalText(te);
    TESetSelect(0, 32767, te);
  }
  obj->nameInEdit = 1;
  in_name_edit = 1;
  Rect strip = field;
  InsetRect(&strip, -3, -3);
  RedrawStrip(strip);
}

void CheckNameEditSize() {
  if (in_name_edit != 1 || !graphic) return;
  Rect field{};
  GetDItemRect(graphic, kLayoutNameItem, &field);
  // The 3 here and the 21 in EndNameEditting differ by 18, the distance from the object's left
  // edge to the field's.
  const short needed = LayoutNameWidth(FieldText().c_str(), 3);
  if (field.right - field.left == needed) return;
  Rect strip = field;
  const short right = SaturateCoordinate(SInt32(field.left) + needed);
  // Only the band between the old and new right edges is redrawn, widened by 3 on each side.
  // Shrinking from 180 to 168 redraws 165 to 183; growing from 180 to 188 redraws 177 to 191.
  if (right < field.right) {
    strip.left = right;
    InsetRect(&strip, -3, -3);
  } else {
    strip.left = field.right;
    strip.right = right;
    InsetRect(&strip, -3, -3);
  }
  field.right = right;
  SetDItemRect(graphic, kLayoutNameItem, &field);
  FitTextRecord(field);
  RedrawStrip(strip);
}

void EndNameEditting(short save) {
  if (in_name_edit == 0) return;
  if (in_name_edit == -1 || !graphic) {
    in_name_edit = 0;
    return;
  }
  // Cleared before the rename procedure or the message runs, so a nested call returns at once.
  in_name_edit = 0;
  LayoutItem* obj = EditedItem();
  if (obj) obj->nameInEdit = 0;
  Rect field{};
  GetDItemRect(graphic, kLayoutNameItem, &field);
  const std::string typed = FieldText();
  if (save && obj && obj->ref && typed != obj->name) {
    char fresh[256];
    std::snprintf(fresh, sizeof fresh, "%s", typed.c_str());
    // A new spelling that stricmp_2 still finds equal to the old name skips the OKNewName test.
    if (!stricmp_2(fresh, obj->name.c_str()) || OKNewName(fresh)) {
      StartScriptUndoable(graphic, "Rename");
      SetUpWatchCursor();
      char old[256];
      std::snprintf(old, sizeof old, "%s", obj->name.c_str());
      if (obj->rec && obj->rec->ChangeNameProc) obj->rec->ChangeNameProc(obj->ref, old, fresh);
      obj->name = fresh;
      obj->width = LayoutNameWidth(fresh, 21);
      EndWatchCursor();
      EndScriptUndoable();
    } else {
      // A refused name leaves the object as it was, and the edit ends all the same.
      char text[256];
      std::snprintf(text, sizeof text, BuilderString(_msg_BAD_NAME), typed.c_str(),
                    obj->rec ? BuilderString(obj->rec->name) : "");
      MsgPrint(BuilderString(_SB_ERROR), 2, text, ALLOW_OK | OK_DEFAULT, LogFP);
    }
  }
  HideDialogItem(graphic, kLayoutNameItem);
  InsetRect(&field, -3, -3);
  RedrawStrip(field);
  SelectDialogItemText(graphic, kLayoutNameItem, 0, 0);
  ForgetTextUndo();
}
