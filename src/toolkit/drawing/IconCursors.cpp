// Icon cursors: the black-and-white record or a colour cursor built on the
// application's template.
#include "toolkit/drawing/IconCursors.h"

#include <cstring>

#include "foundations/environment/ResourceFiles.h"
#include "foundations/environment/RunEnvironment.h"
#include "foundations/messages/Cursors.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/icons/ColorCursor.h"
#include "platform/graphics/icons/Cursor.h"
#include "platform/graphics/icons/IconResources.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "toolkit/drawing/ColorDepth.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/IconResourceScope.h"

// The 68 bytes are 32 of image, 32 of mask and 4 of hot spot. SmallIcon2Cursor copies the record
// whole into a handle, and UseIconCursor and DisposeIconCursor later choose their branch by that
// handle's size.
static_assert(sizeof(Cursor) == kIconCursorBytes, "the black-and-white kind is told by its size");
static_assert(sizeof(CCrsr) != kIconCursorBytes, "a colour cursor must never have that size");

namespace {

constexpr short kCursorSide = 16;

// The application's template with the icon's image, mask, hot spot and
// colour pixels; null when the template cannot be had.
CCrsrHandle ColorCursorFrom(const Cursor& oneBit, Handle member, short depth) {
  CCrsrHandle cursor = nullptr;
  {
    // The scope ends with this block, so the caller's current file is back before the member is
    // used.
    ResFileScope files;
    if (ApplicationResource > 0) UseResFile(ApplicationResource);
    cursor = GetCCursor(kIconCursorTemplateID);
  }
  if (!cursor) return nullptr;
  CTabHandle table = GetCTable(depth);
  // Sixteen rows of 2 * depth bytes: 128 bytes at depth 4, 256 at depth 8. FamilyColorMember
  // accepts a small member only when it holds at least as many.
  const Size pixelBytes = Size{kCursorSide} * 2 * depth;
  Handle data = (**cursor).crsrData;
  if (data) SetHandleSize(data, pixelBytes);
  // MemError answers for the SetHandleSize just above, so no other memory call may come between
  // them. Until it is stored in the pixel map the table belongs to this function, and a failure
  // must dispose of it apart from the cursor.
  if (!table || !data || MemError() != noErr) {
    if (table) DisposeCTable(table);
    DisposeCCursor(cursor);
    return nullptr;
  }
  CCrsr& c = **cursor;
  std::memcpy(c.crsr1Data, oneBit.data, sizeof c.crsr1Data);
  std::memcpy(c.crsrMask, oneBit.mask, sizeof c.crsrMask);
  c.crsrHotSpot = oneBit.hotSpot;
  // Zero marks the expanded image as stale, so that QuickDraw builds it again from the new pixels.
  c.crsrXValid = 0;
  PixMap& pm = **c.crsrMap;
  // The template's own table goes first, since the cursor owns just the one that replaces it.
  if (pm.pmTable) DisposeCTable(pm.pmTable);
  pm.pmTable = table;
  pm.pixelType = 0;
  pm.pixelSize = depth;
  pm.cmpCount = 1;
  pm.cmpSize = depth;
  pm.rowBytes = static_cast<int16_t>((2 * depth) | (kPixMapFlag & 0xFFFF));
  pm.bounds = Rect{0, 0, kCursorSide, kCursorSide};
  std::memcpy(*data, *member, static_cast<size_t>(pixelBytes));
  return cursor;
}

}  // namespace

void SmallIcon2Cursor(SInt32 extID, Handle* cursor) {
  if (!cursor) return;
  *cursor = nullptr;
  IconFileScope files(extID);
  const SInt16 id = IconIDOf(extID);

  Cursor oneBit;
  std::memset(oneBit.data, 0xFF, sizeof oneBit.data);
  std::memset(oneBit.mask, 0xFF, sizeof oneBit.mask);
  oneBit.hotSpot = Point{0, 0};
  if (Handle icon = WholeResource(GetResource('ics#', id), kSmallOneBitIconBytes)) {
    std::memcpy(oneBit.data, *icon, sizeof oneBit.data);
    std::memcpy(oneBit.mask, *icon + sizeof oneBit.data, sizeof oneBit.mask);
    // GetResource searches the chain of files, but the calls below look in the current file alone.
    // Making the icon's home file current keeps hot spot and colour member from the same file as
    // the icon.
    UseResFile(HomeResFile(icon));
  }
  if (Handle spot = WholeResource(Get1Resource('iCRS', id), kIconCursorHotSpotBytes)) {
    // The bytes are put together high byte first, whatever the machine's order: 00 07 00 08 gives
    // vertical 7, horizontal 8.
    const auto* b = reinterpret_cast<const uint8_t*>(*spot);
    oneBit.hotSpot = Point{static_cast<short>((b[0] << 8) | b[1]), static_cast<short>((b[2] << 8) | b[3])};
  }

  if (VelmarEnv.theWorld.hasColorQD) {
    short memberDepth = 0;
    if (Handle member = FamilyColorMember('s', id, GetColorDepth(nullptr, 0, 1), &memberDepth)) {
      HandleLock lock(member);
      if (CCrsrHandle color = ColorCursorFrom(oneBit, member, memberDepth)) {
        *cursor = reinterpret_cast<Handle>(color);
        // When the colour cursor cannot be built, control falls through to the black-and-white
        // record below.
        return;
      }
    }
  }
  Handle plain = NewHandle(kIconCursorBytes);
  if (!plain) return;
  std::memcpy(*plain, &oneBit, sizeof oneBit);
  *cursor = plain;
}

void UseIconCursor(Handle cursor) {
  if (!cursor) return;
  if (GetHandleSize(cursor) == kIconCursorBytes) {
    // The call takes a bare pointer into the handle, so the block must not move; the lock is left
    // on at return.
    HLock(cursor);
    MentovaSetCursor(reinterpret_cast<const Cursor*>(*cursor));
    return;
  }
  MentovaSetCCursor(reinterpret_cast<CCrsrHandle>(cursor));
}

void DisposeIconCursor(Handle cursor) {
  if (!cursor) return;
  // A colour cursor owns further handles, such as its pixel map and data, which DisposeHandle
  // alone would leave behind.
  if (GetHandleSize(cursor) == kIconCursorBytes)
    DisposeHandle(cursor);
  else
    DisposeCCursor(reinterpret_cast<CCrsrHandle>(cursor));
}
