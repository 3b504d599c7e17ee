// What the builders' action services read from the script, kept from trial
// to trial (see the header).
//
// A kept read is keyed by what the reference it was read through stands
// for (its entry, kind and context: the owner and "This" it is read in,
// with their entries), since locating an attribute makes a new reference
// every time; it holds one share of its own marker tree. It is taken only
// while the markers live in the open script's pools and every marker still
// matches its entry; otherwise it is dropped and the caller reads again.
// The number kept is bounded, so a script that makes new references each
// trial cannot make the cache grow with the run.
#include "runtime/trials/ActionReads.h"

#include <functional>
#include <unordered_map>
#include <utility>

#include "script/model/ZYMxConfigStructure.h"
#include "script/read/EntryRefs.h"
#include "script/values/ValuePools.h"

namespace action_reads {

namespace {

// More definitions than an experiment has; past it, reads are not kept.
constexpr size_t kMostKept = 4096;

// What a reference stands for.
struct Key {
  EntryType* entry;
  EntryRef* owner;
  EntryType* ownerEntry;
  EntryRef* self;
  EntryType* selfEntry;
  UInt16 type;

  bool operator==(const Key& other) const {
    return entry == other.entry && owner == other.owner && ownerEntry == other.ownerEntry && self == other.self &&
           selfEntry == other.selfEntry && type == other.type;
  }
};

struct KeyHash {
  size_t operator()(const Key& key) const {
    size_t h = std::hash<const void*>()(key.entry);
    for (const void* p : {static_cast<const void*>(key.owner), static_cast<const void*>(key.ownerEntry),
                          static_cast<const void*>(key.self), static_cast<const void*>(key.selfEntry)})
      h = h * 1000003u ^ std::hash<const void*>()(p);
    return h ^ key.type;
  }
};

// Only a plain reference read in a plain context is a key: an inline one
// is made anew by every read, and a list reference carries a view of its
// own that the key does not hold.
bool Plain(const EntryRef* ref) { return !ref || ref->b.type == REG_REFERENCE; }
bool Keyable(EntryRef* ref) {
  return ref && ValidRef(ref) && Plain(ref) && Plain(ref->owner) && (ref->This == ref || Plain(ref->This));
}

// The key of a keyable reference.
Key KeyOf(EntryRef* ref) {
  EntryRef* self = ref->This == ref ? nullptr : ref->This;
  return Key{ref->entry,
             ref->owner,
             ref->owner ? ref->owner->entry : nullptr,
             self,
             self ? self->entry : nullptr,
             static_cast<UInt16>(ref->b.type)};
}

template <class Read>
class ReadCache {
 public:
  const std::vector<Read>* Find(EntryRef* ref, VersionMarker** vm) {
    if (!Keyable(ref)) return nullptr;
    const auto found = kept_.find(KeyOf(ref));
    if (found == kept_.end()) return nullptr;
    Kept& kept = found->second;
    if (kept.zone != markZone) {
      // Its markers went with the pools they lived in.
      kept_.erase(found);
      return nullptr;
    }
    if (!SameVersions(kept.markers)) {
      FreeVersionMarkers(kept.markers);
      kept_.erase(found);
      return nullptr;
    }
    CopyMarkersTo(vm, kept.markers);
    return &kept.read;
  }

  void Keep(EntryRef* ref, std::vector<Read> read, VersionMarker* markers) {
    const bool keyable = markers && markZone && Keyable(ref);
    const Key key = keyable ? KeyOf(ref) : Key{};
    const auto found = keyable ? kept_.find(key) : kept_.end();
    if (!keyable || (found == kept_.end() && kept_.size() >= kMostKept)) {
      FreeVersionMarkers(markers);
      return;
    }
    if (found != kept_.end()) {
      if (found->second.zone == markZone) FreeVersionMarkers(found->second.markers);
      kept_.erase(found);
    }
    kept_.emplace(key, Kept{markers, markZone, std::move(read)});
  }

  void Forget() {
    for (auto& [ref, kept] : kept_)
      if (kept.zone == markZone) FreeVersionMarkers(kept.markers);
    kept_.clear();
  }

 private:
  struct Kept {
    VersionMarker* markers;
    ExpZoneRec* zone;
    std::vector<Read> read;
  };
  std::unordered_map<Key, Kept, KeyHash> kept_;
};

ReadCache<ConditionRead> states;
ReadCache<ActionEntryRead> actions;

}  // namespace

const std::vector<ConditionRead>* States(EntryRef* ref, VersionMarker** vm) { return states.Find(ref, vm); }

void KeepStates(EntryRef* ref, std::vector<ConditionRead> read, VersionMarker* markers) {
  states.Keep(ref, std::move(read), markers);
}

const std::vector<ActionEntryRead>* Actions(EntryRef* ref, VersionMarker** vm) { return actions.Find(ref, vm); }

void KeepActions(EntryRef* ref, std::vector<ActionEntryRead> read, VersionMarker* markers) {
  actions.Keep(ref, std::move(read), markers);
}

void CopyMarkersTo(VersionMarker** vm, VersionMarker* markers) {
  if (!vm || !markers) return;
  if (*vm) {
    // Appending copies the leaves the tree does not hold yet.
    *vm = AppendVersionMarkers(*vm, markers);
    return;
  }
  VersionMarker* copy = nullptr;
  XAppendVersionMarker(&copy, nullptr, markers);
  *vm = copy;
}

void Forget() {
  states.Forget();
  actions.Forget();
}

}  // namespace action_reads
