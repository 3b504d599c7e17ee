// What the icon calls share: the parts of an extended ID, the resource
// file it names made current for a call, icon resources that must hold
// their whole layout, and the colour member of a family for a depth.
#pragma once

#include "platform/base/Types.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"

inline SInt16 IconFileOf(SInt32 extID) {
  return static_cast<SInt16>((static_cast<UInt32>(extID) >> 16) & 0xFFFF);
}
inline SInt16 IconIDOf(SInt32 extID) { return static_cast<SInt16>(extID & 0xFFFF); }

// Makes the extended ID's file current (when it names one) and gives the
// caller's current file back at the end of the call.
class IconFileScope {
 public:
  explicit IconFileScope(SInt32 extID) {
    if (IconFileOf(extID) != 0) UseResFile(IconFileOf(extID));
  }

 private:
  ResFileScope files_;
};

// Locks a handle (when there is one) for a call, its state put back after.
class HandleLock {
 public:
  explicit HandleLock(Handle h) : h_(h), state_(h ? HGetState(h) : 0) {
    if (h_) HLock(h_);
  }
  ~HandleLock() {
    if (h_) HSetState(h_, state_);
  }
  HandleLock(const HandleLock&) = delete;
  HandleLock& operator=(const HandleLock&) = delete;

 private:
  Handle h_;
  SignedByte state_;
};

// The resource, or null when it is missing or shorter than its layout.
inline Handle WholeResource(Handle h, Size least) { return h && *h && GetHandleSize(h) >= least ? h : nullptr; }

// The colour member of family `size` ('s' small, any other large) for a
// screen depth of 4 or more, from the current file only: 8 bits above
// depth 4, giving way to the 4-bit member; null for none.
Handle FamilyColorMember(short size, SInt16 id, short depth, short* memberDepth);
