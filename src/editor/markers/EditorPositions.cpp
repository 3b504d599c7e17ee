// Window positions and markers (minimal form, see the header).
#include "editor/markers/EditorPositions.h"

#include "editor/commands/EditorCommands.h"

short GetEditorWindowPos(short, Rect*) { return 0; }
void PutEditorWindowPos(WindowPtr, short posRecID) {
  editor_test::EditorCommandCalls().push_back("PutEditorWindowPos(" + std::to_string(posRecID) + ")");
}
void DoQorMarker(WindowPtr, Point) { editor_test::EditorCommandCalls().push_back("DoQorMarker"); }
