// The editor's one-level undo (see the header).
#include "editor/keys/EditorUndo.h"

#include <cstring>
#include <string>

#include "editor/keys/EditorKeys.h"
#include "editor/live/ScriptEditorHooks.h"
#include "editor/view/EditorView.h"
#include "editor/windows/EditorWindows.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/TextUndo.h"

// Keeps a snapshot of an editor's text and swaps it with the present text on each undo. SetUpUndo
// must run before a change, since it copies the text as it stands; DoUndo puts the copy back and
// keeps the replaced text in the same record, so a second call reverses the first. The pointer
// editorUndo is null until the first snapshot and then points at the static theUndo, so only the
// text handle inside it is allocated and freed.
EditorUndoRecord* editorUndo = nullptr;

namespace {
EditorUndoRecord theUndo{};
std::string undoTypes[kUndoNames];
}  // namespace

void LoadUndoNames() {
  Str255 name;
  CopyCStringToPascal("Editor Undos", name);
  Handle list = GetNamedResource('STR#', name);
  if (!list || GetHandleSize(list) < 2) return;
  const auto* p = reinterpret_cast<const unsigned char*>(*list);
  const Size size = GetHandleSize(list);
  const int count = (p[0] << 8) | p[1];
  Size at = 2;
  for (int i = 0; i < count && i < kUndoNames && at < size; ++i) {
    const int n = p[at];
    // A string that would run past the end of the resource stops the loading; the names after it
    // stay empty.
    if (at + 1 + n > size) break;
    undoTypes[i].assign(reinterpret_cast<const char*>(p + at + 1), static_cast<size_t>(n));
    at += 1 + n;
  }
}

const char* UndoName() {
  if (!editorUndo || editorUndo->type < 0 || editorUndo->type >= kUndoNames) return "";
  return undoTypes[editorUndo->type].c_str();
}

void FreeUndo() {
  if (!editorUndo) return;
  // The record is static and editorUndo keeps pointing at it, which is why DoUndo checks on and
  // text and not the pointer alone.
  editorUndo->on = 0;
  editorUndo->type = 0;
  if (editorUndo->text) DisposeHandle(editorUndo->text);
  editorUndo->text = nullptr;
}

void SetUpUndo(short type, WindowPtr wind) {
  ForgetOldUndo();
  MTEHandle te = EditorText(wind);
  if (!te) return;
  editorUndo = &theUndo;
  const int32_t length = MTELength(te);
  Handle copy = NewHandle(length);
  if (!copy) return;  // no undo offered rather than a wrong one
  if (length) std::memcpy(*copy, *reinterpret_cast<Handle>(MTEGetText(te)), static_cast<size_t>(length));
  theUndo = EditorUndoRecord{1, type, wind, copy, MTESelStart(te), MTESelEnd(te), length};
  redoUndo = 0;
}

void DoUndo() {
  if (!editorUndo || !editorUndo->on || !editorUndo->text) return;
  WindowPtr wind = editorUndo->wind;
  MTEHandle te = EditorText(wind);
  EditorRec* rec = EditorOf(wind);
  if (!te || !rec) return;
  const int32_t length = MTELength(te);
  // The copy for the redo comes first: if memory runs out here, text and record are still
  // untouched.
  Handle present = NewHandle(length);
  if (!present) return;
  Handle text = reinterpret_cast<Handle>(MTEGetText(te));
  if (length) std::memcpy(*present, *text, static_cast<size_t>(length));
  const int32_t start = MTESelStart(te), end = MTESelEnd(te);

  // The changed stretch, for the live script window.
  const char* oldBytes = *present;
  const char* newBytes = *editorUndo->text;
  const int32_t newLength = editorUndo->length;
  int32_t head = 0;
  while (head < length && head < newLength && oldBytes[head] == newBytes[head]) ++head;
  int32_t tail = 0;
  // The tail stops where the head ended, so the two never overlap. Going from "abcd" to "abXYd",
  // the head is 2 and the tail 1, which leaves "c" replaced by "XY".
  while (tail < length - head && tail < newLength - head &&
         oldBytes[length - 1 - tail] == newBytes[newLength - 1 - tail])
    ++tail;
  // Both lines are counted in the old text, so they must be taken before MTESetText replaces it.
  const int32_t beforeLine = head > 0 ? TextLine(head - 1, te) : 0, oldEndLine = TextLine(length - tail, te);

  HLock(editorUndo->text);
  MTESetText(*editorUndo->text, newLength, te);
  HUnlock(editorUndo->text);
  MTESetSelect(editorUndo->start, editorUndo->end, te);
  DisposeHandle(editorUndo->text);
  editorUndo->text = present;
  editorUndo->start = start;
  editorUndo->end = end;
  editorUndo->length = length;
  // A cut (1) becomes its redo (8), and the next call turns it back into 1.
  editorUndo->type =
      static_cast<short>(editorUndo->type < redo_inc ? editorUndo->type + redo_inc : editorUndo->type - redo_inc);
  redoUndo = 1;
  if (rec->isCurScript >= 0) {
    rec->fileDirty = 1;
    EditorFollowDirty(wind);
  }
  RedrawTextEdit(wind, 0, nullptr);
  SetEditorView(wind, 0, 1);
  ResetScrolls(wind, 1, 0);
  if (rec->isCurScript > 0 && options.interactiveEdit)
    SETextChanged(wind, beforeLine, oldEndLine, TextLine(newLength - tail, te));
}
