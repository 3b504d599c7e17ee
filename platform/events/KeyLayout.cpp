// The US keyboard layout table and the translation of key codes through it
// or through a layout resource.
#include "platform/events/KeyLayout.h"

#include <array>
#include <optional>

#include "platform/events/Events.h"
#include "platform/memory/Memory.h"

namespace {

struct KeyChars {
  UInt8 code;
  UInt8 plain;
  UInt8 shifted;
};

// Control characters the original layout gives to the special keys.
constexpr UInt8 kEnterChar = 0x03;
constexpr UInt8 kBackspaceChar = 0x08;
constexpr UInt8 kTabChar = 0x09;
constexpr UInt8 kReturnChar = 0x0D;
constexpr UInt8 kEscapeChar = 0x1B;
constexpr UInt8 kFunctionKeyChar = 0x10;

// The one table of the US layout.
constexpr KeyChars kUSKeys[] = {
    {0, 'a', 'A'}, {1, 's', 'S'}, {2, 'd', 'D'}, {3, 'f', 'F'}, {4, 'h', 'H'}, {5, 'g', 'G'},
    {6, 'z', 'Z'}, {7, 'x', 'X'}, {8, 'c', 'C'}, {9, 'v', 'V'}, {11, 'b', 'B'}, {12, 'q', 'Q'},
    {13, 'w', 'W'}, {14, 'e', 'E'}, {15, 'r', 'R'}, {16, 'y', 'Y'}, {17, 't', 'T'},
    {18, '1', '!'}, {19, '2', '@'}, {20, '3', '#'}, {21, '4', '$'}, {22, '6', '^'},
    {23, '5', '%'}, {24, '=', '+'}, {25, '9', '('}, {26, '7', '&'}, {27, '-', '_'},
    {28, '8', '*'}, {29, '0', ')'}, {30, ']', '}'}, {31, 'o', 'O'}, {32, 'u', 'U'},
    {33, '[', '{'}, {34, 'i', 'I'}, {35, 'p', 'P'}, {36, kReturnChar, kReturnChar},
    {37, 'l', 'L'}, {38, 'j', 'J'}, {39, '\'', '"'}, {40, 'k', 'K'}, {41, ';', ':'},
    {42, '\\', '|'}, {43, ',', '<'}, {44, '/', '?'}, {45, 'n', 'N'}, {46, 'm', 'M'},
    {47, '.', '>'}, {48, kTabChar, kTabChar}, {49, ' ', ' '}, {50, '`', '~'},
    {51, kBackspaceChar, kBackspaceChar}, {52, kEnterChar, kEnterChar},
    {53, kEscapeChar, kEscapeChar},
    // keypad
    {65, '.', '.'}, {67, '*', '*'}, {69, '+', '+'}, {71, kEscapeChar, kEscapeChar},  // Clear
    {75, '/', '/'}, {76, kEnterChar, kEnterChar}, {78, '-', '-'}, {81, '=', '='},
    {82, '0', '0'}, {83, '1', '1'}, {84, '2', '2'}, {85, '3', '3'}, {86, '4', '4'},
    {87, '5', '5'}, {88, '6', '6'}, {89, '7', '7'}, {91, '8', '8'}, {92, '9', '9'},
    // function keys: F5 F6 F7 F3 F8 F9 F11 F13 F16 F14 F10 F12 F15 F4 F2 F1, F17 to F20
    {96, kFunctionKeyChar, kFunctionKeyChar}, {97, kFunctionKeyChar, kFunctionKeyChar},
    {98, kFunctionKeyChar, kFunctionKeyChar}, {99, kFunctionKeyChar, kFunctionKeyChar},
    {100, kFunctionKeyChar, kFunctionKeyChar}, {101, kFunctionKeyChar, kFunctionKeyChar},
    {103, kFunctionKeyChar, kFunctionKeyChar}, {105, kFunctionKeyChar, kFunctionKeyChar},
    {106, kFunctionKeyChar, kFunctionKeyChar}, {107, kFunctionKeyChar, kFunctionKeyChar},
    {109, kFunctionKeyChar, kFunctionKeyChar}, {111, kFunctionKeyChar, kFunctionKeyChar},
    {113, kFunctionKeyChar, kFunctionKeyChar}, {118, kFunctionKeyChar, kFunctionKeyChar},
    {120, kFunctionKeyChar, kFunctionKeyChar}, {122, kFunctionKeyChar, kFunctionKeyChar},
    {64, kFunctionKeyChar, kFunctionKeyChar}, {79, kFunctionKeyChar, kFunctionKeyChar},
    {80, kFunctionKeyChar, kFunctionKeyChar}, {90, kFunctionKeyChar, kFunctionKeyChar},
    // navigation: Help, Home, Page Up, Forward Delete, End, Page Down, arrows
    {114, 0x05, 0x05}, {115, 0x01, 0x01}, {116, 0x0B, 0x0B}, {117, 0x7F, 0x7F},
    {119, 0x04, 0x04}, {121, 0x0C, 0x0C}, {123, 0x1C, 0x1C}, {124, 0x1D, 0x1D},
    {125, 0x1F, 0x1F}, {126, 0x1E, 0x1E},
};

enum Table : UInt8 { kPlain, kShift, kCaps, kControl, kTableCount };

using Tables = std::array<std::array<UInt8, 128>, kTableCount>;

UInt8 ControlChar(UInt8 ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<UInt8>(ch & 0x1F);
  if (ch == '[' || ch == '\\' || ch == ']') return static_cast<UInt8>(ch & 0x1F);
  return ch;
}

const Tables& USTables() {
  static const Tables tables = [] {
    Tables t{};
    for (const KeyChars& k : kUSKeys) {
      t[kPlain][k.code] = k.plain;
      t[kShift][k.code] = k.shifted;
      bool letter = k.plain >= 'a' && k.plain <= 'z';
      t[kCaps][k.code] = letter ? k.shifted : k.plain;
      t[kControl][k.code] = ControlChar(k.plain);
    }
    return t;
  }();
  return tables;
}

// The table for a modifier byte (the high byte of the event modifiers).
UInt8 TableForModifiers(UInt8 modByte) {
  UInt16 m = static_cast<UInt16>(modByte << 8);
  if (m & controlKey) return kControl;
  if (m & shiftKey) return kShift;
  if (m & alphaLock) return kCaps;
  return kPlain;
}

constexpr size_t kModTableOffset = 2;
constexpr size_t kTableCountOffset = kModTableOffset + 256;
constexpr size_t kTablesOffset = kTableCountOffset + 2;

// Reads of layout bytes, 0 beyond the end, so a damaged layout reads
// nothing outside its block.
struct LayoutReader {
  const UInt8* data;
  size_t size;
  UInt8 Byte(size_t at) const { return at < size ? data[at] : 0; }
  size_t Word(size_t at) const { return (size_t{Byte(at)} << 8) | Byte(at + 1); }
  bool Has(size_t at, size_t n) const { return at <= size && n <= size - at; }
};

// One dead key: the table and key that type it, then its completions
// (pairs of the next key's character and the accented result), then the
// pair whose second byte is typed when no completion matches.
struct DeadKey {
  UInt8 table;
  UInt8 keyCode;
  size_t completions;
  size_t pairs;  // offset of the first pair
};

// The dead-key records after the tables: a count, then the records back to
// back. A record that does not fit ends the list.
class DeadKeys {
 public:
  DeadKeys(const LayoutReader& layout, size_t at) : layout_(layout), start_(at + 2) {
    count_ = layout.Has(at, 2) ? layout.Word(at) : 0;
  }
  // The record at `index`.
  std::optional<DeadKey> Record(size_t index) const {
    std::optional<DeadKey> found;
    Scan([&](size_t i, const DeadKey& k) {
      if (i == index) found = k;
      return i == index;
    });
    return found;
  }
  // The first record typed by `keyCode` in `table`, with its index.
  std::optional<DeadKey> Find(UInt8 table, UInt8 keyCode, size_t* index) const {
    std::optional<DeadKey> found;
    Scan([&](size_t i, const DeadKey& k) {
      if (k.table != table || k.keyCode != keyCode) return false;
      found = k;
      *index = i;
      return true;
    });
    return found;
  }

 private:
  // Walks the records in order until `stop` answers true.
  template <typename Stop>
  void Scan(Stop stop) const {
    size_t at = start_;
    for (size_t i = 0; i < count_; ++i) {
      if (!layout_.Has(at, 4)) return;
      DeadKey k{layout_.Byte(at), layout_.Byte(at + 1), layout_.Word(at + 2), at + 4};
      size_t length = 4 + 2 * k.completions + 2;
      if (!layout_.Has(at, length) || stop(i, k)) return;
      at += length;
    }
  }

  const LayoutReader& layout_;
  size_t start_;
  size_t count_;
};

}  // namespace

UInt8 USLayoutCharacter(UInt8 keyCode, UInt16 modifiers) {
  if (keyCode >= 128) return 0;
  return USTables()[TableForModifiers(static_cast<UInt8>(modifiers >> 8))][keyCode];
}

bool USLayoutKeyForCharacter(UInt8 ch, UInt8* keyCode, UInt16* modifiers) {
  const Tables& t = USTables();
  if (ch == 0) return false;
  // The main keys first, plain then shifted; the keypad only after them.
  constexpr int kKeypadStart = 65;
  for (int pass = 0; pass < 4; ++pass) {
    const auto& table = t[pass % 2 == 0 ? kPlain : kShift];
    for (int code = 0; code < 128; ++code) {
      if (table[code] != ch || (pass < 2 && code >= kKeypadStart)) continue;
      if (keyCode) *keyCode = static_cast<UInt8>(code);
      if (modifiers) *modifiers = pass % 2 == 0 ? 0 : shiftKey;
      return true;
    }
  }
  return false;
}

UInt32 KeyTranslateBytes(const UInt8* data, size_t size, UInt16 keycode, UInt32* state) {
  const UInt32 pending = state ? *state : 0;
  if (state) *state = 0;
  LayoutReader layout{data, size};
  if (!data || size < kTablesOffset) return 0;
  const UInt8 table = data[kModTableOffset + (keycode >> 8)];
  const size_t count = layout.Word(kTableCountOffset);
  const UInt8 code = static_cast<UInt8>(keycode & 0x7F);
  const size_t at = kTablesOffset + size_t{table} * 128 + code;
  if (table >= count || at >= size) return 0;
  const UInt8 ch = data[at];

  // A release neither starts nor ends an accent: the state waits for the
  // next press.
  if (keycode & 0x80) {
    if (state) *state = pending;
    return ch;
  }
  DeadKeys dead(layout, kTablesOffset + count * 128);
  if (std::optional<DeadKey> accent = pending ? dead.Record(pending - 1) : std::nullopt) {
    for (size_t i = 0; i < accent->completions; ++i) {
      size_t pair = accent->pairs + 2 * i;
      if (layout.Byte(pair) == ch) return layout.Byte(pair + 1);
    }
    // No completion: the accent alone, then the key's own character.
    UInt8 alone = layout.Byte(accent->pairs + 2 * accent->completions + 1);
    return alone ? (UInt32{alone} << 16) | ch : ch;
  }
  size_t index = 0;
  std::optional<DeadKey> accent = dead.Find(table, code, &index);
  if (!accent) return ch;
  if (state) {
    *state = static_cast<UInt32>(index + 1);
    return 0;
  }
  // Nowhere to keep the accent: it is typed alone at once.
  return layout.Byte(accent->pairs + 2 * accent->completions + 1);
}

UInt32 KeyTranslate(const void* transData, UInt16 keycode, UInt32* state) {
  if (!transData) {
    if (state) *state = 0;
    return USLayoutCharacter(static_cast<UInt8>(keycode & 0x7F), keycode & 0xFF00);
  }
  // Reads are bounded by the handle's size; asking for it must not disturb
  // the caller's last memory error.
  OSErr saved = LMGetMemErr();
  Handle h = RecoverHandle(static_cast<Ptr>(const_cast<void*>(transData)));
  Size size = h ? GetHandleSize(h) : 0;
  LMSetMemErr(saved);
  return KeyTranslateBytes(static_cast<const UInt8*>(transData), size > 0 ? static_cast<size_t>(size) : 0,
                           keycode, state);
}

std::vector<UInt8> USLayoutResourceBytes() {
  const Tables& t = USTables();
  std::vector<UInt8> out;
  out.reserve(kTablesOffset + kTableCount * 128 + 2);
  out.push_back(0);
  out.push_back(2);  // version
  for (int m = 0; m < 256; ++m) out.push_back(TableForModifiers(static_cast<UInt8>(m)));
  out.push_back(0);
  out.push_back(kTableCount);
  for (const auto& table : t) out.insert(out.end(), table.begin(), table.end());
  out.push_back(0);
  out.push_back(0);  // no dead keys
  return out;
}
