// Counting, membership tests, temporary entries, entry names and turbo
// mode of the token read interface.
#include <cstdio>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "script/edit/EditInterface.h"
#include "script/edit/ScriptWrite.h"
#include "script/lists/Lists.h"
#include "script/model/ListInfo.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"
#include "script/values/TokenReadInternal.h"
#include "script/values/ValuePools.h"

namespace {

constexpr SInt16 kCountAll = 32767;

// Releases a temporary entry whose record lives in a pool block: its
// tokens, attributes and name, then the block.
void DropTempEntry(InlineEntryType* inl) {
  char* name = inl->entry.name;
  FreeEntry(&inl->entry, -1);
  if (name) ExpFree(name);
  InlineEntryFree(inl);
}

SInt16 CountNodeTokens(EntryRef* ref, GrabRec* rec) {
  SInt32 count = 0;
  for (EntryRef* node = ref; node; node = CarriedRef(node)) {
    EntryType* e = node->entry;
    if (!e || !e->types) continue;
    rec->from = node;
    for (SInt16 i = 0; e->types[i]; i++) {
      SInt16 type = e->types[i];
      if (type >= 1 && type <= 109) {
        count++;
        continue;
      }
      SInt16 w = kCountAll;
      FromTokenTypes(e->tokens[i], type, &w, rec, i);
      count += kCountAll - w;
    }
  }
  // More values than a count can hold read as the most it can.
  return static_cast<SInt16>(count > kCountAll ? kCountAll : count);
}

struct CountRun {
  EntryRef* ref;
  GrabRec* rec;
};

SInt16 RunCount(void* data) {
  auto* run = static_cast<CountRun*>(data);
  return CountNodeTokens(run->ref, run->rec);
}

bool IsLiteralCode(SInt16 code) { return code == tLit || code == tBrackLit; }

}  // namespace

SInt16 CountTokensWithVersions(EntryRef* ref, VersionMarker** vm) {
  ConfigErr = 0;
  if (!ref) return 0;
  SaveFlag();
  GrabInfState inf = PrepareGrabInf(false);
  CollectionState saved = StartCollection(ref, vm != nullptr);
  GrabRec rec{};
  rec.from = ref;
  rec.infbuf = grabinf;
  ssf->specFlag = kSpecReferenceOrText;
  CountRun run{ref, &rec};
  SInt16 count = 0;
  bool completed = false;
  try {
    completed = RunProtected(RunCount, &run, &count);
  } catch (...) {
    FinishCollection(saved, vm);
    RestoreGrabInf(inf);
    throw;
  }
  FinishCollection(saved, vm);
  // A cancel that ended the count here reset the saved flags with the rest.
  if (completed) RestFlag();
  RestoreGrabInf(inf);
  return count;
}

SInt16 CountTokens(EntryRef* ref) {
  if (!ref) return 0;
  if (ref->b.type == LIST_REFERENCE) return ref->special.listDef.count;
  EntryType* entry = ref->entry;
  if (entry && entry->listInfo) {
    if (!SameListVersions(entry->listInfo->vm, ref)) {
      if (!InitializeList(ref, 0)) return 0;
      entry = ref->entry;
    }
    if (entry && entry->listInfo && entry->listInfo->size) return entry->listInfo->size;
  }
  return CountTokensWithVersions(ref, nullptr);
}

SInt16 AllTokensAreLiteral(EntryType* entry) {
  if (!entry || !entry->types) return 1;
  for (SInt16 i = 0; entry->types[i]; i++) {
    SInt16 code = static_cast<SInt16>(entry->types[i] & kTokenCodeMask);
    if (!IsLiteralCode(code) && code != tComment && code != tModifier && code != tLabel && code != tNull)
      return 0;
  }
  return 1;
}

SInt16 FastRefOrTokenSearch(EntryRef* ref, SInt16, const char* item) {
  EntryType* entry = ref ? ref->entry : nullptr;
  if (!entry || !entry->types || !item) return 0;
  SInt16 position = 0;
  for (SInt16 i = 0; entry->types[i]; i++) {
    if (!IsLiteralCode(static_cast<SInt16>(entry->types[i] & kTokenCodeMask))) continue;
    position++;
    if (entry->tokens[i] && stricmp_2(entry->tokens[i], item) == 0) return position;
  }
  return 0;
}

SInt16 IsInListOfToksWithVersions(EntryRef* ref, const char* old, VersionMarker** vm) {
  if (!ValidateRef(ref)) return 0;
  if (vm || ref->b.type == INLINE_REFERENCE || !AllTokensAreLiteral(ref->entry)) {
    SInt16 n = 0;
    TokenValue* values = GetToksWithVersions(ref, &n, vm);
    SInt16 found = 0;
    for (SInt16 i = 0; i < n && !found; i++)
      if (values[i].flags == string_tok_info && values[i].result.string && old &&
          stricmp_2(values[i].result.string, old) == 0)
        found = static_cast<SInt16>(i + 1);
    FreeToks(values, n);
    return found;
  }
  return FastRefOrTokenSearch(ref, 0, old);
}

namespace {

// Deletes the tokens of `ref` whose values name no entry, one at a time,
// re-reading the position each deletion freed.
void DeleteMissingNames(EntryRef* ref) {
  for (SInt16 i = 0;;) {
    EntryRef* found = GetAReferenceWithInfoAndVersions(ref, i, nullptr, nullptr);
    if (ConfigErr == RefFailed) {
      // A value that no deletion reaches (a computed one, a refused
      // token) would be read again forever.
      SInt16 before = scriptGeneralVersion;
      KillATok(ref, i, 1);
      if (ConfigErr != 0 || scriptGeneralVersion == before) return;
      continue;
    }
    if (ConfigErr != 0 || !found) return;
    i++;
  }
}

}  // namespace

TokenValue* GetValidRefsWithVersions(EntryRef* ref, SInt16* count, VersionMarker** vm) {
  QuietReads quiet(kQuietEntryNotFound);
  // The first read's markers go to the caller only when nothing is
  // deleted; after a deletion they describe a state that no longer holds.
  VersionMarker* first = nullptr;
  TokenValue* values = GetRefsWithVersions(ref, count, vm ? &first : nullptr);
  if (ConfigErr != RefFailed) {
    if (vm && first) {
      *vm = AppendVersionMarkers(*vm, first);
      FreeVersionMarkers(first);
    }
    return values;
  }
  if (first) FreeVersionMarkers(first);
  FreeToks(values, *count);
  DeleteMissingNames(ref);
  return GetRefsWithVersions(ref, count, vm);
}

SInt16 validateRefList = 1;

namespace {

// The position from 1 of `old` among the references of `ref`, read one
// value at a time so that a name of a missing entry is passed over, not
// deleted; its position still counts.
SInt16 FindPassingMissingNames(EntryRef* ref, EntryRef* old, VersionMarker** vm) {
  const SInt16 n = CountTokensWithVersions(ref, vm);
  for (SInt16 i = 0; i < n; i++) {
    EntryRef* found = GetAReferenceWithInfoAndVersions(ref, i, nullptr, vm);
    if (ConfigErr == RefFailed) {
      ConfigErr = 0;
      continue;
    }
    if (ConfigErr != 0) return 0;
    if (found && ReferenceSameEntry(old, found)) return static_cast<SInt16>(i + 1);
  }
  return 0;
}

}  // namespace

SInt16 IsInListOfRefsWithVersions(EntryRef* in_ref, EntryRef* old, VersionMarker** vm) {
  // The read validates `in_ref` (an invalid one reads as no values), so it
  // is not checked, and reported, twice.
  SInt16 n = 0;
  TokenValue* values = nullptr;
  if (validateRefList) {
    values = GetValidRefsWithVersions(in_ref, &n, vm);
  } else {
    QuietReads quiet(kQuietEntryNotFound);
    VersionMarker* first = nullptr;
    values = GetRefsWithVersions(in_ref, &n, vm ? &first : nullptr);
    if (ConfigErr == RefFailed) {
      // The read stopped at a missing name: the values behind it count too.
      if (first) FreeVersionMarkers(first);
      FreeToks(values, n);
      ConfigErr = 0;
      return FindPassingMissingNames(in_ref, old, vm);
    }
    if (vm && first) {
      *vm = AppendVersionMarkers(*vm, first);
      FreeVersionMarkers(first);
    }
  }
  SInt16 found = 0;
  for (SInt16 i = 0; i < n && !found; i++)
    if (values[i].flags == reference_tok_info && ReferenceSameEntry(old, values[i].result.ref))
      found = static_cast<SInt16>(i + 1);
  FreeToks(values, n);
  return found;
}

EntryRef* MakeTempEntry(char* data, EntryRef* carry) {
  InlineEntryType* inl = InlineEntryMalloc();
  if (!inl) return nullptr;
  EntryType* made = EntryAlloc(ScriptKeyword(__TEMPORARY_ENTRY));
  if (!made) {
    InlineEntryFree(inl);
    return nullptr;
  }
  inl->entry = *made;
  ExpFree(made);  // the record moved into the pool block; its name stays
  inl->entry.line = -1;
  if (!data || !MakeEntry(&inl->entry, data, -1, 0)) {
    DropTempEntry(inl);
    return nullptr;
  }
  inl->source = nullptr;
  inl->keep = 1;
  inl->count = 0;
  inl->tokens = nullptr;
  EntryRef* ref = MakeEntryRef(&inl->entry, kSelfRef, nullptr, INLINE_REFERENCE);
  if (!ref) {
    DropTempEntry(inl);
    return nullptr;
  }
  ref->special.inline_entry.carry = carry ? DuplicateReference(carry, ref) : nullptr;
  ref->dispose = 1;
  return ref;
}

char* GetEntryName(char* buffer, EntryRef* ref) {
  if (!buffer) return nullptr;
  if (ref && ValidRef(ref) && ref->entry && ref->entry->name) {
    // Names come from script text of any length; callers hold 256 bytes.
    // A plain copy: this runs for every event of every trial compiled.
    const size_t n = strnlen(ref->entry->name, kEntryNameBufferSize - 1);
    std::memcpy(buffer, ref->entry->name, n);
    buffer[n] = 0;
    return buffer;
  }
  buffer[0] = 0;
  return nullptr;
}

namespace {
SInt16 validateBeforeTurbo = 1;
}  // namespace

SInt16 TurboMode(SInt16 on) {
  const bool was = gf.optimizeOn != 0;
  const bool now = static_cast<UInt8>(on) != 0;
  if (now && !was) {
    validateBeforeTurbo = validateRefList;
    validateRefList = 0;
  } else if (!now && was) {
    validateRefList = validateBeforeTurbo;
  }
  gf.optimizeOn = static_cast<UInt8>(on);
  zym_turbo_mode = static_cast<SInt16>(static_cast<UInt8>(on));
  if (on) {
    gf.optimizeVersion++;
    // References stop checking for changed texts from here on.
    UpdateAllEntries();
  }
  return on;
}
