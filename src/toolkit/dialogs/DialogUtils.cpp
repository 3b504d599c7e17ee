// Dialog utilities, early form: the helpers the message dialog and the
// progress bar call. The toolkit's own issue completes them.
#include "toolkit/dialogs/DialogUtils.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/controls/Control.h"
#include "platform/graphics/GDevice.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Port.h"
#include "platform/graphics/icons/ColorIcon.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "platform/textedit/TextEdit.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "shell/ShellGlobals.h"

const unsigned char* keyMapping = nullptr;
short activateFrontWindowHilite = 0;

namespace {

constexpr unsigned char kEnterChar = 3;
constexpr unsigned char kReturnChar = 13;
constexpr UInt32 kFlashTicks = 8;
constexpr short kHiddenBeyond = 8191;

struct DialogActivation {
  DialogPtr dialog;
  short on;
};
std::vector<DialogActivation> activations;

void RememberActivation(DialogPtr dialog, short on) {
  for (DialogActivation& a : activations) {
    if (a.dialog == dialog) {
      a.on = on;
      return;
    }
  }
  activations.push_back({dialog, on});
}

void ForgetActivation(DialogPtr dialog) {
  for (size_t i = 0; i < activations.size(); ++i) {
    if (activations[i].dialog == dialog) {
      activations.erase(activations.begin() + static_cast<long>(i));
      return;
    }
  }
}

// Presses a shown, active item as a key would: flashes a button and
// reports the item. False when the item cannot be pressed.
bool PressItem(DialogPtr dialog, short item, int16_t* itemHit) {
  if (item <= 0 || item > CountDITL(dialog)) return false;
  int16_t type = 0;
  Handle h = nullptr;
  Rect r{};
  GetDialogItem(dialog, item, &type, &h, &r);
  if (r.left > kHiddenBeyond) return false;
  if ((type & ~itemDisable) >= ctrlItem && (type & ~itemDisable) < ctrlItem + 4 && h) {
    auto c = reinterpret_cast<ControlHandle>(h);
    if (!IsControlActive(c)) return false;
    HiliteControl(c, inButton);
    Delay(kFlashTicks, nullptr);
    HiliteControl(c, kControlNoHilite);
  }
  if (itemHit) *itemHit = item;
  return true;
}

}  // namespace

short ActivateDialog(DialogPtr dialog, short on) {
  if (!dialog || !IsDialogWindow(dialog)) return 0;
  RememberActivation(dialog, on);
  TEHandle te = GetDialogTextEditHandle(dialog);
  if (te && GetDialogKeyboardFocusItem(dialog) > 0) {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(dialog);
    if (on)
      TEActivate(te);
    else
      TEDeactivate(te);
    SetPort(saved);
  }
  return 0;
}

void ActivateFrontWindow(short active) {
  WindowPtr front = FrontWindow();
  if (!front) return;
  WindowProcRec* rec = WindowProcs(front);
  GrafPtr saved;
  GetPort(&saved);
  SetPort(front);
  if (rec && rec->ActivateProc) {
    rec->ActivateProc(front, active);
  } else if (rec && rec->EventProc) {
    EventRecord e;
    e.what = activateEvt;
    e.message = WindowEventMessage(front);
    e.when = TickCount();
    e.modifiers = active ? activeFlag : 0;
    rec->EventProc(front, &e);
  }
  SetPort(saved);
  if (activateFrontWindowHilite) HiliteWindow(front, active != 0);
}

void CenterDial(DialogPtr dialog, short h, short v) {
  if (!dialog) return;
  GDHandle main = GetMainDevice();
  Rect area = main ? (**main).gdRect : Rect{0, 0, 480, 640};
  area.top = static_cast<short>(area.top + GetMBarHeight());
  const Rect& port = dialog->portRect;
  const short width = static_cast<short>(port.right - port.left);
  const short height = static_cast<short>(port.bottom - port.top);
  if (h == -1 || h < area.left || h >= area.right)
    h = static_cast<short>(area.left + (area.right - area.left - width) / 2);
  if (v == -1 || v < area.top || v >= area.bottom)
    v = static_cast<short>(area.top + (area.bottom - area.top - height) / 2);
  MoveWindow(dialog, h, v, false);
}

void OutlineDefault(DialogPtr) {}

void GetDItemRect(DialogPtr dialog, short item, Rect* rect) {
  int16_t type = 0;
  Handle h = nullptr;
  GetDialogItem(dialog, item, &type, &h, rect);
}

Handle GetDItemCtl(DialogPtr dialog, short item) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect r{};
  GetDialogItem(dialog, item, &type, &h, &r);
  return h;
}

void SetDItemProc(DialogPtr dialog, short item, UserItemProcPtr proc) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect r{};
  GetDialogItem(dialog, item, &type, &h, &r);
  SetDialogItem(dialog, item, type, UserItemHandle(proc), &r);
}

DialogPtr OpenADialog(short id, short) {
  const SInt16 savedFile = CurResFile();
  if (ApplicationResource > 0) UseResFile(ApplicationResource);
  DialogPtr dialog = GetNewDialog(id, nullptr, kFirstWindowOfClass);
  UseResFile(savedFile);
  if (!dialog) {
    char text[64];
    std::snprintf(text, sizeof text, "Dialog not found: %hd", id);
    FatalError(ConstantString(GLOBAL_STRINGS, sc_PROGRAM_ERROR, "Program Error"), text);
  }
  return dialog;
}

void CloseADialog(DialogPtr dialog, short) {
  if (!dialog) return;
  // Remembering the place under `id` waits for the settings file.
  ForgetActivation(dialog);
  DisposeDialog(dialog);
}

short SetColorGrayForBox(const Rect* rect) {
  Rect global{};
  GrafPtr port = GetQDGlobalsThePort();
  if (rect) {
    global = *rect;
  } else if (port) {
    global = port->portRect;
  }
  if (port) {
    Point tl{global.top, global.left};
    Point br{global.bottom, global.right};
    LocalToGlobal(&tl);
    LocalToGlobal(&br);
    global = Rect{tl.v, tl.h, br.v, br.h};
  }
  GDHandle shallowest = nullptr;
  for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
    Rect common;
    if (!SectRect(&global, &(**gd).gdRect, &common)) continue;
    if (!shallowest || GetDeviceDepth(gd) < GetDeviceDepth(shallowest)) shallowest = gd;
  }
  if (!shallowest) shallowest = GetMainDevice();
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBColor gray{0, 0, 0};
  if (shallowest && GetGray(shallowest, &white, &gray)) {
    RGBForeColor(&gray);
    return 1;
  }
  PenPat(&patterns::kGray);
  return 0;
}

void ResetColor(short flag) {
  if (flag) {
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
  } else {
    PenPat(&patterns::kBlack);
  }
}

void PlotColorIcon(SInt32 id, const char* name, const Rect* rect) {
  if (!rect) return;
  const SInt16 savedFile = CurResFile();
  const auto file = static_cast<SInt16>((static_cast<UInt32>(id) >> 16) & 0xFFFF);
  const auto resID = static_cast<SInt16>(id & 0xFFFF);
  Handle h = nullptr;
  if (file != 0) UseResFile(file);
  if (name) {
    Str255 pname;
    CopyCStringToPascal(name, pname);
    h = file != 0 ? Get1NamedResource('cicn', pname) : GetNamedResource('cicn', pname);
  } else {
    h = file != 0 ? Get1Resource('cicn', resID) : GetResource('cicn', resID);
  }
  UseResFile(savedFile);
  if (!h || !*h) return;
  CIconHandle icon =
      NewCIconFromBytes(reinterpret_cast<const uint8_t*>(*h), static_cast<size_t>(GetHandleSize(h)));
  if (!icon) return;
  PlotCIcon(rect, icon);
  DisposeCIcon(icon);
}

void SuspendOrResumeWindowRedraw() {
  // No off-screen redraw exists yet, so there is nothing to switch.
}

Boolean KeyFilter(DialogPtr dialog, EventRecord* event, int16_t* itemHit) {
  if (!dialog || !event || (event->what != keyDown && event->what != autoKey)) return false;
  const unsigned char* table = keyMapping;
  if (!table || table[0] == '#' || table[0] == '*') return false;
  const auto ch = static_cast<unsigned char>(event->message & charCodeMask);
  if (ch == kReturnChar || ch == kEnterChar) return PressItem(dialog, GetDialogDefaultItem(dialog), itemHit);
  for (const unsigned char* p = table; *p; p += 2) {
    if (*p == ch && PressItem(dialog, p[1], itemHit)) return true;
  }
  return false;
}
