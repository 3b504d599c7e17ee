// The five options dialogs of the Options menu (templates 550 to 554):
// each shows its part of `options`, lets the user change it, and on OK
// stores it, brings the program in line (menus, default path, autoload,
// editor and builder state) and writes the record into the home resource
// file. Cancel changes nothing. Also the grey separator lines they draw.
#pragma once

#include <functional>

#include "platform/dialogs/Dialog.h"

// Each answers 0 for Cancel, else what `SaveOptions(0)` answered.
short DoGeneralOptions();
short DoExpOptions();
short DoEditorOptions();
short DoBuilderOptions();
short DoGraphicOptions();

// A mid-grey line along the top edge of item `which`.
void DrawALine(DialogPtr dial, short which);
// The drawing procedures of the dialogs' lines items.
void DrawGeneralLines(DialogPtr dial, int16_t item);
void DrawExpLines(DialogPtr dial, int16_t item);
void DrawEditorLines(DialogPtr dial, int16_t item);
void DrawGraphicLines(DialogPtr dial, int16_t item);

namespace options_test {
// Called once the dialog is up (hit 0) and after each item it handled.
using PassHook = std::function<void(DialogPtr dial, short hit)>;
void SetPassHook(PassHook hook);
}  // namespace options_test
