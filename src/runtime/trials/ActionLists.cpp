// Compiling action definitions and condition-based durations (see the
// header).
#include "runtime/trials/ActionLists.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/experiment/BuilderManager.h"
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

// Value `which` of attribute `attrib` of `ref` as text; empty when the
// attribute or the value is missing, and then no report.
std::string AttribText(EntryRef* ref, const char* attrib, VersionMarker** vm) {
  EntryRef* attr = LocateAttrib(ref, attrib);
  if (!attr) {
    DoAppendOneVersion(vm, ref);
    return "";
  }
  const SInt16 saved = ConfigErr;
  const char* value = GetATokWithInfoAndVersions(attr, 0, nullptr, vm);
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

SInt16 ReadActionPredicateList(EntryRef* ref, SInt16* masksIndex, SInt32* startMask, SInt32* endMask,
                               VersionMarker** vm) {
  SInt16 count = 0;
  ConfigErr = 0;
  TokenValue* refs = GetRefsWithVersions(ref, &count, vm);
  *startMask = -1;
  *endMask = -1;
  // The reader has named the entry that is missing; the list fails.
  if (ConfigErr == RefFailed) {
    FreeToks(refs, count);
    return 0;
  }
  if (count <= 0) TrialScriptError(5, "Empty states list. Some actions will never execute.");
  infstr masks = Buffer(&maskBuffer, 20);
  if (!masks) {
    FreeToks(refs, count);
    return 0;
  }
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
        return 0;
      }
    }
    if (!condition) continue;

    std::string device = AttribText(condition, "Device", vm);
    if (device.empty()) device = NameOf(condition);
    EntryRef* source = LocateAttrib(condition, "Masks");
    if (!source) source = condition;

    if (!stricmp_2(device.c_str(), "START") || !stricmp_2(device.c_str(), "END")) {
      const char* first = GetATokWithInfoAndVersions(source, 0, nullptr, vm);
      const std::string text = first ? first : "";
      const SInt32 mask = VarMask(first ? text.c_str() : nullptr, nullptr);
      if (!stricmp_2(device.c_str(), "START"))
        *startMask = mask;
      else
        *endMask = mask;
    }
    const SInt32 type = IDEVNameToRef(device.c_str());
    if (type != kQORXFirstTaker) {
      // The whole condition: a device's mask text has no length limit.
      infstr text = newinfstr(256);
      if (text) {
        EntriesToStringWithVersions(source, text, 1, vm);
        InputMask mask{type, MakeIDEVMask(inftext(text), nullptr, type), 0};
        tossinfstr(text);
        const SInt16 index = AddToZYMList(Experiment.InputMasks, &mask, 1);
        if (index >= 0) infaddint(masks, index);
      }
    }
    ConfigErr = 0;
  }
  FreeToks(refs, count);
  *masksIndex = AddIndices(Experiment.InputMaskIndexArrays, masks, 1);
  zeroinf(masks);
  return 1;
}

SInt16 FullReadStdFuncs(EntryRef* ref, infstr dest, ZYMList destList, QueueFunc* newQ, VersionMarker** vm,
                        SInt16* dup_in, SInt16 mode) {
  (void)mode;
  // The call part is the first member of the action it belongs to.
  Action* act = reinterpret_cast<Action*>(newQ);
  SInt16 dup = 1;
  SInt16 compiled = 0;
  SInt16 count = 0;
  TokenValue* entries = GetRefsWithVersions(ref, &count, vm);
  for (SInt16 k = 0; k < count; ++k) {
    if (!IsReference(entries[k])) continue;
    EntryRef* entry = entries[k].result.ref;
    infstr params = Buffer(&paramBuffer, 100);
    infstr infos = Buffer(&infoBuffer, 100);
    if (!params || !infos) break;
    const SInt16 stringsBefore = Experiment.ParamStrings ? Experiment.ParamStrings->count : 0;

    SInt16 n = 0;
    TokenValue* toks = GetToksWithVersions(entry, &n, vm);
    for (SInt16 i = 0; i < n; ++i) {
      // Copied: adding it may move the value's own storage.
      const std::string text = toks[i].result.string ? toks[i].result.string : "";
      infaddint(params, AddToZYMList(Experiment.ParamStrings, text.c_str(), 1));
      std::string name = text;
      infaddint(infos, MatchEventList(name.data()));
      if (dup && Experiment.ParamStrings->count != stringsBefore) dup = 0;
    }
    FreeToks(toks, n);

    act->qf.ptr = nullptr;
    act->qf.params = nullptr;
    act->qf.paramc = 0;
    act->qf.PutUpByEvent = 0;
    act->numMasks = 0;
    act->masks = nullptr;
    act->qf.name = AddToZYMList(Experiment.ParamStrings, NameOf(entry).c_str(), 1);
    act->qf.paramIndIndex = AddIndices(Experiment.ParamIndexLists, params, dup);
    act->qf.paramInfoIndex = AddIndices(Experiment.ParamIndexLists, infos, dup);
    std::string until = AttribText(entry, "ActiveUntil", vm);
    if (until.empty()) {
      act->qf.EventRefIndex = -1;
      act->qf.EventRef = -1;
    } else {
      act->qf.EventRefIndex = AddToZYMList(Experiment.EventRefStrings, until.c_str(), 1);
      act->qf.EventRef = MatchEventList(until.data());
      // A keyword means the same in every trial: resolved now, binding
      // leaves the shared action as compiled, so later trials still find
      // it equal.
      if (act->qf.EventRef < 0) {
        if (const SInt16 special = SpecialEventRef(until.c_str())) act->qf.EventRef = special;
      }
    }
    const std::string instances = AttribText(entry, "instances", vm);
    short value = 1;
    act->instances = std::sscanf(instances.c_str(), "%hd", &value) == 1 ? value : 1;

    const SInt16 index = AddToZYMList(destList, act, dup);
    if (index >= 0) infaddint(dest, index);
    ++compiled;
  }
  FreeToks(entries, count);
  *dup_in = dup;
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
