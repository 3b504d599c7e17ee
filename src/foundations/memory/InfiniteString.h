// Growable strings (`infstr`): a text or value buffer that grows as data is
// appended.
//
// The storage is either a real relocatable handle or a `Malloc` block behind
// a small master block, so both kinds are reached the same way: through a
// pointer to a pointer to the record. The text follows the record's header.
// A text address taken from a string is valid only until the next call that
// may grow it, unless it is a locked handle string.
#pragma once

#include "platform/base/Types.h"

enum : SInt16 {
  INF_STAY_PUT = 1,     // the block must not move: a handle string stays locked
  INF_IS_HANDLE = 128,  // the storage is a real handle from `MallocHandle`
};

struct InfStrRec {
  SInt32 length;    // text bytes in use, the terminating NUL not counted
  SInt32 capacity;  // text bytes the block may hold before it grows
  SInt16 flags;
  // the text follows the header
};

using infstr = InfStrRec**;
using InfMallocProc = Ptr (*)(SInt32 size);

// Strings made less strings tossed (the debug panel's "inf").
extern SInt32 infAllocCount;

// The text of a string; valid until the next call that may grow it.
inline char* inftext(infstr inf) { return reinterpret_cast<char*>(*inf) + sizeof(InfStrRec); }
inline SInt32 inflength(infstr inf) { return (*inf)->length; }

infstr newtypedinfstr(SInt16 initsize, SInt16 isHandle);
infstr newinfstr(SInt16 initsize);
void tossinfstr(infstr inf);
void zeroinf(infstr inf);

// The appending calls answer 1, or 0 when the string could not grow (it
// then keeps its old content).
short infstrcpy(infstr one, const char* two);
short infstrcpycnt(infstr one, const char* two, SInt32 slen);
short infstrcat(infstr one, const char* two);
short infaddchar(infstr one, short khar);
short infaddint(infstr one, short khar);
short infaddlong(infstr one, SInt32 khar);
// Removes `len` bytes at `pos`; callers keep pos + len within the length.
void infrmveseg(infstr inf, SInt32 pos, SInt32 len);
// A new block from `mallocProc` holding the text and a NUL after it.
Ptr infstr2str(infstr inf, InfMallocProc mallocProc);

void lockinf(infstr inf);
void unlockinf(infstr inf);
SignedByte getinflockstate(infstr inf);
void infshouldstay(infstr inf);
void infcanmove(infstr inf);
void infsetflags(infstr inf, short flags);
