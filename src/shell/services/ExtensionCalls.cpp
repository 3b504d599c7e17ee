// The shell's dialog and extension-result calls of the script engine: the
// entry's dialog handed to the runner, and the extension results bound
// through the extension registry.
#include "shell/services/ExtensionCalls.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/extensions/ExtensionGlobals.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "script/read/EntryRefs.h"
#include "script/values/AttribLocation.h"
#include "shell/services/DialogRunner.h"
#include "shell/startup/ShellGlobals.h"

namespace {

constexpr SInt32 kNameBufferSize = 256;  // 255 characters and the terminator
// Bounds both `dialogCalls` and `extCalls`: once either holds 256 entries, its oldest is erased
// before the next is added, so call 257 pushes out call 1.
constexpr size_t kKeptCalls = 256;
constexpr SInt16 kPurgePassesKept = 15;

std::vector<DialogCall> dialogCalls;

// A bound (module, message) pair; its module stays secured while it lasts.
struct ExtResultRec {
  // Cut to 49 characters. The lookup compares `fullName` instead, so this copy never decides a
  // match.
  char name[50];
  char msg[256];  // empty when none was given
  // Each binding secures this module once and releases it once, when it is purged or reset. Two
  // messages bound to one module therefore secure it twice.
  SInt32 id;
  ExtResultProc func;
  // Set to 0 by each call through the binding and raised by one on every purge pass.
  SInt16 eventLoopsSinceCall;
  SInt32 code;
  std::string fullName;  // `name` is cut; two modules alike in their first 49 characters are still two
};
// Adding a binding can reallocate this vector, so a pointer from `FindExtResult` holds only until
// the next insertion or erasure.
std::vector<ExtResultRec> ExtResults;
std::vector<ExtResultCall> extCalls;

// Both texts equal ignoring case: the whole module name, the message as the
// (bounded) record holds it.
ExtResultRec* FindExtResult(const char* name, const char* msg) {
  // The key is cut exactly as the record's copy was. With a 300-character message the record holds
  // the first 255, so comparing the uncut text would never match, and every call would bind and
  // secure the module again.
  char keyMsg[256];
  nstrcpy(keyMsg, msg, sizeof keyMsg);
  for (ExtResultRec& r : ExtResults)
    if (stricmp_2(r.fullName.c_str(), name) == 0 && stricmp_2(r.msg, keyMsg) == 0) return &r;
  return nullptr;
}

// The first value of the attribute `keyword` of `entry` when that attribute
// is present and has one, copied into `out`; 0 otherwise.
bool FirstValueOf(EntryRef* entry, const char* keyword, char* out) {
  // `out` is written only on success, so `RunDialog` can try several keywords in turn on one
  // buffer.
  if (!keyword || !*keyword || !LocateAttrib(entry, keyword)) return false;
  const char* tok = GetAttribTok(entry, keyword, 0);
  if (!tok) return false;
  nstrcpy(out, tok, kNameBufferSize);
  return true;
}

// The format receives the module name first and the message second, so a fallback needs two string
// fields in that order. The constant 0 lets callers report and fail in one return statement.
SInt16 ReportExt(short slot, const char* fallback, const char* name, const char* message) {
  char text[512];
  std::snprintf(text, sizeof text, ConstantString(ZYM_SHELL_MESSAGES, slot, fallback), name, message);
  MsgPrint(ConstantString(ZYM_SHELL_MESSAGES, __sgm_dial, "Dialog Error"), 0, text, 0, LogFP);
  return 0;
}

// Must follow the failed `LoadQORX` directly, because the wording depends on the error the
// registry still holds: `pe_unknown` reads as a module that can't be found, and any other error is
// shown by number.
SInt16 ReportLoadFailure(const char* name) {
  char text[512];
  if (GetQORXError() == pe_unknown) {
    std::snprintf(text, sizeof text,
                  ConstantString(ZYM_SHELL_MESSAGES, __sgm_dcod, "The dialog module \"%.100s\" can't be found."),
                  name);
  } else {
    std::snprintf(text, sizeof text,
                  ConstantString(ZYM_SHELL_MESSAGES, __sgm_dcode, "Error %d loading the dialog module \"%.100s\"."),
                  static_cast<int>(GetQORXError()), name);
  }
  MsgPrint(ConstantString(ZYM_SHELL_MESSAGES, __sgm_dial, "Dialog Error"), 0, text, 0, LogFP);
  return 0;
}

SInt16 UnknownMessage(const char* name, const char* msg) {
  return ReportExt(__sgm_xresc, "The module \"%.100s\" doesn't know the result message \"%.100s\".", name, msg);
}

// Keeps the record of one call when the call returns, so a result computed
// inside it is recorded first.
struct CallRecord {
  ExtResultCall call;
  // Runs on every way out of `CallExtResult`, so early failures are recorded too. If A's procedure
  // calls B, B's record is stored before A's.
  ~CallRecord() {
    if (extCalls.size() >= kKeptCalls) extCalls.erase(extCalls.begin());
    extCalls.push_back(call);
  }
};

// Modules that tests register: each answers 'XRES' with its procedure.
struct XRESModule {
  SInt32 id;
  ExtResultProc proc;
  CodeFuncPair* table;
};
std::vector<XRESModule> xresModules;

// One main serves all registered test modules, so the ID it is handed selects the record. An
// unknown ID or message answers 0.
SInt16 XRESModuleMain(SInt32 msg, SInt16, void* data, SInt32 ID) {
  XRESModule* module = nullptr;
  for (XRESModule& m : xresModules)
    if (m.id == ID) module = &m;
  if (!module) return 0;
  switch (msg) {
    case kQORXInit:
      // The table is made at init, handed out on `kQORXFunc` and freed at deinit. A null table
      // makes init answer 0.
      module->table = CreateFunctionTable(nullptr, 'XRES', module->proc, 0);
      return module->table ? 1 : 0;
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(data) = module->table;
      return 1;
    case kQORXDeinit:
      Free(module->table);
      module->table = nullptr;
      return 1;
    default:
      return 0;
  }
}

}  // namespace

SInt16 RunDialog(EntryRef* Entry, const char* protocal) {
  if (!Entry || !ValidRef(Entry)) {
    MsgPrint(ConstantString(ZYM_SHELL_KEYWORDS, __sgc_me, "Menus"), 0,
             ConstantString(ZYM_SHELL_MESSAGES, __sgm_mig, "The entry is no longer valid."), 0, LogFP);
    return 0;
  }
  char module[kNameBufferSize];
  char message[kNameBufferSize];
  // The attempts stop at the first keyword that yields a value. An attribute that is present but
  // has no value counts as absent, and the search moves on to the next keyword.
  if (!FirstValueOf(Entry, protocal, module) &&
      !FirstValueOf(Entry, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_dial, "Dialog"), module) &&
      !FirstValueOf(Entry, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_dcod, "Editor"), module) &&
      !FirstValueOf(Entry, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_fn, "Function"), module))
    nstrcpy(module, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_std, "Standard"), kNameBufferSize);
  if (!FirstValueOf(Entry, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_dm, "DialogMessage"), message))
    message[0] = 0;
  if (dialogCalls.size() >= kKeptCalls) dialogCalls.erase(dialogCalls.begin());
  // Recorded before the dialog runs, so a dialog started from inside another one appears after it,
  // the reverse of the order in `extCalls`.
  dialogCalls.push_back({Entry, module, message});
  return RunDCODCommand(Entry, module, message);
}

SInt16 CallExtResult(const char* name, const char* msg, SInt32 defaultMsgCode, TokenValue** toks,
                     SInt16* count, SInt16* free, EntryRef* source) {
  const char* msgText = msg ? msg : "";
  // Built before the argument check, so a call with null `toks`, `count` or `free` still leaves a
  // record, with result 0 and a count of 0 when `count` is null.
  CallRecord record{{name ? name : "", msgText, 0, count ? *count : SInt16(0), source, 0}};
  if (!toks || !count || !free) return 0;
  if (!name) name = "";

  ExtResultRec* rec = FindExtResult(name, msgText);
  if (!rec) {
    const SInt32 id = LoadQORX(name, 0);
    if (!id) return ReportLoadFailure(name);
    SInt32 code = defaultMsgCode;
    // Only a non-null message is looked up in the module; with a null one `defaultMsgCode` stands.
    if (msg && !GetQORXInGroupMessageCode(id, 0, msg, &code)) return UnknownMessage(name, msg);
    // The code's top byte must be 'X', as in 'XRES'. This is checked before anything is bound or
    // called.
    if (((static_cast<UInt32>(code) >> 24) & 0xFF) != 'X')
      return ReportExt(__sgm_xrescon,
                       "The module \"%.100s\" answers the result message \"%.100s\" with no result code.", name,
                       msgText);
    // Used in both directions: it goes in holding the code and comes back holding the procedure's
    // address, or zero when there is none.
    QORXArg slot = code;
    if (!FillInFunctionList(id, &slot, 1) || !slot) {
      // Without a procedure for the code the main answers, every time.
      record.call.code = code;
      // Counts the four arguments after the third one of `CallQORX` (`toks`, `count`, `free`,
      // `source`). It goes back to 0 straight after the call. No binding is made on this path, so
      // the next call loads and asks again.
      g_sArgCount = 4;
      const bool answered = CallQORX(id, code, 0, toks, count, free, source) != 0;
      g_sArgCount = 0;
      if (!answered) return UnknownMessage(name, msgText);
      record.call.result = 1;
      return 1;
    }
    ExtResultRec bound{};
    nstrcpy(bound.name, name, sizeof bound.name);
    bound.fullName = name;
    nstrcpy(bound.msg, msgText, sizeof bound.msg);
    bound.id = id;
    bound.func = reinterpret_cast<ExtResultProc>(slot);
    bound.code = code;
    // Keeps the module secured for as long as `func` points into it; `PurgeExtResults` and
    // `ResetExtensionCalls` do the matching release.
    SecureQORX(id);
    ExtResults.push_back(bound);
    rec = &ExtResults.back();
  }
  // All use of `rec` ends before the procedure is called, because a nested call may move the
  // vector's storage and leave the pointer dangling.
  rec->eventLoopsSinceCall = 0;
  record.call.code = rec->code;
  // The procedure may compute further results and so add bindings.
  const ExtResultProc func = rec->func;
  const SInt16 result = func(toks, count, free, source, 0);
  record.call.result = result;
  return result;
}

void PurgeExtResults() {
  for (size_t i = 0; i < ExtResults.size();) {
    // The age is compared before it is raised. After a call sets it to 0, passes 1 to 16 see 0 to
    // 15 and keep the binding; pass 17 sees 16 and drops it.
    if (ExtResults[i].eventLoopsSinceCall++ > kPurgePassesKept) {
      ReleaseQORX(ExtResults[i].id);
      // `i` stays put here, because the next binding moves into the erased place.
      ExtResults.erase(ExtResults.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

const std::vector<DialogCall>& RecordedDialogCalls() { return dialogCalls; }

void RegisterXRESExtension(const char* name, ExtResultProc proc) {
  const auto n = static_cast<SInt32>(xresModules.size());
  // Packs 'x', 'r' and two decimal digits of `n`, so `n` = 12 gives 'xr12'. It must agree with
  // `idText` below, since the registration carries the text while `XRESModuleMain` compares the
  // number. Two digits tell a hundred modules apart.
  const SInt32 id = ('x' << 24) | ('r' << 16) | (('0' + n / 10 % 10) << 8) | ('0' + n % 10);
  xresModules.push_back({id, proc, nullptr});
  char idText[5] = {'x', 'r', static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10), 0};
  const std::string registration = std::string(name) + "(" + idText + ":XRES)";
  qorx_test::AddTestingQORX(registration.c_str(), XRESModuleMain);
  if (!Extensions) ReadAvailableQorExtensions();
}

const std::vector<ExtResultCall>& RecordedExtResultCalls() { return extCalls; }

size_t ExtResultBindingCount() { return ExtResults.size(); }

void ResetExtensionCalls() {
  dialogCalls.clear();
  // Bindings are released while the registry still knows their modules. `xresModules` is cleared
  // last, so a deinit message sent during the reset can still find its record and free its table.
  for (const ExtResultRec& r : ExtResults) ReleaseQORX(r.id);
  ExtResults.clear();
  extCalls.clear();
  qorx_test::ResetQORXs();
  xresModules.clear();
}
