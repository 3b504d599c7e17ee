// Dialog utilities, early form: the helpers the message dialog and the
// progress bar call. The toolkit's dialog work completes them.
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
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/textedit/TextEdit.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "shell/ShellGlobals.h"

const unsigned char* keyMapping = nullptr;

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
