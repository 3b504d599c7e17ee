// Growable strings: creation, growth by the fixed table of sizes, the
// appending and removing calls, and locking of handle strings.
#include "foundations/memory/InfiniteString.h"

#include <cstdint>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/memory/Memory.h"


SInt32 infAllocCount = 0;

namespace {

constexpr SInt32 kHeader = sizeof(InfStrRec);
constexpr SInt64 kMaxArea = INT32_MAX - 64;

bool isHandle(infstr inf) { return ((*inf)->flags & INF_IS_HANDLE) != 0; }

// Gives the string a text area of `area` bytes and sets its capacity. On
// failure the string keeps its old storage and content.
bool grow(infstr inf, SInt64 area, SInt64 capacity) {
  if (area > kMaxArea) {
    LMSetMemErr(memFullErr);
    if (!allocationFailureOK) ReportMemoryFailure(GlobalString(sc_OutOfMemory));
    return false;
  }
  auto bytes = static_cast<SInt32>(kHeader + area);
  if (isHandle(inf)) {
    auto h = reinterpret_cast<Handle>(inf);
    SignedByte state = HGetState(h);
    bool stay = ((*inf)->flags & INF_STAY_PUT) != 0;
    HUnlock(h);
    SetHandleSize(h, bytes);
    OSErr err = MemError();
    if (stay || (state & kHandleLockedBit)) {
      MoveHHi(h);
      HLock(h);
    }
    if (err != noErr) {
      LMSetMemErr(err);
      if (!allocationFailureOK) ReportMemoryFailure(GlobalString(sc_OutOfMemory));
      return false;
    }
  } else {
    Ptr fresh = Realloc(reinterpret_cast<Ptr>(*inf), bytes);
    if (!fresh) return false;  // reported by the memory layer
    *inf = reinterpret_cast<InfStrRec*>(fresh);
  }
  (*inf)->capacity = static_cast<SInt32>(capacity);
  return true;
}

// Where `p` lies within the string's own text, its offset there, so the
// source of a copy survives a growth that moves the block; -1 otherwise.
SInt64 offsetInText(infstr inf, const char* p) {
  const char* text = inftext(inf);
  if (p >= text && p < text + (*inf)->capacity) return p - text;
  return -1;
}

short replaceWith(infstr one, const char* two, SInt32 n) {
  SInt64 inside = offsetInText(one, two);
  if ((*one)->capacity < static_cast<SInt64>(n) + 1 && !grow(one, SInt64{n} + 1, SInt64{n} + 1))
    return 0;
  if (inside >= 0) two = inftext(one) + inside;
  char* text = inftext(one);
  if (n > 0) std::memmove(text, two, static_cast<size_t>(n));
  text[n] = '\0';
  (*one)->length = n;
  return 1;
}

void reportCreationFailure() {
  MsgPrint(GlobalString(sc_MEMORY_ERROR), 10, GlobalString(sc_OutOfMemory),
           ALLOW_EXIT + EXIT_DEFAULT, LogFP);
}

}  // namespace

infstr newtypedinfstr(SInt16 initsize, SInt16 isHandleStorage) {
  SInt32 room = initsize > 1 ? initsize : 2;
  infstr inf = nullptr;
  if (isHandleStorage) {
    inf = reinterpret_cast<infstr>(MallocHandle(kHeader + room, 0));
    if (!inf) {
      reportCreationFailure();
      return nullptr;
    }
  } else {
    Ptr master = Malloc(sizeof(InfStrRec*));
    if (!master) {
      reportCreationFailure();
      return nullptr;
    }
    // The text block's failure may be answered with Cancel, which never
    // comes back here: the master block must go with it. Strings are made
    // often, so the unwinding frees it rather than a cancel procedure.
    Ptr block = nullptr;
    try {
      block = Malloc(kHeader + room);
    } catch (...) {
      Free(master);
      throw;
    }
    if (!block) {
      Free(master);
      reportCreationFailure();
      return nullptr;
    }
    inf = reinterpret_cast<infstr>(master);
    *inf = reinterpret_cast<InfStrRec*>(block);
  }
  (*inf)->length = 0;
  (*inf)->capacity = room;
  (*inf)->flags = isHandleStorage ? INF_IS_HANDLE : 0;
  inftext(inf)[0] = '\0';
  infAllocCount++;
  return inf;
}

infstr newinfstr(SInt16 initsize) { return newtypedinfstr(initsize, 0); }

void tossinfstr(infstr inf) {
  if (!inf) return;
  if (isHandle(inf)) {
    FreeHandle(reinterpret_cast<Handle>(inf));
  } else {
    Free(*inf);
    Free(inf);
  }
  infAllocCount--;
}

void zeroinf(infstr inf) {
  (*inf)->length = 0;
  inftext(inf)[0] = '\0';
}

short infstrcpy(infstr one, const char* two) {
  return replaceWith(one, two, static_cast<SInt32>(std::strlen(two)));
}

short infstrcpycnt(infstr one, const char* two, SInt32 slen) {
  if (slen < 0) slen = 0;
  return replaceWith(one, two, slen);
}

short infstrcat(infstr one, const char* two) {
  SInt64 n = static_cast<SInt64>(std::strlen(two));
  SInt64 len = (*one)->length;
  SInt64 inside = offsetInText(one, two);
  if ((*one)->capacity < len + n + 1 && !grow(one, len + n + 1 + 2 * n, len + n + 1)) return 0;
  if (inside >= 0) two = inftext(one) + inside;
  std::memmove(inftext(one) + len, two, static_cast<size_t>(n + 1));
  (*one)->length = static_cast<SInt32>(len + n);
  return 1;
}

short infaddchar(infstr one, short khar) {
  SInt64 cap = (*one)->capacity;
  if (cap < SInt64{(*one)->length} + 2 && !grow(one, 2 * cap + 2, 2 * cap + 2)) return 0;
  char* text = inftext(one);
  SInt32 len = (*one)->length;
  text[len] = static_cast<char>(khar & 0xff);
  text[len + 1] = '\0';
  (*one)->length = len + 1;
  return 1;
}

short infaddint(infstr one, short khar) {
  SInt64 cap = (*one)->capacity;
  if (cap < SInt64{(*one)->length} + 2 && !grow(one, 2 * cap + 2, 2 * cap + 2)) return 0;
  SInt16 value = khar;
  SInt32 len = (*one)->length;
  std::memcpy(inftext(one) + (len & ~1), &value, sizeof value);
  (*one)->length = len + 2;
  return 1;
}

short infaddlong(infstr one, SInt32 khar) {
  SInt64 cap = (*one)->capacity;
  if (cap < SInt64{(*one)->length} + 4 && !grow(one, 2 * cap + 4, 2 * cap + 4)) return 0;
  SInt32 len = (*one)->length;
  std::memcpy(inftext(one) + (len & ~3), &khar, sizeof khar);
  (*one)->length = len + 4;
  return 1;
}

void infrmveseg(infstr inf, SInt32 pos, SInt32 len) {
  SInt32 length = (*inf)->length;
  if (pos < 0 || len <= 0 || pos > length || len > length - pos) return;
  char* text = inftext(inf);
  std::memmove(text + pos, text + pos + len, static_cast<size_t>(length - pos - len));
  length -= len;
  // A value array fills its area to the end: its NUL slot may not exist.
  text[length] = '\0';
  (*inf)->length = length;
}

Ptr infstr2str(infstr inf, InfMallocProc mallocProc) {
  SInt32 length = (*inf)->length;
  Ptr copy = mallocProc(length + 1);
  if (!copy) return nullptr;
  // `mallocProc` may have moved an unlocked handle string: read it afresh.
  std::memcpy(copy, inftext(inf), static_cast<size_t>(length));
  copy[length] = '\0';
  return copy;
}

void lockinf(infstr inf) {
  if (!isHandle(inf)) return;
  MoveHHi(reinterpret_cast<Handle>(inf));
  HLock(reinterpret_cast<Handle>(inf));
}

void unlockinf(infstr inf) {
  if (isHandle(inf)) HUnlock(reinterpret_cast<Handle>(inf));
}

SignedByte getinflockstate(infstr inf) {
  return isHandle(inf) ? HGetState(reinterpret_cast<Handle>(inf)) : 0;
}

void infshouldstay(infstr inf) {
  (*inf)->flags |= INF_STAY_PUT;
  lockinf(inf);
}

void infcanmove(infstr inf) {
  (*inf)->flags &= ~INF_STAY_PUT;
  unlockinf(inf);
}

void infsetflags(infstr inf, short flags) {
  if ((flags & INF_STAY_PUT) == ((*inf)->flags & INF_STAY_PUT)) return;
  if (flags & INF_STAY_PUT)
    infshouldstay(inf);
  else
    infcanmove(inf);
}
