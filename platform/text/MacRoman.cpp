// The one table of the 128 high Mac Roman characters, and everything
// derived from it: the reverse map, case mapping and accent stripping.
#include "platform/text/MacRoman.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Unicode of the bytes 0x80 to 0xFF. 0xDB is the euro sign and 0xF0 the
// maker's logo, which Unicode keeps in the private use area.
constexpr std::array<uint16_t, 128> kHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // F8
};

// Capital accented letters of the set as base letter and combining accent;
// the small letters are these plus 0x20, with ÿ and Ÿ added by hand.
struct Decomposition {
  uint32_t composed;
  char base;
  uint32_t accent;
};
// Holds 25 capitals. Tables turns each into a capital and small pair and adds the two y forms, 52
// entries in all. Every composed value must also stand in kHigh, because UTF8ToMacRoman writes the
// byte it finds for one without checking for -1.
constexpr Decomposition kCapitals[] = {
    {0x00C0, 'A', 0x0300}, {0x00C1, 'A', 0x0301}, {0x00C2, 'A', 0x0302}, {0x00C3, 'A', 0x0303},
    {0x00C4, 'A', 0x0308}, {0x00C5, 'A', 0x030A}, {0x00C7, 'C', 0x0327}, {0x00C8, 'E', 0x0300},
    {0x00C9, 'E', 0x0301}, {0x00CA, 'E', 0x0302}, {0x00CB, 'E', 0x0308}, {0x00CC, 'I', 0x0300},
    {0x00CD, 'I', 0x0301}, {0x00CE, 'I', 0x0302}, {0x00CF, 'I', 0x0308}, {0x00D1, 'N', 0x0303},
    {0x00D2, 'O', 0x0300}, {0x00D3, 'O', 0x0301}, {0x00D4, 'O', 0x0302}, {0x00D5, 'O', 0x0303},
    {0x00D6, 'O', 0x0308}, {0x00D9, 'U', 0x0300}, {0x00DA, 'U', 0x0301}, {0x00DB, 'U', 0x0302},
    {0x00DC, 'U', 0x0308},
};

// Unicode case pairs within the repertoire of the set.
uint32_t UnicodeLower(uint32_t cp) {
  // The range takes in letters such as 0xD0 that the set lacks. That does no harm, since the
  // result is looked up in the reverse map before it is used. 0xDF (ß) lies just past the end and
  // stays as it is.
  if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) return cp + 0x20;
  if (cp == 0x0152) return 0x0153;
  if (cp == 0x0178) return 0x00FF;
  return cp;
}
uint32_t UnicodeUpper(uint32_t cp) {
  // 0xFF is kept out of the range because 0xFF - 0x20 is 0xDF, which is ß and not the capital of
  // ÿ. Its real capital, 0x0178, is handled below.
  if ((cp >= 'a' && cp <= 'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)) return cp - 0x20;
  if (cp == 0x0153) return 0x0152;
  if (cp == 0x00FF) return 0x0178;
  return cp;
}

// The constructor's order matters: the reverse map is filled and sorted first, then the
// decompositions, and only then the byte maps, which search both. The byte maps are indexed by the
// full byte, so a lookup needs no range check.
struct Tables {
  std::array<std::pair<uint32_t, uint8_t>, 128> reverse{};  // sorted by code point
  std::array<uint8_t, 256> upper{};
  std::array<uint8_t, 256> lower{};
  std::array<uint8_t, 256> stripped{};
  std::array<Decomposition, 2 * std::size(kCapitals) + 2> decompositions{};

  Tables() {
    for (int i = 0; i < 128; ++i) reverse[i] = {kHigh[i], static_cast<uint8_t>(0x80 + i)};
    std::sort(reverse.begin(), reverse.end());
    size_t n = 0;
    for (const Decomposition& d : kCapitals) {
      decompositions[n++] = d;
      // Base and composed letter both move by 0x20 while the accent stays: {0x00C9, 'E', 0x0301}
      // also gives {0x00E9, 'e', 0x0301}.
      decompositions[n++] = {d.composed + 0x20, static_cast<char>(d.base + 0x20), d.accent};
    }
    decompositions[n++] = {0x00FF, 'y', 0x0308};
    decompositions[n++] = {0x0178, 'Y', 0x0308};
    for (int b = 0; b < 256; ++b) {
      const uint8_t byte = static_cast<uint8_t>(b);
      // Byte 0x8E, for example, is é (0x00E9). Its capital 0x00C9 is found at byte 0x83, so
      // upper[0x8E] is 0x83, and stripped[0x8E] becomes 'e'.
      const uint32_t cp = MacRomanToUnicode(byte);
      const int up = UnicodeToMacRomanWith(UnicodeUpper(cp));
      const int low = UnicodeToMacRomanWith(UnicodeLower(cp));
      // A case partner without a byte of its own leaves the byte unchanged, so -1 never gets into
      // the maps.
      upper[b] = up < 0 ? byte : static_cast<uint8_t>(up);
      lower[b] = low < 0 ? byte : static_cast<uint8_t>(low);
      stripped[b] = byte;
      for (const Decomposition& d : decompositions) {
        if (d.composed == cp) stripped[b] = static_cast<uint8_t>(d.base);
      }
    }
  }

  // This is a member, so that the constructor can use it on the half-built object. Going through
  // UnicodeToMacRoman there would call T() again while its static is still being initialized.
  int UnicodeToMacRomanWith(uint32_t cp) const {
    if (cp < 0x80) return static_cast<int>(cp);
    // Pairs compare by code point and then by byte. The probe's byte 0 is below every stored byte,
    // so the search stops on the matching entry and not after it.
    auto it = std::lower_bound(reverse.begin(), reverse.end(), std::pair<uint32_t, uint8_t>{cp, 0});
    if (it != reverse.end() && it->first == cp) return it->second;
    return -1;
  }
};

const Tables& T() {
  // Built on the first call and constant from then on; C++ makes the initialization of a local
  // static happen once even with several threads.
  static const Tables tables;
  return tables;
}

void AppendUTF8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // The euro sign 0x20AC takes this branch: 0xE0 | 2 is 0xE2, then come 0x82 and 0xAC. The
    // table's values all lie below 0x10000, so Mac Roman text needs at most three bytes for a
    // character.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 character at `pos`; malformed input (bad lead byte,
// missing continuation, overlong form, surrogate, beyond U+10FFFF) yields
// -1 and consumes one byte, so decoding always makes progress.
int64_t DecodeUTF8(std::string_view s, size_t& pos) {
  // The caller must make sure that `pos` is inside the string; there is no check for the end
  // before this read.
  const uint8_t lead = static_cast<uint8_t>(s[pos]);
  int length = 0;
  uint32_t cp = 0;
  uint32_t minimum = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    // `minimum` is the smallest value that needs this length. The bytes C0 80 decode to 0, which
    // is below 0x80, and are rejected as overlong.
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return -1;
  }
  // Only the lead byte is consumed, so leftover continuation bytes fail one by one on later calls.
  // A string ending in E2 82 gives -1 twice.
  if (pos + length > s.size()) {
    ++pos;
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    const uint8_t c = static_cast<uint8_t>(s[pos + i]);
    if ((c & 0xC0) != 0x80) {
      ++pos;
      return -1;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return -1;
  }
  pos += length;
  return cp;
}

}  // namespace

uint32_t MacRomanToUnicode(uint8_t ch) { return ch < 0x80 ? ch : kHigh[ch - 0x80]; }

int UnicodeToMacRoman(uint32_t codePoint) { return T().UnicodeToMacRomanWith(codePoint); }

std::string MacRomanToUTF8(std::string_view macRoman) {
  std::string out;
  out.reserve(macRoman.size());
  for (char c : macRoman) AppendUTF8(out, MacRomanToUnicode(static_cast<uint8_t>(c)));
  return out;
}

std::string UTF8ToMacRoman(std::string_view utf8) {
  const Tables& t = T();
  std::string out;
  // The result is never longer than the input, since each output byte uses up at least one input
  // byte.
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    const int64_t cp = DecodeUTF8(utf8, pos);
    if (cp < 0) {
      out += '?';
      continue;
    }
    // A base letter followed by a combining accent: compose when the set
    // has the accented letter.
    if (cp < 0x80 && pos < utf8.size()) {
      // The look-ahead works on a copy of the position, so `pos` moves past the accent only when a
      // pair is found. The bytes 65 CC 81 are 'e' and 0x0301, and come out as the single byte
      // 0x8E.
      size_t next = pos;
      const int64_t accent = DecodeUTF8(utf8, next);
      if (accent >= 0x0300 && accent <= 0x036F) {
        for (const Decomposition& d : t.decompositions) {
          if (static_cast<uint32_t>(static_cast<uint8_t>(d.base)) == cp && d.accent == accent) {
            out += static_cast<char>(t.UnicodeToMacRomanWith(d.composed));
            pos = next;
            break;
          }
        }
        // Decoding has moved `next` beyond the old `pos`, so the two are equal only after a match.
        // Without one the base letter is written below and the accent becomes '?' in the next
        // round.
        if (pos == next) continue;
      }
    }
    const int byte = t.UnicodeToMacRomanWith(static_cast<uint32_t>(cp));
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

uint8_t MacRomanToUpper(uint8_t ch) { return T().upper[ch]; }
uint8_t MacRomanToLower(uint8_t ch) { return T().lower[ch]; }
uint8_t MacRomanStripDiacritic(uint8_t ch) { return T().stripped[ch]; }

bool MacRomanEqualIgnoringCase(std::string_view a, std::string_view b) {
  // One byte is one character and case mapping keeps the count, so texts of different length
  // cannot match. Accents still count here: é equals É but not e.
  if (a.size() != b.size()) return false;
  const Tables& t = T();
  for (size_t i = 0; i < a.size(); ++i) {
    if (t.lower[static_cast<uint8_t>(a[i])] != t.lower[static_cast<uint8_t>(b[i])]) return false;
  }
  return true;
}
