// Value links: attribute values that take their value from a factor hold a
// call of the factor-attribute function (or the list-factor function) with
// the factor's name and the factor attribute's name. The builder records
// both sides: on the factor the attributes linked to it, on the object the
// factors its values use. This scans the expressions for those calls,
// records or removes the links, follows renames into the expressions, and
// removes calls that name a factor the object does not have.
#pragma once

#include <string>

#include "builder_core/config/AttributeValues.h"  // the status codes
#include "builder_core/hierarchy/Hierarchy.h"
#include "script/read/EntryRefs.h"

// The state of one scan.
struct LinkCheckStruct {
  EntryRef* ref;       // the attribute whose expressions are scanned
  short readMode;      // 1 verify and record, -1 remove the records, 0 rename
  EntryRef** factors;  // the owning object's factors, listed on first need
  short fcount;        // -1: not listed yet
  const char* name;
  const char* newName;
};

// Called per reference with its name; the replacement goes to `output`.
// 0 nothing, 1 replace the name, any other value removes the call.
using ReferenceProc = short (*)(const char* name, std::string& output, LinkCheckStruct* data);

// The longest expression a replacement may make, plus one.
constexpr size_t kExpressionBufferSize = 2048;
// Seconds after a "Yes" during which the unknown-factor question is not
// asked again.
constexpr UInt32 kUnknownFactorQuietSeconds = 7;

// Verifies every factor reference of the attribute's expressions. The
// factor list is handed back through `factors` and `fcount` (fcount -1
// first) for the next call, and the caller frees it; with null pointers it
// is made and freed here. Returns 1.
short CheckValueLinksGivenFactors(EntryRef* ref, EntryRef*** factors, short* fcount);
// Removes the records of every factor reference of the attribute; the
// expressions are left as they are. Returns 1.
short RemoveValueLinks(EntryRef* ref);
// `RemoveValueLinks` when `status` is the factor status.
void CheckNeedRemoveValueLinks(EntryRef* ref, short status, HierRec* hrec);
// Every factor reference naming `oldName` gets `newName`.
void ChangeLinkedItemName(EntryRef* ref, char* oldName, char* newName);
// The same for the factor attribute's name.
void ChangeLinkedAttribName(EntryRef* ref, char* oldName, char* newName);

// Scans one expression in place; true when it changed. `attribMode` 1
// hands the procedure the second argument instead of the first.
bool LookForFactorOrAttribReferences(std::string& text, ReferenceProc Proc, LinkCheckStruct* data, short attribMode);

namespace builder_test {
// Forgets the last "Yes" to the unknown-factor question.
void ForgetUnknownFactorAnswer();
}  // namespace builder_test
