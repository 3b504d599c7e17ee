// The help reader's calls (minimal form, see the header).
#include "editor/help/HelpCalls.h"

#include "editor/commands/EditorCommands.h"

namespace {
// Appends each call's name to the list from editor_test::EditorCommandCalls instead of showing
// help, so that the order of calls can be read back; DrawHelpTitle alone leaves no entry.
void Note(const char* call) { editor_test::EditorCommandCalls().push_back(call); }
}  // namespace

void HelpFindPrev(WindowPtr) { Note("HelpFindPrev"); }
void HelpFindNext(WindowPtr) { Note("HelpFindNext"); }
void DoHelpOnSelection(WindowPtr) { Note("DoHelpOnSelection"); }
void ChapterMenuSelect(WindowPtr, Point) { Note("ChapterMenuSelect"); }
void DrawHelpTitle(WindowPtr) {}
void DoHelpKey(WindowPtr, EventRecord*) { Note("DoHelpKey"); }
