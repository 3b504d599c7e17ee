// How the file dialogs draw what is not a standard dialog item: the cells
// of their lists (a folder or document glyph, the name, dimmed items in
// grey), the frame around a list, the prompt and message texts and the
// pop-up of the enclosing folders.
#pragma once

#include <string>

#include "platform/base/Types.h"

// The list definition of both lists.
constexpr int16_t kChooserListDefID = 3200;

// A cell's bytes: a flags byte, then the name (Mac Roman).
enum : uint8_t { kChooserCellFolder = 1, kChooserCellDimmed = 2 };
std::string ChooserCellBytes(const std::string& name, uint8_t flags);

// Registers the list definition; safe to call again.
void RegisterChooserCells();

// The frame one pixel outside a list's view, in the current port.
void DrawChooserListFrame(const Rect& view);
// Text wrapped at spaces within `box`, as far as it fits; drawn as it
// stands (no parameter texts are put in, since names are part of it).
void DrawChooserText(const Rect& box, const std::string& text);
// The pop-up's box: the folder's glyph and name and the pop-up's triangle.
void DrawChooserPopup(const Rect& box, const std::string& folderName);
