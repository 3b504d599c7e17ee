// Stand-ins for later editor calls (see the header).
#include "editor/commands/LaterEditorCalls.h"

#include <string>

#include "editor/commands/EditorCommands.h"
#include "editor/keys/EditorKeys.h"
#include "editor/text/EditorLines.h"
#include "editor/windows/EditorWindows.h"

namespace {
// Adds an entry to the shared call list for each editor command, in the order they arrive; some
// entries carry their flag, as in "ShiftEditor(1)". The character change goes further: it rewrites
// the selected text and then selects it again.
void Note(const std::string& call) { editor_test::EditorCommandCalls().push_back(call); }
}  // namespace

void DoFindReplaceDialog(WindowPtr) { Note("DoFindReplaceDialog"); }
void EditorFind(WindowPtr, short all) { Note("EditorFind(" + std::to_string(all) + ")"); }
void EnterSelection(WindowPtr) { Note("EnterSelection"); }
void EditorReplace(WindowPtr) { Note("EditorReplace"); }
void BalanceEditor(WindowPtr) { Note("BalanceEditor"); }
void EditorStatistics(WindowPtr) { Note("EditorStatistics"); }
void CountAllOccurrences(WindowPtr) { Note("CountAllOccurrences"); }
void ShiftEditor(WindowPtr, short right) { Note("ShiftEditor(" + std::to_string(right) + ")"); }
void CommentEditor(WindowPtr, short comment) { Note("CommentEditor(" + std::to_string(comment) + ")"); }
void OpenSelection(WindowPtr) { Note("OpenSelection"); }
void BouncingQor() { Note("BouncingQor"); }

void ChangeCharactersInSelection(WindowPtr wind, uint8_t low, uint8_t high, uint8_t add) {
  Note("ChangeCharactersInSelection");
  MTEHandle te = EditorText(wind);
  if (!te) return;
  const int32_t start = MTESelStart(te), end = MTESelEnd(te);
  if (start == end) return;
  std::string bytes(EditorBytes(te) + start, static_cast<size_t>(end - start));
  for (char& c : bytes) {
    // Read as unsigned, so bytes from 128 up compare correctly where char is signed. The sum is
    // cut back to eight bits.
    const auto b = static_cast<uint8_t>(c);
    if (b >= low && b <= high) c = static_cast<char>(static_cast<uint8_t>(b + add));
  }
  // Through the insertion routine, so the live window and undo follow.
  MyTEKey(bytes.data(), static_cast<int32_t>(bytes.size()), wind, 0);
  // Each byte was replaced by exactly one byte, so the old start and end still bound the same
  // text.
  MTESetSelect(start, end, te);
}
