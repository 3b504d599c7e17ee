// Reading the attributes of the script-described dialogs: flags, 16-bit
// numbers, texts, token counts, and the token lists evaluated only for
// their side effects ("SetUp", "TakeDown"). A missing attribute is no error
// here: every attribute of these dialogs is optional.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"

// The attribute `name` of `ref`, or null; with `vm` a miss still records a
// marker for `ref`, so that adding the attribute later is noticed.
EntryRef* KernalAttrib(EntryRef* ref, const char* name, VersionMarker** vm = nullptr);
bool HasKernalAttrib(EntryRef* ref, const char* name);

// A token as a flag: on unless it is missing (null), the false word of the
// string constants (any case) or exactly "0".
bool KernalTokenFlag(const char* token);
// The flag of attribute `name` (its first token).
bool KernalFlag(EntryRef* ref, const char* name, VersionMarker** vm = nullptr);

// A text as a signed 16-bit number: digits after optional blanks and a
// sign, anything after them ignored. False for a text without digits or a
// value beyond 16 bits; `*out` is then left alone.
bool ReadKernalNumber(const char* text, SInt16* out);
// Token `which` of attribute `name` read as a number.
bool KernalNumber(EntryRef* ref, const char* name, SInt16 which, SInt16* out, VersionMarker** vm = nullptr);

// Token `which` of `ref` itself (not an attribute) copied into `out`
// (`room` bytes, cut to fit); false when there is no such token.
bool KernalTokenText(EntryRef* ref, SInt16 which, char* out, size_t room, VersionMarker** vm = nullptr);
// The same for token `which` of attribute `name`.
bool KernalAttribText(EntryRef* ref, const char* name, SInt16 which, char* out, size_t room,
                      VersionMarker** vm = nullptr);

// Evaluates every token of attribute `name` and lets the values go.
void EvaluateKernalAttrib(EntryRef* ref, const char* name);
