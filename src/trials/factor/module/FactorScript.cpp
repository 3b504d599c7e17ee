// How the Factor builder reads the script.
#include "trials/factor/module/FactorScript.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryRefs.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace factor {

// Wraps the script engine's lookups so that a missing reference, attribute or text gives a plain
// "none" instead of reaching the engine. Callers can therefore chain them, passing the result of
// `Attrib` straight to `Token` and on to `ReadShort`, and test once at the end. Optional version
// markers passed along the way collect what was read.
EntryRef* Attrib(EntryRef* ref, const char* name) { return ref && name ? LocateAttrib(ref, name) : nullptr; }

const char* Token(EntryRef* attr, SInt16 which, VersionMarker** vm) {
  if (!attr || which < 0) return nullptr;
  return GetATokWithInfoAndVersions(attr, which, nullptr, vm);
}

SInt16 TokenCount(EntryRef* attr, VersionMarker** vm) { return attr ? CountTokensWithVersions(attr, vm) : 0; }

namespace {

// Parses up to the first non-digit, so "12ab" gives 12 and "abc" fails with `value` untouched,
// which lets callers preset a default.
bool ReadWide(const char* text, long long lo, long long hi, long long* value) {
  if (!text) return false;
  while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  long long n = 0;
  // Digits stop adding up once `n` exceeds `hi`, so long input cannot overflow. For a short,
  // "99999" is held at 32767 and "-40000" at -32768.
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
    if (n <= hi) n = n * 10 + (*text - '0');
  if (negative) n = -n;
  *value = n < lo ? lo : n > hi ? hi : n;
  return true;
}

}  // namespace

bool ReadShort(const char* text, SInt16* value) {
  long long n = 0;
  if (!ReadWide(text, SHRT_MIN, SHRT_MAX, &n)) return false;
  *value = static_cast<SInt16>(n);
  return true;
}

bool ReadLong(const char* text, SInt32* value) {
  long long n = 0;
  if (!ReadWide(text, INT32_MIN, INT32_MAX, &n)) return false;
  *value = static_cast<SInt32>(n);
  return true;
}

// A missing token counts as false; any other text, even "no" or "", counts as true.
bool IsFalseToken(const char* token) { return !token || !std::strcmp(token, "0") || SameText(token, "FALSE"); }

// Two null texts are not the same, so a missing name matches nothing.
bool SameText(const char* a, const char* b) { return a && b && stricmp_2(a, b) == 0; }

bool BeginsWith(const char* text, const char* prefix) { return text && prefix && startsWith(text, prefix); }

const char* NameOf(EntryRef* ref, char* buffer) {
  buffer[0] = 0;
  if (ref) GetEntryName(buffer, ref);
  return buffer;
}

const char* ExtendedNameOf(EntryRef* ref) { return ref ? BuildExtendedName(ref) : "?"; }

void RecordRead(VersionMarker** vm, EntryRef* attr, EntryRef* entry) {
  EntryRef* ref = attr ? attr : entry;
  // Checking the list first keeps repeated reads from adding the same reference twice.
  if (!vm || !ref || AlreadyInVersionList(*vm, ref, 0, 0)) return;
  DoAppendOneVersion(vm, ref);
}

EntryRef* RefValue(const TokenValue& value) {
  if (value.flags != reference_tok_info || !value.result.ref || !value.result.ref->entry) return nullptr;
  return value.result.ref;
}

void Share(EntryRef* ref) {
  if (ref) UntrashRef(ref);
}

void Unshare(EntryRef* ref) {
  if (ref) TrashRef(ref);
}

}  // namespace factor
