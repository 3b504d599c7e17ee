// Attribute reading for the script-described dialogs (see the header).
#include "toolkit/kernel/KernalAttributes.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/StringConstants.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

// Looks up optional attributes of a script entry and reads their tokens as flags, 16-bit numbers
// or text. The attribute readers come through this lookup, so a missing attribute gives them false
// rather than an error. A version list handed to them goes both to the lookup and to the token
// read, which is how a caller learns later that a value it used has changed.
EntryRef* KernalAttrib(EntryRef* ref, const char* name, VersionMarker** vm) {
  if (!ref || !name) return nullptr;
  EntryRef* attrib = LocateAttrib(ref, name);
  if (!attrib && vm) DoAppendOneVersion(vm, ref);
  return attrib;
}

bool HasKernalAttrib(EntryRef* ref, const char* name) { return KernalAttrib(ref, name) != nullptr; }

bool KernalTokenFlag(const char* token) {
  if (!token) return false;
  // Compared as text, not as a number, so "00" is on although "0" is off.
  if (std::strcmp(token, "0") == 0) return false;
  return stricmp_2(token, ConstantString(GLOBAL_STRINGS, sc_FALSE_WORD, "false")) != 0;
}

bool KernalFlag(EntryRef* ref, const char* name, VersionMarker** vm) {
  EntryRef* attrib = KernalAttrib(ref, name, vm);
  return attrib && KernalTokenFlag(GetATokWithInfoAndVersions(attrib, 0, nullptr, vm));
}

bool ReadKernalNumber(const char* text, SInt16* out) {
  if (!text) return false;
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  int32_t value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    value = value * 10 + (*p - '0');
    // Tested after every digit, so the value never passes 327689 and cannot overflow 32 bits.
    // 32768 gets through here only because "-32768" is valid; without the minus sign the test
    // after the loop rejects it.
    if (value > 32768) return false;
  }
  if (negative) value = -value;
  if (value > 32767) return false;
  if (out) *out = static_cast<SInt16>(value);
  return true;
}

bool KernalNumber(EntryRef* ref, const char* name, SInt16 which, SInt16* out, VersionMarker** vm) {
  EntryRef* attrib = KernalAttrib(ref, name, vm);
  return attrib && ReadKernalNumber(GetATokWithInfoAndVersions(attrib, which, nullptr, vm), out);
}

bool KernalTokenText(EntryRef* ref, SInt16 which, char* out, size_t room, VersionMarker** vm) {
  // A room of 0 is refused because there would be no space even for the end of the string.
  if (!ref || room == 0) return false;
  const char* text = GetATokWithInfoAndVersions(ref, which, nullptr, vm);
  if (!text) return false;
  nstrcpy(out, text, static_cast<SInt32>(room > 65535 ? 65535 : room));
  return true;
}

bool KernalAttribText(EntryRef* ref, const char* name, SInt16 which, char* out, size_t room, VersionMarker** vm) {
  EntryRef* attrib = KernalAttrib(ref, name, vm);
  return attrib && KernalTokenText(attrib, which, out, room, vm);
}

void EvaluateKernalAttrib(EntryRef* ref, const char* name) {
  EntryRef* attrib = KernalAttrib(ref, name);
  if (!attrib) return;
  SInt16 count = 0;
  TokenValue* values = GetToksWithVersions(attrib, &count, nullptr);
  if (values) FreeToks(values, count);
}
