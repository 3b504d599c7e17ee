// Finding resources in the chain, loading them into handles, what they are
// and where they live, and letting go of their handles.
#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/memory/Memory.h"
#include "platform/resources/ResourceState.h"
#include "platform/text/MacRoman.h"

namespace resources_detail {

// Takes no lock itself, like the other helpers here; the public functions hold the state's mutex
// around the whole operation.
Resource* FindHandle(Handle h) {
  if (!h) return nullptr;
  auto it = S().byHandle.find(h);
  return it == S().byHandle.end() ? nullptr : it->second;
}

bool SameName(const std::string& a, ConstStr255Param b) {
  // b is a length-prefixed string: its first byte is the count and the text starts at b + 1, with
  // no terminator needed.
  return MacRomanEqualIgnoringCase(a, std::string_view(reinterpret_cast<const char*>(b + 1), b[0]));
}

// The resource must already have a handle. A block that was purged leaves the handle empty again,
// so the next load refills it from the image.
OSErr Load(Resource* r) {
  Handle h = r->handle;
  if (*h) return noErr;
  // An added resource not yet written has nothing to read back.
  if (!r->onDisk) return noErr;
  // The caller may have locked the empty handle; a fresh block is no move.
  const SignedByte state = HGetState(h);
  HSetState(h, static_cast<SignedByte>(state & ~kHandleLockedBit));
  ReallocateHandle(h, static_cast<Size>(r->diskLength));
  // Read before HSetState, since another Memory Manager call may replace the error. The saved
  // state is put back on failure too.
  const OSErr err = MemError();
  HSetState(h, state);
  if (err != noErr) return err;
  if (r->diskLength) std::memcpy(*h, r->file->image.data() + r->diskOffset, r->diskLength);
  // Applied after the old state is restored, so the resource's own attributes add to it. A block
  // already in memory returned earlier and keeps its state.
  if (r->attrs & resLocked) HLock(h);
  if (r->attrs & resPurgeable) HPurge(h);
  return noErr;
}

// Repeated lookups answer the same handle. If loading fails, the empty handle stays registered and
// a later call tries again with it.
Handle HandleFor(Resource* r, bool load) {
  if (!r->handle) {
    Handle h = NewEmptyHandle();
    if (!h) {
      SetResErr(memFullErr);
      return nullptr;
    }
    HSetRBit(h);
    r->handle = h;
    S().byHandle[h] = r;
  }
  if (load) {
    const OSErr err = Load(r);
    if (err != noErr) {
      SetResErr(err);
      return nullptr;
    }
  }
  SetResErr(noErr);
  return r->handle;
}

void DropHandle(Resource* r, bool keep) {
  if (!r->handle) return;
  // Unregistered before it is disposed of, so byHandle never keeps a key for a freed handle. The
  // resource itself stays in its file, and a later lookup makes a new handle.
  S().byHandle.erase(r->handle);
  if (keep) {
    HClrRBit(r->handle);
  } else {
    DisposeHandle(r->handle);
  }
  r->handle = nullptr;
}

}  // namespace resources_detail

using namespace resources_detail;

namespace {

Handle Found(Resource* r) {
  if (!r) {
    SetResErr(resNotFound);
    return nullptr;
  }
  // With loading switched off, a resource not yet in memory yields an empty handle and noErr;
  // LoadResource can fill it later.
  return HandleFor(r, S().resLoad);
}

Resource* ByID(ResType type, SInt16 id, bool currentOnly) {
  // The first match wins, so a resource in a newer file hides one with the same type and ID
  // further down.
  for (ResFile* f : SearchOrder(currentOnly)) {
    for (auto& r : f->resources) {
      if (r->type == type && r->id == id) return r.get();
    }
  }
  return nullptr;
}

Resource* ByName(ResType type, ConstStr255Param name, bool currentOnly) {
  if (!name) return nullptr;
  for (ResFile* f : SearchOrder(currentOnly)) {
    for (auto& r : f->resources) {
      if (r->type == type && r->hasName && SameName(r->name, name)) return r.get();
    }
  }
  return nullptr;
}

Resource* ByIndex(ResType type, SInt16 index, bool currentOnly) {
  if (index < 1) return nullptr;
  int seen = 0;
  for (ResFile* f : SearchOrder(currentOnly)) {
    for (auto& r : f->resources) {
      // The count runs on across files and moves only on a matching type. With two matches in the
      // first file and three in the next, index 4 is the second one there.
      if (r->type == type && ++seen == index) return r.get();
    }
  }
  return nullptr;
}

SInt16 Count(ResType type, bool currentOnly) {
  int n = 0;
  for (ResFile* f : SearchOrder(currentOnly)) {
    n += static_cast<int>(std::count_if(f->resources.begin(), f->resources.end(),
                                        [&](const auto& r) { return r->type == type; }));
  }
  SetResErr(noErr);
  // Capped at 32767, because a larger count would not fit the signed 16-bit result.
  return static_cast<SInt16>(std::min(n, int{SHRT_MAX}));
}

std::vector<ResType> Types(bool currentOnly) {
  std::vector<ResType> types;
  for (ResFile* f : SearchOrder(currentOnly)) {
    for (auto& r : f->resources) {
      // Keeps each type once, in the order first met; IndType's numbering depends on this order.
      if (std::find(types.begin(), types.end(), r->type) == types.end()) types.push_back(r->type);
    }
  }
  return types;
}

void IndType(ResType* theType, SInt16 index, bool currentOnly) {
  const std::vector<ResType> types = Types(currentOnly);
  const bool inRange = index >= 1 && static_cast<size_t>(index) <= types.size();
  // Indices start at 1, and one out of range stores 0 besides setting resNotFound.
  if (theType) *theType = inRange ? types[static_cast<size_t>(index - 1)] : 0;
  SetResErr(inRange ? noErr : resNotFound);
}

// The resource of a handle, with resNotFound set when it is none.
Resource* Known(Handle h) {
  Resource* r = FindHandle(h);
  SetResErr(r ? noErr : resNotFound);
  return r;
}

}  // namespace

void SetResLoad(Boolean load) {
  Guard g(S().mu);
  S().resLoad = load != 0;
  SetResErr(noErr);
}

// Leaves the last resource error untouched, unlike SetResLoad.
Boolean GetResLoad() {
  Guard g(S().mu);
  return S().resLoad;
}

Handle GetResource(ResType theType, SInt16 theID) {
  Guard g(S().mu);
  return Found(ByID(theType, theID, false));
}

Handle Get1Resource(ResType theType, SInt16 theID) {
  Guard g(S().mu);
  return Found(ByID(theType, theID, true));
}

Handle GetNamedResource(ResType theType, ConstStr255Param name) {
  Guard g(S().mu);
  return Found(ByName(theType, name, false));
}

Handle Get1NamedResource(ResType theType, ConstStr255Param name) {
  Guard g(S().mu);
  return Found(ByName(theType, name, true));
}

Handle GetIndResource(ResType theType, SInt16 index) {
  Guard g(S().mu);
  return Found(ByIndex(theType, index, false));
}

Handle Get1IndResource(ResType theType, SInt16 index) {
  Guard g(S().mu);
  return Found(ByIndex(theType, index, true));
}

SInt16 CountResources(ResType theType) {
  Guard g(S().mu);
  return Count(theType, false);
}

SInt16 Count1Resources(ResType theType) {
  Guard g(S().mu);
  return Count(theType, true);
}

SInt16 CountTypes() {
  Guard g(S().mu);
  SetResErr(noErr);
  return static_cast<SInt16>(std::min(Types(false).size(), size_t{SHRT_MAX}));
}

SInt16 Count1Types() {
  Guard g(S().mu);
  SetResErr(noErr);
  return static_cast<SInt16>(std::min(Types(true).size(), size_t{SHRT_MAX}));
}

void GetIndType(ResType* theType, SInt16 index) {
  Guard g(S().mu);
  IndType(theType, index, false);
}

void Get1IndType(ResType* theType, SInt16 index) {
  Guard g(S().mu);
  IndType(theType, index, true);
}

void LoadResource(Handle theResource) {
  Guard g(S().mu);
  // Known has already set resNotFound for a foreign handle; otherwise the result of the load
  // replaces its noErr.
  if (Resource* r = Known(theResource)) SetResErr(Load(r));
}

void GetResInfo(Handle theResource, SInt16* theID, ResType* theType, Str255 name) {
  Guard g(S().mu);
  Resource* r = Known(theResource);
  if (!r) return;
  if (theID) *theID = r->id;
  if (theType) *theType = r->type;
  if (name) {
    // The length byte is written even for a nameless resource, so the caller gets an empty string
    // rather than old contents.
    name[0] = static_cast<unsigned char>(r->hasName ? r->name.size() : 0);
    if (name[0]) std::memcpy(name + 1, r->name.data(), name[0]);
  }
}

SInt16 GetResAttrs(Handle theResource) {
  Guard g(S().mu);
  Resource* r = Known(theResource);
  // 0 can also mean a resource with no attributes set; the resource error tells the two apart.
  return r ? r->attrs : 0;
}

SInt32 GetResourceSizeOnDisk(Handle theResource) {
  Guard g(S().mu);
  Resource* r = Known(theResource);
  if (!r) return -1;
  if (r->onDisk) return static_cast<SInt32>(r->diskLength);
  // An added resource not yet written has no size on disk, so its handle's current size stands in.
  return GetHandleSize(r->handle);
}

SInt32 GetMaxResourceSize(Handle theResource) {
  Guard g(S().mu);
  Resource* r = Known(theResource);
  if (!r) return -1;
  const SInt32 inMemory = *r->handle ? GetHandleSize(r->handle) : 0;
  const SInt32 onDisk = r->onDisk ? static_cast<SInt32>(r->diskLength) : 0;
  // A handle grown to 140 bytes over a 100-byte disk copy answers 140; an empty handle counts as
  // 0, leaving the disk length.
  return std::max(inMemory, onDisk);
}

SInt32 SizeResource(Handle theResource) { return GetResourceSizeOnDisk(theResource); }

void DetachResource(Handle theResource) {
  Guard g(S().mu);
  Resource* r = Known(theResource);
  if (!r) return;
  // A changed resource keeps its handle, because the new contents may exist only there.
  if (r->attrs & resChanged) {
    SetResErr(resAttrErr);
    return;
  }
  // The handle and its block now belong to the caller, and functions here answer resNotFound for
  // it.
  DropHandle(r, true);
}

void ReleaseResource(Handle theResource) {
  Guard g(S().mu);
  Resource* r = Known(theResource);
  if (!r) return;
  if (r->attrs & resChanged) {
    SetResErr(resAttrErr);
    return;
  }
  // Frees the block as well, so the caller's handle must not be used after this.
  DropHandle(r, false);
}
