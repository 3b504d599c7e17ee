// The default-duration cache (minimal form, see the header).
#include "runtime/experiment/DefaultDurations.h"

#include "script/read/EntryRefs.h"

ZYMList defaultDurations = nullptr;

void InitDefaultDurations() {
  if (defaultDurations) return;
  defaultDurations = InitZYMList(sizeof(DefaultDurationRec), structure + LIST_FLOATING, 5);
  if (defaultDurations) defaultDurations->compare = CompareDefaultDurations;
}

void FreeDefaultDurations() {
  if (!defaultDurations) return;
  for (SInt16 i = 0; i < defaultDurations->count; ++i) {
    auto* rec = static_cast<DefaultDurationRec*>(GetFromList(defaultDurations, i));
    if (rec && rec->ref) TrashRef(rec->ref);
  }
  KillList(defaultDurations);
  defaultDurations = nullptr;
}

SInt16 CompareDefaultDurations(const void* one, const void* two) {
  return static_cast<const DefaultDurationRec*>(one)->type == static_cast<const DefaultDurationRec*>(two)->type ? 0
                                                                                                                  : 1;
}
