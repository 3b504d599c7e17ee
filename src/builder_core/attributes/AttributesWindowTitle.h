// The attributes window's title: the object's name with its kind's word,
// marked when the window writes into factor-table cells.
#pragma once

#include "builder_core/attributes/AttributesWindow.h"

// The title for the window's object into `title` (256 bytes).
void MakeAttribsTitle(const AttribWindow* aw, char* title);
// Retitles the window when its title changed (case aside), and its Windows
// menu entry unless `first`; with `textToo` the name also goes into the
// name field.
void UpdateWindowName(WindowPtr wind, short first, short textToo);
