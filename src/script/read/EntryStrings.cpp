// Entry strings: insertion and removal of config strings with their entry
// indexes and update marks, and entry definitions.
#include "script/read/EntryStrings.h"

#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "foundations/environment/LogFile.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/ChangeRecording.h"
#include "script/read/EntryIndex.h"
#include "script/read/EntryRefs.h"
#include "script/read/ScriptFiles.h"

void (*EntryStringsCorrectEntry)(EntryType* top, SInt16 force_entry_name) = nullptr;

namespace {

// The arrays grow by at least this much, so that adding entries one by one
// does not copy them every time.
constexpr SInt16 kMinGrowth = 5;

void NoteChange() {
  if (!disableConfigDirty) configDirty = 1;
  scriptGeneralVersion++;
  configStringsVersion++;
}

char* ZoneCopy(const char* text, size_t length) {
  auto* copy = reinterpret_cast<char*>(ExpMalloc(static_cast<SInt32>(length + 1)));
  if (!copy) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

// The name of a "#>" block: the text after the "#>" and any blanks.
const char* BlockName(const char* marker) {
  const char* p = marker + 2;
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

bool IsMarker(const char* slot) { return IsConfigString(slot) && slot[0] == '#' && slot[1] == '>'; }

bool StartsInclude(const char* slot) { return IsConfigString(slot) && slot[0] == '#' && IsIncludeLine(slot); }

// The entry index that names each slot (0 for none), so that an insertion
// or removal moves only the entries behind it and a slot's index is found
// without a search. Every answer is checked against `ConfigLocations`;
// one that does not hold, or a layout changed behind its back, means the
// map is built again, and until then the plain walk answers.
struct SlotNames {
  std::vector<SInt16> bySlot;
  bool valid = false;
  ScriptLayout layout;
};

SlotNames slotNames;

void NoteSlotLayout() { slotNames.layout = ScriptLayout::Now(); }

bool SlotLayoutAsKept() { return slotNames.valid && slotNames.layout == ScriptLayout::Now(); }

// The map as the arrays stand now, or false when it cannot be had.
bool SlotNamesCurrent() {
  if (SlotLayoutAsKept()) return true;
  slotNames.valid = false;
  if (!ConfigLocations || NumConfigStrings < 0) return false;
  try {
    slotNames.bySlot.assign(static_cast<size_t>(NumConfigStrings) + 1, 0);
  } catch (const std::bad_alloc&) {
    slotNames.bySlot = {};
    return false;
  }
  // As the walk answers: the highest index of a slot wins.
  for (SInt16 k = 1; k <= NumConfigLocations; k++) {
    SInt16 at = ConfigLocations[k];
    if (at >= 0 && at < NumConfigStrings) slotNames.bySlot[static_cast<size_t>(at)] = k;
  }
  slotNames.valid = true;
  NoteSlotLayout();
  return true;
}

// The index the map names for `slot`, when it still names that slot.
SInt16 NamedIndex(SInt16 slot) {
  SInt16 k = slotNames.bySlot[static_cast<size_t>(slot)];
  return k >= 1 && k <= NumConfigLocations && ConfigLocations[k] == slot ? k : 0;
}

// The indexes of slots `from` up to the end, each given to `visit`, through
// the map when every one of those slots checks out; false (nothing visited)
// otherwise.
template <typename Visit>
bool EachNamedFrom(SInt16 from, Visit visit) {
  if (!SlotNamesCurrent()) return false;
  for (SInt16 slot = from; slot < NumConfigStrings; slot++)
    if (!NamedIndex(slot)) {
      slotNames.valid = false;
      return false;
    }
  for (SInt16 slot = from; slot < NumConfigStrings; slot++) visit(NamedIndex(slot));
  return true;
}

// How much the arrays grow for `size` more: a quarter of what they hold at
// least, so that adding entries one by one copies them a bounded number of
// times in all; within the 16-bit counts.
SInt16 GrowthFor(SInt16 size, SInt32 held) {
  SInt32 grow = held / 4;
  if (grow < kMinGrowth) grow = kMinGrowth;
  if (grow < size) grow = size;
  SInt32 room = SHRT_MAX - held;
  if (grow > room) grow = room > size ? room : size;
  return static_cast<SInt16>(grow);
}

}  // namespace

void EntryStringsForget() { slotNames.valid = false; }

void ExpandConfigStrings(SInt16 grow) {
  SInt32 used = SInt32{NumConfigStrings} + 1 + OpenEntries;
  auto* strings = reinterpret_cast<char**>(ExpMalloc((used + grow) * SInt32{sizeof(char*)}));
  if (!strings) return;
  if (ConfigStrings) std::memcpy(strings, ConfigStrings, static_cast<size_t>(used) * sizeof(char*));
  std::memset(strings + used, 0, static_cast<size_t>(grow) * sizeof(char*));
  if (ConfigStrings) ExpFree(ConfigStrings);
  ConfigStrings = strings;
  OpenEntries = static_cast<SInt16>(OpenEntries + grow);
}

void ExpandConfigLocations(SInt16 grow) {
  SInt32 used = SInt32{NumConfigLocations} + 1 + OpenLocations;
  auto* locations = reinterpret_cast<SInt16*>(ExpMalloc((used + grow) * SInt32{sizeof(SInt16)}));
  auto* updates = reinterpret_cast<char*>(ExpMalloc(used + grow));
  if (!locations || !updates) {
    if (locations) ExpFree(locations);
    if (updates) ExpFree(updates);
    return;
  }
  if (ConfigLocations) {
    std::memcpy(locations, ConfigLocations, static_cast<size_t>(NumConfigLocations + 1) * sizeof(SInt16));
    std::memcpy(updates, ConfigUpdates, static_cast<size_t>(NumConfigLocations + 1));
    ExpFree(ConfigLocations);
    ExpFree(ConfigUpdates);
  } else {
    locations[0] = -1;
    updates[0] = 0;
  }
  ConfigLocations = locations;
  ConfigUpdates = updates;
  OpenLocations = static_cast<SInt16>(OpenLocations + grow);
}

SInt16 NewBlockBefore(SInt16 in_pos, SInt16 size) {
  if (size < 1) return -1;
  // Every count of the strings and entry indexes is 16 bits.
  if (SInt32{NumConfigStrings} + size + kMinGrowth > SHRT_MAX ||
      SInt32{NumConfigLocations} + size + kMinGrowth > SHRT_MAX) {
    ZYM_MsgPrint("Script Error", 2, "The script has too many entries for another one.", 0);
    return -1;
  }
  SInt16 pos = in_pos;
  if (pos < 0 || pos >= scriptStringCount) {
    pos = scriptStringCount;
    // The new entry must start on a line of its own.
    char* last = pos > 0 ? ConfigStrings[pos - 1] : nullptr;
    if (IsConfigString(last)) {
      size_t n = std::strlen(last);
      if (n > 0 && last[n - 1] != '\r') {
        char* longer = ZoneCopy(last, n + 1);
        if (longer) {
          longer[n] = '\r';
          ExpFree(last);
          ConfigStrings[pos - 1] = longer;
        }
      }
    }
  }
  if (OpenEntries < size) ExpandConfigStrings(GrowthFor(size, SInt32{NumConfigStrings} + 1 + OpenEntries));
  if (OpenLocations < size) ExpandConfigLocations(GrowthFor(size, SInt32{NumConfigLocations} + 1 + OpenLocations));
  if (OpenEntries < size || OpenLocations < size) return -1;  // out of memory, reported

  // Only the entries behind the new slots move.
  auto move = [size](SInt16 k) { ConfigLocations[k] = static_cast<SInt16>(ConfigLocations[k] + size); };
  bool mapped = EachNamedFrom(pos, move);
  if (!mapped)
    for (SInt16 k = 1; k <= NumConfigLocations; k++)
      if (ConfigLocations[k] >= pos) move(k);
  std::memmove(ConfigStrings + pos + size, ConfigStrings + pos,
               static_cast<size_t>(NumConfigStrings - pos + 1) * sizeof(char*));
  NumConfigStrings = static_cast<SInt16>(NumConfigStrings + size);
  scriptStringCount = static_cast<SInt16>(scriptStringCount + size);

  SInt16 first = static_cast<SInt16>(NumConfigLocations + 1);
  for (SInt16 i = 0; i < size; i++) {
    ConfigLocations[first + i] = static_cast<SInt16>(pos + i);
    ConfigUpdates[first + i] = 1;
    ConfigStrings[pos + i] = nullptr;
  }
  ConfigStrings[NumConfigStrings] = nullptr;
  NumConfigLocations = static_cast<SInt16>(NumConfigLocations + size);
  OpenEntries = static_cast<SInt16>(OpenEntries - size);
  OpenLocations = static_cast<SInt16>(OpenLocations - size);
  if (mapped) {
    std::vector<SInt16>& bySlot = slotNames.bySlot;
    try {
      bySlot.insert(bySlot.begin() + pos, static_cast<size_t>(size), 0);
      for (SInt16 i = 0; i < size; i++) bySlot[static_cast<size_t>(pos + i)] = static_cast<SInt16>(first + i);
      NoteSlotLayout();
    } catch (const std::bad_alloc&) {
      slotNames.valid = false;
    }
  }
  EntryIndexInserted(first, size);
  NoteChange();
  return first;
}

SInt16 NewEntryBefore(SInt16 in_pos) { return NewBlockBefore(in_pos, 1); }

SInt16 NewEntry() { return NewEntryBefore(-1); }

SInt16 NewEntryInBlock(const char* blockName) {
  bool found = false;
  for (SInt16 i = 0; i < scriptStringCount; i++) {
    char* slot = ConfigStrings[i];
    if (StartsInclude(slot)) {
      i = IncludeBlockEnd(ConfigStrings, i, scriptStringCount);
      continue;
    }
    if (!IsMarker(slot)) continue;
    if (found) return NewEntryBefore(i);
    if (startsWith(BlockName(slot), blockName)) found = true;
  }
  return NewEntry();
}

void InsertEntryAs(const char* def, const char* header) {
  SInt16 index = NewEntryInBlock(header);
  if (index < 1) return;
  ConfigStrings[ConfigLocations[index]] = ZoneCopy(def, std::strlen(def));
  EntryIndexReplaced(index);
  // Recorded as a creation by its entry index, so an undo takes the string
  // out again whoever inserted it.
  RecordChange(nullptr, changeCreateEntry, nullptr, index);
}

SInt16 RemoveConfigBlock(SInt16 pos) {
  if (pos < 0 || pos >= scriptStringCount || !IsConfigString(ConfigStrings[pos])) {
    FatalError(ScriptGlobalString(sc_MEMORY_ERROR), ScriptMessage(__cfs_BLNR));
    return -1;
  }
  SInt16 end = pos;
  if (StartsInclude(ConfigStrings[pos])) end = IncludeBlockEnd(ConfigStrings, pos, scriptStringCount);
  if (end >= scriptStringCount) end = static_cast<SInt16>(scriptStringCount - 1);
  SInt16 n = static_cast<SInt16>(end - pos + 1);
  for (SInt16 i = pos; i <= end; i++)
    if (IsConfigString(ConfigStrings[i])) ExpFree(ConfigStrings[i]);

  // Only the entries of the block and those behind it change.
  auto shift = [pos, n](SInt16 k) {
    SInt16 at = ConfigLocations[k];
    if (at >= pos + n) {
      ConfigLocations[k] = static_cast<SInt16>(at - n);
    } else if (at >= pos) {
      ConfigLocations[k] = -1;
      EntryIndexRemoved(k);
    }
  };
  bool mapped = EachNamedFrom(pos, shift);
  if (!mapped)
    for (SInt16 k = 1; k <= NumConfigLocations; k++) shift(k);
  std::memmove(ConfigStrings + pos, ConfigStrings + pos + n,
               static_cast<size_t>(NumConfigStrings - pos - n + 1) * sizeof(char*));
  NumConfigStrings = static_cast<SInt16>(NumConfigStrings - n);
  scriptStringCount = static_cast<SInt16>(scriptStringCount - n);
  if (mapped) {
    slotNames.bySlot.erase(slotNames.bySlot.begin() + pos, slotNames.bySlot.begin() + pos + n);
    NoteSlotLayout();
  }
  EntryIndexStringsRemoved(n);
  // The freed places become spare slots, empty like the others.
  std::memset(ConfigStrings + NumConfigStrings + 1 + OpenEntries, 0, static_cast<size_t>(n) * sizeof(char*));
  OpenEntries = static_cast<SInt16>(OpenEntries + n);
  NoteChange();
  return n;
}

void RemoveEntry(SInt16 where) {
  char* slot = where >= 0 && where < scriptStringCount ? ConfigStrings[where] : nullptr;
  if (!IsConfigString(slot) || slot[0] == '#') {
    MsgPrint(ScriptGlobalString(sc_PROGRAM_ERROR), 0, ScriptMessage(__cfs_BREN), 0, LogFP);
    return;
  }
  // The undo layer keeps a copy of its own; the string goes with the block.
  RecordChange(nullptr, changeKillEntry, slot, where);
  RemoveConfigBlock(where);
}

char* CopyEntryDefinition(EntryType* entry) {
  if (!entry) return nullptr;
  if (entry->line > 0) {
    if (entry->line > NumConfigLocations) return nullptr;
    SInt16 at = ConfigLocations[entry->line];
    if (at < 0 || !IsConfigString(ConfigStrings[at])) return nullptr;
    return ZoneCopy(ConfigStrings[at], std::strlen(ConfigStrings[at]));
  }
  // A hidden entry: name, NUL, ':', text, copied whole in that layout. The
  // name's zone block bounds the look past its NUL, so that a record
  // without that layout is refused rather than overrun.
  if (!entry->name) return nullptr;
  size_t nameLength = std::strlen(entry->name);
  SInt32 block = AllocInExp(entry->name);
  if (block <= static_cast<SInt32>(nameLength + 1) || entry->name[nameLength + 1] != ':') return nullptr;
  const char* text = entry->name + nameLength + 1;
  return ZoneCopy(entry->name, nameLength + 1 + strnlen(text, static_cast<size_t>(block) - nameLength - 1));
}

char* GetEntryDefinition(EntryRef* ref) {
  if (!ValidateRef(ref)) return nullptr;
  EntryType* entry = ref->entry;
  if (entry->owner || entry->line <= 0 || entry->line > NumConfigLocations) return nullptr;
  if (EntryStringsCorrectEntry) EntryStringsCorrectEntry(entry, 0);
  SInt16 at = ConfigLocations[entry->line];
  return at >= 0 && IsConfigString(ConfigStrings[at]) ? ConfigStrings[at] : nullptr;
}

SInt16 LocationToIndex(SInt16 location) {
  if (!ConfigLocations) return 0;
  // A slot is named by one index at most; after a read index k names slot
  // k - 1, so try that first.
  if (location + 1 <= NumConfigLocations && ConfigLocations[location + 1] == location)
    return static_cast<SInt16>(location + 1);
  if (location >= 0 && location < NumConfigStrings && SlotNamesCurrent())
    if (SInt16 k = NamedIndex(location)) return k;
  for (SInt16 i = NumConfigLocations; i >= 1; i--)
    if (ConfigLocations[i] == location) return i;
  return 0;
}
