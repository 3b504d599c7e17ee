// The builder data entry, the mirror path of an entry or attribute, and the
// name lists kept in it.
#include "builder_core/entry/DataEntry.h"

#include <string>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/read/ChangeRecording.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// What reading creates is neither a change to save nor part of a step.
struct QuietCreation {
  // The earlier setting is saved instead of assumed to be on, so a guard made while recording is
  // already off leaves it off. The dirty flag is a counter and nests likewise.
  SInt16 recording = changeRecordingOn;
  QuietCreation() {
    disableConfigDirty++;
    changeRecordingOn = 0;
  }
  ~QuietCreation() {
    changeRecordingOn = recording;
    disableConfigDirty--;
  }
};

void ReportNoDataEntry() {
  MsgPrint(BuilderString(_SB_ERROR), 10, BuilderString(_msg_BAD_BD), ALLOW_EXIT | EXIT_DEFAULT, LogFP);
}

// Looks up without creating, for callers such as deletion and renaming that have nothing to do
// when the data entry is absent.
EntryRef* FindDataEntry() {
  std::string name = BuilderString(_str_BUILDER_DATA);
  return name.empty() ? nullptr : LocateEntry(name.data());
}

// The data entry itself, created in the script file when missing.
EntryRef* BuilderDataEntry(bool quiet) {
  if (EntryRef* data = FindDataEntry()) return data;
  std::string name = BuilderString(_str_BUILDER_DATA);
  EntryRef* data = nullptr;
  if (!name.empty()) {
    if (quiet) {
      QuietCreation q;
      data = AllocNewEntry(name.data(), 1);
    } else {
      data = AllocNewEntry(name.data(), 1);
    }
  }
  if (!data) ReportNoDataEntry();
  return data;
}

EntryRef* LocateOrCreate(EntryRef* in, const char* name, bool quiet) {
  // The lookup comes first, so the guard below is needed only when something may really be
  // created.
  if (EntryRef* found = LocateAttrib(in, name)) return found;
  if (!quiet) return LocateOrCreateAttrib(in, name);
  QuietCreation q;
  return LocateOrCreateAttrib(in, name);
}

// The mirror of `ref`; what a read creates is quiet, what a write creates
// is part of the write (and of its undo step).
EntryRef* Mirror(EntryRef* ref, bool quiet) {
  if (!ref) return nullptr;
  char name[kEntryNameBufferSize];
  if (!GetEntryName(name, ref) || !name[0]) return nullptr;
  EntryRef* owner = GetOwnerForReference(ref);
  // The owner's mirror is resolved first, recursively, and the path grows from the outside in. For
  // an attribute B of entry A, the call for B asks for the mirror of A, which has no owner and so
  // goes directly under the data entry; B is then placed under A. The quiet choice is passed to
  // each level.
  EntryRef* mirrorOfOwner = owner ? Mirror(owner, quiet) : BuilderDataEntry(quiet);
  if (!mirrorOfOwner) return nullptr;
  return LocateOrCreate(mirrorOfOwner, name, quiet);
}

}  // namespace

bool IsFlagTokenSet(const char* token) {
  if (!token) return false;
  // The comparison with "0" is exact, so "00" counts as set.
  return stricmp_2(token, GlobalString(sc_FALSE_WORD)) != 0 && std::string(token) != "0";
}
const char* TrueFlagWord() { return GlobalString(sc_TRUE_WORD); }
const char* FalseFlagWord() { return GlobalString(sc_FALSE_WORD); }

EntryRef* GetDataEntry(EntryRef* ref) { return Mirror(ref, true); }

EntryRef* LocateDataEntry(const char* name) {
  if (!name || !name[0]) return nullptr;
  EntryRef* data = BuilderDataEntry(true);
  return data ? LocateOrCreate(data, name, true) : nullptr;
}

void DeleteDataEntry(const char* name) {
  EntryRef* data = FindDataEntry();
  if (!data) return ReportNoDataEntry();
  // No quiet guard here: the removal is an ordinary edit and falls into whatever step is open.
  KillAttribType(data, name);
}

EntryRef* LocateDataAttrib(EntryRef* ref, const char* attrib) {
  EntryRef* mirror = GetDataEntry(ref);
  return mirror ? LocateAttrib(mirror, attrib) : nullptr;
}

EntryRef* LocateOrCreateDataAttrib(EntryRef* ref, const char* attrib) {
  // Passing false keeps recording on for missing levels of the path too, so one undo removes them
  // together with the attribute.
  EntryRef* mirror = Mirror(ref, false);
  return mirror ? LocateOrCreateAttrib(mirror, attrib) : nullptr;
}

char* GetDataAttribTokWithVersions(EntryRef* ref, const char* name, SInt16 which, VersionMarker** vm) {
  EntryRef* mirror = GetDataEntry(ref);
  if (!mirror) return nullptr;
  EntryRef* attrib = LocateAttrib(mirror, name);
  if (!attrib) {
    // The chain gets the mirror because that is where the missing attribute would appear. If there
    // is no mirror at all, nothing is appended.
    DoAppendOneVersion(vm, mirror);
    return nullptr;
  }
  DoAppendOneVersion(vm, attrib);
  return GetATokWithInfoAndVersions(attrib, which, nullptr, nullptr);
}

void ChangeDataEntryName(const char* oldName, const char* newName) {
  EntryRef* data = FindDataEntry();
  if (!data) return ReportNoDataEntry();
  // Both names must be non-null. They are copied because the rename is handed writable buffers.
  std::string from = oldName, to = newName;
  ChangeAttribName(data, from.data(), to.data());
}

SInt16 IsDataAttrib(EntryRef* ref) {
  EntryRef* data = FindDataEntry();
  if (!data) {
    ReportNoDataEntry();
    return 0;
  }
  // Comparing top entries recognises a reference at any depth below the data entry.
  return ref && TopEntry(ref->entry) == data->entry ? 1 : 0;
}

TokenValue* GetBuilderRefsWithVersions(EntryRef* ref, SInt16* count, VersionMarker** vm) {
  *count = 0;
  if (!ref) return nullptr;
  // The joining lasts until the function returns, so the deletions made by the call below are
  // recorded in the current step when there is one to join.
  JoinCurrentStep repair;
  return GetValidRefsWithVersions(ref, count, vm);
}

void MatchAndChangeStartsWith(EntryRef* list, const char* oldName, const char* newName, SInt16 startsWith) {
  if (!list || !oldName) return;
  SInt16 n = 0;
  // Dangling names go first, so the token positions below are the list's.
  FreeToks(GetBuilderRefsWithVersions(list, &n, nullptr), n);
  TokenValue* toks = GetToksAndRefsWithVersions(list, &n, nullptr);
  if (!toks) return;
  // The separator is part of the prefix, so "Trial" matches "Trial>>x" but not "Trial2".
  const std::string prefix = std::string(oldName) + ">>";
  for (SInt16 i = 0; i < n; i++) {
    std::string name;
    if (toks[i].flags == reference_tok_info) {
      const char* ext = BuildExtendedName(toks[i].result.ref);
      name = ext ? ext : "";
    } else if (toks[i].flags == string_tok_info && toks[i].result.string) {
      name = toks[i].result.string;
    } else {
      continue;
    }
    const bool whole = stricmp_2(name.c_str(), oldName) == 0;
    // The name must be longer than the prefix, so that something is left of the path after the
    // separator.
    const bool begins = startsWith && name.size() > prefix.size() && ::startsWith(name.c_str(), prefix.c_str());
    if (!whole && !begins) continue;
    if (!newName) {
      // After this removal the later tokens move down by one and no longer agree with the
      // positions in toks, which is why the loop ends at the first match.
      KillATok(list, i, 0);
      std::string weights = BuilderString(_str_WEIGHTS);
      if (EntryRef* w = weights.empty() ? nullptr : LocateAttrib(list, weights.c_str())) {
        // Weights run parallel to the list by position, but there may be fewer of them, so the
        // index is checked first.
        if (i < CountTokens(w)) KillATok(w, i, 0);
      }
      break;
    }
    std::string replacement = newName;
    // With oldName "A", newName "B" and the token "A>>x", the prefix has 3 characters, the rest is
    // "x" and the replacement becomes "B>>x".
    if (!whole) replacement += ">>" + name.substr(prefix.size());
    // A token naming an attribute is a path, not a literal: it is replaced
    // as an expression.
    if (name.find(">>") == std::string::npos) SetATok(list, i, replacement.data());
    else GetOrSetExpression(list, i, replacement.data(), 0, -1);
  }
  FreeToks(toks, n);
}

void MatchAndChange(EntryRef* list, const char* oldName, const char* newName) {
  MatchAndChangeStartsWith(list, oldName, newName, 0);
}

void MatchAndChangeInEntries(EntryRef* list, const char* attribName, const char* oldName, const char* newName,
                             SInt16 data) {
  SInt16 n = 0;
  // Each token returned is an entry reference, so result.ref can be used below without testing its
  // flags.
  TokenValue* refs = GetBuilderRefsWithVersions(list, &n, nullptr);
  for (SInt16 i = 0; refs && i < n; i++) {
    EntryRef* entry = refs[i].result.ref;
    // Neither lookup creates the attribute, so entries without it are skipped, though the data
    // variant may quietly create the mirror path. With newName null, each entry's list loses at
    // most one token.
    EntryRef* in = data ? LocateDataAttrib(entry, attribName) : LocateAttrib(entry, attribName);
    if (in) MatchAndChange(in, oldName, newName);
  }
  FreeToks(refs, n);
}
