// The port window "Positions Port", the point window "Positions Point" and
// the add dialog "Positions New": what each item changes in the records,
// and how new names are checked.
#include "attributes/ports/PortWindows.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "attributes/AttributeHooks.h"
#include "attributes/ports/ControlsWindow.h"
#include "attributes/ports/PortDrawing.h"
#include "attributes/ports/PortEdits.h"
#include "attributes/ports/PortGeometry.h"
#include "attributes/ports/PortRead.h"
#include "attributes/ports/PortTokens.h"
#include "attributes/ports/PositionsEditor.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/Clock.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryTable.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/WindowPosition.h"
#include "toolkit/drawing/DrawingHelpers.h"
#include "toolkit/drawing/PopUpMenus.h"

namespace {

// Runs three modal dialogs that edit port and point records: one for a port, one for a point, and
// one that adds points, also to a new port. The open functions copy the record, point `openBox` or
// `openPoint` at it and loop on dialog hits, while the event functions write changes straight into
// the live record and redraw the area. Cancel puts the copy back; OK reads the number fields once
// more and checks the name unless it is locked. Record names are Pascal strings, but `entryName`
// is a C string.
constexpr const char kNameErrorHeader[] = "Error in Port/Point definition";
constexpr const char kBadName[] = "That is a bad name. (It is probably already being used)";

// Items of the port window.
enum : short { kBoxWidth = 4, kBoxHeight = 5, kBoxH = 6, kBoxV = 7, kBoxThick = 8, kBoxHMode = 10, kBoxVMode = 11,
               kBoxShape = 15, kBoxName = 16, kBoxStaticName = 17, kBoxDefault = 20 };
// Items of the point window.
enum : short { kPtRelH = 3, kPtH = 6, kPtV = 7, kPtHMode = 8, kPtVMode = 9, kPtAlignLabelH = 10,
               kPtAlignLabelV = 11, kPtHAlign = 12, kPtVAlign = 13, kPtRelV = 14, kPtAuto = 16, kPtName = 17,
               kPtStaticName = 18, kPtOwner = 20, kPtDefault = 21 };
// Items of the add dialog.
enum : short { kNewSet = 4, kNewInsetLabel = 5, kNewInset = 6, kNewPercent = 7, kNewCountLabel = 8, kNewCount = 9,
               kNewName = 10, kNewNameLabel = 11, kNewDefault = 12 };

// The window a record is shown in; one at a time, since every one is modal.
GBBox* openBox = nullptr;
// Non-null only while OpenPointWindow has its window up; DoPointEvent and DrawPointMenus do
// nothing without it.
GBPoint* openPoint = nullptr;

std::string ItemText(DialogPtr d, short which) {
  Str255 t;
  GetDItemText(d, which, t);
  return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
}

void SetItemText(DialogPtr d, short which, const std::string& text) {
  Str255 t;
  StringToPString(text.substr(0, 255), t);
  SetDItemText(d, which, t);
}

// The length byte is read as unsigned, or names over 127 characters could get a negative length.
std::string PName(const char* pascal) { return std::string(pascal + 1, static_cast<unsigned char>(pascal[0])); }

void SetPName(char* to, const std::string& text) {
  CopyPortName(to, text.c_str());
  CtoPstr(to);
}

bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The number in `text`, clamped to 16 bits; false when it holds none.
bool ReadNumber(const std::string& text, short* value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  SInt32 n = 0;
  // The cap at 32768 keeps a long run of digits from overflowing while still allowing -32768:
  // "99999" becomes 32768 here and 32767 after the clamp.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) n = std::min<SInt32>(n * 10 + (text[i] - '0'), 32768);
  if (negative) n = -n;
  *value = static_cast<short>(std::clamp<SInt32>(n, -32768, 32767));
  return true;
}

// Shows or hides several items.
void ShowItems(DialogPtr d, std::initializer_list<short> items, bool show) {
  for (short i : items) VisDItem(d, i, show ? 1 : 0);
}

// A name typed for a new entry: refused ones are reported and selected.
bool NameAccepted(DialogPtr d, short item, std::string* name, const char* original) {
  *name = ItemText(d, item);
  // The record's own name is already in use by itself, so it passes unchecked, even with different
  // capitals.
  if (original && SameNoCase(*name, original)) return true;
  char buffer[kPortNameSize];
  CopyPortName(buffer, name->c_str());
  // The cut copy is tested and handed back, so the caller gets the name as it will be stored.
  if (attributeHooks.OKNewName(buffer)) {
    *name = buffer;
    return true;
  }
  MsgPrint(kNameErrorHeader, 0, kBadName, 18, nullptr);
  SelectDialogItemText(d, item, 0, 32767);
  return false;
}

// Renames the entry that holds a port or point, at once.
void Rename(char* entryName, char* origName, char* pname, const std::string& name) {
  // An empty `entryName` means there is no entry to rename. The entry has to be looked up under
  // the old name before `entryName` is overwritten below.
  if (entryName[0]) {
    if (EntryRef* e = LocateEntry(entryName)) {
      std::string n = name;
      ChangeEntryName(e, n.data());
    }
    CopyPortName(entryName, name.c_str());
  }
  SetPName(origName, name);
  SetPName(pname, name);
}

// The first name "<format>" with a number from 1 that may name a new entry.
std::string FirstFreeName(const char* format) {
  // With "NewPort 1" taken, by a script name or a port record, the result is "NewPort 2". `format`
  // must hold exactly one %hd.
  for (short n = 1; n < 32767; ++n) {
    char text[kPortNameSize];
    std::snprintf(text, sizeof text, format, n);
    if (attributeHooks.OKNewName(text) && !FindGBBox(text)) return text;
  }
  return "";
}

void DrawMenuAt(DialogPtr d, MenuHandle m, short which, short current) {
  if (m) DrawPopUpMenu(d, m, which, current);
}

// A new choice from a pop-up, or 0.
short ChooseFrom(DialogPtr d, MenuHandle m, short which, short current) {
  // The result 0 covers a missing menu, no choice and the current item chosen again, so callers
  // see only real changes.
  if (!m || current < 0) return 0;
  const SInt32 r = ClickPopUpMenu(d, m, which, 0, current);
  const auto item = static_cast<short>(r & 0xFFFF);
  if (item <= 0 || item == current) return 0;
  return item;
}

void DrawBoxMenus(DialogPtr d, int16_t) {
  if (!openBox) return;
  // Modes count from 0 and menu items from 1; `shape` is already an item number.
  DrawMenuAt(d, horizModeMenu, kBoxHMode, static_cast<short>(openBox->horiz_p + 1));
  DrawMenuAt(d, vertModeMenu, kBoxVMode, static_cast<short>(openBox->vert_p + 1));
  DrawMenuAt(d, shapeMenu, kBoxShape, openBox->shape);
}

bool IsAlignmentPoint(const GBPoint* p) { return p->owner && p->owner->hotspot == p; }

void DrawPointMenus(DialogPtr d, int16_t) {
  if (!openPoint) return;
  DrawMenuAt(d, horizModeMenu, kPtHMode, static_cast<short>(openPoint->horiz_p + 1));
  DrawMenuAt(d, vertModeMenu, kPtVMode, static_cast<short>(openPoint->vert_p + 1));
  // These pop-ups are hidden for the alignment point, so they must not be painted.
  if (!IsAlignmentPoint(openPoint)) {
    DrawMenuAt(d, horizAlignMenu, kPtHAlign, openPoint->horiz_a);
    DrawMenuAt(d, vertAlignMenu, kPtVAlign, openPoint->vert_a);
  }
}


void PlaceWindow(DialogPtr d, Point pos) {
  // A negative v, such as the -1 of a new port, leaves the window where it opened.
  if (pos.v >= 0) MoveWindow(d, pos.h, pos.v, false);
}

void SetTitleTo(DialogPtr d, const char* pname) {
  Str255 t;
  std::memcpy(t, pname, static_cast<unsigned char>(pname[0]) + 1);
  SetWTitle(d, t);
}

// The dialog's window position in screen coordinates.
Point TopLeftOf(WindowPtr w) {
  short left = 0, top = 0;
  GetWindTopLeft(w, &left, &top);
  return Point{top, left};
}

// The position is read before the window closes, because it cannot be asked for afterwards.
void CloseWindowOf(WindowPtr wind, const char* name, Point* windowPos, WindowPtr* recordWind) {
  *windowPos = TopLeftOf(wind);
  *recordWind = nullptr;
  CloseNamedDialog(wind, name);
  if (positionWindowsOpen > 0) --positionWindowsOpen;
}

}  // namespace

void SetGBNumberText(DialogPtr wind, short which, short value, short mode) {
  char text[16];
  std::snprintf(text, sizeof text, mode == percentage ? "%hd%%" : "%hd", value);
  // Writes only a differing text, so a field already showing the value is left alone.
  if (ItemText(wind, which) != text) SetItemText(wind, which, text);
}

// Takes a typed number into the record and returns 1 only for a real change; unreadable text
// leaves `*dest` as it was. With a centered mode and value 10, the text "10" changes nothing, "12"
// drops the mode to 0, and "10%" sets `percentage`.
short GetGBNumber(DialogPtr wind, short which, short* dest, short* flag1, short* menuFlag) {
  const std::string text = ItemText(wind, which);
  short value = 0;
  if (!ReadNumber(text, &value)) return 0;
  const bool percent = text.find('%') != std::string::npos;
  const bool wasPercent = flag1 && *flag1 == percentage;
  if (value == *dest && (!flag1 || percent == wasPercent)) return 0;
  *dest = value;
  if (flag1) {
    *flag1 = percent ? percentage : 0;
    // Keeps the pop-up's item, one above the mode, in step.
    if (menuFlag) *menuFlag = static_cast<short>(*flag1 + 1);
  }
  return 1;
}

// Brings the window in line with the record, and derives the pop-up items from the modes. Needed
// after a change that did not come from typing, such as a converted value.
void UpdateBoxInfo(WindowPtr wind, GBBox* box) {
  DialogPtr d = GetDialogFromWindow(wind);
  if (!d || !box) return;
  SetGBNumberText(d, kBoxWidth, box->width, box->widthPer ? percentage : 0);
  SetGBNumberText(d, kBoxHeight, box->height, box->heightPer ? percentage : 0);
  SetGBNumberText(d, kBoxH, box->where.h, box->horiz_p);
  SetGBNumberText(d, kBoxV, box->where.v, box->vert_p);
  SetGBNumberText(d, kBoxThick, box->thickness, 0);
  box->cur_B_h = static_cast<short>(box->horiz_p + 1);
  box->cur_B_v = static_cast<short>(box->vert_p + 1);
  box->cur_shapes = box->shape;
  for (short i : {kBoxShape, kBoxHMode, kBoxVMode}) InvalDItem(d, i);
}

void DoBoxEvent(DialogPtr wind, short which) {
  GBBox* b = openBox;
  if (!b || b->fixed) return;
  bool changed = false;
  switch (which) {
    case kBoxWidth: {
      // The stored flag is turned into a mode value, which is what GetGBNumber compares and
      // writes.
      short per = b->widthPer ? percentage : 0;
      if (GetGBNumber(wind, which, &b->width, &per, nullptr)) b->widthPer = per, changed = true;
      break;
    }
    case kBoxHeight: {
      short per = b->heightPer ? percentage : 0;
      if (GetGBNumber(wind, which, &b->height, &per, nullptr)) b->heightPer = per, changed = true;
      break;
    }
    case kBoxH:
      // A typed number also replaces a word mode such as Center, so the mode pop-up must be
      // repainted.
      if (GetGBNumber(wind, which, &b->where.h, &b->horiz_p, &b->cur_B_h)) InvalDItem(wind, kBoxHMode), changed = true;
      break;
    case kBoxV:
      if (GetGBNumber(wind, which, &b->where.v, &b->vert_p, &b->cur_B_v)) InvalDItem(wind, kBoxVMode), changed = true;
      break;
    case kBoxThick:
      changed = GetGBNumber(wind, which, &b->thickness, nullptr, nullptr) != 0;
      break;
    case kBoxHMode:
    case kBoxVMode: {
      const bool h = which == kBoxHMode;
      short& mode = h ? b->horiz_p : b->vert_p;
      const short item = ChooseFrom(wind, h ? horizModeMenu : vertModeMenu, which, static_cast<short>(mode + 1));
      if (!item) break;
      const auto next = static_cast<short>(item - 1);
      short& value = h ? b->where.h : b->where.v;
      // Converts while `mode` still holds the old value; assigning `next` first would lose what to
      // convert from.
      value = PercentageConversion(mode, next, value, h ? swidth : sheight);
      mode = next;
      // An automatic alignment point follows the port's mode on this axis.
      if (b->hotspot && b->hotspot->auto_hp) (h ? b->hotspot->horiz_p : b->hotspot->vert_p) = next;
      (h ? b->cur_B_h : b->cur_B_v) = item;
      UpdateBoxInfo(wind, b);
      changed = true;
      break;
    }
    case kBoxShape: {
      const short item = ChooseFrom(wind, shapeMenu, which, b->shape);
      if (item) b->shape = b->cur_shapes = item, changed = true;
      InvalDItem(wind, kBoxShape);
      break;
    }
    default:
      break;
  }
  if (changed) DrawArea(1);
}

void OpenBoxWindow(GBBox* box) {
  // Counted before the early returns, so calls that open nothing count too.
  ++positions_test::WindowsOpened();
  positions_test::LastWindowTarget() = box;
  if (!box || SameNoCase(PName(box->name), kEntireScreen)) return;
  GBBox copy = *box;
  GBPoint hotCopy{};
  // Copied apart because `copy` holds only the pointer, and a mode change in the window can reach
  // the alignment point.
  if (box->hotspot) hotCopy = *box->hotspot;
  DialogPtr d = OpenNamedDialog(kPortWindowName, 0);
  if (!d) return;
  PlaceWindow(d, box->windowPos);
  ++positionWindowsOpen;
  box->wind = d;
  openBox = box;
  SetTitleTo(d, box->name);
  // A locked name is shown as static text and not read back.
  if (box->locked) {
    SetItemText(d, kBoxStaticName, PName(box->name));
    VisDItem(d, kBoxName, 0);
  } else {
    SetItemText(d, kBoxName, PName(box->name));
    VisDItem(d, kBoxStaticName, 0);
  }
  SetDItemProc(d, kBoxShape, DrawBoxMenus);
  // DrawBoxMenus paints all three pop-ups from the shape item, so the other two get empty
  // procedures.
  SetDItemProc(d, kBoxHMode, [](DialogPtr, int16_t) {});
  SetDItemProc(d, kBoxVMode, [](DialogPtr, int16_t) {});
  UpdateBoxInfo(d, box);
  SetActiveInDialog(d, box->locked ? kBoxWidth : kBoxName);
  SetDItemProc(d, kBoxDefault, OutlineDefaultItemProc);
  SetDialogDefaultItem(d, kPosOK);
  ShowWindow(d);
  SelectWindow(d);

  short hit = 0;
  while (true) {
    hit = 0;
    ZYMModalDialog(FilterAreaUpdates, &hit);
    if (hit == kPosCancel) {
      GBPoint* hot = box->hotspot;
      // The copy predates the window: position and `wind` must be put back over it, or
      // CloseBoxWindow would not find the record.
      const Point pos = box->windowPos;
      *box = copy;
      box->windowPos = pos;
      box->wind = d;
      if (hot) {
        // The list link is kept as it is now; only the point's own values go back.
        GBPoint* next = hot->next;
        *hot = hotCopy;
        hot->next = next;
      }
      DrawArea(1);
      break;
    }
    if (hit == kPosOK) {
      // The fields are read on the way out too, so a value typed last counts.
      for (short i : {kBoxWidth, kBoxHeight, kBoxH, kBoxV, kBoxThick}) DoBoxEvent(d, i);
      if (box->locked) break;
      std::string name;
      // A refused name keeps the window open; the numbers already taken over stay.
      if (!NameAccepted(d, kBoxName, &name, PName(box->origName).c_str())) continue;
      Rename(box->entryName, box->origName, box->name, name);
      break;
    }
    DoBoxEvent(d, hit);
  }
  // Cleared before closing, so DrawBoxMenus has nothing to paint from then on.
  openBox = nullptr;
  CloseBoxWindow(d);
  CorrectPortsAndPointsMenu();
}

// Finds the record by its window, saves the position there and clears `wind`. The port must be
// linked under `boxes`, or its window stays open.
void CloseBoxWindow(WindowPtr wind) {
  for (GBBox* b = boxes; b; b = b->next)
    if (b->wind == wind) CloseWindowOf(wind, kPortWindowName, &b->windowPos, &b->wind);
}

void UpdatePointInfo(WindowPtr wind, GBPoint* p) {
  DialogPtr d = GetDialogFromWindow(wind);
  if (!d || !p) return;
  // The alignment point shows the automatic check box, other points the alignment and
  // relative-to-port items.
  if (!IsAlignmentPoint(p)) {
    InvalDItem(d, kPtHAlign);
    InvalDItem(d, kPtVAlign);
    SetDItemValue(d, kPtRelV, p->relToBox_v ? 1 : 0);
    SetDItemValue(d, kPtRelH, p->relToBox_h ? 1 : 0);
  } else {
    SetDItemValue(d, kPtAuto, p->auto_hp ? 1 : 0);
  }
  SetGBNumberText(d, kPtH, p->where.h, p->horiz_p);
  SetGBNumberText(d, kPtV, p->where.v, p->vert_p);
  p->cur_P_p_h = static_cast<short>(p->horiz_p + 1);
  p->cur_P_p_v = static_cast<short>(p->vert_p + 1);
  InvalDItem(d, kPtHMode);
  InvalDItem(d, kPtVMode);
}

void DoPointEvent(DialogPtr wind, short which) {
  GBPoint* p = openPoint;
  if (!p || p->fixed) return;
  GBBox* owner = p->owner;
  bool changed = false;
  switch (which) {
    case kPtRelH:
    case kPtRelV: {
      const bool h = which == kPtRelH;
      char& rel = h ? p->relToBox_h : p->relToBox_v;
      short& value = h ? p->where.h : p->where.v;
      const short by = owner ? (h ? owner->where.h : owner->where.v) : 0;
      // Keeps the point's number in step with its new origin: with the port at 100, a relative 30
      // becomes 130, and switching back gives 30. The sum is made in 32 bits before clamping, so
      // it cannot wrap.
      value = ClampPixels(rel ? static_cast<SInt32>(value) + by : static_cast<SInt32>(value) - by);
      rel = rel ? 0 : 1;
      SetDItemValue(wind, which, rel);
      UpdatePointInfo(wind, p);
      changed = p->horiz_p != pa_none || p->vert_p != pa_none;
      break;
    }
    case kPtH:
    case kPtV: {
      const bool h = which == kPtH;
      if (GetGBNumber(wind, which, h ? &p->where.h : &p->where.v, h ? &p->horiz_p : &p->vert_p,
                      h ? &p->cur_P_p_h : &p->cur_P_p_v)) {
        InvalDItem(wind, h ? kPtHMode : kPtVMode);
        // Setting a position by hand ends automatic following, here and for the mode pop-ups.
        p->auto_hp = 0;
        SetDItemValue(wind, kPtAuto, 0);
        changed = true;
      }
      break;
    }
    case kPtHMode:
    case kPtVMode: {
      const bool h = which == kPtHMode;
      short& mode = h ? p->horiz_p : p->vert_p;
      const short item = ChooseFrom(wind, h ? horizModeMenu : vertModeMenu, which, static_cast<short>(mode + 1));
      if (!item) break;
      const auto next = static_cast<short>(item - 1);
      const bool inPort = h ? p->relToBox_h : p->relToBox_v;
      // A point relative to its port is converted against the port's real size, others against the
      // screen's.
      const short span = inPort && owner ? (h ? owner->realWidth : owner->realHeight) : (h ? swidth : sheight);
      short& value = h ? p->where.h : p->where.v;
      value = PercentageConversion(mode, next, value, span);
      mode = next;
      p->auto_hp = 0;
      SetDItemValue(wind, kPtAuto, 0);
      UpdatePointInfo(wind, p);
      changed = true;
      break;
    }
    case kPtHAlign:
    case kPtVAlign: {
      const bool h = which == kPtHAlign;
      short& align = h ? p->horiz_a : p->vert_a;
      const short item = ChooseFrom(wind, h ? horizAlignMenu : vertAlignMenu, which, align);
      if (item) align = item, changed = true;
      InvalDItem(wind, which);
      break;
    }
    case kPtAuto:
      p->auto_hp = p->auto_hp ? 0 : 1;
      SetDItemValue(wind, kPtAuto, p->auto_hp);
      // Switching on copies the port's word modes at once. With the port centered across and at a
      // percentage down, only the horizontal mode is taken. Switching off changes no mode.
      if (p->auto_hp && owner) {
        for (int axis = 0; axis < 2; ++axis) {
          const short boxMode = axis == 0 ? owner->horiz_p : owner->vert_p;
          short& mine = axis == 0 ? p->horiz_p : p->vert_p;
          if (boxMode == pa_none || boxMode == percentage || boxMode == mine) continue;
          mine = boxMode;
          changed = true;
        }
        if (changed) UpdatePointInfo(wind, p);
      }
      break;
    default:
      break;
  }
  if (changed) DrawArea(1);
}

void OpenPointWindow(GBPoint* point) {
  ++positions_test::WindowsOpened();
  positions_test::LastWindowTarget() = point;
  if (!point) return;
  GBPoint copy = *point;
  DialogPtr d = OpenNamedDialog(kPointWindowName, 0);
  if (!d) return;
  PlaceWindow(d, point->windowPos);
  ++positionWindowsOpen;
  point->wind = d;
  openPoint = point;
  SetTitleTo(d, point->name);
  if (point->locked) {
    SetItemText(d, kPtStaticName, PName(point->name));
    VisDItem(d, kPtName, 0);
  } else {
    SetItemText(d, kPtName, PName(point->name));
    VisDItem(d, kPtStaticName, 0);
  }
  if (point->owner) SetItemText(d, kPtOwner, PName(point->owner->name));
  // The hidden items match the split in UpdatePointInfo, which sets only the ones left visible.
  if (IsAlignmentPoint(point)) ShowItems(d, {kPtHAlign, kPtVAlign, kPtAlignLabelH, kPtAlignLabelV, kPtRelV, kPtRelH}, false);
  else VisDItem(d, kPtAuto, 0);
  SetDItemProc(d, kPtVMode, DrawPointMenus);
  for (short i : {kPtHMode, kPtHAlign, kPtVAlign}) SetDItemProc(d, i, [](DialogPtr, int16_t) {});
  UpdatePointInfo(d, point);
  SetActiveInDialog(d, point->locked ? kPtH : kPtName);
  SetDItemProc(d, kPtDefault, OutlineDefaultItemProc);
  SetDialogDefaultItem(d, kPosOK);
  ShowWindow(d);
  SelectWindow(d);

  while (true) {
    short hit = 0;
    ZYMModalDialog(FilterAreaUpdates, &hit);
    if (hit == kPosCancel) {
      const Point pos = point->windowPos;
      // `next` and `wind` belong to the present list and window, so the old copy must not
      // overwrite them.
      GBPoint* next = point->next;
      *point = copy;
      point->next = next;
      point->windowPos = pos;
      point->wind = d;
      DrawArea(1);
      break;
    }
    if (hit == kPosOK) {
      // Takes in a value typed last, which may have raised no hit.
      DoPointEvent(d, kPtH);
      DoPointEvent(d, kPtV);
      if (point->locked) break;
      std::string name;
      if (!NameAccepted(d, kPtName, &name, PName(point->origName).c_str())) continue;
      Rename(point->entryName, point->origName, point->name, name);
      break;
    }
    DoPointEvent(d, hit);
  }
  openPoint = nullptr;
  ClosePointWindow(d);
  CorrectPortsAndPointsMenu();
}

// Goes through the points of every linked port, so the point's owner must still be under `boxes`.
void ClosePointWindow(WindowPtr wind) {
  for (GBBox* b = boxes; b; b = b->next)
    for (GBPoint* p = b->points; p; p = p->next)
      if (p->wind == wind) CloseWindowOf(wind, kPointWindowName, &p->windowPos, &p->wind);
}

void DoAddPortDialog() {
  GBBox* b = NewGBBox();
  if (!b) return;
  GBPoint* hot = b->points ? b->points : NewGBPoint(b);
  if (!hot) {
    Free(b);
    return;
  }
  // The alignment point must come first in the list: MakeBoxRgn skips the first point when it adds
  // attached ones.
  b->points = b->hotspot = hot;
  const std::string name = FirstFreeName("NewPort %hd");
  SetPName(b->name, name);
  SetPName(b->origName, name);
  b->thickness = 1;
  b->width = b->height = 150;
  b->widthPer = b->heightPer = 0;
  b->horiz_p = b->vert_p = pa_center;
  b->where = Point{0, 0};
  b->shape = rect_shape;
  b->locked = b->fixed = 0;
  b->selected = b->cur = 0;
  b->display = 1;
  b->windowPos = Point{-1, -1};
  SetPName(hot->name, kAlignmentPointName);
  SetPName(hot->origName, kAlignmentPointName);
  hot->auto_hp = 1;
  hot->horiz_p = hot->vert_p = pa_center;
  hot->locked = 1;
  hot->display = 1;
  hot->windowPos = Point{-1, -1};
  // `last` ends at the null link itself, or at `boxes` when the list is empty, so one assignment
  // appends in both cases.
  GBBox** last = &boxes;
  while (*last) last = &(*last)->next;
  *last = b;
  // The script entry is made only after the dialog is accepted, under the name it left in
  // `b->name`.
  if (DoAddPointsDialog(b, 1)) {
    const std::string chosen = PName(b->name);
    CopyPortName(b->entryName, chosen.c_str());
    SetPName(b->origName, chosen);
    std::string entry = chosen;
    char block[] = "PortDefinitions";
    AllocNewEntryInBlock(entry.data(), 1, block);
    SyncPortRows();
    CorrectPortsAndPointsMenu();
    return;
  }
  *last = nullptr;
  // Frees a whole list with its points. The port was appended at the end and is unlinked by now,
  // so no other port goes with it.
  KillStructure(b);
}

// With `nameBox` the name field names the port itself; otherwise it names a single new point.
// Returns 1 once the choice was handed to AddPointsToBox, and 0 on Cancel or when the dialog
// cannot open.
short DoAddPointsDialog(GBBox* gbbox, short nameBox) {
  if (!gbbox) return 0;
  DialogPtr d = OpenNamedDialog(kNewPointsDialogName, 0);
  if (!d) return 0;
  CenterDial(d, -1, -1);
  cur_new_points = new_one_point;
  SetDItemProc(d, kNewSet, [](DialogPtr dial, int16_t which) {
    if (newPointsMenu) DrawPopUpMenu(dial, newPointsMenu, which, cur_new_points);
  });
  const std::string original = nameBox ? PName(gbbox->name) : FirstFreeName("New Position %hd");
  SetItemText(d, kNewName, original);
  ShowItems(d, {kNewInsetLabel, kNewInset, kNewPercent, kNewCountLabel, kNewCount}, false);
  SetItemText(d, kNewInset, "0");
  SetItemText(d, kNewCount, "0");
  SetDItemProc(d, kNewDefault, OutlineDefaultItemProc);
  SetDialogDefaultItem(d, kPosOK);
  ShowWindow(d);
  SelectWindow(d);
  SelectDialogItemText(d, kNewName, 0, 32767);

  short result = 0;
  std::string name;
  short inset = 0, count = 0;
  while (true) {
    short hit = 0;
    ModalDialog(nullptr, &hit);
    if (hit == kPosCancel) break;
    if (hit == kNewSet) {
      // The choice without points is offered only when a port is being named. It is enabled again
      // right after the click, since the menu outlasts this dialog.
      if (!nameBox && newPointsMenu) DisableMenuItem(newPointsMenu, new_no_points);
      const short old = cur_new_points;
      const short item = ChooseFrom(d, newPointsMenu, kNewSet, cur_new_points);
      if (newPointsMenu) EnableMenuItem(newPointsMenu, new_no_points);
      if (!item) continue;
      cur_new_points = item;
      if (old == new_circle || item == new_circle) ShowItems(d, {kNewCountLabel, kNewCount}, item == new_circle);
      // Only a single point is named by the user, so the name field comes and goes with that
      // choice; a port keeps it throughout.
      if (!nameBox && (old == new_one_point) != (item == new_one_point)) {
        ShowItems(d, {kNewName, kNewNameLabel}, item == new_one_point);
        SelectDialogItemText(d, item == new_one_point ? kNewName : kNewInset, 0, 32767);
      }
      // Choices numbered above `new_one_point` show the inset field.
      const bool wasSet = old > new_one_point, isSet = item > new_one_point;
      if (wasSet != isSet) {
        ShowItems(d, {kNewInsetLabel, kNewInset, kNewPercent}, isSet);
        if (isSet && !nameBox) SelectDialogItemText(d, kNewInset, 0, 32767);
      }
      InvalDItem(d, kNewSet);
      continue;
    }
    if (hit != kPosOK) continue;
    name = ItemText(d, kNewName);
    // Unreadable numbers count as 0, and so does a negative count; a negative inset is kept.
    if (!ReadNumber(ItemText(d, kNewInset), &inset)) inset = 0;
    if (!ReadNumber(ItemText(d, kNewCount), &count) || count < 0) count = 0;
    // A single point's name is checked each time, a port's only when it differs from the one
    // offered, and a set of points added to a port has no typed name to check.
    const bool check = (!nameBox && cur_new_points == new_one_point) || (nameBox && !SameNoCase(name, original));
    if (check && !NameAccepted(d, kNewName, &name, nullptr)) continue;
    result = 1;
    break;
  }
  CloseNamedDialog(d, kNewPointsDialogName);
  if (!result) return 0;
  if (nameBox) SetPName(gbbox->name, name);
  AddPointsToBox(gbbox, cur_new_points, inset, count, !nameBox && cur_new_points == new_one_point ? name.c_str() : nullptr);
  CorrectPortsAndPointsMenu();
  DrawArea(1);
  return 1;
}

namespace positions_test {
// Returns a reference to the one counter, so a caller can reset it as well as read it.
int& WindowsOpened() {
  static int count = 0;
  return count;
}
void*& LastWindowTarget() {
  static void* target = nullptr;
  return target;
}
}  // namespace positions_test
