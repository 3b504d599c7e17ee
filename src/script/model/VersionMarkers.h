// Version markers and inherit records: shared, owner-counted trees that
// tell a cache whether the entries it was computed from are unchanged
// (`VersionMarker`) and through which entries a value was reached
// (`InheritRec`). Records live in fixed-size pools of the open script
// (ValuePools.h); an inherit record stands behind a hidden root word used
// by the reference purge.
//
// A chain is a run of leaves linked by `next`; a join (`keep` < 0) stands
// for its first subtree (`next`) followed by its second (`ref`). Taking a
// share adds one owner to every record reachable; releasing one removes it
// and frees each record whose count reaches 0.
#pragma once

#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"

struct EntryRef;

struct VersionMarker {
  EntryRef* ref;         // leaf: the entry; join: the second subtree (a VersionMarker*)
  UInt8 accessed;        // the list position is part of the version
  UInt8 expression;      // any change inside the entry counts
  UInt16 general;        // leaf: the script's general version when `version` was read
  SInt32 version;
  SInt16 keep;           // > 0 leaf owners, < 0 join owners
  VersionMarker* next;   // leaf: next record; join: the first subtree
};

struct InheritRec {
  EntryRef* ref;         // leaf: the entry; join: the second subtree (an InheritRec*)
  InheritRec* next;      // leaf: next record; join: the first subtree
  // Shares, > 0 leaf, < 0 join: every value read from one entry shares its
  // chain's tail, one share a value, so 16 bits would wrap at an
  // attribute's most tokens and turn a leaf into a join.
  SInt32 keep;
};

// The second subtree of a join.
inline VersionMarker* JoinSecond(VersionMarker* vm) { return reinterpret_cast<VersionMarker*>(vm->ref); }
inline InheritRec* JoinSecond(InheritRec* ir) { return reinterpret_cast<InheritRec*>(ir->ref); }

// Version markers.
SInt16 SameVersions(VersionMarker* vm);
SInt16 AlreadyInVersionList(VersionMarker* vm, EntryRef* ref, SInt16 accessed, SInt16 expr);
// Drops what `AlreadyInVersionList` remembers of the last tree it was
// asked about: whoever makes existing references designate other entries,
// or frees the records, calls it.
void ForgetVersionMarkerIndex();
VersionMarker* AppendVersionMarkers(VersionMarker* one, VersionMarker* appendToOne);
void XAppendVersionMarker(VersionMarker** vmx, VersionMarker* one, VersionMarker* app);
VersionMarker* AppendOneTypedVersion(VersionMarker* vm, EntryRef* ref, SInt16 type);
VersionMarker* AppendOneVersion(VersionMarker* vm, EntryRef* ref);
VersionMarker* AppendOneExprVersion(VersionMarker* vm, EntryRef* ref);
void DoAppendOneVersion(VersionMarker** vm, EntryRef* ref);
SInt16 UpdateVersionMarker(VersionMarker* vm, EntryRef* ref);
SInt16 AddVersionMarkerToCollection(EntryRef* ref, SInt16 accessed);
SInt16 VersionMarkerIsAccessed(VersionMarker* vm, EntryRef* ref);
void UntrashVersionMarkers(VersionMarker* vm);
void FreeVersionMarkers(VersionMarker* vm);
void ReleaseVersionMarkers(VersionMarker** vm);
VersionMarker* MarkerMalloc();
void MarkerFree(VersionMarker* mark);
SInt16 ValidateMarker(VersionMarker* vm);
// Marks the reference of every leaf that has owners.
void MarkVMRoots();
void DumpVMAlloc(infstr inf);

// Inherit records.
void UntrashInherit(InheritRec* refref);
void FreeInherit(InheritRec* refref);
InheritRec* AppendInheritRecs(InheritRec* one, InheritRec* appendToOne);
InheritRec* PreceedInheritsWithRef(InheritRec* inh, EntryRef* ref);
SInt16 EqualInheritRecs(InheritRec* refref1, InheritRec* refref2);
InheritRec* InheritRecMalloc();
void InheritRecFree(InheritRec* ref);
void InitInheritRootMarks();
void DoInheritRoots();
void UseInheritAsRoot(InheritRec* rec);
void DecrementRootStatus(InheritRec* rec);
