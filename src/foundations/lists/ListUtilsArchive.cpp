// Handle-based lists: the stored byte form written by `ArchiveList` and read
// by `RestoreList`, kept inside settings, project and compiled-experiment
// files. All numbers are big-endian:
//
//   0  4  header length (26)        18  4  compare (0; no meaning stored)
//   4  2  count                     22  4  text handle (0; no meaning stored)
//   6  2  flags << 10 | lock        26  2  allocAmt
//   8  4  items handle (0)          28  2  open
//  12  2  size                      30  4  N1, then N1 bytes of item slots
//  14  4  longVal                   then, with a text store, N2 and N2 bytes
//
// Text-store offsets in the slots are written big-endian; records of a
// structure list and the text store are copied as they are.
#include <algorithm>
#include <cstring>
#include <new>

#include "foundations/lists/ListUtils.h"
#include "platform/memory/Memory.h"

using namespace list_internal;

namespace {

enum : SInt16 {
  kStepArchiveAlloc = 60,
  kStepRestoreRecord,
  kStepRestoreItems,
  kStepRestoreText,
};

constexpr SInt32 kFixedBytes = 4 + kListArchiveHeaderLength + 4;  // up to the first item byte

// A restored list grows by its stored step on its first add, so the step
// and the record size are held to what a real list can have before they
// are believed: no record larger than the largest item, and no step that
// neither the archive's own slots nor the ceiling account for.
constexpr SInt32 kMaxRecordBytes = 32764;
constexpr SInt32 kMaxGrowthStep = 1024;
constexpr SInt32 kMaxGrowthBytes = 1 << 20;

void Put16(unsigned char* at, SInt32 v) {
  at[0] = static_cast<unsigned char>((v >> 8) & 0xFF);
  at[1] = static_cast<unsigned char>(v & 0xFF);
}

void Put32(unsigned char* at, SInt32 v) {
  auto u = static_cast<UInt32>(v);
  at[0] = static_cast<unsigned char>(u >> 24);
  at[1] = static_cast<unsigned char>(u >> 16);
  at[2] = static_cast<unsigned char>(u >> 8);
  at[3] = static_cast<unsigned char>(u);
}

SInt32 Get16(const unsigned char* at) { return static_cast<SInt16>((at[0] << 8) | at[1]); }

SInt32 Get32(const unsigned char* at) {
  return static_cast<SInt32>((static_cast<UInt32>(at[0]) << 24) | (static_cast<UInt32>(at[1]) << 16) |
                             (static_cast<UInt32>(at[2]) << 8) | at[3]);
}

// Copies the slots of `list`, turning text-store offsets big-endian.
void PutSlots(ZYMList list, unsigned char* out, SInt32 bytes) {
  if (bytes <= 0) return;
  std::memcpy(out, *list->items, static_cast<size_t>(bytes));
  if (!IsTextList(list)) return;
  for (SInt32 at = 0; at + 4 <= bytes; at += 4) {
    SInt32 offset;
    std::memcpy(&offset, *list->items + at, 4);
    Put32(out + at, offset);
  }
}

// The fields of an archive header once they were found to agree.
struct Header {
  SInt16 count, size, allocAmt, open;
  UInt16 flags;
  SInt32 longVal, itemBytes, textBytes;
  const unsigned char* items;
  const unsigned char* text;
};

// Reads and checks an archive; false when it is damaged. `length` < 0
// means the caller cannot say how long the bytes are.
bool ReadHeader(const unsigned char* a, SInt64 length, Header* h) {
  auto fits = [length](SInt64 end) { return length < 0 || end <= length; };
  if (!fits(kFixedBytes)) return false;
  if (Get32(a) != kListArchiveHeaderLength) return false;
  SInt32 count = Get16(a + 4);
  SInt32 word = static_cast<UInt16>(Get16(a + 6));
  SInt32 size = Get16(a + 12);
  SInt32 longVal = Get32(a + 14);
  SInt32 allocAmt = Get16(a + 26);
  SInt32 open = Get16(a + 28);
  SInt32 itemBytes = Get32(a + 30);
  UInt16 flags = static_cast<UInt16>(word >> 10);
  bool text = (flags & LIST_FLAG_TEXT_STORE) != 0;

  if (count < 0 || open < 0 || count + open > kListMaxCount || size < 0 || size > kMaxRecordBytes) return false;
  SInt32 slots = count + open;
  SInt32 step = allocAmt < 0 ? -allocAmt : allocAmt;
  if (step > std::max(slots, kMaxGrowthStep)) return false;
  // Doubling adds at most the slots already stored; a fixed step adds its own.
  if (allocAmt > 0 && allocAmt * size > std::max(slots * size, kMaxGrowthBytes)) return false;
  if ((flags & LIST_FLAG_CSTRINGS) && !text) return false;
  if (text && size != 4) return false;
  if (itemBytes != (count + open) * size) return false;
  if (!fits(static_cast<SInt64>(kFixedBytes) + itemBytes)) return false;

  h->count = static_cast<SInt16>(count);
  h->size = static_cast<SInt16>(size);
  h->allocAmt = static_cast<SInt16>(allocAmt);
  h->open = static_cast<SInt16>(open);
  h->flags = flags;
  h->longVal = text ? longVal : 0;
  h->itemBytes = itemBytes;
  h->items = a + kFixedBytes;
  h->textBytes = 0;
  h->text = nullptr;
  if (!text) return true;

  SInt64 textAt = static_cast<SInt64>(kFixedBytes) + itemBytes;
  if (!fits(textAt + 4)) return false;
  SInt32 textBytes = Get32(a + textAt);
  if (textBytes < 0 || longVal < 0 || longVal > textBytes) return false;
  if (!fits(textAt + 4 + textBytes)) return false;
  h->textBytes = textBytes;
  h->text = a + textAt + 4;

  // Every item in use must be a whole entry inside the used text.
  bool strings = (flags & LIST_FLAG_CSTRINGS) != 0;
  for (SInt32 i = 0; i < count; ++i) {
    SInt32 offset = Get32(h->items + i * 4);
    if (offset < 0 || offset >= longVal) return false;
    if (strings) {
      if (!std::memchr(h->text + offset, 0, static_cast<size_t>(longVal - offset))) return false;
    } else {
      if (offset + 2 > longVal) return false;
      SInt32 data = BlockLength(h->text + offset);
      if (data < 0 || static_cast<SInt64>(offset) + 2 + data > longVal) return false;
    }
  }
  return true;
}

ZYMList Restore(const void* archive, SInt64 length) {
  Header h{};
  if (!archive || !ReadHeader(static_cast<const unsigned char*>(archive), length, &h)) {
    Report(1, -1, "RestoreList");
    return nullptr;
  }
  Ptr record = nullptr;
  if (OSErr err = CallAllocate(static_cast<SInt32>(sizeof(ZYMListStruct)), &record)) {
    Report(err, kStepRestoreRecord, nullptr);
    return nullptr;
  }
  ZYMList list = new (record) ZYMListStruct{};
  list->count = h.count;
  list->flags = h.flags & 0x3F;
  list->lock = 0;
  list->size = h.size;
  list->longVal = h.longVal;
  list->compare = nullptr;  // the owner installs its procedure
  list->allocAmt = h.allocAmt;
  list->open = h.open;

  if (OSErr err = CallAllocHandle(h.itemBytes, &list->items)) {
    Report(err, kStepRestoreItems, nullptr);
    CallDeallocate(record);
    return nullptr;
  }
  if (h.itemBytes > 0) std::memcpy(*list->items, h.items, static_cast<size_t>(h.itemBytes));
  if (IsTextList(list)) {
    for (SInt32 at = 0; at + 4 <= h.itemBytes; at += 4) {
      SInt32 offset = Get32(h.items + at);
      std::memcpy(*list->items + at, &offset, 4);
    }
  }
  LockIfNeeded(list, list->items);
  if (IsTextList(list)) {
    if (OSErr err = CallAllocHandle(h.textBytes, &list->text)) {
      Report(err, kStepRestoreText, nullptr);
      CallDeallocHandle(list->items);
      CallDeallocate(record);
      return nullptr;
    }
    if (h.textBytes > 0) std::memcpy(*list->text, h.text, static_cast<size_t>(h.textBytes));
    LockIfNeeded(list, list->text);
  }
  return list;
}

}  // namespace

Handle ArchiveList(ZYMList list) {
  if (!list) return nullptr;
  bool text = IsTextList(list);
  SInt32 itemBytes = GetHandleSize(list->items);
  SInt32 textBytes = text ? GetHandleSize(list->text) : 0;
  SInt64 total = static_cast<SInt64>(kFixedBytes) + itemBytes + (text ? 4 + static_cast<SInt64>(textBytes) : 0);
  if (total > INT32_MAX) {
    Report(1, -1, "ArchiveList");
    return nullptr;
  }
  Handle archive = nullptr;
  if (OSErr err = CallAllocHandle(static_cast<SInt32>(total), &archive)) {
    Report(err, kStepArchiveAlloc, nullptr);
    return nullptr;
  }
  auto* a = reinterpret_cast<unsigned char*>(*archive);
  Put32(a, kListArchiveHeaderLength);
  Put16(a + 4, list->count);
  Put16(a + 6, (list->flags << 10) | list->lock);
  Put32(a + 8, 0);  // handles and procedures mean nothing once stored
  Put16(a + 12, list->size);
  Put32(a + 14, list->longVal);
  Put32(a + 18, 0);
  Put32(a + 22, 0);
  Put16(a + 26, list->allocAmt);
  Put16(a + 28, list->open);
  Put32(a + 30, itemBytes);
  PutSlots(list, a + kFixedBytes, itemBytes);
  if (text) {
    unsigned char* t = a + kFixedBytes + itemBytes;
    Put32(t, textBytes);
    if (textBytes > 0) std::memcpy(t + 4, *list->text, static_cast<size_t>(textBytes));
  }
  return archive;
}

ZYMList RestoreList(Ptr archive) { return Restore(archive, -1); }

ZYMList RestoreListWithLength(const void* archive, SInt32 length) {
  if (length < 0) length = 0;
  return Restore(archive, length);
}
