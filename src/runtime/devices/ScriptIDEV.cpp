// The script-condition input device and the "ScriptEval" action: its
// conditions, polling, the action's parameters and evaluation, and its
// main entry.
#include "runtime/devices/ScriptIDEV.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundations/environment/LogFile.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ResidentModules.h"
#include "runtime/timer/Timer.h"
#include "runtime/trials/EventLookup.h"
#include "runtime/variables/VarWriteBack.h"
#include "script/read/EntryRefs.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

// Watches script entries and fires the actions attached to them when a changed entry reads as
// true. MakeScriptMask turns an entry name into a record in this list, actions are attached to the
// record by its index, and ScriptPoll compares version chains to decide which entries to read
// again. ScriptConnect must run first, since it creates the list, and ScriptDisconnect gives back
// what the records hold. The same module serves an action that evaluates entries on request,
// without using the list.
ZYMList evals = nullptr;
// ScriptConnect hands out the address of this record as the data buffer, so it must stay in one
// place while the device is connected.
ScriptState lastExecuteTime{0};

namespace {

constexpr SInt16 kEvalsGrowth = 10;
constexpr SInt16 kActionsGrowth = 5;
constexpr const char* kTemplateName = "ScriptIDEV Data Template";
constexpr const char* kActionName = "ScriptEval";
constexpr SInt32 kEvaluateCode = 'SptE';
// The name is cut at 200 characters, so the whole message fits the 300-byte buffers used below.
constexpr const char* kNoConditionEntry = "The entry \"%.200s\" could not be found for a script evaluation condition.";
constexpr const char* kNoActionEntry = "The entry \"%.200s\" could not be found for a script evaluation action.";

Handle scriptDataTemplate = nullptr;
char emptyText[1] = {0};

// Tells only equal (0) from different (1), so it serves searching and not sorting.
SInt16 CompareEvalRecs(const void* item, const void* stored) {
  return ReferenceSameEntry(static_cast<const EvalRec*>(item)->ref, static_cast<const EvalRec*>(stored)->ref) ? 0
                                                                                                            : 1;
}

// The range is checked on the full 32-bit mask before it is narrowed to the list's 16-bit index.
// The pointer leads into the list's own storage, so don't keep it across an addition to the list.
EvalRec* At(SInt32 mask) {
  if (!evals || mask < 0 || mask >= evals->count) return nullptr;
  return static_cast<EvalRec*>(GetFromList(evals, static_cast<SInt16>(mask)));
}

// The entry of that name, or null; the name is copied, since the lookup
// may write into its argument.
EntryRef* Find(const char* name) {
  std::string copy = name ? name : "";
  return copy.empty() ? nullptr : LocateEntry(copy.data());
}

// Reads the entry's first token with a fresh version chain.
SInt16 ReadTruth(EntryRef* ref, VersionMarker** vm) {
  *vm = nullptr;
  // The old chain was overwritten above, not released, so a caller that holds one must release it
  // first, as ScriptPoll does.
  return ScriptTokenIsTrue(GetATokWithInfoAndVersions(ref, 0, nullptr, vm)) ? 1 : 0;
}

CodeFuncPair* MessageTable() {
  // Static because ScriptIDEVMain gives its address away. The casts erase the real signatures, so
  // each function's parameters must match what its message code is called with; the zero pair ends
  // the table.
  static CodeFuncPair table[] = {
      {kIDEVConnect, reinterpret_cast<QORXProc>(ScriptConnect)},
      {kIDEVInit, reinterpret_cast<QORXProc>(ScriptNull)},
      {kIDEVSuspend, reinterpret_cast<QORXProc>(ScriptNull)},
      {kIDEVResume, reinterpret_cast<QORXProc>(ScriptNull)},
      {kIDEVMakeMask, reinterpret_cast<QORXProc>(MakeScriptMask)},
      {kIDEVAddMaskAction, reinterpret_cast<QORXProc>(AddScriptMaskAction)},
      {kIDEVDelMaskAction, reinterpret_cast<QORXProc>(DelScriptMaskAction)},
      {kIDEVPoll, reinterpret_cast<QORXProc>(ScriptPoll)},
      {kIDEVFlush, reinterpret_cast<QORXProc>(ScriptFlush)},
      {kIDEVClose, reinterpret_cast<QORXProc>(ScriptNull)},
      {kIDEVDisconnect, reinterpret_cast<QORXProc>(ScriptDisconnect)},
      {kIDEVGetDataString, reinterpret_cast<QORXProc>(GetScriptDataString)},
      {kQORXParseParams, reinterpret_cast<QORXProc>(FactGetEvalActionParams)},
      {kEvaluateCode, reinterpret_cast<QORXProc>(EvaluateScriptEntryContent)},
      {0, nullptr},
  };
  return table;
}

}  // namespace

bool ScriptTokenIsTrue(const char* token) {
  if (!token) return false;
  // Only these two spellings are false: "false" is false, but "0.0" and "00" are true.
  return stricmp_2(token, "FALSE") != 0 && std::strcmp(token, "0") != 0;
}

SInt16 ScriptConnect(Ptr, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFieldsToPrint) {
  // Connecting again keeps the existing conditions and their masks.
  if (!evals) {
    evals = InitZYMList(sizeof(EvalRec), structure, kEvalsGrowth);
    if (evals) evals->compare = CompareEvalRecs;
  }
  Str255 name;
  StringToPString(kTemplateName, name);
  if (!scriptDataTemplate) scriptDataTemplate = GetNamedResource('dfld', name);
  *dataTemplate = scriptDataTemplate;
  *dataBuffer = scriptDataTemplate ? reinterpret_cast<Ptr>(&lastExecuteTime) : nullptr;
  *numFieldsToPrint = 0;
  return 1;
}

SInt16 ScriptNull() { return 1; }
void ScriptFlush() {}

SInt32 MakeScriptMask(const char* condition, Ptr) {
  EntryRef* ref = Find(condition);
  if (!ref) {
    char text[300];
    std::snprintf(text, sizeof text, kNoConditionEntry, condition ? condition : "");
    MsgPrint("ScriptWhen", 0, text, ALLOW_CANCEL | CANCEL_DEFAULT, LogFP);
    return 0;
  }
  if (!evals) return 0;
  EvalRec rec{};
  rec.ref = ref;
  const SInt16 existing = IsInList(evals, &rec);
  // A second request for the same entry shares the first record, its actions and its last reading.
  if (existing >= 0) return existing;
  // Taken only for a new record, so each condition holds one share, which ScriptDisconnect
  // returns.
  UntrashRef(ref);
  rec.actions = InitZYMList(sizeof(Ptr), structure, kActionsGrowth);
  // This first reading is the baseline: an entry that is already true does not fire until its
  // versions change.
  rec.truth = ReadTruth(ref, &rec.vm);
  return AddToZYMList(evals, &rec, 0);
}

void AddScriptMaskAction(SInt32 mask, Ptr actionRef, SInt16) {
  EvalRec* rec = At(mask);
  if (rec && rec->actions) AddToZYMList(rec->actions, &actionRef, 0);
}

void DelScriptMaskAction(SInt32 mask, Ptr actionRef) {
  EvalRec* rec = At(mask);
  if (!rec || !rec->actions) return;
  // Searches from the end and removes one match: with A, B, A attached, deleting A leaves A, B.
  for (SInt16 i = static_cast<SInt16>(rec->actions->count - 1); i >= 0; --i) {
    if (*static_cast<Ptr*>(GetFromList(rec->actions, i)) != actionRef) continue;
    RemoveListItem(rec->actions, i);
    return;
  }
}

SInt16 ScriptPoll() {
  if (!evals) return 0;
  // The conditions read the script, which may not hold the last
  // assignments yet.
  FlushVarWriteBack();
  FreezeList(evals);
  bool fired = false;
  // Going down from the last index, a condition appended by a handler waits for the next poll.
  for (SInt16 i = static_cast<SInt16>(evals->count - 1); i >= 0; --i) {
    auto* rec = static_cast<EvalRec*>(GetFromList(evals, i));
    // A condition without actions is not read again, so a change made meanwhile stays pending and
    // can fire once an action is attached.
    if (!rec->actions || rec->actions->count == 0) continue;
    if (SameVersions(rec->vm)) continue;
    // One time for every condition that fires in this poll: the clock
    // before the first of them was read.
    if (!fired) lastExecuteTime.time = static_cast<SInt32>(GetMillisecs());
    ReleaseVersionMarkers(&rec->vm);
    rec->truth = ReadTruth(rec->ref, &rec->vm);
    // A false reading still becomes the new baseline, but leaves fired unset, so the next changed
    // condition takes a fresh time: false at 1000, then true at 1003 and 1005, reports 1003 for
    // both.
    if (!rec->truth) continue;
    // The count is read on each pass, so an action that a handler adds to this condition also runs
    // now, and is then detached with the rest.
    for (SInt16 j = 0; j < rec->actions->count; ++j)
      DoIDEVMaskAction(*static_cast<Ptr*>(GetFromList(rec->actions, j)), lastExecuteTime.time);
    RemoveListItems(rec->actions, 0, rec->actions->count);
    fired = true;
  }
  ThawList(evals);
  return fired ? 1 : 0;
}

SInt16 ScriptDisconnect() {
  if (scriptDataTemplate) ReleaseResource(scriptDataTemplate);
  scriptDataTemplate = nullptr;
  if (!evals) return 1;
  // The list stores the records by value, so what they point to must be given back before the list
  // itself goes.
  for (SInt16 i = static_cast<SInt16>(evals->count - 1); i >= 0; --i) {
    auto* rec = static_cast<EvalRec*>(GetFromList(evals, i));
    TrashRef(rec->ref);
    ReleaseVersionMarkers(&rec->vm);
    if (rec->actions) KillList(rec->actions);
  }
  KillList(evals);
  evals = nullptr;
  return 1;
}

char* GetScriptDataString(Ptr, const char*) { return emptyText; }

SInt16 FactGetEvalActionParams(SInt16, void* data, SInt32) {
  auto* p = static_cast<GetQORXActionParamParams*>(data);
  const SInt16 n = p->paramc ? *p->paramc : SInt16{0};
  // One slot more than there are parameters, as a null end mark: two names take three slots.
  auto* names = reinterpret_cast<Ptr*>(IMSMalloc(static_cast<SInt32>((n + 1) * sizeof(Ptr))));
  if (!names) return 0;
  for (SInt16 i = 0; i <= n; ++i) names[i] = nullptr;
  for (SInt16 i = 0; i < n; ++i) {
    const char* s = GetParamString(p->params[i]);
    const size_t length = s ? std::strlen(s) : 0;
    char* copy = IMSMalloc(static_cast<SInt32>(length + 1));
    // The slot stays null when its copy cannot be allocated; a missing string, by contrast,
    // becomes an empty copy.
    if (!copy) continue;
    std::memcpy(copy, s ? s : "", length);
    copy[length] = 0;
    names[i] = copy;
  }
  // Set only here, so when the array cannot be allocated the caller's field is left as it was.
  p->return_params = names;
  return 1;
}

SInt16 EvaluateScriptEntryContent(SInt16, void* data, SInt32) {
  const auto* p = static_cast<const QORXActionParams*>(data);
  FlushVarWriteBack();
  // Without a parameter array nothing is evaluated, and the action still answers 1.
  for (SInt16 i = 0; p->params && i < p->paramc; ++i) {
    const char* name = reinterpret_cast<const char*>(p->params[i]);
    EntryRef* ref = Find(name);
    if (!ref) {
      char text[300];
      std::snprintf(text, sizeof text, kNoActionEntry, name ? name : "");
      MsgPrint("ScriptEval", 2, text, ALLOW_OK | ALLOW_CANCEL | OK_DEFAULT, LogFP);
      continue;
    }
    // Only the evaluation's effects count.
    SInt16 n = 0;
    FreeToks(GetToksAndRefsWithVersions(ref, &n, nullptr), n);
  }
  return 1;
}

SInt16 ScriptIDEVMain(SInt32 msg, SInt16, void* params, SInt32) {
  switch (msg) {
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = MessageTable();
      return 1;
    case kQORXInit:
      InitAllTables(params);
      return 1;
    case kQORXDeinit:
      return 1;
    case kQORXStringMessage: {
      auto* ask = static_cast<GetMsgCodeStruct*>(params);
      // A nonzero comparison means another name, and 0 says it is not handled here. A match, in
      // any case, answers with the code under which MessageTable lists EvaluateScriptEntryContent.
      if (!ask->string || stricmp_2(ask->string, kActionName)) return 0;
      ask->msgCode = kEvaluateCode;
      return 1;
    }
    default:
      return 0;
  }
}
