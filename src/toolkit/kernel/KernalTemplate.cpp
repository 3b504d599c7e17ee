// The template of a script-described dialog while its parts append their
// items, the layout of a part's block, and finding the part of an item.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/memory/Memory.h"
#include "platform/windows/Window.h"
#include "script/values/TokenRead.h"
#include "toolkit/kernel/DialogKernal.h"
#include "toolkit/kernel/KernalAttributes.h"
#include "toolkit/kernel/KernalState.h"

// Builds a dialog's item list in memory while its parts are laid out, then answers which part owns
// an item of the finished dialog. A part first asks for ids of template items; where it gets none,
// it takes a position, which may lengthen the dialog, and appends an item. The two variables here
// carry the place of the last laid-out part to the next one, so the order of layout matters.
SInt16 saveLastVerticalPos = -1;
SInt16 saveLastHorizontalPos = 0;

namespace {

// An item record: placeholder, rectangle, type, length; then the data.
constexpr int kItemHeaderBytes = 14;

int16_t Read16(const unsigned char* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }

void Put16(std::vector<unsigned char>& out, int16_t v) {
  out.push_back(static_cast<unsigned char>(static_cast<uint16_t>(v) >> 8));
  out.push_back(static_cast<unsigned char>(v & 0xFF));
}

// The rectangle of item `which` of an item list, or false past its end.
bool TemplateItemRect(Handle items, SInt16 which, Rect* box) {
  if (!items || !*items || which < 1) return false;
  const Size size = GetHandleSize(items);
  if (size < 2) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(*items);
  // The list stores its item count less one, so a stored 2 means three items.
  const int count = Read16(p) + 1;
  if (which > count) return false;
  Size at = 2;
  for (SInt16 i = 1; i <= which; ++i) {
    if (at + kItemHeaderBytes > size) return false;
    if (i == which) {
      const unsigned char* r = p + at + 4;
      *box = Rect{Read16(r), Read16(r + 2), Read16(r + 4), Read16(r + 6)};
      return true;
    }
    at += kItemHeaderBytes + p[at + 13];
    // Records start on even offsets: a first item with five data bytes ends at 2 + 14 + 5 = 21,
    // and the next starts at 22.
    if (at & 1) ++at;
  }
  return false;
}

}  // namespace

// Lengthens the dialog at its bottom and returns the height it had, which is the top of the new
// strip in the dialog's own coordinates: bounds 40 to 140 extended by 68 return 100 and end at
// 208.
SInt16 ExtendDialog(KernalTemplate* dial, SInt16 amount) {
  Rect& bounds = dial->dlog.boundsRect;
  const auto height = static_cast<SInt16>(bounds.bottom - bounds.top);
  bounds.bottom = static_cast<SInt16>(bounds.bottom + amount);
  return height;
}

SInt16 AddDItem(KernalTemplate* dial, SInt16 len, const void* item) {
  Handle items = dial->items;
  if (!items || !*items || len < kItemHeaderBytes) return 0;
  const Size old = GetHandleSize(items);
  const int count = Read16(reinterpret_cast<const unsigned char*>(*items)) + 1;
  // One more item would get a number past the 16-bit result.
  if (count >= 0x7FFF) return 0;
  SetHandleSize(items, old + len);
  if (MemError() != noErr) return 0;
  // Resizing may move the block, so the handle is dereferenced afresh here.
  std::memcpy(*items + old, item, static_cast<size_t>(len));
  (*items)[0] = static_cast<char>(count >> 8);
  (*items)[1] = static_cast<char>(count & 0xFF);
  return static_cast<SInt16>(count + 1);
}

// Packs a record for AddDItem. The length byte keeps the text's own length, so "Close" stores 5
// while the record is padded from 19 to 20 bytes; text past 255 bytes is cut.
SInt16 AppendDItem(KernalTemplate* dial, SInt16 type, const Rect& box, const char* text) {
  const size_t n = text ? std::min<size_t>(std::strlen(text), 255) : 0;
  std::vector<unsigned char> record(4, 0);  // no host address fits the placeholder
  for (int16_t v : {box.top, box.left, box.bottom, box.right}) Put16(record, v);
  record.push_back(static_cast<unsigned char>(type));
  record.push_back(static_cast<unsigned char>(n));
  record.insert(record.end(), text, text + n);
  if (record.size() & 1) record.push_back(0);
  return AddDItem(dial, static_cast<SInt16>(record.size()), record.data());
}

// Settles a block's place. A readable second "Placement" number, or continuing the previous line,
// fixes the top and leaves the dialog's height alone; otherwise the dialog grows by `length` and
// the block goes into the new strip.
void GetPlacementSpecs(KernalTemplate* dial, EntryRef* entry, SInt16* left, SInt16* top, SInt16* width,
                       SInt16 length) {
  SInt16 margin = 0;
  if (KernalNumber(entry, "Margin", 0, &margin) && left) *left = margin;
  if (width) {
    // An explicit "width" wins over columns; without one, a width of 250 with 2 columns and margin
    // 10 gives 115.
    SInt16 columns = 0;
    if (!KernalNumber(entry, "width", 0, width) && KernalNumber(entry, "ExpectColumns", 0, &columns) &&
        columns > 0)
      *width = static_cast<SInt16>(*width / columns - margin);
  }
  if (!left && !top) return;

  if (EntryRef* placement = KernalAttrib(entry, "Placement")) {
    SInt16 h = 0, v = 0;
    if (ReadKernalNumber(GetATokWithInfoAndVersions(placement, 0, nullptr, nullptr), &h) && left) *left = h;
    // Without a readable second number the block goes below everything.
    if (ReadKernalNumber(GetATokWithInfoAndVersions(placement, 1, nullptr, nullptr), &v)) {
      if (top) *top = v;
      return;
    }
  } else if (saveLastVerticalPos > 0 && HasKernalAttrib(entry, "newline") && !KernalFlag(entry, "newline")) {
    // The block continues the line of the part laid out before.
    if (top) *top = saveLastVerticalPos;
    if (left) *left = static_cast<SInt16>(saveLastHorizontalPos + margin);
    return;
  }
  const SInt16 below = ExtendDialog(dial, length);
  if (top) *top = below;
}

void GetIdList(ItemSet* set, const KernalTemplate* dial) {
  if (!set->itemIds) return;
  // Zero means no template item, which tells the part to append its own.
  for (SInt16 i = 0; i < set->itemCount; ++i) set->itemIds[i] = 0;
  EntryRef* ids = KernalAttrib(set->entry, "PartIds");
  if (!ids) return;
  const SInt16 n = CountTokens(ids);
  for (SInt16 i = 0; i < n && i < set->itemCount; ++i) {
    SInt16 id = 0;
    // Only the template's own items can stand for a part's.
    if (ReadKernalNumber(GetATokWithInfoAndVersions(ids, i, nullptr, nullptr), &id) && id >= 1 &&
        id <= dial->fixedCount)
      set->itemIds[i] = id;
  }
}

SInt16 SetUpStandardBorder(KernalTemplate* dial) {
  Rect box{};
  if (!TemplateItemRect(dial->items, kKernalOK, &box)) return 0;
  return AppendDItem(dial, userItem, box, nullptr);
}

KernalInfo* GetKernalInfo(DialogPtr dial) {
  // The window is checked before its reference value is read, and that value must be in the live
  // set before it is used as a state.
  if (!dial || !IsValidWindowPtr(dial)) return nullptr;
  auto* info = reinterpret_cast<KernalInfo*>(GetWRefCon(dial));
  return IsLiveKernalInfo(info) ? info : nullptr;
}

ItemSet* FindSetForItem(DialogPtr dial, SInt16 id, SInt16* which) {
  KernalInfo* info = GetKernalInfo(dial);
  // Zero marks a slot without an item, so it must not be searched for.
  if (!info || !info->sets || id <= 0) return nullptr;
  for (SInt16 s = 0; s < info->sets->count; ++s) {
    auto* set = static_cast<ItemSet*>(GetFromList(info->sets, s));
    for (SInt16 i = 0; set && set->itemIds && i < set->itemCount; ++i) {
      if (set->itemIds[i] != id) continue;
      if (which) *which = i;
      return set;
    }
  }
  return nullptr;
}
