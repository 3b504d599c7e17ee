// Reading a file into an editor window and writing its text back: the
// border where files' tabs and line ends meet the editor's encoding.
#pragma once

#include <cstdint>

#include "platform/windows/Window.h"

enum : short { REGULAR = 0, SAVE_AS = 1, SAVE_COPY = 2 };

// Reads bytes of the window's file (count 0: all from `start`) as its
// whole text; `len`, when given, gets the file's length. 1 loaded, 0 not
// (reported). A file holding bytes 0-4 makes the window read-only.
short LoadInFile(WindowPtr wind, int32_t start, int32_t count, int32_t* len);
// Writes the window's text to its file (REGULAR), to a new file that
// becomes the window's (SAVE_AS) or to a copy (SAVE_COPY); 1 saved.
short SaveEditorFile(WindowPtr wind, short how);
