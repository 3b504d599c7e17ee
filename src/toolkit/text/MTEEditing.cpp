// Editing in the text engine: deleting the selection, inserting bytes in
// its place, and typing, with the least relayout and redrawing that keeps
// the lines right. In CR-only mode an edit that adds or removes no CR only
// shifts the line starts and redraws the caret's line; other edits lay out
// again only the lines they reach (with wrapping, only those are drawn).
#include <cstring>
#include <string>

#include "platform/memory/Memory.h"
#include "toolkit/text/MTEInternal.h"

namespace {

constexpr char kCR = '\r';
constexpr char kBackspace = 8;

bool HoldsCR(const char* bytes, int32_t count) {
  return count > 0 && std::memchr(bytes, kCR, static_cast<size_t>(count)) != nullptr;
}

}  // namespace

int32_t DoMTEDelete(MTEHandle h, short redraw) {
  MTERec& r = **h;
  const int32_t start = r.selStart;
  const int32_t count = r.selEnd - start;
  if (count <= 0) return 0;
  char* text = *r.hText;
  const bool removedCR = HoldsCR(text + start, count);
  std::memmove(text + start, text + r.selEnd, static_cast<size_t>(r.teLength - r.selEnd + 1));
  r.teLength -= count;
  r.selEnd = start;
  if (redraw) {
    if (!r.crOnly) {
      MTEDrawRelaid(h, MTERelayout(h, start, count, 0));
    } else if (removedCR) {
      MTERelayout(h, start, count, 0);
      MTEDrawView(h);
    } else {
      QuickMTERecalc(h, start, -count);
      MTEDrawSelectionBand(h);
    }
  }
  return removedCR ? -1 : count;
}

void MTEDelete(MTEHandle h) {
  if (HandleIsMTE(reinterpret_cast<Handle>(h)))
    DoMTEDelete(h, 1);
  else if (h)
    TEDelete(SystemTE(h));
}

void MTEInsert(const void* text, int32_t length, MTEHandle h) {
  if (!HandleIsMTE(reinterpret_cast<Handle>(h))) {
    if (h) TEInsert(text, length, SystemTE(h));
    return;
  }
  if (length <= 0 || !text) return;
  const char* bytes = static_cast<const char*>(text);
  if (bytes[0] == kBackspace) {
    MTERec& r = **h;
    if (r.selStart != r.selEnd) {
      DoMTEDelete(h, 1);
    } else if (r.selStart > 0) {
      --r.selStart;
      DoMTEDelete(h, 1);
    }
    return;
  }

  // Bytes taken from the store itself would move with it.
  std::string copy;
  const char* store = *(**h).hText;
  if (bytes >= store && bytes < store + GetHandleSize((**h).hText)) {
    copy.assign(bytes, static_cast<size_t>(length));
    bytes = copy.data();
  }
  // The room comes first: a store that cannot grow leaves the text, the
  // selection and the lines as they were.
  const int64_t after = static_cast<int64_t>((**h).teLength) - ((**h).selEnd - (**h).selStart) + length;
  if (after >= INT32_MAX) {
    MTEMemoryMessage();
    return;
  }
  if (!SizeMTEText(static_cast<int32_t>(after), mte_SET_SIZE, h)) return;
  const int32_t replaced = (**h).selEnd - (**h).selStart;
  const int32_t removed = replaced != 0 ? DoMTEDelete(h, 0) : 0;

  MTERec& r = **h;
  const int32_t at = r.selStart;
  char* dest = *r.hText;
  std::memmove(dest + at + length, dest + at, static_cast<size_t>(r.teLength - at + 1));
  std::memcpy(dest + at, bytes, static_cast<size_t>(length));
  r.selStart = r.selEnd = at + length;
  r.teLength += length;

  if (!r.crOnly) {
    MTEDrawRelaid(h, MTERelayout(h, at, replaced, length));
  } else if (removed != -1 && !HoldsCR(bytes, length)) {
    QuickMTERecalc(h, at, length - removed);
    MTEDrawSelectionBand(h);
  } else {
    MTERelayout(h, at, replaced, length);
    MTEDrawView(h);
  }
}

void MTEKey(int16_t key, MTEHandle h) {
  if (!HandleIsMTE(reinterpret_cast<Handle>(h))) {
    if (h) TEKey(key, SystemTE(h));
    return;
  }
  const char byte = static_cast<char>(key & 0xFF);
  MTEInsert(&byte, 1, h);
}
