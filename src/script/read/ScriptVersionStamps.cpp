// The two version stamps of a referenced entry: its own version byte, and
// the effective version that also follows the last selection of the
// entry's list.
#include "script/model/ListInfo.h"
#include "script/read/EntryRefs.h"
#include "script/read/ScriptFiles.h"

namespace {

// The last selection of a list as one number, by the history's layout.
SInt32 ListPart(const ListInfoType* info) {
  const SInt16* last = info->last;
  switch (last[0]) {
    case 0: return last[1];
    case 2: return SInt32{last[1]} * 256 + last[2];
    case 4: return SInt32{last[1]} * 4096 + SInt32{last[2]} * 256 + last[3] * 16 + last[4];
    default: return 0;
  }
}

}  // namespace

SInt16 GetEntryVersion(EntryRef* ref) {
  if (!ValidateRef(ref)) return 0;
  return static_cast<SignedByte>(ref->entry->version[0]);
}

SInt32 GetEffectiveVersion(EntryRef* ref, SInt16 accessed) {
  if (!ValidRef(ref)) return -1;
  EntryType* entry = ref->entry;
  SInt32 list = -1;
  if (accessed && entry->listInfo && entry->listInfo->last) list = ListPart(entry->listInfo);
  // The halves are put together in unsigned arithmetic, so that a large
  // list part wraps instead of overflowing.
  UInt32 upper = static_cast<UInt32>(list) << 16;
  SInt32 own = static_cast<SignedByte>(entry->version[0]);
  return static_cast<SInt32>(upper + static_cast<UInt32>(own));
}
