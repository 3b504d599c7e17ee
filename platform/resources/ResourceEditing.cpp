// Changing the resources of files opened for writing: adding, marking
// changed, writing, removing, renaming and renumbering, unique IDs.
#include <algorithm>
#include <set>

#include "platform/memory/Memory.h"
#include "platform/resources/ResourceState.h"

using namespace resources_detail;

namespace {

// A resource of a handle in a file that may be changed; null with the
// error set otherwise. `protectedErr` is what a protected resource answers.
Resource* Changeable(Handle h, OSErr protectedErr) {
  Resource* r = FindHandle(h);
  if (!r) {
    SetResErr(resNotFound);
    return nullptr;
  }
  // Protection is checked before the file's permission, so a protected resource in a read-only
  // file answers `protectedErr`, not wrPermErr.
  if (r->attrs & resProtected) {
    SetResErr(protectedErr);
    return nullptr;
  }
  if (!r->file->writable) {
    SetResErr(wrPermErr);
    return nullptr;
  }
  return r;
}

// `except` lets SetResInfo keep a resource's own ID without counting it as a clash; AddResource
// passes null because its resource is not in the file yet.
bool Holds(const ResFile& f, ResType type, SInt16 id, const Resource* except) {
  return std::any_of(f.resources.begin(), f.resources.end(), [&](const auto& r) {
    return r.get() != except && r->type == type && r->id == id;
  });
}

// Collects the IDs in use for the type, then takes the lowest free one: with 128, 129 and 131 used
// the answer is 130. Zero and negative IDs are not offered; 0 means that 1 to 32767 are all taken.
SInt16 Unique(ResType type, bool currentOnly) {
  std::set<SInt16> used;
  for (ResFile* f : SearchOrder(currentOnly)) {
    for (auto& r : f->resources) {
      if (r->type == type) used.insert(r->id);
    }
  }
  // IDs below 128 are kept for the system's own resources: used last.
  for (int id = 128; id <= 32767; ++id) {
    if (!used.count(static_cast<SInt16>(id))) return static_cast<SInt16>(id);
  }
  for (int id = 1; id < 128; ++id) {
    if (!used.count(static_cast<SInt16>(id))) return static_cast<SInt16>(id);
  }
  return 0;
}

}  // namespace

void AddResource(Handle theData, ResType theType, SInt16 theID, ConstStr255Param name) {
  Guard g(S().mu);
  ResFile* f = FindFile(S().current);
  if (!f) {
    SetResErr(resFNotFound);
    return;
  }
  // A handle that already belongs to a resource is refused, since `byHandle` maps a handle to one
  // resource and a second entry would overwrite the first.
  if (!theData || FindHandle(theData) || Holds(*f, theType, theID, nullptr)) {
    SetResErr(addResFailed);
    return;
  }
  if (!f->writable) {
    SetResErr(wrPermErr);
    return;
  }
  auto r = std::make_unique<Resource>();
  r->file = f;
  r->type = theType;
  r->id = theID;
  // A Pascal string: `name[0]` is the length and the characters follow it. A null or empty name
  // leaves the resource unnamed.
  if (name && name[0]) {
    r->hasName = true;
    r->name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
  }
  // The new resource has no copy on disk, so this mark is what makes WriteFile take its data from
  // the handle.
  r->attrs = resChanged;
  r->handle = theData;
  HSetRBit(theData);
  // The raw pointer stays good after the move below, which hands over ownership without moving the
  // Resource itself.
  S().byHandle[theData] = r.get();
  f->resources.push_back(std::move(r));
  f->mapAttrs |= mapChanged;
  SetResErr(noErr);
}

void ChangedResource(Handle theResource) {
  Guard g(S().mu);
  Resource* r = Changeable(theResource, resAttrErr);
  if (!r) return;
  r->attrs |= resChanged;
  r->file->mapAttrs |= mapChanged;
  SetResErr(noErr);
}

void WriteResource(Handle theResource) {
  Guard g(S().mu);
  Resource* r = FindHandle(theResource);
  if (!r) {
    SetResErr(resNotFound);
    return;
  }
  // A changed resource causes the whole file to be rewritten, so every other pending change in
  // that file is written along with it. An unchanged one writes nothing, even if the file has
  // other changes.
  SetResErr((r->attrs & resChanged) ? WriteFile(r->file) : OSErr{noErr});
}

void RemoveResource(Handle theResource) {
  Guard g(S().mu);
  Resource* r = Changeable(theResource, rmvResFailed);
  if (!r) return;
  ResFile* f = r->file;
  // The handle is dropped first, while `r` still exists; the erase below destroys it.
  DropHandle(r, true);
  f->resources.erase(std::find_if(f->resources.begin(), f->resources.end(),
                                  [&](const auto& p) { return p.get() == r; }));
  f->mapAttrs |= mapChanged;
  SetResErr(noErr);
}

void SetResInfo(Handle theResource, SInt16 theID, ConstStr255Param name) {
  Guard g(S().mu);
  Resource* r = Changeable(theResource, resAttrErr);
  if (!r) return;
  // Two resources of one type and ID in a file: the second could never be found.
  if (Holds(*r->file, r->type, theID, r)) {
    SetResErr(addResFailed);
    return;
  }
  r->id = theID;
  // A null name keeps the present one, while an empty string takes the name away.
  if (name) {
    r->hasName = name[0] != 0;
    r->name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
  }
  r->file->mapAttrs |= mapChanged;
  SetResErr(noErr);
}

void SetResAttrs(Handle theResource, SInt16 attrs) {
  Guard g(S().mu);
  Resource* r = FindHandle(theResource);
  if (!r) {
    SetResErr(resNotFound);
    return;
  }
  r->attrs = static_cast<UInt8>(attrs);
  SetResErr(noErr);
}

SInt16 UniqueID(ResType theType) {
  Guard g(S().mu);
  SetResErr(noErr);
  return Unique(theType, false);
}

SInt16 Unique1ID(ResType theType) {
  Guard g(S().mu);
  SetResErr(noErr);
  return Unique(theType, true);
}
