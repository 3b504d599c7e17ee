// Small readers and writers the object-tree code shares: an object's
// builder type, the references of a link list, flag tokens, names, and the
// builder data attributes read without creating anything.
#pragma once

#include <string>
#include <vector>

#include "script/read/EntryRefs.h"

namespace tree {

// The entry or attribute name of `ref`, or "".
std::string NameOf(EntryRef* ref);
// Token 0 of `attr` as text, or "".
std::string FirstToken(EntryRef* attr);
// `ref`'s builder type (its object-type data attribute), or "".
std::string BuilderType(EntryRef* ref);
// Case-blind equality with builder string `slot`.
bool IsWord(const std::string& text, short slot);
// The references of the list attribute `attr` (dangling names deleted).
std::vector<EntryRef*> ListRefs(EntryRef* attr);
// The same for `ref`'s own attribute `name`.
std::vector<EntryRef*> LinkRefs(EntryRef* ref, const char* name);
// Whether `attr`'s first token is a set flag.
bool FlagSet(EntryRef* attr);
// The builder data attribute `attrib` of `ref` when it exists; reading
// makes no mirror, so idle checks leave the script unchanged.
EntryRef* ExistingDataAttrib(EntryRef* ref, const char* attrib);
// The data entry's own list `name` when it exists.
EntryRef* ExistingDataList(const char* name);
// Appends `text` as a token of `attr`.
void AppendToken(EntryRef* attr, const std::string& text);
// Sets token 0 of `attr` to the true or false word.
void SetFlag(EntryRef* attr, bool on);
// Whether the list `attr` references the entry `item` names.
bool ListHolds(EntryRef* attr, EntryRef* item);
// The type list of `type`, created when missing.
EntryRef* TypeList(const std::string& type);

}  // namespace tree
