// Connecting a factor to a table template (see the header): the sets
// listed in the dialog's pop-up and the join the chosen item stands for.
#include "builder_factors/grid/TableConnect.h"

#include <cstdio>
#include <string>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_factors/factorlist/FactorList.h"
#include "builder_factors/forms/CrossingInfo.h"
#include "builder_factors/forms/FormTokens.h"
#include "builder_factors/grid/GridEdits.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "script/values/AttribLocation.h"
#include "shell/menus/Menus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogPopups.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"

namespace {

// Builds a pop-up of the places a factor can join, runs it in a modal dialog and turns the chosen
// item number into a join. That number is all that passes from the dialog to the join, so the
// order in which the sets are appended and the arithmetic on the number must change together. The
// dialog and menu are shared through one state record, so the normal path and a cancel take them
// down with the same routine. The joins run as one script undo step, opened after the dialog is
// gone.
struct ConnectDialogState {
  DialogPtr dial;
  MenuHandle menu;
  DialogPopupRec popup;
};

// Takes the dialog and its menu down; also on a cancel unwinding through it.
void CloseConnectDialog(LogicalAddress info) {
  auto* state = static_cast<ConnectDialogState*>(info);
  if (state->dial) {
    // The pop-up record lives on the caller's stack, so it is detached before the dialog closes.
    // Each field is nulled once released, which makes a second call do nothing.
    SetDialogPopupRec(state->dial, nullptr);
    CloseADialog(state->dial, -1);
    state->dial = nullptr;
  }
  if (state->menu) {
    DeleteMenu(kConnectMenuID);
    DisposeMenu(state->menu);
    state->menu = nullptr;
  }
}

void ReportListed(EntryRef* factor, EntryRef* owner) {
  char text[600];
  std::snprintf(text, sizeof text, BuilderString(_msg_ALREADY_CONNECTED), tree::NameOf(factor).c_str(),
                tree::NameOf(owner).c_str());
  MsgPrint(BuilderString(_SB_ERROR), 0, text, ALLOW_OK | OK_DEFAULT, nullptr);
}

// Puts the factor at the end of set `k` of the factor list, linked back to
// the template and off the desk as any other link is; 0 when it is listed
// there already.
short JoinListSet(EntryRef* ref, EntryRef* list, EntryRef* factor, short k) {
  UpdateCrossingInfo(list, 0);
  if (tree::ListHolds(list, factor)) {
    ReportListed(factor, ref);
    return 0;
  }
  char name[256] = "";
  // Sets are asked for by negative one-based numbers: k = 0 passes -1. The name is then looked up
  // again to get the set's start and length.
  GetItemSet(list, static_cast<short>(-(k + 1)), name);
  short start = 0, length = 0;
  if (GetSetPosition(list, name, &start, &length, nullptr) < 0) return 0;
  IncrementSetFor(list, start);
  // The position just past the set: start 2 and length 3 give 5. If the list has only 5 tokens,
  // nothing follows the set and -1 is passed instead.
  const short at = static_cast<short>(start + length);
  const std::string factorName = tree::NameOf(factor);
  forms::InsertToken(list, at < forms::TokenCount(list) ? at : static_cast<short>(-1), factorName);
  // A weight of 1 goes in at the same position, so that weights and factors stay lined up.
  if (EntryRef* weights = forms::Sub(list, BuilderString(_str_WEIGHTS)))
    forms::InsertToken(weights, at < forms::TokenCount(weights) ? at : static_cast<short>(-1), "1");
  RemoveFromDesk(factor);
  if (EntryRef* links = LocateOrCreateDataAttrib(factor, BuilderString(_str_LINKS)); links && !tree::ListHolds(links, ref))
    tree::AppendToken(links, tree::NameOf(ref));
  return 1;
}

// The factor list as a set of its own: the factor goes after the last set,
// whose update makes it a set.
short JoinFactorList(EntryRef* ref, EntryRef* factor) {
  EntryRef* list = LocateOrCreateAttrib(ref, BuilderString(_str_FACTORS));
  if (!list) return 0;
  UpdateCrossingInfo(list, 0);
  if (tree::ListHolds(list, factor)) {
    ReportListed(factor, ref);
    return 0;
  }
  AddFactorToObject(ref, factor);
  // The list is located afresh, since adding the factor has changed the object's attributes.
  if ((list = LocateAttrib(ref, BuilderString(_str_FACTORS)))) UpdateCrossingInfo(list, 0);
  return 1;
}

}  // namespace

short AddTableToMenu(EntryRef* table, MenuHandle menu, char* keyword) {
  if (!table || !menu) return 0;
  const short n = UpdateCrossingInfo(table, ci_SetNames);
  // With no sets not even the separator is appended, so a table adds either no items or n + 1.
  if (n <= 0) return 0;
  Str255 separator;
  // To the Menu Manager "(" disables the item and "-" draws it as a dividing line.
  StringToPString("(-", separator);
  AppendMenu(menu, separator);
  for (short k = 0; k < n; k++) {
    char name[256] = "";
    GetItemSet(table, static_cast<short>(-(k + 1)), name);
    std::string item = name;
    // With the keyword "Set", a set named "A" is listed as "Set A", while "Set 2" stays as it is.
    if (keyword && !stristr(name, keyword)) item = std::string(keyword) + " " + name;
    MyAppendMenu(menu, item.c_str(), 0);
  }
  return n;
}

short ConnectFactorToTable(EntryRef* ref, EntryRef* connect) {
  if (!ref || !connect) return -2;
  ConnectDialogState state{};
  state.menu = GetMenu(kConnectMenuID);
  if (!state.menu) return -2;
  state.popup.menu = state.menu;
  state.popup.current = tc_FactorList;
  // The number of the separator before the factor list's sets. Menu 417 has two items of its own,
  // so this is 3 without table sets; two table sets take items 4 and 5 after their separator,
  // which makes it 6.
  short last = 3;
  if (EntryRef* table = LocateAttrib(ref, "FactorTable")) {
    std::string word = BuilderString(_str_TABLE);
    if (AddTableToMenu(table, state.menu, word.data()) > 0) state.popup.current = 4;
    last = static_cast<short>(CountMenuItems(state.menu) + 1);
  }
  EntryRef* list = LocateAttrib(ref, BuilderString(_str_FACTORS));
  if (list) {
    char set[] = "Set";
    AddTableToMenu(list, state.menu, set);
  }
  // Position -1 installs the menu as a pop-up, outside the menu bar.
  InsertMenu(state.menu, -1);
  state.dial = OpenADialog(kConnectDialogID, 1);
  if (!state.dial) {
    CloseConnectDialog(&state);
    return -2;
  }
  SetDialogPopupRec(state.dial, &state.popup);
  SetDItemProc(state.dial, tc_PopUp, DialogPopupDrawProc);
  SetDialogDefaultItem(state.dial, tc_Default);
  PushCancelProc(CloseConnectDialog, &state);
  int16_t hit = 0;
  while (hit != tc_OK && hit != tc_Cancel) {
    ZYMModalDialog(nullptr, &hit);
    if (hit == tc_PopUp) DialogPopupClick(state.dial, tc_PopUp);
  }
  // Popped before the normal close, so a later cancel cannot reach this stack record.
  PopCancelProc();
  const short item = state.popup.current;
  CloseConnectDialog(&state);
  if (hit == tc_Cancel) return -2;
  SetUpWatchCursor();
  StartScriptUndoable(FrontWindow() ? GetDialogFromWindow(FrontWindow()) : nullptr, "Connect");
  short done = 1;
  if (item > last && list) {
    // With the separator at 6, item 7 is the list's set 0.
    done = JoinListSet(ref, list, connect, static_cast<short>(item - last - 1));
  } else if (item >= 4 && item < last) {
    char name[256] = "";
    // Item 4 is the first table set and asks for -1, item 5 for -2.
    GetItemSet(LocateAttrib(ref, "FactorTable"), static_cast<short>(-(item - 4 + 1)), name);
    done = OutsiderAddFactorToTable(ref, connect, name) ? 1 : 0;
  } else if (item == tc_NewTableSet) {
    // A null name stands for a new set.
    done = OutsiderAddFactorToTable(ref, connect, nullptr) ? 1 : 0;
  } else {
    done = JoinFactorList(ref, connect);
  }
  EndScriptUndoable();
  EndWatchCursor();
  return done;
}
