// Compiling action definitions and condition-based durations (see the
// header).
#include "runtime/trials/ActionLists.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/trials/ActionReads.h"
#include "runtime/trials/EventActions.h"
#include "runtime/trials/EventLookup.h"
#include "runtime/trials/FunctionTable.h"
#include "runtime/trials/TrialMessages.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"

namespace {

// Work buffers kept between calls: 16-bit indices.
infstr paramBuffer = nullptr;
infstr infoBuffer = nullptr;
infstr maskBuffer = nullptr;

infstr Buffer(infstr* buffer, SInt16 capacity) {
  if (!*buffer) *buffer = newinfstr(capacity);
  if (*buffer) zeroinf(*buffer);
  return *buffer;
}

SInt16 IndexCount(infstr buffer) { return static_cast<SInt16>(inflength(buffer) / 2); }

// A block of the buffer's indices added to `list`; -1 when it holds none.
SInt16 AddIndices(ZYMList list, infstr buffer, SInt16 noDup) {
  if (!IndexCount(buffer)) return -1;
  return AddBlockToZYMList(list, inftext(buffer), static_cast<SInt16>(inflength(buffer)), noDup);
}

const char* Keyword(SInt16 slot) { return ConstantString(EM_KEYWORDS, slot, ""); }

void ScriptError(SInt16 icon, const char* format, EntryRef* ref) {
  char text[512];
  std::snprintf(text, sizeof text, format, ref ? BuildExtendedName(ref) : "");
  TrialScriptError(icon, text);
}

std::string NameOf(EntryRef* ref) {
  char name[kEntryNameBufferSize];
  return GetEntryName(name, ref) ? name : "";
}

// The first value of attribute `attrib` of `ref` as text; empty when the
// attribute or the value is missing, and then no report. `*clean` turns
// false when the read met an error.
std::string AttribText(EntryRef* ref, const char* attrib, VersionMarker** vm, bool* clean = nullptr) {
  EntryRef* attr = LocateAttrib(ref, attrib);
  if (!attr) {
    DoAppendOneVersion(vm, ref);
    return "";
  }
  const SInt16 saved = ConfigErr;
  const char* value = GetATokWithInfoAndVersions(attr, 0, nullptr, vm);
  if (ConfigErr != saved && clean) *clean = false;
  ConfigErr = saved;
  return value ? value : "";
}

bool IsReference(const TokenValue& tok) { return tok.flags == reference_tok_info && tok.result.ref; }

// The text at `durStr` of the event reference strings, or null.
const char* DurationText(SInt16 durStr) {
  return durStr >= 0 && Experiment.EventRefStrings && durStr < Experiment.EventRefStrings->count
             ? static_cast<const char*>(GetFromList(Experiment.EventRefStrings, durStr))
             : nullptr;
}

// The input devices that the conditions of states list `ref` name and that
// are not connected, joined by ", "; START, END and the time-out are none.
std::string InactiveDevices(EntryRef* ref) {
  SInt16 count = 0;
  const SInt16 saved = ConfigErr;
  TokenValue* refs = GetRefsWithVersions(ref, &count, nullptr);
  std::string names;
  for (SInt16 i = 0; refs && i < count; ++i) {
    if (!IsReference(refs[i])) continue;
    std::string device = AttribText(refs[i].result.ref, "Device", nullptr);
    if (device.empty()) device = NameOf(refs[i].result.ref);
    if (!stricmp_2(device.c_str(), "START") || !stricmp_2(device.c_str(), "END") ||
        !stricmp_2(device.c_str(), Keyword(EMTDK)) || IDEVNameToRef(device.c_str()) != kQORXFirstTaker)
      continue;
    if (names.find(device) == std::string::npos) names += (names.empty() ? "" : ", ") + device;
  }
  FreeToks(refs, count);
  ConfigErr = saved;
  return names;
}

}  // namespace

SInt16 ReadStdActions(EntryRef* entry, TokenValue* toks, SInt16 tokCount, infstr dest, VersionMarker** vers,
                      SInt16 mode) {
  // Reused from triple to triple: each sets its mask and call fields anew.
  Action templ{};
  SInt16 total = 0;
  SInt16 dup = 1;
  for (SInt16 i = 0; i < tokCount; i = static_cast<SInt16>(i + 3)) {
    if (!IsReference(toks[i])) {
      ScriptError(7, "Missing states list in action definition in \"%s\".", entry);
      return 0;
    }
    if (i + 1 >= tokCount || toks[i + 1].flags != string_tok_info || !toks[i + 1].result.string ||
        std::strcmp(toks[i + 1].result.string, "=>") != 0) {
      ScriptError(7, "Missing \"=>\" symbol in action definition in \"%s\".", entry);
      return 0;
    }
    if (i + 2 >= tokCount || !IsReference(toks[i + 2])) {
      ScriptError(7, "Missing action list in action definition in \"%s\".", entry);
      return 0;
    }
    if (!ReadActionPredicateList(toks[i].result.ref, &templ.maskIndicesIndex, &templ.start, &templ.end, vers))
      return 0;
    total = static_cast<SInt16>(
        total + FullReadStdFuncs(toks[i + 2].result.ref, dest, Experiment.Actions, &templ.qf, vers, &dup, mode));
  }
  return dup ? total : static_cast<SInt16>(-total);
}

namespace {

bool IsStartOrEnd(const std::string& device) {
  return !stricmp_2(device.c_str(), "START") || !stricmp_2(device.c_str(), "END");
}

// Reads what the device calls need of condition entry `condition`, but for
// its whole text, which only a connected device needs (`ReadConditionText`).
ConditionRead ReadCondition(EntryRef* condition, EntryRef** source, VersionMarker** vm, bool* clean) {
  ConditionRead read;
  read.device = AttribText(condition, "Device", vm, clean);
  if (read.device.empty()) read.device = NameOf(condition);
  *source = LocateAttrib(condition, "Masks");
  if (!*source) *source = condition;
  if (IsStartOrEnd(read.device)) {
    const SInt16 saved = ConfigErr;
    const char* first = GetATokWithInfoAndVersions(*source, 0, nullptr, vm);
    if (ConfigErr != saved) *clean = false;
    read.hasFirst = true;
    read.firstMissing = !first;
    read.first = first ? first : "";
  }
  return read;
}

void ReadConditionText(ConditionRead* read, EntryRef* source, VersionMarker** vm, bool* clean) {
  // The whole condition: a device's mask text has no length limit.
  infstr text = newinfstr(256);
  if (!text) return;
  const SInt16 saved = ConfigErr;
  EntriesToStringWithVersions(source, text, 1, vm);
  if (ConfigErr != saved) *clean = false;
  read->hasText = true;
  read->text = inftext(text);
  tossinfstr(text);
}

// The START and END masks of a condition read.
void ApplyStartOrEnd(const ConditionRead& read, SInt32* startMask, SInt32* endMask) {
  if (!read.hasFirst) return;
  const SInt32 mask = VarMask(read.firstMissing ? nullptr : read.first.c_str(), nullptr);
  if (!stricmp_2(read.device.c_str(), "START"))
    *startMask = mask;
  else
    *endMask = mask;
}

// The mask of a condition read for the connected device `type`, its index
// appended to `masks`.
void ApplyDeviceMask(const ConditionRead& read, SInt32 type, infstr masks) {
  if (type == kQORXFirstTaker || !read.hasText) return;
  InputMask mask{type, MakeIDEVMask(read.text.c_str(), nullptr, type), 0};
  const SInt16 index = AddToZYMList(Experiment.InputMasks, &mask, 1);
  if (index >= 0) infaddint(masks, index);
}

// The masks of a states list read before: false (nothing done) when a
// device connected since needs a text the read did not take.
bool ApplyKeptStates(const std::vector<ConditionRead>& kept, infstr masks, SInt32* startMask, SInt32* endMask) {
  std::vector<SInt32> types;
  types.reserve(kept.size());
  for (const ConditionRead& read : kept) {
    types.push_back(IDEVNameToRef(read.device.c_str()));
    if (types.back() != kQORXFirstTaker && !read.hasText) return false;
  }
  for (size_t i = 0; i < kept.size(); ++i) {
    ApplyStartOrEnd(kept[i], startMask, endMask);
    ApplyDeviceMask(kept[i], types[i], masks);
  }
  return true;
}

}  // namespace

SInt16 ReadActionPredicateList(EntryRef* ref, SInt16* masksIndex, SInt32* startMask, SInt32* endMask,
                               VersionMarker** vm) {
  *startMask = -1;
  *endMask = -1;
  infstr masks = Buffer(&maskBuffer, 20);
  if (const std::vector<ConditionRead>* kept = action_reads::States(ref, vm)) {
    if (masks && ApplyKeptStates(*kept, masks, startMask, endMask)) {
      ConfigErr = 0;
      *masksIndex = AddIndices(Experiment.InputMaskIndexArrays, masks, 1);
      zeroinf(masks);
      return 1;
    }
    *startMask = -1;
    *endMask = -1;
    if (masks) zeroinf(masks);
  }

  // Read into markers of its own, kept with the read; the caller's get a copy.
  VersionMarker* mine = nullptr;
  DoAppendOneVersion(&mine, ref);
  auto handBack = [&] {
    action_reads::CopyMarkersTo(vm, mine);
    ReleaseVersionMarkers(&mine);
  };
  SInt16 count = 0;
  ConfigErr = 0;
  TokenValue* refs = GetRefsWithVersions(ref, &count, &mine);
  bool clean = ConfigErr == 0;
  // The reader has named the entry that is missing; the list fails.
  if (ConfigErr == RefFailed) {
    FreeToks(refs, count);
    handBack();
    return 0;
  }
  if (count <= 0) {
    TrialScriptError(5, "Empty states list. Some actions will never execute.");
    clean = false;
  }
  if (!masks) {
    FreeToks(refs, count);
    handBack();
    return 0;
  }
  std::vector<ConditionRead> reads;
  for (SInt16 i = 0; i < count; ++i) {
    EntryRef* condition = nullptr;
    if (IsReference(refs[i])) {
      condition = refs[i].result.ref;
    } else if (refs[i].flags == string_tok_info && refs[i].result.string) {
      std::string name = refs[i].result.string;
      condition = LocateEntry(name.data());
      if (!condition) {
        char text[512];
        std::snprintf(text, sizeof text, "The entry for the \"%s\" mask could not be found.", name.c_str());
        TrialScriptError(7, text);
        zeroinf(masks);
        FreeToks(refs, count);
        handBack();
        return 0;
      }
    }
    if (!condition) continue;

    if (ConfigErr) clean = false;
    EntryRef* source = nullptr;
    ConditionRead read = ReadCondition(condition, &source, &mine, &clean);
    ApplyStartOrEnd(read, startMask, endMask);
    const SInt32 type = IDEVNameToRef(read.device.c_str());
    if (type != kQORXFirstTaker) ReadConditionText(&read, source, &mine, &clean);
    ApplyDeviceMask(read, type, masks);
    reads.push_back(std::move(read));
    ConfigErr = 0;
  }
  FreeToks(refs, count);
  *masksIndex = AddIndices(Experiment.InputMaskIndexArrays, masks, 1);
  zeroinf(masks);
  action_reads::CopyMarkersTo(vm, mine);
  if (clean)
    action_reads::KeepStates(ref, std::move(reads), mine);
  else
    ReleaseVersionMarkers(&mine);
  return 1;
}

namespace {

// Reads action entry `entry` of an action list.
ActionEntryRead ReadActionEntry(EntryRef* entry, VersionMarker** vm, bool* clean) {
  ActionEntryRead read;
  SInt16 n = 0;
  const SInt16 saved = ConfigErr;
  TokenValue* toks = GetToksWithVersions(entry, &n, vm);
  if (ConfigErr != saved) *clean = false;
  for (SInt16 i = 0; i < n; ++i) read.values.emplace_back(toks[i].result.string ? toks[i].result.string : "");
  FreeToks(toks, n);
  read.name = NameOf(entry);
  read.until = AttribText(entry, "ActiveUntil", vm, clean);
  const std::string instances = AttribText(entry, "instances", vm, clean);
  short value = 1;
  read.instances = std::sscanf(instances.c_str(), "%hd", &value) == 1 ? value : SInt16{1};
  return read;
}

// Compiles one action entry read into `destList` through `act`, its index
// appended to `dest`; `*dup` as `FullReadStdFuncs` keeps it. False when the
// work buffers could not be had.
bool ApplyActionEntry(const ActionEntryRead& read, infstr dest, ZYMList destList, Action* act, SInt16* dup) {
  infstr params = Buffer(&paramBuffer, 100);
  infstr infos = Buffer(&infoBuffer, 100);
  if (!params || !infos) return false;
  const SInt16 stringsBefore = Experiment.ParamStrings ? Experiment.ParamStrings->count : 0;
  for (const std::string& text : read.values) {
    infaddint(params, AddToZYMList(Experiment.ParamStrings, text.c_str(), 1));
    std::string name = text;
    infaddint(infos, MatchEventList(name.data()));
    if (*dup && Experiment.ParamStrings->count != stringsBefore) *dup = 0;
  }

  act->qf.ptr = nullptr;
  act->qf.params = nullptr;
  act->qf.paramc = 0;
  act->qf.PutUpByEvent = 0;
  act->numMasks = 0;
  act->masks = nullptr;
  act->qf.name = AddToZYMList(Experiment.ParamStrings, read.name.c_str(), 1);
  act->qf.paramIndIndex = AddIndices(Experiment.ParamIndexLists, params, *dup);
  act->qf.paramInfoIndex = AddIndices(Experiment.ParamIndexLists, infos, *dup);
  if (read.until.empty()) {
    act->qf.EventRefIndex = -1;
    act->qf.EventRef = -1;
  } else {
    act->qf.EventRefIndex = AddToZYMList(Experiment.EventRefStrings, read.until.c_str(), 1);
    std::string until = read.until;
    act->qf.EventRef = MatchEventList(until.data());
    // A keyword means the same in every trial: resolved now, binding
    // leaves the shared action as compiled, so later trials still find
    // it equal.
    if (act->qf.EventRef < 0) {
      if (const SInt16 special = SpecialEventRef(read.until.c_str())) act->qf.EventRef = special;
    }
  }
  act->instances = read.instances;

  const SInt16 index = AddToZYMList(destList, act, *dup);
  if (index >= 0) infaddint(dest, index);
  return true;
}

}  // namespace

SInt16 FullReadStdFuncs(EntryRef* ref, infstr dest, ZYMList destList, QueueFunc* newQ, VersionMarker** vm,
                        SInt16* dup_in, SInt16 mode) {
  (void)mode;
  // The call part is the first member of the action it belongs to.
  Action* act = reinterpret_cast<Action*>(newQ);
  SInt16 dup = 1;
  SInt16 compiled = 0;
  if (const std::vector<ActionEntryRead>* kept = action_reads::Actions(ref, vm)) {
    for (const ActionEntryRead& read : *kept) {
      if (!ApplyActionEntry(read, dest, destList, act, &dup)) break;
      ++compiled;
    }
    *dup_in = dup;
    return compiled;
  }

  // Read into markers of its own, kept with the read; the caller's get a copy.
  VersionMarker* mine = nullptr;
  DoAppendOneVersion(&mine, ref);
  bool clean = ConfigErr == 0;
  SInt16 count = 0;
  const SInt16 saved = ConfigErr;
  TokenValue* entries = GetRefsWithVersions(ref, &count, &mine);
  if (ConfigErr != saved) clean = false;
  std::vector<ActionEntryRead> reads;
  for (SInt16 k = 0; k < count; ++k) {
    if (!IsReference(entries[k])) continue;
    ActionEntryRead read = ReadActionEntry(entries[k].result.ref, &mine, &clean);
    if (!ApplyActionEntry(read, dest, destList, act, &dup)) {
      clean = false;
      break;
    }
    reads.push_back(std::move(read));
    ++compiled;
  }
  FreeToks(entries, count);
  *dup_in = dup;
  action_reads::CopyMarkersTo(vm, mine);
  if (clean)
    action_reads::KeepActions(ref, std::move(reads), mine);
  else
    ReleaseVersionMarkers(&mine);
  return compiled;
}

SInt16 GetDurationString(TokenValue* toks, SInt16 tokCount) {
  const char* timeout = Keyword(EMTDK);
  for (SInt16 i = 0; i < tokCount; ++i) {
    if (!IsReference(toks[i])) continue;
    const std::string name = NameOf(toks[i].result.ref);
    if (!*timeout || stricmp_2(name.c_str(), timeout)) continue;
    const char* first = GetATokWithInfoAndVersions(toks[i].result.ref, 0, nullptr, nullptr);
    const std::string text = name + ":" + (first ? first : "");
    return AddToZYMList(Experiment.EventRefStrings, text.c_str(), 1);
  }
  return AddToZYMList(Experiment.EventRefStrings, Keyword(EMTEK), 1);
}

SInt16 BuildDurationAction(EntryRef* attrib, TokenValue* toks, SInt16 count, SInt16 durStr, Action* act,
                           VersionMarker** vers) {
  (void)toks;
  (void)count;
  if (!ReadActionPredicateList(attrib, &act->maskIndicesIndex, &act->start, &act->end, vers)) return 0;
  // Conditions that only devices not connected could meet would never end
  // the event: the run would show it until stopped by hand. Stop it here.
  const bool ends = act->maskIndicesIndex >= 0 || act->start >= 0 || act->end >= 0;
  if (!ends && !EM_DurationStringHasTimeout(DurationText(durStr))) {
    const std::string devices = InactiveDevices(attrib);
    if (!devices.empty()) {
      char text[512];
      std::snprintf(text, sizeof text,
                    "\"%.200s\" waits for %.100s, which is not an active input device, so the event would never "
                    "end. Name it in the experiment's \"%.40s\".",
                    BuildExtendedName(attrib), devices.c_str(), ConstantString(IMS_KEYWORDS, IMSIDK, "InputDevices"));
      TrialError(text);
      return 0;
    }
  }
  EM_SetDurationFunction(nullptr, act, durStr);
  // What binding makes of the keyword, so the action stays equal to the
  // one the next trial compiles and is shared.
  act->qf.EventRef = act->qf.EventRefIndex >= 0 ? static_cast<SInt16>(kEventRefForceOne) : SInt16{-1};
  return 1;
}

void EM_SetDurationFunction(const char* event_name, Action* act, SInt16 durStr) {
  (void)event_name;
  const char* endEvent = GetFunctionName(EndEvent);
  act->qf.name = AddToZYMList(Experiment.ParamStrings, endEvent ? endEvent : "", 1);
  act->qf.ptr = nullptr;
  act->qf.params = nullptr;
  act->qf.paramc = 0;
  act->qf.paramIndIndex = -1;
  act->qf.paramInfoIndex = -1;
  const char* duration = DurationText(durStr);
  // Without a time-out the action ends the event it belongs to.
  act->qf.EventRefIndex = EM_DurationStringHasTimeout(duration)
                              ? -1
                              : AddToZYMList(Experiment.EventRefStrings, Keyword(EMFOOK), 1);
  act->instances = 1;
}

SInt16 EM_DurationStringHasTimeout(const char* string) {
  const char* timeout = Keyword(EMTDK);
  return string && *timeout && stristr(string, timeout) ? 1 : 0;
}
