// The builder manager's loading, binding and releasing, and the console
// calls of the run window.
#include "runtime/experiment/BuilderManager.h"

#include <cstdio>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Messages.h"
#include "runtime/ShellHooks.h"
#include "runtime/extensions/ExtensionGlobals.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"

// Loads the trials builder that the experiment names, binds its procedures into the slots and
// counts its holders. `InitIMSBuilder` finds or loads the builder and raises `IMSBInited`; each
// success is paired with one `DeinitIMSBuilder`, and the last of these shuts the builder down.
// Once binding is done, a non-zero `interId` goes with bound slots, and `ForgetBuilder` resets
// both together. Most console calls run between `SetUpForCall` and `DoneWithCall`, which borrow a
// builder for that one call when none is bound.
SInt32 interId = 0;
SInt16 IMSBInited = 0;
char rememberFormatName[kFormatNameSize] = "";
SInt16 countDownToPurge = 5;
SInt16 numberOfCompiles = 0;

namespace {

constexpr const char* kHeader = "Trials Builder";
constexpr const char* kDefaultBuilder = "Factor";
constexpr SInt32 kDefaultBuilderID = 'FACT';

void Report(short icon, const char* text) { MsgPrint(kHeader, icon, text, NORMAL_OPTIONS, LogFP); }

// Clears the manager's side only: the extension is not released and `IMSBInited` is not changed.
// Code that still needs the ID must keep it beforehand, as `SecureAndBind` does with `id`.
void ForgetBuilder() {
  interId = 0;
  UnbindBuilderSlots();
}

// The first token of the entry's "Format" into `name`; false without one.
bool FormatToken(EntryRef* entry, char* name, size_t size) {
  if (!entry) return false;
  const char* token = nullptr;
  {
    // An entry without a "Format" is normal and leads to the default builder, so the not-found
    // message is held back. The inner braces end the quiet as soon as the read is done.
    QuietReads quiet(kQuietAttribNotFound);
    token = GetAttribTok(entry, "Format", 0);
  }
  if (!token || !*token) return false;
  std::snprintf(name, size, "%s", token);
  return true;
}

// A name longer than the field keeps its first characters.
void RememberFormatName(const char* name) {
  // Leaves room for the terminator: of a 25-character name, 19 characters go into the 20-byte
  // field.
  const size_t length = strnlen(name, sizeof rememberFormatName - 1);
  std::memcpy(rememberFormatName, name, length);
  rememberFormatName[length] = '\0';
}

SInt16 SendToBuilder(SInt32 msg, void* data) {
  return SendQORXInGroup(interId, 0, 1, msg, 0, data) != 0 ? 1 : 0;
}

// Secures `id` as the bound builder and binds it; a refused builder gives
// its hold back, so it can still be purged.
SInt16 SecureAndBind(SInt32 id) {
  if (!SecureQORX(id)) {
    ForgetBuilder();
    return 0;
  }
  // Set before binding, because `DoIMSBInitStuff` sends its messages to `interId`.
  interId = id;
  if (!DoIMSBInitStuff()) {
    // `interId` has been cleared by now, so the release goes by `id`.
    ReleaseQORX(id);
    return 0;
  }
  return 1;
}

}  // namespace

// The builder must accept 'BINT' before its procedures are asked for. `procs` goes in holding
// codes and comes back holding addresses in the same order, so the assignments at the end must
// follow `kBuilderSlotCodes` exactly: the casts keep the compiler from noticing a wrong index.
SInt16 DoIMSBInitStuff() {
  if (!SendToBuilder(kBuilderInit, nullptr)) {
    ForgetBuilder();
    return 0;
  }
  QORXArg procs[kBuilderSlotCount];
  for (SInt16 i = 0; i < kBuilderSlotCount; ++i) {
    // Packs four characters with the first in the highest byte, whatever the machine's byte order:
    // slot 1 starts at offset 4, and "BCNT" becomes 0x42434E54. Reading them as unsigned keeps a
    // sign from spreading into the other bytes.
    const auto* c = reinterpret_cast<const unsigned char*>(kBuilderSlotCodes + 4 * i);
    procs[i] = static_cast<QORXArg>(static_cast<SInt32>((UInt32{c[0]} << 24) | (UInt32{c[1]} << 16) |
                                                        (UInt32{c[2]} << 8) | UInt32{c[3]}));
  }
  // A failed binding may leave codes in the array: nothing of it is kept.
  if (!FillInFunctionList(interId, procs, kBuilderSlotCount)) {
    ForgetBuilder();
    return 0;
  }
  ActualBuildOneTrial = reinterpret_cast<BuildOneTrialProc>(procs[0]);
  CountTrials = reinterpret_cast<CountTrialsProc>(procs[1]);
  GetEventValue = reinterpret_cast<GetEventValueProc>(procs[2]);
  GetEventAttrib = reinterpret_cast<GetEventAttribProc>(procs[3]);
  GetEventAttribList = reinterpret_cast<GetEventAttribListProc>(procs[4]);
  GetAttribRefList = reinterpret_cast<GetAttribRefListProc>(procs[5]);
  ReferenceToSource = reinterpret_cast<ReferenceToSourceProc>(procs[6]);
  GetClosestEntryName = reinterpret_cast<GetClosestEntryNameProc>(procs[7]);
  DoneWithValues = reinterpret_cast<DoneWithValuesProc>(procs[8]);
  DoneWithInfoList = reinterpret_cast<DoneWithInfoListProc>(procs[9]);
  DoneWithRefList = reinterpret_cast<DoneWithRefListProc>(procs[10]);
  AppendValueList = reinterpret_cast<AppendValueListProc>(procs[11]);
  AppendInfoList = reinterpret_cast<AppendInfoListProc>(procs[12]);
  GetSourceForDefaults = reinterpret_cast<GetSourceForDefaultsProc>(procs[13]);
  MatchEventList = reinterpret_cast<MatchEventListProc>(procs[14]);
  return 1;
}

SInt16 InitIMSBuilder(SInt16 prepare, SInt16 mode) {
  EntryRef* entry = shellHooks.GetCurExpEntry(0);
  if (!entry) return 0;

  SInt32 id = kDefaultBuilderID;
  // Registration names are far shorter; the message shows what was given.
  char name[200];
  if (FormatToken(entry, name, sizeof name)) {
    RememberFormatName(name);
    // Loads by the full text in `name`, since `rememberFormatName` may hold a shortened one.
    id = LoadQORX(name, 0);
    if (!id) {
      std::snprintf(err_msg, sizeof err_msg, "Unknown trials builder: %s", name);
      MsgPrint(kHeader, 0, err_msg, NORMAL_OPTIONS, LogFP);
      return 0;
    }
  } else {
    RememberFormatName(kDefaultBuilder);
  }

  // `id` is not 0 here, so with no builder bound this test fails and the other branch loads one.
  // For the same builder still secured nothing is bound again; if it has lost its hold, it is
  // reloaded when necessary and then secured and bound anew.
  if (id == interId) {
    if (!IsQORXSecured(id)) {
      if (GetQORXError() == pe_not_loaded && !LoadQORX(nullptr, id)) {
        ForgetBuilder();
        return 0;
      }
      if (!SecureAndBind(id)) return 0;
    }
  } else {
    // The holders of the other builder carry over to this one.
    if (interId && IMSBInited) ReleaseQORX(interId);
    ForgetBuilder();
    if (!LoadQORX(nullptr, id) || !SecureAndBind(id)) return 0;
  }

  // Holders are counted here, while the registry's hold is taken once per binding. That is why a
  // single `ReleaseQORX` is enough when the last holder leaves.
  ++IMSBInited;
  if (!prepare) return 1;
  SInt16 runMode = mode;
  if (!SendToBuilder(kBuilderPrepare, &runMode)) {
    --IMSBInited;
    ReleaseQORX(interId);
    ForgetBuilder();
    return 0;
  }
  return 1;
}

// With two holders, the first of them prepared, its call takes the count from 2 to 1, sends 'BRES'
// and leaves the builder bound. The second call reaches 0, sends 'BDIN' and releases. An
// unprepared holder that is not the last only lowers the count.
SInt16 DeinitIMSBuilder(SInt16 did_prepare) {
  // A holder given back twice must not count the builder below zero.
  if (IMSBInited <= 0) {
    AssertFailure("IMSBInited", __LINE__, __FILE__);
    return 0;
  }
  --IMSBInited;
  if (IMSBInited > 0 && !did_prepare) return 1;
  if (!interId) {
    Report(7, "Cannot deinit: no builder loaded.");
    return 0;
  }
  if (did_prepare && !SendToBuilder(kBuilderReset, nullptr)) {
    ForgetBuilder();
    Report(7, "Builder reset call failed.");
    return 0;
  }
  if (IMSBInited > 0) return 1;
  SendToBuilder(kBuilderDeinit, nullptr);
  const SInt16 released = ReleaseQORX(interId);
  ForgetBuilder();
  if (!released) {
    Report(7, "Warning: There was an error unloading the trials builder.");
    return 0;
  }
  return 1;
}

void StartIMSBBuildSet() {
  if (!interId) {
    AssertFailure("interId", __LINE__, __FILE__);
    return;
  }
  SendToBuilder(kBuilderStartSet, nullptr);
}

void EndIMSBBuildSet() {
  if (!interId) {
    AssertFailure("interId", __LINE__, __FILE__);
    return;
  }
  SendToBuilder(kBuilderEndSet, nullptr);
}

// `*was` has to reach `DoneWithCall` unchanged: it decides whether the holder taken here is given
// back or an earlier binding is left as it was.
SInt16 SetUpForCall(SInt16* was) {
  *was = interId != 0 ? 1 : 0;
  // A load that failed took no holder, so there is none to give back.
  if (!*was && !InitIMSBuilder(0, 0)) return 0;
  if (!shellHooks.GetCurExpEntry(0)) {
    // Closed here because callers skip `DoneWithCall` when the answer is 0.
    DoneWithCall(*was);
    return 0;
  }
  return 1;
}

void DoneWithCall(SInt16 was) {
  if (!was) DeinitIMSBuilder(0);
}

void GetDescStrings(char* format, char* info, char* count, VersionMarker** vm) {
  char name[kFormatNameSize];
  // Settled before the bracket, so `format` is filled even when no builder can be loaded; `info`
  // and `count` are then empty strings.
  if (!FormatToken(ExperimentEntry(), name, sizeof name)) std::snprintf(name, sizeof name, "%s", rememberFormatName);
  std::strcpy(format, name);
  info[0] = 0;
  count[0] = 0;
  SInt16 was = 0;
  if (!SetUpForCall(&was)) return;
  // Has to match the number of arguments after the 0 in the call: `info`, `count` and `vm` make 3.
  g_sArgCount = 3;
  CallQORX(interId, kBuilderDescribe, 0, info, count, vm);
  DoneWithCall(was);
}

void SetScriptCount(SInt16 mode, SInt16 value) {
  SInt16 was = 0;
  if (!SetUpForCall(&was)) return;
  g_sArgCount = 2;
  // The builder gets the address of this function's own parameter, which is valid only during the
  // call.
  CallQORX(interId, mode ? kBuilderSetCountPractice : kBuilderSetCountRun, 0, &value, nullptr);
  DoneWithCall(was);
}

void GetScriptCount(SInt16 mode, SInt16* value, VersionMarker** vm) {
  SInt16 was = 0;
  if (!SetUpForCall(&was)) return;
  g_sArgCount = 2;
  CallQORX(interId, mode ? kBuilderScriptCountPractice : kBuilderScriptCountRun, 0, value, vm);
  DoneWithCall(was);
}

SInt16 CheckScriptReferences() {
  // Starts at 1, so a builder that ignores the message leaves the references counted as valid.
  SInt16 ok = 1;
  SInt16 was = 0;
  if (!SetUpForCall(&was)) return 0;
  g_sArgCount = 1;
  CallQORX(interId, kBuilderCheckRefs, 0, &ok);
  DoneWithCall(was);
  return ok;
}

void WriteIMSBCheckData(infstr inf) {
  if (!interId) {
    AssertFailure("interId", __LINE__, __FILE__);
    return;
  }
  g_sArgCount = 1;
  CallQORX(interId, kBuilderCheckData, 0, inf);
}

EntryRef* ExperimentEntry() { return shellHooks.GetCurExpEntry(-1); }
