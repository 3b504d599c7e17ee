// Inline style markers of text documents: "@b" opens bold, "@i" opens
// italic, "@e" ends whatever of the two is open.
#pragma once

#include "platform/textedit/TextEdit.h"

// Applies the markers of a styled record's text and removes them, drawing
// nothing; an at sign that is no marker stays as text.
void DocumentStyles(TEHandle te);
