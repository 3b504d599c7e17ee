// The graphic layout's Edit menu (`GraphicLayoutEdit`, declared with the
// window's procedures): on the name field's text while a name is edited,
// otherwise on the selected objects through the builder's clipboard
// flavors. Every change of objects is one undoable step.
#pragma once

#include "builder_layout/tree/LayoutTree.h"
#include "platform/base/Types.h"

// Copies the selected objects (not the trash), each tree once.
void CopySelectedItems();
// Copies one object under its kind's flavor; unless Shift is held, what
// goes with it shows marked meanwhile.
void CopyObject(LayoutItem* obj);
// Pastes every object of the kinds' flavors onto the desk.
void PasteInObjects(SInt32 scrapType);
// Whether the clipboard holds something Paste takes.
bool LayoutPasteAvailable();
