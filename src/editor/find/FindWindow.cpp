// The find window (minimal form, see the header).
#include "editor/find/FindWindow.h"

#include "editor/commands/EditorCommands.h"

void CloseFindWindow() { editor_test::EditorCommandCalls().push_back("CloseFindWindow"); }
