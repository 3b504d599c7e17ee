// List archives, as settings, project and compiled-experiment files keep
// them: the input restored, every item read, the list archived again and
// restored (the same archive both times), then grown, searched, sorted and
// shrunk as a program would.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundations/lists/ListUtils.h"
#include "platform/memory/Memory.h"
#include "support/FuzzSupport.h"

namespace {

[[noreturn]] void Fault(const char* what) {
  fprintf(stderr, "list_archive: %s\n", what);
  abort();
}

// Refusals and usage errors are reported, never fatal.
void Quiet(OSErr, SInt16, const char*) {}

std::vector<uint8_t> Archived(ZYMList list) {
  std::vector<uint8_t> out;
  Handle h = ArchiveList(list);
  if (!h) return out;
  out.assign(*h, *h + GetHandleSize(h));
  DisposeHandle(h);
  return out;
}

void ReadEvery(ZYMList list) {
  volatile unsigned sum = 0;
  for (SInt16 i = 0; i < list->count; ++i) {
    if (list_internal::IsBlockList(list)) {
      SInt16 length = 0;
      const auto* p = static_cast<const uint8_t*>(GetBlockFromListWithLength(list, i, &length));
      for (SInt16 k = 0; p && k < length; ++k) sum = sum + p[k];
    } else if (list_internal::IsStringList(list)) {
      const char* s = static_cast<const char*>(GetFromList(list, i));
      sum = sum + static_cast<unsigned>(s ? strlen(s) : 0);
    } else {
      const auto* p = static_cast<const uint8_t*>(GetFromList(list, i));
      for (SInt16 k = 0; p && k < list->size; ++k) sum = sum + p[k];
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetListErrorHandler(Quiet);
  if (size > INT32_MAX) return 0;
  ZYMList list = RestoreListWithLength(data, static_cast<SInt32>(size));
  if (!list) return 0;
  ReadEvery(list);

  const std::vector<uint8_t> once = Archived(list);
  if (once.empty()) Fault("a restored list does not archive");
  ZYMList again = RestoreListWithLength(once.data(), static_cast<SInt32>(once.size()));
  if (!again) Fault("an archive the list wrote is refused");
  if (Archived(again) != once) Fault("an archive restored and archived again differs");
  KillList(again);

  // Grown by one item of its kind, searched for it, sorted, shrunk.
  static const uint8_t kBlock[] = {0, 2, 'h', 'i'};
  SInt16 added = -1;
  if (list_internal::IsBlockList(list)) {
    added = AddToZYMList(list, kBlock, 0);
  } else if (list_internal::IsStringList(list)) {
    added = AddToZYMList(list, "fuzz", 0);
  } else {
    added = AddToZYMList(list, nullptr, 0);
  }
  if (added >= 0 && !list_internal::IsTextList(list) && list->size > 0) {
    // A cleared record is found again among any others.
    std::vector<uint8_t> zero(static_cast<size_t>(list->size), 0);
    if (IsInList(list, zero.data()) < 0) Fault("an added record is not found");
  }
  ReadEvery(list);
  SortList(list);
  ReadEvery(list);
  if (list->count > 0) RemoveListItem(list, 0);
  MinimizeList(list);
  ReadEvery(list);
  KillList(list);
  return 0;
}
