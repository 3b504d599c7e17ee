// String resources, read with every length checked against the block.
#include "platform/resources/StringResources.h"

#include <cstring>

#include "platform/memory/Memory.h"
#include "platform/resources/ResourceState.h"

namespace {

// The resource's handle with its data, or null.
Handle Loaded(ResType type, SInt16 id) {
  Handle h = GetResource(type, id);
  // With SetResLoad off the lookup answers an empty handle, which is filled here.
  if (h && !*h) LoadResource(h);
  return h && *h ? h : nullptr;
}

}  // namespace

StringHandle GetString(SInt16 stringID) {
  Handle h = Loaded('STR ', stringID);
  if (!h) return nullptr;
  const Size size = GetHandleSize(h);
  // The length byte does not count itself: a value of 5 needs a block of at least 6 bytes.
  if (size < 1 || static_cast<uint8_t>(**h) >= size) {
    resources_detail::SetResErr(mapReadErr);
    return nullptr;
  }
  return reinterpret_cast<StringHandle>(h);
}

void GetIndString(Str255 theString, SInt16 strListID, SInt16 index) {
  theString[0] = 0;
  Handle h = Loaded('STR#', strListID);
  if (!h || index < 1) return;
  const Size size = GetHandleSize(h);
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  if (size < 2) return;
  const int count = (p[0] << 8) | p[1];
  if (index > count) return;
  Size at = 2;
  for (int i = 1; i < index; ++i) {
    // Each step reads a length byte, so the position is checked first; a list cut short leaves the
    // empty string set above.
    if (at >= size) return;
    at += 1 + p[at];
  }
  // The whole string must fit: at position 2 with length 3, the block needs 6 bytes.
  if (at >= size || at + 1 + p[at] > size) return;
  std::memcpy(theString, p + at, 1 + p[at]);
}
