// The script editor's start-up and the opening of a text file in an editor
// window.
//
// Minimal form until the editor's own work: the undo names are loaded from
// the editor's string list when the program has one; `OpenEditor` records
// the file it was asked to open, as there are no editor windows yet.
#pragma once

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"
#include "platform/windows/Window.h"

// Loads the editor's undo names; once, at start-up.
void InitZYMEditor();
// Opens `file` in an editor window; null while there are none.
WindowPtr OpenEditor(const FileRec* file, short readOnly, short show, short type);

namespace editor_test {
// The last file `OpenEditor` was asked to open, how many it was asked
// for, and a reset.
const FileRec* LastEditorFile();
int EditorOpenCount();
void ResetEditorSetup();
}  // namespace editor_test
