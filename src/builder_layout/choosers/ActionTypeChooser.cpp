// Picking an action type: the menu built from the catalogue at each call,
// the pull-down and the modal dialog, and the 'GACT' editor on top.
#include "builder_layout/choosers/ActionTypeChooser.h"

#include <cstdio>
#include <cstring>

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/menus/MenuBar.h"
#include "script/edit/EditInterface.h"
#include "shell/menus/Menus.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/PopUpMenus.h"

// Lets the user pick one entry of the sbActions catalogue and hands its name to the caller.
// GetNewActionName builds the menu, runs a pull-down or the modal dialog, and drops the menu again
// before it returns; DoGetActionDialog writes the modal result into a token. The modal loop and
// DrawGaStuff share gaMenu, curGaMenu and curGaIcon, so these are set before the dialog opens.
// Menu items count from 1, catalogue entries from 0.
MenuHandle gaMenu = nullptr;
short curGaMenu = 0;
SInt32 curGaIcon = 0;

namespace {

// Command-period and Command-C cancel, Command-O confirms.
const unsigned char kGaKeys[] = {'*', '.', kGaCancel, 'c', kGaCancel, 'C', kGaCancel, 'o', kGaOK, 'O', kGaOK, 0};

void BuildMenu() {
  gaMenu = NewMenu(kActionTypeMenuID, reinterpret_cast<const unsigned char*>(""));
  // Items go in catalogue order, so item n is sbActions[n - 1]; IconOf and CopyName depend on
  // that.
  for (short i = 0; i < sbActionCount; ++i) MyAppendMenu(gaMenu, sbActions[i].name, 0);
  // -1 puts the menu in the menu list for pop-up use without showing it in the menu bar.
  InsertMenu(gaMenu, -1);
}

void DisposeGaMenu() {
  if (!gaMenu) return;
  // The menu leaves the menu list before its handle is freed. The null set afterwards makes a
  // second call do nothing.
  DeleteMenu(kActionTypeMenuID);
  DisposeMenu(gaMenu);
  gaMenu = nullptr;
}

SInt32 IconOf(short item) {
  if (item < 1 || item > sbActionCount) return 0;
  return sbActions[item - 1].iconID;
}

void CopyName(char* out, short item) {
  // The item isn't checked here: callers pass 1 to sbActionCount. Names over 255 characters are
  // cut.
  std::snprintf(out, 256, "%s", sbActions[item - 1].name);
}

// Closes the dialog and drops the menu when a cancel unwinds the loop.
void CloseOnCancel(LogicalAddress data) {
  CloseADialog(static_cast<DialogPtr>(data), -1);
  DisposeGaMenu();
}

short RunDialog(char* in_buffer) {
  BuildMenu();
  curGaMenu = 1;
  curGaIcon = IconOf(1);
  DialogPtr dial = OpenADialog(kActionTypeDialogID, 1);
  if (!dial) {
    DisposeGaMenu();
    return 0;
  }
  // Pushed once the dialog exists and popped before the normal close, so just one of the two paths
  // closes it.
  PushCancelProc(CloseOnCancel, dial);
  SetDItemProc(dial, kGaPopUp, DrawGaStuff);
  keyMapping = kGaKeys;
  short hit = 0;
  do {
    hit = 0;
    ZYMModalDialog(KeyFilter, &hit);
    if (hit == kGaPopUp) {
      const SInt32 choice = ClickPopUpMenu(dial, gaMenu, kGaPopUp, 0, curGaMenu);
      // The low 16 bits are the item; 0 leaves the current choice alone.
      const short item = static_cast<short>(choice & 0xFFFF);
      if (item > 0 && item != curGaMenu) {
        curGaMenu = item;
        curGaIcon = IconOf(item);
        // DrawGaStuff erases and plots in the current port, so that has to be the dialog's.
        PortSwitch port(dial);
        DrawGaStuff(dial, kGaPopUp);
      }
    }
  } while (hit != kGaOK && hit != kGaCancel);
  keyMapping = nullptr;
  PopCancelProc();
  CloseADialog(dial, -1);
  if (hit == kGaOK) CopyName(in_buffer, curGaMenu);
  DisposeGaMenu();
  return hit == kGaOK ? 1 : 0;
}

}  // namespace

short GetNewActionName(char* in_buffer, short do_pull_down) {
  // Without action types there is nothing to offer in either form.
  if (sbActionCount <= 0 || !sbActions) return 0;
  if (!do_pull_down) return RunDialog(in_buffer);
  WindowPtr front = FrontWindow();
  if (!front || !IsDialogWindow(front)) return 0;
  BuildMenu();
  const short item = DoPullDownMenu(GetDialogFromWindow(front), gaMenu, kGaIconBox);
  if (item > 0 && item <= sbActionCount) CopyName(in_buffer, item);
  DisposeGaMenu();
  // Here the result is the 1-based item, so 3 means sbActions[2]; the modal form returns 1 for
  // whatever type was confirmed.
  return item > 0 && item <= sbActionCount ? item : 0;
}

void DrawGaStuff(DialogPtr dial, short which) {
  if (gaMenu) DrawPopUpMenu(dial, gaMenu, which, curGaMenu);
  Rect box{};
  GetDItemRect(dial, kGaIconBox, &box);
  EraseRect(&box);
  // The icon number has ApplicationResource in its high half and the ID in its low half: with 2
  // and 179 it is 131251.
  const SInt32 icon = curGaIcon ? curGaIcon : (static_cast<SInt32>(ApplicationResource) << 16) | kNoActionIcon;
  PlotIconInFamily(32, icon, &box, 0);
  OutlineDefault(dial);
}

void DoGetActionDialog(EntryRef* ref, const char* message) {
  char name[256];
  if (!GetNewActionName(name, 0)) return;
  short which = 0;
  // No number, or a negative one, writes the first token.
  if (!message || std::sscanf(message, GlobalString(sc_NUMBER_READ), &which) != 1 || which < 0) which = 0;
  SetOrAddATok(ref, which, name);
}
