// The TEXT pseudo-file over a text in memory.
#include "foundations/files/TextPseudoFile.h"

#include <cstring>

#include "foundations/memory/MemoryLayer.h"

namespace {

TEXTFileRec* rec(FILE* f) { return reinterpret_cast<TEXTFileRec*>(f); }

}  // namespace

FILE* TEXTfopen(char* data) {
  auto* t = reinterpret_cast<TEXTFileRec*>(Malloc(sizeof(TEXTFileRec)));
  if (!t) return nullptr;
  t->start = data;
  t->length = static_cast<SInt32>(std::strlen(data));
  FILE* f = reinterpret_cast<FILE*>(t);
  TEXTrewind(f);
  return f;
}

void TEXTrewind(FILE* f) {
  TEXTFileRec* t = rec(f);
  t->cur = -1;
  t->eof = 0;
  t->first = 1;
  t->split = 0;
}

char* TEXTgets(char* inHere, int maxPlace, FILE* f) {
  TEXTFileRec* t = rec(f);
  // No room for a character, its line feed and the NUL: nothing to read.
  if (maxPlace < 3) {
    if (maxPlace > 0) inHere[0] = 0;
    return nullptr;
  }
  if (!t->first && !t->split && t->cur >= 0 && t->cur >= t->length) {
    t->eof = 1;
    inHere[0] = 0;
    return nullptr;
  }
  t->first = 0;
  // Past the previous line's end, unless the last chunk stopped short of it.
  if (!t->split) ++t->cur;
  t->split = 0;
  int n = 0;
  while (t->cur < t->length && t->start[t->cur] != '\r' && n < maxPlace - 2) {
    inHere[n++] = t->start[t->cur++];
  }
  if (n == maxPlace - 2 && t->cur < t->length && t->start[t->cur] != '\r') t->split = 1;
  inHere[n] = '\n';
  inHere[n + 1] = 0;
  return inHere + n + 1;
}

void TEXTseek(FILE* f, SInt32 offset, int wence) {
  TEXTFileRec* t = rec(f);
  SInt64 to;
  switch (wence) {
    case 0: to = offset; break;
    case 1: to = static_cast<SInt64>(t->cur) + offset; break;
    case 2: to = static_cast<SInt64>(t->length) + offset; break;
    default: return;
  }
  if (to < -1) to = -1;
  if (to > t->length) to = t->length;
  t->cur = static_cast<SInt32>(to);
  t->split = 0;
  t->eof = 0;
}

void TEXTfclose(FILE* f) {
  if (f) Free(reinterpret_cast<LogicalAddress>(f));
}

short TEXTfeof(FILE* f) { return rec(f)->eof; }
