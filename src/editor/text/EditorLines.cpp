// Editor lines over the text engine's line table (see the header).
#include "editor/text/EditorLines.h"

#include "platform/memory/Memory.h"

namespace {
// A final CR is followed by an empty line the engine may not count.
bool UncountedLastLine(MTEHandle te) {
  const int32_t length = MTELength(te);
  if (length == 0 || EditorBytes(te)[length - 1] != '\r') return false;
  return MTELineStarts(te, MTENLines(te) - 1) != length;
}
}  // namespace

const char* EditorBytes(MTEHandle te) { return *reinterpret_cast<Handle>(MTEGetText(te)); }

int32_t EditorLineCount(MTEHandle te) { return MTENLines(te) + (UncountedLastLine(te) ? 1 : 0); }

int32_t EditorLineOf(MTEHandle te, int32_t pos) {
  if (pos >= MTELength(te) && UncountedLastLine(te)) return MTENLines(te);
  return MTEFindLine(te, pos);
}

int32_t EditorLineStart(MTEHandle te, int32_t line) {
  if (line <= 0) return 0;
  return line >= MTENLines(te) ? MTELength(te) : MTELineStarts(te, line);
}

int32_t EditorLineEnd(MTEHandle te, int32_t line) {
  const int32_t length = MTELength(te);
  if (line >= MTENLines(te)) return length;
  const int32_t next = line + 1 < MTENLines(te) ? MTELineStarts(te, line + 1) : length;
  return next > EditorLineStart(te, line) && EditorBytes(te)[next - 1] == '\r' ? next - 1 : next;
}
