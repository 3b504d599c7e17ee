// Dialog utilities, early form: opening, centring and closing dialogs and
// the key filter of modal dialogs. The toolkit's dialog work completes them.
#include "toolkit/dialogs/DialogUtils.h"

#include <cstdio>

#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/GDevice.h"
#include "platform/resources/Resources.h"
#include "platform/windows/Window.h"
#include "shell/ShellGlobals.h"
#include "toolkit/dialogs/DialogPopups.h"
#include "toolkit/dialogs/TextUndo.h"

const unsigned char* keyMapping = nullptr;

namespace {

constexpr unsigned char kEnterChar = 3;
constexpr unsigned char kReturnChar = 13;

// Presses a shown, active item as a key would: flashes a button and
// reports the item. False when the item cannot be pressed.
bool PressItem(DialogPtr dialog, short item, int16_t* itemHit) {
  if (item <= 0 || item > CountDITL(dialog)) return false;
  if (!IsShownDItem(dialog, item)) return false;
  const short type = static_cast<short>(GetDItemType(dialog, item) & ~itemDisable);
  if ((type & ctrlItem) && GetDItemCtl(dialog, item)) {
    if (!IsEnabledDItem(dialog, item)) return false;
    FakeClick(dialog, item);
  }
  if (itemHit) *itemHit = item;
  return true;
}

}  // namespace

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
  // A later dialog may get the same address: nothing may still name this one.
  if (undo_dialog == dialog) ForgetTextUndo();
  SetDialogPopupRec(dialog, nullptr);
  // Remembering the place under `id` waits for the settings file.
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
