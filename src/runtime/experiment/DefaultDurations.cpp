// The builders' default durations and their cache (see the header).
#include "runtime/experiment/DefaultDurations.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundations/messages/StringConstants.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/trials/ActionLists.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/TokenRead.h"

// An event's duration comes from its device's proposal, and proposals that end on input conditions
// are kept parsed for later events of the same type. The cache is searched first; on a miss the
// proposed text decides between a plain duration string and an entry that is parsed, cached and
// compiled into an action. The cached items hold counted references, so the cache has to be
// emptied through its own release routine.
ZYMList defaultDurations = nullptr;

namespace {

// The cached entry of `type`, or null.
EntryRef* Cached(SInt32 type) {
  if (!defaultDurations) return nullptr;
  // Only the type takes part in the comparison, so the search key can leave the reference null.
  DefaultDurationRec key{type, nullptr};
  const SInt16 index = IsInList(defaultDurations, &key);
  return index < 0 ? nullptr : static_cast<DefaultDurationRec*>(GetFromList(defaultDurations, index))->ref;
}

// A held entry "DefaultDuration" made from `text`, cached under `type`.
EntryRef* Cache(SInt32 type, const char* text) {
  EntryType* entry = EntryAlloc("DefaultDuration");
  if (!entry) return nullptr;
  // `MakeEntry` is handed a writable copy; the `+ 1` takes the closing null along.
  std::vector<char> buffer(text, text + std::strlen(text) + 1);
  entry->line = -1;
  if (!MakeEntry(entry, buffer.data(), -1, 0)) return nullptr;
  EntryRef* ref = MakeEntryRef(entry, kSelfRef, nullptr, REG_REFERENCE);
  if (!ref) return nullptr;
  // This is the cache's hold on the reference, given back by `TrashRef` in `FreeDefaultDurations`.
  UntrashRef(ref);
  DefaultDurationRec rec{type, ref};
  if (defaultDurations) AddToZYMList(defaultDurations, &rec, 0);
  return ref;
}

}  // namespace

void InitDefaultDurations() {
  if (defaultDurations) return;
  defaultDurations = InitZYMList(sizeof(DefaultDurationRec), structure + LIST_FLOATING, 5);
  if (defaultDurations) defaultDurations->compare = CompareDefaultDurations;
}

void FreeDefaultDurations() {
  if (!defaultDurations) return;
  for (SInt16 i = 0; i < defaultDurations->count; ++i) {
    auto* rec = static_cast<DefaultDurationRec*>(GetFromList(defaultDurations, i));
    // References go back before the list is killed, since the list items are the only place this
    // code keeps them.
    if (rec && rec->ref) TrashRef(rec->ref);
  }
  KillList(defaultDurations);
  defaultDurations = nullptr;
}

SInt16 CompareDefaultDurations(const void* one, const void* two) {
  return static_cast<const DefaultDurationRec*>(one)->type == static_cast<const DefaultDurationRec*>(two)->type ? 0
                                                                                                                  : 1;
}

Action* AssignDefaultDuration(EventRec* event, Action* actionStartStruct) {
  // The cache must not move while a pointer into it is held.
  if (defaultDurations) EndowList(defaultDurations, LIST_FLOATING, 0);
  EntryRef* ref = Cached(event->Type);
  std::string text;
  if (!ref) {
    const char* proposed = GetODEVDuration(event->Type);
    text = proposed ? proposed : "";
  }
  Action* result = nullptr;
  // On a cache hit the device was not asked and `text` is empty, so `ref` has to be tested as well
  // as the '['. The second event of a type with a condition-based default takes this path without
  // parsing again.
  if (ref || text.find('[') != std::string::npos) {
    if (!ref) ref = Cache(event->Type, text.c_str());
    // The event's duration text is a fixed keyword here, not the proposal, whose conditions go
    // into the action. It is set even if no entry could be made.
    event->DurationIndex = AddToZYMList(Experiment.EventRefStrings, ConstantString(EM_KEYWORDS, EMTEK, ""), 1);
    if (ref) {
      SInt16 count = 0;
      TokenValue* toks = GetToksAndRefsWithVersions(ref, &count, nullptr);
      if (BuildDurationAction(ref, toks, count, event->DurationIndex, actionStartStruct, nullptr))
        result = actionStartStruct;
      FreeToks(toks, count);
    }
  } else {
    event->DurationIndex = text.empty() ? -1 : AddToZYMList(Experiment.EventRefStrings, text.c_str(), 1);
  }
  // Every path after the lock comes through here; an early return added above would leave the list
  // unable to float.
  if (defaultDurations) EndowList(defaultDurations, LIST_FLOATING, 1);
  return result;
}
