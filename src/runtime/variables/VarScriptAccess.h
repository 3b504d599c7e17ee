// What the declarations and the write-back share for reading the script:
// the first value of an entry, the values of an entry, field names and an
// aligned scratch copy of one scalar inside a packed record.
#pragma once

#include <string>
#include <vector>

#include "runtime/variables/VarTypes.h"
#include "script/model/QuietReads.h"
#include "script/model/ZYMxConfigStructure.h"

namespace var_script {

// The entry's (or attribute's) value `which` as text; false when it has none.
bool Token(EntryRef* ref, SInt16 which, std::string* out);
// The entries the values of `ref` refer to, in order (null for a value
// naming no entry).
std::vector<EntryRef*> References(EntryRef* ref);
// The values of `ref` as texts, in order.
std::vector<std::string> Texts(EntryRef* ref);
std::string EntryName(EntryRef* ref);
// The name of field `field` of a record type ("" for none).
std::string FieldName(SInt16 type, SInt16 field);
// True for types whose values are one token of the script.
inline bool IsPlainScalar(SInt16 type) { return type > NULLTYPE && type <= kLastScalarType; }

}  // namespace var_script
