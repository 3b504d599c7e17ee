// The set-index dialog: the pop-up of index kinds, and writing the chosen
// kind's expression; a refused write keeps the dialog open.
#include "builder_factors/factorlist/SetIndexDialog.h"

#include "builder_core/entry/BuilderUndo.h"
#include "builder_factors/forms/CrossingInfo.h"
#include "foundations/messages/ErrorRecovery.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/windows/Window.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogPopups.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"

namespace {

struct IndexDialogState {
  DialogPtr dial;
  MenuHandle menu;
  DialogPopupRec popup;
};

// Takes the dialog and its menu down; also on a cancel unwinding through it.
void CloseIndexDialog(LogicalAddress info) {
  auto* state = static_cast<IndexDialogState*>(info);
  if (!state->dial) return;
  SetDialogPopupRec(state->dial, nullptr);
  CloseADialog(state->dial, -1);
  state->dial = nullptr;
  if (state->menu) {
    DeleteMenu(kSetIndexMenuID);
    DisposeMenu(state->menu);
    state->menu = nullptr;
  }
}

}  // namespace

void DoCrossingTypeIndexDialog(EntryRef* ref, short pos) {
  if (!ref || pos < 0) return;
  // The step belongs to the window the dialog was opened from, which stays.
  WindowPtr owner = FrontWindow();
  IndexDialogState state{};
  state.popup.current = ReadSetIndexType(ref, pos);
  state.menu = GetMenu(kSetIndexMenuID);
  if (!state.menu) return;
  state.popup.menu = state.menu;
  InsertMenu(state.menu, -1);
  state.dial = OpenADialog(kSetIndexDialogID, 1);
  if (!state.dial) {
    DeleteMenu(kSetIndexMenuID);
    DisposeMenu(state.menu);
    return;
  }
  SetDialogPopupRec(state.dial, &state.popup);
  SetDItemProc(state.dial, si_PopUp, DialogPopupDrawProc);
  SetDialogDefaultItem(state.dial, si_Default);
  PushCancelProc(CloseIndexDialog, &state);
  for (;;) {
    int16_t hit = 0;
    ZYMModalDialog(nullptr, &hit);
    if (hit == si_PopUp) {
      DialogPopupClick(state.dial, si_PopUp);
    } else if (hit == si_OK) {
      StartScriptUndoable(owner ? GetDialogFromWindow(owner) : state.dial, "Set Index");
      const short done = WriteSetIndexType(ref, pos, state.popup.current);
      EndScriptUndoable();
      if (done) break;
    } else if (hit == si_Cancel) {
      break;
    }
  }
  PopCancelProc();
  CloseIndexDialog(&state);
}
