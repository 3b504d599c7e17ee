// Opening and closing dialogs, at the place the user left each named one:
// with `options.rememWindows` on, closing a named dialog stores its content's
// top-left corner in a 'DPOS' resource of that name in the home resource
// file (`HomeResource`), and opening it again puts it there while that
// place is still on the screen; otherwise dialogs open centred.
//
// 'DPOS' (any ID, named exactly like the dialog's 'DLOG'): the content's
// top and left in global coordinates, 16 bits each, signed, big-endian.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"

// The window new dialogs open behind; kFirstWindowOfClass (in front of
// every window) unless a caller sets it for the time of an opening.
extern WindowPtr openDialogsBehind;

// Template kinds the opening changes.
constexpr short kOldFloatingDialogKind = 160;
constexpr short kUtilityFloatingDialogKind = 1057;
// Bit 0 of a template's reference value keeps the dialog from being centred.
constexpr int32_t kDialogKeepsTemplatePlace = 1;

// Dialog `id` of the application's resource file. `show` nonzero shows it;
// otherwise it stays as its template says, for callers that fill it first.
// A missing template or item list is reported with the program's quit
// button; null then.
DialogPtr OpenADialog(short id, short show);
// The dialog whose template is named `name` in any open resource file,
// opened from that file. A name no file holds is a fatal error.
DialogPtr OpenNamedDialog(const char* name, short show);
// Opens template `id`, searching from resource file `rfile`, and places it.
DialogPtr RealOpenADialog(short rfile, short id, short pleaseShow);

// `id` 0 or more: closes under the name of template `id` of the
// application's resource file, so its place is remembered; negative:
// closes without remembering.
void CloseADialog(DialogPtr dial, short id);
// Remembers the place under `name` (null or empty: none) when places are
// remembered, then disposes of the dialog.
void CloseNamedDialog(DialogPtr dial, const char* name);
