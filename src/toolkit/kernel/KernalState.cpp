// The live dialog states and closing a dialog's window.
#include "toolkit/kernel/KernalState.h"

#include <set>

#include "platform/graphics/port/Port.h"
#include "platform/windows/Window.h"
#include "toolkit/dialogs/OpenDialogs.h"

namespace {

// Keeps the set of dialog states alive now, which registration adds to, forgetting removes from,
// and lookups through a window's reference value are checked against.
std::set<const KernalInfo*>& Live() {
  static std::set<const KernalInfo*> live;
  return live;
}

}  // namespace

void NoteKernalInfo(KernalInfo* info) {
  if (info) Live().insert(info);
}

void ForgetKernalInfo(KernalInfo* info) { Live().erase(info); }

bool IsLiveKernalInfo(const KernalInfo* info) { return info && Live().count(info) != 0; }

void CloseKernalDialog(DialogPtr dial) {
  // Forgotten before the reference value is cleared, since GetKernalInfo finds the state through
  // that value.
  ForgetKernalInfo(GetKernalInfo(dial));
  SetWRefCon(dial, 0);
  GrafPtr port = nullptr;
  GetPort(&port);
  if (port == dial) {
    GetWMgrPort(&port);
    SetPort(port);
  }
  CloseNamedDialog(dial, nullptr);
}
