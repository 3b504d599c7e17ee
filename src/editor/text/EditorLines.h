// Lines of an editor text as the editor counts them: the text engine's
// lines, plus an empty last line after a final CR, where the caret may
// stand. Shared by the keys and the view.
#pragma once

#include <cstdint>

#include "toolkit/text/MentovaTextEdit.h"

// The bytes of the text (valid until the text changes).
const char* EditorBytes(MTEHandle te);
// The line count N.
int32_t EditorLineCount(MTEHandle te);
// The line holding `pos`.
int32_t EditorLineOf(MTEHandle te, int32_t pos);
// The first position of `line` and its last (before its CR, or the text end).
int32_t EditorLineStart(MTEHandle te, int32_t line);
int32_t EditorLineEnd(MTEHandle te, int32_t line);
