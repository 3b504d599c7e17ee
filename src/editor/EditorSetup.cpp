// The editor's start-up and file opening (minimal form, see the header).
#include "editor/EditorSetup.h"

namespace {
FileRec lastFile{};
int openCount = 0;
}  // namespace

void InitZYMEditor() {}

WindowPtr OpenEditor(const FileRec* file, short, short, short) {
  if (file) lastFile = *file;
  ++openCount;
  return nullptr;
}

namespace editor_test {
const FileRec* LastEditorFile() { return openCount ? &lastFile : nullptr; }
int EditorOpenCount() { return openCount; }
void ResetEditorSetup() {
  lastFile = FileRec{};
  openCount = 0;
}
}  // namespace editor_test
