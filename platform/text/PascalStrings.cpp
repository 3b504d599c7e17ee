// Length-prefixed string helpers. All copies go through memmove, so a
// source and destination in the same buffer are handled.
#include "platform/text/PascalStrings.h"

#include <cstring>

#include "platform/text/MacRoman.h"

namespace {

// strnlen stops at the terminator, so a short string is never read past.
size_t CLength255(const char* src) { return src ? strnlen(src, 255) : 0; }

// With both flags false, é (0x8E) becomes 'e' and then 'E', so it matches E, e and É alike.
uint8_t Fold(uint8_t ch, Boolean caseSensitive, Boolean diacSensitive) {
  if (!diacSensitive) ch = MacRomanStripDiacritic(ch);
  if (!caseSensitive) ch = MacRomanToUpper(ch);
  return ch;
}

}  // namespace

void CopyCStringToPascal(const char* src, Str255 dst) {
  const size_t n = CLength255(src);
  // The characters move before the length is stored: in a shared buffer dst[0] is still the first
  // character of the source.
  std::memmove(dst + 1, src, n);
  dst[0] = static_cast<unsigned char>(n);
}

void CopyPascalStringToC(ConstStr255Param src, char* dst) {
  // The length is read first because in a shared buffer the move overwrites it.
  const size_t n = src[0];
  std::memmove(dst, src + 1, n);
  dst[n] = '\0';
}

void c2pstrcpy(Str255 dst, const char* src) { CopyCStringToPascal(src, dst); }
void p2cstrcpy(char* dst, ConstStr255Param src) { CopyPascalStringToC(src, dst); }

StringPtr c2pstr(char* aStr) {
  // The string may be longer than 255 here; only its first 255 count.
  size_t n = std::strlen(aStr);
  if (n > 255) n = 255;
  // The length byte takes the room of the old terminator, so a C string of n characters needs no
  // more than its n + 1 bytes.
  std::memmove(aStr + 1, aStr, n);
  aStr[0] = static_cast<char>(n);
  return reinterpret_cast<StringPtr>(aStr);
}

char* p2cstr(StringPtr aStr) {
  const size_t n = aStr[0];
  std::memmove(aStr, aStr + 1, n);
  aStr[n] = '\0';
  return reinterpret_cast<char*>(aStr);
}

std::string PStringToString(ConstStr255Param src) {
  // The length is passed explicitly, so zero bytes inside the string are kept.
  return std::string(reinterpret_cast<const char*>(src + 1), src[0]);
}

void StringToPString(std::string_view src, Str255 dst) {
  const size_t n = src.size() > 255 ? 255 : src.size();
  std::memmove(dst + 1, src.data(), n);
  dst[0] = static_cast<unsigned char>(n);
}

Boolean EqualString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive,
                    Boolean diacSensitive) {
  if (str1[0] != str2[0]) return false;
  for (int i = 1; i <= str1[0]; ++i) {
    if (Fold(str1[i], caseSensitive, diacSensitive) != Fold(str2[i], caseSensitive, diacSensitive)) {
      return false;
    }
  }
  return true;
}

SInt16 RelString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive,
                 Boolean diacSensitive) {
  const int n = str1[0] < str2[0] ? str1[0] : str2[0];
  for (int i = 1; i <= n; ++i) {
    const uint8_t a = Fold(str1[i], caseSensitive, diacSensitive);
    const uint8_t b = Fold(str2[i], caseSensitive, diacSensitive);
    // The order is that of the byte values, not of an alphabet: when accents count, É (0x83) sorts
    // after Z (0x5A).
    if (a != b) return a < b ? -1 : 1;
  }
  // The shared part is equal, so length decides: "Ab" against "abc" with case ignored gives -1.
  if (str1[0] == str2[0]) return 0;
  return str1[0] < str2[0] ? -1 : 1;
}
