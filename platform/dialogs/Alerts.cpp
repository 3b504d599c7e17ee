// Alerts from 'ALRT' templates: bounds, item list ID, the four stages and
// an optional position word, big-endian. Each repeat of the same alert
// moves one stage on (up to the fourth); another alert starts over. A
// stage's four bits give the default item (bit 3: item 2, else item 1),
// whether the box shows (bit 2) and how many beeps sound (bits 0-1).
// StopAlert, NoteAlert and CautionAlert draw their icon at the top left.
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogState.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/icons/Icons.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/system/Beep.h"
#include "platform/windows/Window.h"

using namespace dialogs_internal;

namespace {

struct AlertStageState {
  int16_t lastAlert = 0;
  int16_t stage = -1;  // 0..3 after the first alert
};

AlertStageState& Stages() {
  static AlertStageState state;
  return state;
}

constexpr Rect kIconRect{10, 20, 42, 52};

int16_t Read16(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }

// A plain drawn stand-in for a missing alert icon: a framed circle for
// stop, a speech-like box for note, a triangle for caution, each with a
// mark inside.
void DrawBuiltInIcon(int16_t icon, const Rect& r) {
  PenNormal();
  Rect inner = r;
  InsetRect(&inner, 2, 2);
  if (icon == kStopIcon) {
    PaintOval(&inner);
    Rect bar{static_cast<int16_t>(r.top + 14), static_cast<int16_t>(r.left + 8),
             static_cast<int16_t>(r.top + 18), static_cast<int16_t>(r.right - 8)};
    EraseRect(&bar);
  } else if (icon == kNoteIcon) {
    FrameRoundRect(&inner, 8, 8);
    Rect dot{static_cast<int16_t>(r.top + 7), static_cast<int16_t>(r.left + 14),
             static_cast<int16_t>(r.top + 10), static_cast<int16_t>(r.left + 17)};
    PaintRect(&dot);
    Rect stem{static_cast<int16_t>(r.top + 12), static_cast<int16_t>(r.left + 14),
              static_cast<int16_t>(r.top + 24), static_cast<int16_t>(r.left + 17)};
    PaintRect(&stem);
  } else {
    int16_t mid = static_cast<int16_t>((r.left + r.right) / 2);
    MoveTo(mid, static_cast<int16_t>(r.top + 2));
    LineTo(static_cast<int16_t>(r.right - 3), static_cast<int16_t>(r.bottom - 3));
    LineTo(static_cast<int16_t>(r.left + 2), static_cast<int16_t>(r.bottom - 3));
    LineTo(mid, static_cast<int16_t>(r.top + 2));
    Rect stem{static_cast<int16_t>(r.top + 10), static_cast<int16_t>(mid - 1),
              static_cast<int16_t>(r.top + 21), static_cast<int16_t>(mid + 2)};
    PaintRect(&stem);
    Rect dot{static_cast<int16_t>(r.top + 23), static_cast<int16_t>(mid - 1),
             static_cast<int16_t>(r.top + 26), static_cast<int16_t>(mid + 2)};
    PaintRect(&dot);
  }
}

int16_t g_alertIcon = -1;

// Draws the alert's icon: an 'ICON' of that number when the resources
// have one, else the built-in drawing.
void DrawAlertIcon(DialogPtr d, int16_t itemNo) {
  if (g_alertIcon < 0) return;
  PortSwitch scope(d);
  Rect r;
  GetDialogItem(d, itemNo, nullptr, nullptr, &r);
  Handle icon = GetResource('ICON', g_alertIcon);
  if (icon && *icon && GetHandleSize(icon) == 128) {
    PlotIcon(&r, icon);
  } else {
    DrawBuiltInIcon(g_alertIcon, r);
  }
}

int16_t RunAlert(int16_t alertID, ModalFilterUPP filter, int16_t icon) {
  Handle alrt = GetResource('ALRT', alertID);
  if (!alrt || !*alrt || GetHandleSize(alrt) < 12) return -1;
  const auto* p = reinterpret_cast<const uint8_t*>(*alrt);
  Rect bounds{Read16(p), Read16(p + 2), Read16(p + 4), Read16(p + 6)};
  int16_t itemsID = Read16(p + 8);
  auto stages = static_cast<uint16_t>(Read16(p + 10));
  if (GetHandleSize(alrt) >= 14) PlaceByPosition(&bounds, static_cast<uint16_t>(Read16(p + 12)));

  AlertStageState& st = Stages();
  if (st.lastAlert == alertID && st.stage >= 0) {
    if (st.stage < 3) ++st.stage;
  } else {
    st.lastAlert = alertID;
    st.stage = 0;
  }
  unsigned bits = (stages >> (4 * st.stage)) & 0xF;
  int16_t defaultItem = (bits & 8) ? 2 : 1;
  bool showBox = (bits & 4) != 0;
  for (unsigned i = 0; i < (bits & 3); ++i) SysBeep(30);
  if (!showBox) return -1;

  Handle ditl = GetResource('DITL', itemsID);
  if (!ditl || !*ditl) return -1;
  Handle items = ditl;
  if (HandToHand(&items) != noErr) return -1;
  DialogPtr d = NewColorDialog(nullptr, &bounds, reinterpret_cast<ConstStr255Param>("\0"), false,
                               dBoxProc, reinterpret_cast<WindowPtr>(-1), false, 0, items);
  if (!d) {
    DisposeHandle(items);
    return -1;
  }
  SetDialogDefaultItem(d, defaultItem);
  int16_t saved = g_alertIcon;
  if (icon >= 0) {
    // The icon is drawn by a disabled user item at its usual place, added
    // last so the alert's own items keep their numbers.
    g_alertIcon = icon;
    static const uint8_t kIconItem[] = {0, 0, 0, 0, 0, 0, 0, 10, 0, 20, 0, 42, 0, 52,
                                        userItem | itemDisable, 0};
    Handle extra = nullptr;
    if (PtrToHand(kIconItem, &extra, sizeof kIconItem) == noErr) {
      AppendDITL(d, extra, overlayDITL);
      DisposeHandle(extra);
      int16_t n = CountDITL(d);
      Rect r = kIconRect;
      SetDialogItem(d, n, userItem | itemDisable, UserItemHandle(DrawAlertIcon), &r);
    }
  }
  PortSwitch port;
  ShowWindow(d);
  SelectWindow(d);
  int16_t hit = 0;
  for (;;) {
    ModalDialog(filter, &hit);
    if (hit > 0) break;
  }
  DisposeDialog(d);
  g_alertIcon = saved;
  return hit;
}

}  // namespace

int16_t Alert(int16_t alertID, ModalFilterUPP modalFilter) { return RunAlert(alertID, modalFilter, -1); }

int16_t StopAlert(int16_t alertID, ModalFilterUPP modalFilter) {
  return RunAlert(alertID, modalFilter, kStopIcon);
}

int16_t NoteAlert(int16_t alertID, ModalFilterUPP modalFilter) {
  return RunAlert(alertID, modalFilter, kNoteIcon);
}

int16_t CautionAlert(int16_t alertID, ModalFilterUPP modalFilter) {
  return RunAlert(alertID, modalFilter, kCautionIcon);
}

int16_t GetAlertStage() { return Stages().stage < 0 ? 0 : Stages().stage; }

void ResetAlertStage() { Stages() = AlertStageState{}; }
