// How the Factor builder reads the script: null-safe attribute lookups,
// first tokens, numbers read the way "%hd" reads them (but never wrapped),
// flag tokens, and entry shares. Attribute names compare without regard to
// case, as the script engine compares them.
#pragma once

#include "platform/base/Types.h"
#include "script/model/QuietReads.h"
#include "script/model/TokenValue.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"

namespace factor {

// The attribute (or path) `name` of `ref`; none for no reference.
EntryRef* Attrib(EntryRef* ref, const char* name);
// Value `which` of `attr` as text (the script engine's shared buffer), or
// none; read into `vm` when given.
const char* Token(EntryRef* attr, SInt16 which, VersionMarker** vm = nullptr);
// The number of values of `attr`; 0 for none.
SInt16 TokenCount(EntryRef* attr, VersionMarker** vm = nullptr);

// Leading blanks, a sign and digits, as "%hd" and "%ld" read them; false
// when the text does not begin with a number. Values beyond the type's
// range are held at its ends.
bool ReadShort(const char* text, SInt16* value);
bool ReadLong(const char* text, SInt32* value);

// A flag token is false when missing, "0" or "FALSE" in any letter case.
bool IsFalseToken(const char* token);
bool SameText(const char* a, const char* b);          // without regard to case
bool BeginsWith(const char* text, const char* prefix);  // without regard to case

// The entry's name into `buffer` (256 bytes); "" for none.
const char* NameOf(EntryRef* ref, char* buffer);
// `BuildExtendedName` of `ref`, or "?" for none.
const char* ExtendedNameOf(EntryRef* ref);

// Records in `vm` (when given) the attribute read, or the entry when the
// attribute is missing; each once.
void RecordRead(VersionMarker** vm, EntryRef* attr, EntryRef* entry);
// The entry a value refers to, or none when it names no entry.
EntryRef* RefValue(const TokenValue& value);

void Share(EntryRef* ref);
void Unshare(EntryRef* ref);

}  // namespace factor
