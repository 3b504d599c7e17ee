// The modeless ("asynchronous") script-described dialog: its events, its
// close, and its idle checks. It has no Cancel: values are in the script
// as they are typed, and closing accepts them.
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/graphics/port/Port.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/kernel/DialogKernal.h"
#include "toolkit/kernel/KernalHooks.h"
#include "toolkit/kernel/KernalState.h"
#include "toolkit/windows/RefWindows.h"

namespace {

constexpr unsigned char kEnterChar = 3;
constexpr unsigned char kReturnChar = 13;
constexpr EventModifiers kAnyModifier = cmdKey | shiftKey | optionKey | controlKey;

bool IsPlainReturn(const EventRecord* event) {
  if (event->what != keyDown || (event->modifiers & kAnyModifier)) return false;
  const auto ch = static_cast<unsigned char>(event->message & charCodeMask);
  return ch == kReturnChar || ch == kEnterChar;
}

}  // namespace

short StdDialogEvents(WindowPtr window, EventRecord* event) {
  DialogPtr dial = GetDialogFromWindow(window);
  KernalInfo* info = GetKernalInfo(dial);
  // Entries gone: the next idle turn closes the window.
  if (!info || !event || !ValidateAllRefs(info)) return 1;
  int16_t hit = 0;
  if (IsPlainReturn(event)) {
    hit = DoItemHit(dial, kKernalOK);
  } else {
    int16_t found = 0;
    if (SuperKeyFilter(window, event, &found) && found) hit = DoItemHit(dial, found);
  }
  if (hit == kKernalOK) AsyncStdClose(window);
  return 1;
}

short AsyncStdClose(WindowPtr window) {
  DialogPtr dial = GetDialogFromWindow(window);
  KernalInfo* info = GetKernalInfo(dial);
  if (!info) return 0;
  if (ValidateAllRefs(info) && !CheckStuffValidity(dial)) return 0;
  WindowProcRec* rec = WindowProcs(window);
  RefWindowClosed(window);
  DeregisterWindow(window);
  kernalHooks.RemoveWindowFromAsyncList(window);
  kernalHooks.RemoveWindowFromMenu(window);
  FreeAllStructures(info);
  CloseKernalDialog(dial);
  if (rec) Free(rec);
  return 1;
}

void DoCheckAllValues(WindowPtr window) {
  DialogPtr dial = GetDialogFromWindow(window);
  KernalInfo* info = GetKernalInfo(dial);
  if (!info) return;
  if (ValidateAllRefs(info))
    CheckAllValues(dial);
  else
    AsyncStdClose(window);
}
