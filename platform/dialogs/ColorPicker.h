// The colour picker: a small modal dialog with the prompt and the red,
// green and blue values (0 to 65535) of a colour. Tests queue the answers
// instead: each call then takes the next one, a colour or a cancel.
#pragma once

#include <optional>
#include <string>

#include "platform/base/Types.h"
#include "platform/graphics/pixels/Color.h"

// Asks for a colour starting from `inColor`; true with `*outColor` set when
// the user confirmed. `where` (0, 0) centres the dialog on the main screen.
Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor);

namespace colorpicker_test {
// The next call answers this colour (or Cancel for none) without a dialog.
void QueueAnswer(std::optional<RGBColor> answer);
void ClearAnswers();
// The prompt and starting colour of the last call.
std::string LastPrompt();
RGBColor LastStart();
int Calls();
}  // namespace colorpicker_test
