// Small script reads the three list editors share.
#pragma once

#include <string>

#include "platform/base/Types.h"
#include "script/read/EntryRefs.h"

namespace lists_detail {

// The first value of attribute `name` of `ref` as text; false, with `out`
// empty, when the attribute is missing or has no value. Quiet on a miss.
bool AttrFirst(EntryRef* ref, const char* name, std::string* out);
// Whether `ref` has the attribute at all (quiet on a miss).
bool HasAttr(EntryRef* ref, const char* name);
// The false word in any letter case, or exactly "0".
bool IsFalseWord(const std::string& text);
// The entry's name.
std::string NameOf(EntryRef* ref);

}  // namespace lists_detail
