// The registry of reference windows, made on first use and kept for the
// life of the process.
#include "toolkit/windows/RefWindows.h"

#include "foundations/lists/ListUtils.h"
#include "script/read/EntryRefs.h"
#include "script/values/AttribLocation.h"

namespace {

ZYMList refWindows = nullptr;
constexpr SInt16 kGrowBy = 8;

ReferenceWindowRecord* RecordAt(SInt16 i) { return static_cast<ReferenceWindowRecord*>(GetFromList(refWindows, i)); }

void Forget(SInt16 i) {
  TrashRef(RecordAt(i)->ref);
  RemoveListItem(refWindows, i);
}

}  // namespace

WindowPtr GetRefWindow(EntryRef* ref, SInt32 type, short select) {
  if (!refWindows || !ref) return nullptr;
  for (SInt16 i = 0; i < refWindows->count;) {
    ReferenceWindowRecord* rec = RecordAt(i);
    if (!IsValidWindowPtr(rec->wind)) {
      // Its window closed without telling: the record would name a freed window.
      Forget(i);
      continue;
    }
    if (rec->type == type && ReferenceSameEntry(rec->ref, ref)) {
      WindowPtr wind = rec->wind;
      if (select) SelectWindow(wind);
      return wind;
    }
    ++i;
  }
  return nullptr;
}

void RegisterRefWindow(EntryRef* ref, WindowPtr wind, SInt32 type) {
  if (!ref || !wind) return;
  if (!refWindows) refWindows = InitZYMList(sizeof(ReferenceWindowRecord), structure, kGrowBy);
  if (!refWindows) return;
  const ReferenceWindowRecord rec{wind, ref, type};
  if (AddToZYMList(refWindows, &rec, 0) < 0) return;
  UntrashRef(ref);
}

void RefWindowClosed(WindowPtr wind) {
  if (!refWindows) return;
  for (SInt16 i = 0; i < refWindows->count; ++i) {
    if (RecordAt(i)->wind == wind) {
      Forget(i);
      return;
    }
  }
}

namespace toolkit_test {
short RefWindowCount() { return refWindows ? refWindows->count : 0; }
}  // namespace toolkit_test
