// Editor lines over the text engine's line table (see the header).
#include "editor/text/EditorLines.h"

#include "platform/memory/Memory.h"

namespace {
bool EndsWithCR(MTEHandle te) {
  const int32_t length = MTELength(te);
  return length > 0 && EditorBytes(te)[length - 1] == '\r';
}
}  // namespace

const char* EditorBytes(MTEHandle te) { return *reinterpret_cast<Handle>(MTEGetText(te)); }

int32_t EditorLineCount(MTEHandle te) { return MTENLines(te) + (EndsWithCR(te) ? 1 : 0); }

int32_t EditorLineOf(MTEHandle te, int32_t pos) {
  if (pos >= MTELength(te) && EndsWithCR(te)) return MTENLines(te);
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
  return next > 0 && EditorBytes(te)[next - 1] == '\r' ? next - 1 : next;
}
