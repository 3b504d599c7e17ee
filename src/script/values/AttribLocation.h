// Attribute location: finding an attribute of a referenced entry by name or
// by a path of names joined by ">>", through the entries the reference
// carries and the ancestors named by '@' attributes; finding an attribute
// along the chain of entries a value was reached through; creating and
// deleting attributes in memory; and the reference relations (this, owner,
// same entry, where a value actually lives).
//
// Every reference handed out is a new pooled reference without owners,
// except the step "::" (the given reference), `GetThisForReference` and the
// actual-location calls, which answer references that already exist.
#pragma once

#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"

// Set while `LocateAttribFromInherit` searches: attributes whose `line` is
// negative are then passed over.
extern SInt16 AttribHierFlag;
// Set by undo simplification while references may point into removed
// tokens: the reference relations then skip validation.
extern SInt16 referencesMayBeInvalid;

// '@' ancestors deeper than this are not searched, so that a chain of
// ancestors made anew by evaluation cannot exhaust the stack.
constexpr int kMaxAncestorDepth = 256;

// The attribute `keyword` names (a path; "::" is the reference itself), or
// null. The keyword text is left unchanged.
EntryRef* LocateAttrib(EntryRef* ref, const char* keyword);
// The attribute at position `which` from 0, counting on through the
// carried entries; null past the last one.
EntryRef* LocateIndexedAttrib(EntryRef* ref, SInt16 which);
// The attribute of that one name, created empty when missing.
EntryRef* LocateOrCreateAttrib(EntryRef* ref, const char* keyword);
// Like `LocateAttrib`; a miss is a script error (unless masked) and leaves
// `AttribNotFound` in `ConfigErr`.
EntryRef* LocateAttribForProc(EntryRef* ref, const char* keyword);

// Value `which` of the attribute as text (`ATokStr`), or null after the
// missing-attribute error; a miss still adds a marker for `ref` to `vm`.
char* GetAttribTokWithVersions(EntryRef* ref, const char* keyword, SInt16 which, VersionMarker** vm);
char* GetAttribTok(EntryRef* ref, const char* keyword, SInt16 which);
// Replaces value `which` of the attribute (a miss as in
// `LocateAttribForProc`).
void SetAttribTok(EntryRef* ref, const char* keyword, SInt16 which, char* newAttrib);
// The attribute's values as text in `buffer` (cut to `bufsize` - 1
// characters), or null, without a message, when there is no such
// attribute.
char* AttribsToBuffer(EntryRef* ref, const char* keyword, char* buffer, SInt32 bufsize);

// A new empty attribute named exactly `keyword` (no path splitting) at the
// end of the entry's attributes; for an inline copy, of its source. Null
// for an invalid reference or the name "::".
EntryRef* AddAttribType(EntryRef* ref, const char* keyword, SInt16 writeToConfig_ignored);
// Deletes the attribute `LocateAttrib` finds; nothing when none.
void KillAttribType(EntryRef* ref, const char* name);
// Removes `attrib` from `entry`'s attributes and frees it.
void DeleteAttribEntry(EntryType* entry, EntryType* attrib);

// The attribute looked up in the entry where a value lives, then in each
// entry that led to it.
EntryRef* LocateAttribFromInherit(InheritRec* inh, const char* lookfor);
EntryRef* GetActualLocationFromInherit(InheritRec* inh);
EntryRef* GetActualLocation(TokInfo* info);

EntryRef* GetThisForReference(EntryRef* ref);
// A new reference to the owner of the referenced entry, or null at the top.
EntryRef* GetOwnerForReference(EntryRef* ref);
// 1 when both designate the same entry (inline copies: the same source).
SInt16 ReferenceSameEntry(EntryRef* one, EntryRef* two);
