// The shell's dialog and extension-result calls of the script engine, in
// their early form: a recorded runner and an in-process extension registry.
#include "shell/ExtensionCalls.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "script/read/EntryRefs.h"
#include "script/values/AttribLocation.h"
#include "shell/ShellGlobals.h"

namespace {

// Picks a dialog module and message from an entry's attributes for an installed runner, and lets a
// registered module's procedure work on an array of token values. An extension call is first
// recorded, then resolved from message name to code and from code to handler. A pair that resolves
// to a handler is kept in ExtResults, so the next call with that pair skips the registry. Records,
// registry, bindings and runner are file-wide state that lasts until ResetExtensionCalls.
constexpr SInt32 kNameBufferSize = 256;  // 255 characters and the terminator

std::vector<DialogCall> dialogCalls;
DialogRunnerProc dialogRunner = nullptr;

// A message is resolved in two steps: `messages` turns its name into a code, and `functions` turns
// the code into a procedure.
struct ExtModule {
  std::string name;
  std::vector<std::pair<std::string, SInt32>> messages;
  std::vector<ExtFunction> functions;
  ExtMainProc main;
};
std::vector<ExtModule> modules;

// A bound (name, message) pair, as the shell keeps them between calls.
struct ExtResultRec {
  // Kept as the caller spelled it and compared with ==, while the registry is searched through
  // stricmp_2; two spellings of one module can therefore have a binding each.
  std::string name;
  std::string message;
  SInt32 code;
  ExtResultProc handler;
};
std::vector<ExtResultRec> ExtResults;
std::vector<ExtResultCall> extCalls;

// The first value of the attribute `keyword` of `entry` when that attribute
// is present and has one, copied into `out`; 0 otherwise.
bool FirstValueOf(EntryRef* entry, const char* keyword, char* out) {
  // A null or empty keyword is refused before LocateAttrib is asked; RunDialog relies on this when
  // `protocal` is null. `out` is left alone on failure and must hold kNameBufferSize bytes.
  if (!keyword || !*keyword || !LocateAttrib(entry, keyword)) return false;
  const char* tok = GetAttribTok(entry, keyword, 0);
  if (!tok) return false;
  nstrcpy(out, tok, kNameBufferSize);
  return true;
}

// Modules are found by name in the registry only: a name is never taken as
// a path, so a script cannot make the program load a file of its choosing.
ExtModule* FindModule(const char* name) {
  // The result points into the vector, so it must not be kept across a registration, which may
  // move the modules.
  for (ExtModule& m : modules)
    if (stricmp_2(m.name.c_str(), name) == 0) return &m;
  return nullptr;
}

// Reports a failure and answers 0, so that CallExtResult can return it directly. The text for
// `slot` is used as a format and must take two strings, the module first and the message second.
SInt16 ReportExt(short slot, const char* fallback, const char* name, const char* message) {
  char text[512];
  std::snprintf(text, sizeof text, ConstantString(ZYM_SHELL_MESSAGES, slot, fallback), name, message);
  MsgPrint(ConstantString(ZYM_SHELL_MESSAGES, __sgm_dial, "Dialog Error"), 0, text, 0, LogFP);
  return 0;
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
  // The chain stops at the first keyword that has a value. With a null `protocal` and an entry
  // that has both Editor and Function, Editor's value is the module.
  if (!FirstValueOf(Entry, protocal, module) &&
      !FirstValueOf(Entry, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_dial, "Dialog"), module) &&
      !FirstValueOf(Entry, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_dcod, "Editor"), module) &&
      !FirstValueOf(Entry, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_fn, "Function"), module))
    nstrcpy(module, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_std, "Standard"), kNameBufferSize);
  if (!FirstValueOf(Entry, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_dm, "DialogMessage"), message))
    message[0] = 0;
  // The record copies both names, because the buffers end with this call; a runner that wants to
  // keep them must copy them too.
  dialogCalls.push_back({Entry, module, message});
  return dialogRunner ? dialogRunner(Entry, module, message) : 1;
}

SInt16 CallExtResult(const char* name, const char* msg, SInt32 defaultMsgCode, TokenValue** toks,
                     SInt16* count, SInt16* free, EntryRef* source) {
  const char* msgText = msg ? msg : "";
  // Recorded before any check, so a call that fails early still leaves a record, with code and
  // result 0.
  extCalls.push_back({name ? name : "", msgText, 0, count ? *count : SInt16(0), source, 0});
  if (!toks || !count || !free) return 0;
  if (!name) name = "";

  // A bound pair is used as it stands: neither the message table nor `defaultMsgCode` is consulted
  // again. Null and empty messages share the key "".
  ExtResultRec* rec = nullptr;
  for (ExtResultRec& r : ExtResults)
    if (r.name == name && r.message == msgText) rec = &r;
  if (!rec) {
    ExtModule* module = FindModule(name);
    if (!module) {
      char text[512];
      std::snprintf(text, sizeof text,
                    ConstantString(ZYM_SHELL_MESSAGES, __sgm_dcod, "The dialog module \"%.100s\" can't be found."),
                    name);
      MsgPrint(ConstantString(ZYM_SHELL_MESSAGES, __sgm_dial, "Dialog Error"), 0, text, 0, LogFP);
      return 0;
    }
    SInt32 code = defaultMsgCode;
    if (msg) {
      const std::pair<std::string, SInt32>* found = nullptr;
      // The search runs to the end, so of two rows with the same name the later one counts.
      for (const auto& m : module->messages)
        if (stricmp_2(m.first.c_str(), msg) == 0) found = &m;
      if (!found)
        return ReportExt(__sgm_xresc, "The module \"%.100s\" doesn't know the result message \"%.100s\".",
                         name, msg);
      code = found->second;
    }
    // The code's top byte must be 'X'. For 'XRES', 0x58524553, the shift leaves 0x58, which
    // passes; the mask removes the sign bits that shifting a negative code brings in.
    if (((code >> 24) & 0xFF) != 'X')
      return ReportExt(__sgm_xrescon,
                       "The module \"%.100s\" answers the result message \"%.100s\" with no result code.", name,
                       msgText);
    ExtResultProc handler = nullptr;
    for (const ExtFunction& f : module->functions)
      if (f.code == code) handler = f.proc;
    if (!handler) {
      // Without a bound handler the module's main entry answers, unbound.
      if (!module->main)
        return ReportExt(__sgm_xresc, "The module \"%.100s\" doesn't know the result message \"%.100s\".", name,
                         msgText);
      extCalls.back().code = code;
      SInt16 result = module->main(code, toks, count, free, source);
      extCalls.back().result = result;
      return result;
    }
    ExtResults.push_back({name, msgText, code, handler});
    // Taken after the insertion, which may move the whole vector.
    rec = &ExtResults.back();
  }
  extCalls.back().code = rec->code;
  SInt16 result = rec->handler(toks, count, free, source, 0);
  extCalls.back().result = result;
  return result;
}

void SetDialogRunner(DialogRunnerProc proc) { dialogRunner = proc; }

const std::vector<DialogCall>& RecordedDialogCalls() { return dialogCalls; }

// The new module is built completely before the registry is touched. Message names become owned
// strings, so the caller's texts need not outlive the call.
void RegisterExtension(const char* name, const std::vector<ExtMessage>& messages,
                       const std::vector<ExtFunction>& functions, ExtMainProc main) {
  ExtModule module;
  module.main = main;
  module.name = name;
  for (const ExtMessage& m : messages) module.messages.emplace_back(m.name, m.code);
  module.functions = functions;
  // Bindings to a replaced module would call its old handlers.
  std::erase_if(ExtResults, [&](const ExtResultRec& r) { return stricmp_2(r.name.c_str(), name) == 0; });
  for (ExtModule& m : modules)
    if (stricmp_2(m.name.c_str(), name) == 0) {
      m = std::move(module);
      return;
    }
  modules.push_back(std::move(module));
}

// The message table is empty, so a message name finds nothing here; `proc` is reached with a null
// `msg` and 'XRES' as the default code.
void RegisterXRESExtension(const char* name, ExtResultProc proc) {
  RegisterExtension(name, {}, {{'XRES', proc}});
}

const std::vector<ExtResultCall>& RecordedExtResultCalls() { return extCalls; }

size_t ExtResultBindingCount() { return ExtResults.size(); }

void ResetExtensionCalls() {
  dialogCalls.clear();
  dialogRunner = nullptr;
  modules.clear();
  ExtResults.clear();
  extCalls.clear();
}
