// Plotting icon family members and colour icons.
#include "toolkit/drawing/IconFamilies.h"

#include <cstdint>

#include "foundations/messages/InterfaceHelpers.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/PixMap.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/icons/ColorIcon.h"
#include "platform/graphics/icons/IconResources.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "toolkit/drawing/ColorDepth.h"
#include "toolkit/drawing/IconResourceScope.h"

namespace {

// One shared pixel map for colour members, with the depth whose standard
// colour table it holds.
PixMapHandle memberPixMap = nullptr;
// Zero stands for no table yet; members have depth 4 or 8, so the first one loads its table.
short memberTableDepth = 0;

// Points the shared map at `pixels` without copying them, so the caller must keep the member
// locked until the drawing is done. On false the caller falls back to the one-bit image.
bool PrepareMemberPixMap(short depth, short side, Ptr pixels) {
  if (!memberPixMap) {
    memberPixMap = NewPixMap();
    if (!memberPixMap) return false;
    (**memberPixMap).pixelType = 0;
    (**memberPixMap).cmpCount = 1;
  }
  if (memberTableDepth != depth) {
    // The new table is fetched before the old one is disposed of, so a failure leaves the map's
    // table and memberTableDepth still in agreement.
    CTabHandle table = GetCTable(depth);
    if (!table) return false;
    if ((**memberPixMap).pmTable) DisposeCTable((**memberPixMap).pmTable);
    (**memberPixMap).pmTable = table;
    memberTableDepth = depth;
  }
  PixMap& pm = **memberPixMap;
  pm.pixelSize = depth;
  pm.cmpSize = depth;
  // A small 8-bit member has 16 * 8 / 8 = 16 bytes a row, a large 4-bit one 32 * 4 / 8 = 16 as
  // well.
  pm.rowBytes = static_cast<int16_t>((side * depth / 8) | (kPixMapFlag & 0xFFFF));
  pm.bounds = Rect{0, 0, side, side};
  pm.baseAddr = pixels;
  return true;
}

void CopyIntoPort(const BitMap* from, const Rect& bounds, const Rect* dest, short mode) {
  CopyBits(from, &qd.thePort->portBits, &bounds, dest, mode, nullptr);
}

}  // namespace

void PlotIconInFamily(short size, SInt32 extID, const Rect* dest, short select) {
  if (!dest || !qd.thePort) return;
  const bool small = size == 's';
  const short side = small ? 16 : 32;
  const short rowBytes = small ? 2 : 4;
  const Rect bounds{0, 0, side, side};
  IconFileScope files(extID);
  const SInt16 id = IconIDOf(extID);

  Handle oneBit = WholeResource(GetResource(small ? 'ics#' : 'ICN#', id),
                                small ? kSmallOneBitIconBytes : kLargeOneBitIconBytes);
  // The bit maps below hold bare addresses into this handle, which must stay put while CopyBits
  // runs.
  HandleLock lockOneBit(oneBit);
  if (!oneBit) {
    EraseRect(dest);
  } else {
    // The mask follows the image: it starts at byte 2 * 16 = 32 of a small icon and 4 * 32 = 128
    // of a large one.
    const BitMap mask{*oneBit + rowBytes * side, rowBytes, bounds};
    // Unselected, srcBic clears just the masked shape and leaves the surroundings alone. Selected,
    // srcCopy writes the whole square, black where the mask is set.
    CopyIntoPort(&mask, bounds, dest, select <= 0 ? srcBic : srcCopy);
    // The colour members are looked up beside the one-bit one.
    UseResFile(HomeResFile(oneBit));
  }

  const short depth = GetColorDepth(dest, 0, 0);
  short memberDepth = 0;
  Handle member = depth >= 4 ? FamilyColorMember(size, id, depth, &memberDepth) : nullptr;
  HandleLock lockMember(member);
  // In the selected look, blend mixes the member's colours with the black the mask has just laid
  // down.
  if (member && PrepareMemberPixMap(memberDepth, side, *member)) {
    CopyIntoPort(reinterpret_cast<const BitMap*>(*memberPixMap), bounds, dest, select <= 0 ? srcOr : blend);
    (**memberPixMap).baseAddr = nullptr;
  } else if (oneBit) {
    const BitMap image{*oneBit, rowBytes, bounds};
    // Over the black mask, srcXor inverts the icon: its black pixels turn white and its white ones
    // inside the shape stay black.
    CopyIntoPort(&image, bounds, dest, select <= 0 ? srcOr : srcXor);
  }

  // Other negative values draw the plain icon undimmed. The pen ends as black in patCopy, not as
  // the caller had it.
  if (select == -1) {
    PenPat(&patterns::kGray);
    PenMode(patBic);
    PaintRect(dest);
    PenMode(patCopy);
    PenPat(&patterns::kBlack);
  }
}

void PlotSmallIcon(SInt32 extID, const Rect* dest) { PlotIconInFamily('s', extID, dest, 0); }
void PlotLargeIcon(SInt32 extID, const Rect* dest) { PlotIconInFamily('l', extID, dest, 0); }

void PlotColorIcon(SInt32 extID, const char* name, const Rect* box) {
  if (!box || !qd.thePort) return;
  if (name) {
    // A name that names nothing must not fall back to the icon with ID 0.
    extID = GetExtendedID('cicn', name);
    if (extID == 0) return;
  }
  IconFileScope files(extID);
  const SInt16 id = IconIDOf(extID);
  // The length is tested on the raw resource before GetCIcon reads it. GetCIcon builds a separate
  // record, which is what DisposeCIcon releases at the end.
  Handle stored = WholeResource(GetResource('cicn', id), kShortestColorIconBytes);
  if (!stored) return;
  // Read through the resource's own header, so every size and offset is checked.
  CIconHandle icon = GetCIcon(id);
  if (!icon) return;
  // On shallower screens an icon whose one-bit row bytes are 0 has no such image, and nothing is
  // drawn.
  if (GetColorDepth(box, 0, 0) > 3) {
    PlotCIcon(box, icon);
  } else if ((**icon).iconBMap.rowBytes) {
    HandleLock lockIcon(reinterpret_cast<Handle>(icon));
    CIcon& c = **icon;
    BitMap image = c.iconBMap;
    // The one-bit image lies right behind the mask in iconMaskData: for a 32 x 32 mask with 4
    // bytes a row, at offset 4 * 32 = 128.
    image.baseAddr = reinterpret_cast<Ptr>(c.iconMaskData) + RowBytesOf(c.iconMask.rowBytes) *
                                                                  (c.iconMask.bounds.bottom - c.iconMask.bounds.top);
    CopyIntoPort(&image, image.bounds, box, srcCopy);
  }
  DisposeCIcon(icon);
}
