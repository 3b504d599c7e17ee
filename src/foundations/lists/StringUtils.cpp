// String utilities: the ASCII-only case folding that decides how every
// script name compares, and the conversions at the toolbox boundary.
#include "foundations/lists/StringUtils.h"

#include <cstring>

namespace {

// Signed 8-bit value of a character with 'a'..'z' folded onto 'A'..'Z'.
int folded(char c) {
  // Plain char may be unsigned, so the cast fixes the order on every platform: byte 0x80 becomes
  // -128 and sorts before 'A'.
  int v = static_cast<signed char>(c);
  return (v >= 'a' && v <= 'z') ? v - 32 : v;
}

int exact(char c) { return static_cast<signed char>(c); }

}  // namespace

char* strupr(char* string) {
  for (char* s = string; *s; ++s) *s = static_cast<char>(folded(*s));
  return string;
}

// Blanks and signs may mix before the first digit: " -12 " gives 2, while "1 2" and "5-" give 0. A
// text without digits also gives 0.
SInt16 isint(const char* string) {
  int digits = 0;
  bool trailing = false;
  for (const char* s = string; *s; ++s) {
    char c = *s;
    if (c == ' ') {
      if (digits > 0) trailing = true;
    } else if (c == '+' || c == '-') {
      if (digits > 0) return 0;
    } else if (c >= '0' && c <= '9') {
      if (trailing) return 0;
      // The count stops at 32767 so that the SInt16 result cannot wrap.
      if (digits < 32767) ++digits;
    } else {
      return 0;
    }
  }
  return static_cast<SInt16>(digits);
}

SInt16 strincmp_2(const char* char1, const char* char2, SInt32 n) {
  for (SInt32 i = 0; i < n; ++i) {
    int a = folded(char1[i]);
    int b = folded(char2[i]);
    // Folded values lie in -128..127, so the difference is at most 255 either way and fits SInt16.
    if (a != b) return static_cast<SInt16>(a - b);
    // Both characters are equal here, so a zero means both strings ended before n.
    if (a == 0) break;
  }
  return 0;
}

SInt16 stricmp_2(const char* char1, const char* char2) {
  for (;; ++char1, ++char2) {
    int a = folded(*char1);
    int b = folded(*char2);
    // The terminator takes part as 0, which settles prefixes: "AB" against "ABC" gives 0 - 67 =
    // -67.
    if (a != b) return static_cast<SInt16>(a - b);
    if (a == 0) return 0;
  }
}

namespace {

// Length-prefixed comparison over the shorter length, then by length.
SInt16 comparePascal(ConstStringPtr one, ConstStringPtr two, int (*map)(char)) {
  int len1 = one[0];
  int len2 = two[0];
  int shorter = len1 < len2 ? len1 : len2;
  for (int i = 1; i <= shorter; ++i) {
    int a = map(static_cast<char>(one[i]));
    int b = map(static_cast<char>(two[i]));
    if (a != b) return static_cast<SInt16>(a - b);
  }
  // Characters start at index 1, so shorter + 1 is the longer string's first unmatched one. "ABC"
  // against "AB" gives 67, but a next byte of 0x80 gives -128: the sign follows the character, not
  // the length.
  if (len1 > len2) return static_cast<SInt16>(map(static_cast<char>(one[shorter + 1])));
  if (len2 > len1) return static_cast<SInt16>(-map(static_cast<char>(two[shorter + 1])));
  return 0;
}

}  // namespace

SInt16 Pstricmp(ConstStringPtr char1, ConstStringPtr char2) { return comparePascal(char1, char2, folded); }

SInt16 Pstrcmp(ConstStringPtr char1, ConstStringPtr char2) { return comparePascal(char1, char2, exact); }

SInt16 PCstricmp(ConstStringPtr char1, const char* char2) {
  int len1 = char1[0];
  int i = 0;
  for (; i < len1 && char2[i]; ++i) {
    int a = folded(static_cast<char>(char1[i + 1]));
    int b = folded(char2[i]);
    if (a != b) return static_cast<SInt16>(a - b);
  }
  // The loop ended because one side ran out, so at most one of these two tests holds.
  if (i < len1) return static_cast<SInt16>(folded(static_cast<char>(char1[i + 1])));
  if (char2[i]) return static_cast<SInt16>(-folded(char2[i]));
  return 0;
}

const char* stristr(const char* contains, const char* contained) {
  if (!contained[0]) return nullptr;
  int first = folded(contained[0]);
  // Only matches that start within the first 32767 characters are found.
  for (int pos = 0; pos < 32767 && contains[pos]; ++pos) {
    if (folded(contains[pos]) != first) continue;
    for (int k = 1;; ++k) {
      if (!contained[k]) return contains + pos;
      if (!contains[pos + k]) return nullptr;  // the rest cannot hold it either
      // A mismatch moves the start on by just one character, so overlapping beginnings are not
      // missed: "AAB" in "AAAB" fails at 0 and is found at 1.
      if (folded(contains[pos + k]) != folded(contained[k])) break;
    }
  }
  return nullptr;
}

char* stristr(char* contains, const char* contained) {
  return const_cast<char*>(stristr(static_cast<const char*>(contains), contained));
}

SInt16 startsWith(const char* what, const char* withWhat) {
  // An empty withWhat skips the loop and answers 1, unlike stristr, which never finds an empty
  // text.
  for (; *withWhat; ++what, ++withWhat) {
    if (folded(*what) != folded(*withWhat)) return 0;  // also ends at the end of `what`
  }
  return 1;
}

SInt32 nstrcpy(char* to, const char* from, SInt32 maxlen) {
  // Without room for the terminator nothing is written, so `to` is left unterminated.
  if (maxlen < 1) return 0;
  SInt32 i = 0;
  for (; i < maxlen - 1 && from[i]; ++i) to[i] = from[i];
  to[i] = 0;
  // With maxlen 4, "abc" fits and gives 3; "abcd" is stored as "abc" and gives 4.
  return from[i] ? maxlen : i;
}

void QuickCopy(void* one_in, const void* two_in, SInt32 count) {
  // A negative count would turn into a huge size_t, so it copies nothing.
  if (count > 0) std::memcpy(one_in, two_in, static_cast<size_t>(count));
}

void Pstrcpy(StringPtr dest, ConstStringPtr src) { std::memmove(dest, src, static_cast<size_t>(src[0]) + 1); }

StringPtr PtoCstr(StringPtr io_Str) {
  // The length must be read first, because the move overwrites its byte. The terminator then takes
  // the place of the last character's old position, so no extra byte is needed.
  size_t len = io_Str[0];
  std::memmove(io_Str, io_Str + 1, len);
  io_Str[len] = 0;
  return io_Str;
}

char* PtoCstr(char* io_Str) {
  PtoCstr(reinterpret_cast<StringPtr>(io_Str));
  return io_Str;
}

StringPtr CtoPstr(StringPtr io_Str) {
  size_t len = std::strlen(reinterpret_cast<const char*>(io_Str));
  if (len > 255) len = 255;
  // The characters move up before the length is stored, which would otherwise overwrite the first
  // one. The length byte takes the room of the terminator.
  std::memmove(io_Str + 1, io_Str, len);
  io_Str[0] = static_cast<unsigned char>(len);
  return io_Str;
}

char* CtoPstr(char* io_Str) {
  CtoPstr(reinterpret_cast<StringPtr>(io_Str));
  return io_Str;
}

void CopyPStr(ConstStringPtr in_pSourceString, StringPtr in_pDestString, SInt16 in_CharacterCount) {
  int n = in_pSourceString[0];
  // A negative count is taken as 0 and gives an empty string.
  if (in_CharacterCount < n) n = in_CharacterCount < 0 ? 0 : in_CharacterCount;
  std::memmove(in_pDestString + 1, in_pSourceString + 1, static_cast<size_t>(n));
  in_pDestString[0] = static_cast<unsigned char>(n);
}
