// Loading and freeing the string-constant lists from 'STR#' resources.
//
// A 'STR#' is a 16-bit big-endian count followed by that many strings, each
// a length byte and its characters. The strings are turned into C strings
// in place: the characters move one byte to the front and a NUL follows,
// so each string keeps its own L + 1 bytes and the block never grows.
#include "foundations/messages/StringConstants.h"

#include <cstring>

#include "foundations/memory/MemoryLayer.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"

char*** constantStrings = nullptr;
char** macNames = nullptr;
short macNameCount = 0;

namespace {

constexpr unsigned char kPiSign = 0xB9;

// Counts the strings that the block really holds. A block shorter than its
// count says is refused as a whole: callers index the list without checks,
// so a short list would send them past its end.
bool CheckStringList(const unsigned char* data, Size size, short* n) {
  if (size < 2) return false;
  long declared = (static_cast<long>(data[0]) << 8) | data[1];
  if (declared > 0x7FFF) return false;
  Size at = 2;
  for (long k = 0; k < declared; k++) {
    if (at >= size) return false;
    at += 1 + data[at];
    if (at > size) return false;
  }
  *n = static_cast<short>(declared);
  return true;
}

}  // namespace

void LoadStringConstants() {
  constantStrings = reinterpret_cast<char***>(Malloc(STRING_CONSTANTS_COUNT * sizeof(char**)));
  if (!constantStrings) return;
  for (short i = 0; i < STRING_CONSTANTS_COUNT; i++)
    constantStrings[i] = LoadStringConstantList(nullptr, i);
  macNames = CountLoadStringConstantList("Macintosh Names", 0, &macNameCount);
}

char** LoadStringConstantList(const char* name, short i) {
  return CountLoadStringConstantList(name, i, nullptr);
}

char** CountLoadStringConstantList(const char* name, short i, short* count) {
  Handle h;
  if (name) {
    Str255 pname;
    size_t len = std::strlen(name);
    if (len > 255) len = 255;
    pname[0] = static_cast<unsigned char>(len);
    std::memcpy(pname + 1, name, len);
    h = GetNamedResource('STR#', pname);
  } else {
    h = GetResource('STR#', i);
  }
  if (!h || !*h) return nullptr;

  short n = 0;
  if (!CheckStringList(reinterpret_cast<unsigned char*>(*h), GetHandleSize(h), &n)) {
    ReleaseResource(h);
    return nullptr;
  }
  char** array = reinterpret_cast<char**>(Malloc((n + 1) * static_cast<SInt32>(sizeof(char*))));
  if (!array) {
    ReleaseResource(h);
    return nullptr;
  }
  DetachResource(h);
  // A resource changed and not yet written stays the service's; the list
  // then keeps a copy of its own.
  if (ResError() != noErr) {
    Handle copy = h;
    if (HandToHand(&copy) != noErr) {
      Free(array);
      return nullptr;
    }
    h = copy;
  }
  MoveHHi(h);
  HLock(h);
  array[0] = reinterpret_cast<char*>(h);

  unsigned char* p = reinterpret_cast<unsigned char*>(*h) + 2;
  for (short k = 0; k < n; k++) {
    unsigned char len = p[0];
    array[k + 1] = reinterpret_cast<char*>(p);
    std::memmove(p, p + 1, len);
    p[len] = 0;
    if (len > 0 && p[0] == kPiSign) p[0] = static_cast<unsigned char>(len - 1);
    p += len + 1;
  }
  if (count) *count = n;
  return array + 1;
}

void FreeStringConstantList(char** list) {
  if (!list) return;
  char** array = list - 1;
  FreeHandle(reinterpret_cast<Handle>(array[0]));
  Free(array);
}

const char* ConstantString(short list, short slot, const char* fallback) {
  if (!constantStrings || list < 0 || list >= STRING_CONSTANTS_COUNT || !constantStrings[list])
    return fallback;
  char** items = constantStrings[list];
  // The block behind the list still starts with the resource's count.
  Handle block = reinterpret_cast<Handle>(items[-1]);
  const auto* bytes = reinterpret_cast<const unsigned char*>(*block);
  short count = static_cast<short>((bytes[0] << 8) | bytes[1]);
  return (slot >= 0 && slot < count) ? items[slot] : fallback;
}

// The memory texts the program needs before the lists are loaded.
static const char* EarlyGlobalString(short index) {
  switch (index) {
    case sc_MEMORY_ERROR: return "Memory Error";
    case sc_OutOfMemory: return "Out of memory.";
    case sc_CANT_FREE_NOT_IN_ZONE: return "Can't free block %lx: it is not in the zone.";
    case sc_CANT_FREE_BAD_PTR: return "Can't free block %lx: it is not an allocated block.";
    case sc_CANT_CHECK_NOT_IN_ZONE: return "Can't check block %lx: it is not in the zone.";
    case cu_CALLER_MEM_MSG: return "Not enough memory for %s (%ld bytes).";
    case cu_GENERAL_MEM_MSG: return "Not enough memory for a block of %ld bytes.";
    case cu_UNABLE_TO_FREE: return "Unable to free a block of memory.";
    default: return "";
  }
}

const char* GlobalString(short index) {
  return ConstantString(GLOBAL_STRINGS, index, EarlyGlobalString(index));
}
