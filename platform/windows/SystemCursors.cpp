// The built-in system cursors, drawn as rows of text so they read as the
// pictures they are, and the lookup of cursors by ID.
#include "platform/windows/SystemCursors.h"

#include <array>
#include <cstring>
#include <map>

#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"

namespace {

using Rows = std::array<const char*, 16>;

// 'X' black, 'o' white (in the mask only), '.' clear.
Cursor FromRows(const Rows& rows, Point hot) {
  Cursor c{};
  auto* data = reinterpret_cast<uint8_t*>(c.data);
  auto* mask = reinterpret_cast<uint8_t*>(c.mask);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16 && rows[y][x]; ++x) {
      char ch = rows[y][x];
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      if (ch == 'X') data[2 * y + (x >> 3)] |= bit;
      if (ch == 'X' || ch == 'o') mask[2 * y + (x >> 3)] |= bit;
    }
  }
  c.hotSpot = hot;
  return c;
}

const Rows kIBeam = {
    "...XX.XX........", "....oXo.........", ".....X..........", ".....X..........",
    ".....X..........", ".....X..........", ".....X..........", ".....X..........",
    ".....X..........", ".....X..........", ".....X..........", ".....X..........",
    ".....X..........", "....oXo.........", "...XX.XX........", "................"};
const Rows kCross = {
    ".....X..........", ".....X..........", ".....X..........", ".....X..........",
    ".....X..........", "XXXXXXXXXXX.....", ".....X..........", ".....X..........",
    ".....X..........", ".....X..........", ".....X..........", "................",
    "................", "................", "................", "................"};
const Rows kPlus = {
    "....oooo........", "....oXXo........", "....oXXo........", "....oXXo........",
    "ooooooXXoooo....", "oXXXXXXXXXXo....", "oXXXXXXXXXXo....", "ooooooXXoooo....",
    "....oXXo........", "....oXXo........", "....oXXo........", "....oooo........",
    "................", "................", "................", "................"};
const Rows kWatch = {
    "..XXXXXX........", "..XXXXXX........", "..XXXXXX........", ".XooooooX.......",
    "XooooXoooX......", "XooooXoooX......", "XooooXoooXX.....", "XoooXXoooXX.....",
    "XooooooooX......", "XooooooooX......", "XooooooooX......", ".XooooooX.......",
    "..XXXXXX........", "..XXXXXX........", "..XXXXXX........", "................"};

const Cursor* Builtin(int16_t id) {
  static const Cursor iBeam = FromRows(kIBeam, Point{4, 5});
  static const Cursor cross = FromRows(kCross, Point{5, 5});
  static const Cursor plus = FromRows(kPlus, Point{5, 5});
  static const Cursor watch = FromRows(kWatch, Point{8, 4});
  switch (id) {
    case iBeamCursor: return &iBeam;
    case crossCursor: return &cross;
    case plusCursor: return &plus;
    case watchCursor: return &watch;
    default: return nullptr;
  }
}

// Handles of the built-in cursors, made on first use and kept.
CursHandle BuiltinHandle(int16_t id) {
  static CursHandle handles[5] = {};
  const Cursor* c = Builtin(id);
  if (!c) return nullptr;
  if (!handles[id]) {
    Handle h = NewHandle(sizeof(Cursor));
    if (!h) return nullptr;
    std::memcpy(*h, c, sizeof(Cursor));
    handles[id] = reinterpret_cast<CursHandle>(h);
  }
  return handles[id];
}

}  // namespace

const Cursor* SystemCursor(int16_t cursorID) { return Builtin(cursorID); }

CursHandle GetCursor(int16_t cursorID) {
  Handle h = GetResource('CURS', cursorID);
  Cursor c{};
  if (h && CursorFromBytes(reinterpret_cast<const uint8_t*>(*h), static_cast<size_t>(GetHandleSize(h)), &c)) {
    // The record in memory has its hot spot in host order, unlike the
    // stored bytes: a handle of the layer's holds it, one per ID, filled
    // afresh on each call so it follows the resource files open now.
    // Never destroyed: the handles stay valid to the very end of the run.
    static auto* fromResources = new std::map<int16_t, CursHandle>;
    CursHandle& kept = (*fromResources)[cursorID];
    if (!kept) kept = reinterpret_cast<CursHandle>(NewHandle(sizeof(Cursor)));
    if (!kept) return nullptr;
    **kept = c;
    return kept;
  }
  CursHandle builtin = BuiltinHandle(cursorID);
  if (!builtin) LMSetMemErr(resNotFound);
  return builtin;
}

bool SetCursorByID(int16_t cursorID) {
  Handle h = GetResource('CURS', cursorID);
  Cursor c{};
  if (h && CursorFromBytes(reinterpret_cast<const uint8_t*>(*h), static_cast<size_t>(GetHandleSize(h)), &c)) {
    SetCursor(&c);
    return true;
  }
  if (const Cursor* builtin = Builtin(cursorID)) {
    SetCursor(builtin);
    return true;
  }
  return false;
}
