// The action-type chooser: one action type of the designer catalogue
// picked from a pull-down of a "New" item, or in the small modal dialog
// 733; the editor dispatcher's 'GACT' runs the dialog and writes the
// chosen name into one token of the edited attribute.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/menus/Menu.h"

struct EntryRef;

constexpr short kActionTypeDialogID = 733;
constexpr short kActionTypeMenuID = 400;
constexpr short kNoActionIcon = 179;

// Dialog 733's items.
enum : short { kGaOK = 1, kGaCancel = 2, kGaIconBox = 4, kGaPopUp = 5 };

// While a chooser runs: the menu of the types, the item the dialog shows
// and its icon.
extern MenuHandle gaMenu;
extern short curGaMenu;
extern SInt32 curGaIcon;

// Pull-down (from item 4 of the front dialog): the item chosen or 0. Modal:
// 1 after OK, 0 after Cancel. The chosen name goes to `in_buffer` (256
// bytes), which is left alone when nothing was chosen.
short GetNewActionName(char* in_buffer, short do_pull_down);
// Item 5's drawing: the pop-up, the type's icon in item 4, the default
// outline.
void DrawGaStuff(DialogPtr dial, short which);
// 'GACT': after OK the name becomes token N of `ref`, N the number in
// `message` (0 without one).
void DoGetActionDialog(EntryRef* ref, const char* message);
