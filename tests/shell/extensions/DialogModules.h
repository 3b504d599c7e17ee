// Attribute-editor modules for tests: each name given becomes a module of
// its own in the registry's testing table, and answers the dialog runner's
// 'DCOD' (or the code of a saved message) by calling the test's procedure.
// So the runner loads, asks and sends to them as to any installed editor.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/extensions/DCODParams.h"
#include "runtime/extensions/ExtensionGlobals.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "runtime/extensions/QORX.h"
#include "script/model/ZYMxConfigStructure.h"

namespace dialog_modules {

// Answers one call: the entry, the module's name and the message text
// ("" for none); the result is what the editor leaves in `returnValue`.
using DialogProc = SInt16 (*)(EntryRef* entry, const char* name, const char* message);

struct DialogCall {
  EntryRef* entry;
  std::string module;
  std::string message;
};

struct State {
  struct Module {
    SInt32 id;
    std::string name;
  };
  std::vector<Module> modules;
  std::vector<DialogCall> calls;
  DialogProc proc = nullptr;
  int made = 0;  // new IDs are never reused, even after the registry is reset
};
inline State& Modules() {
  static State state;
  return state;
}

inline SInt16 DialogModuleMain(SInt32 msg, SInt16, void* data, SInt32 ID) {
  const State::Module* module = nullptr;
  for (const State::Module& m : Modules().modules)
    if (m.id == ID) module = &m;
  if (!module) return 0;
  if (msg == kQORXInit) {
    InitAllTables(data);
    return 1;
  }
  if (msg == kQORXDeinit) return 1;
  if (msg == kQORXStringMessage) {
    SaveMessageAndMakeCode(static_cast<GetMsgCodeStruct*>(data), ID);
    return 1;
  }
  char message[256] = "";
  if (msg != kQORXDialogCode && !LoadMessageString(msg, ID, message)) return 0;
  auto* params = static_cast<DCODParams*>(data);
  const std::string name = module->name;  // the procedure may register more
  Modules().calls.push_back({params->entry, name, message});
  params->returnValue = Modules().proc ? Modules().proc(params->entry, name.c_str(), message) : SInt16{0};
  return 1;
}

// Makes the modules `names` (no "/" or "(" in them) answer with `proc`,
// building the registry first when it is not built. A name the registry
// knows already keeps its ID, so the test's row only comes first.
inline void UseDialogModules(std::initializer_list<const char*> names, DialogProc proc) {
  State& state = Modules();
  state.proc = proc;
  if (!Extensions) ReadAvailableQorExtensions();
  for (const char* name : names) {
    SInt32 id = QORXNameToID(name);
    if (!id) {
      const int n = state.made++;
      const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
      id = ('d' << 24) | ('m' << 16) | (digits[n / 36 % 36] << 8) | digits[n % 36];
    }
    state.modules.push_back({id, name});
    const char idText[5] = {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                            static_cast<char>(id), 0};
    qorx_test::AddTestingQORX((std::string(name) + "(" + idText + ")").c_str(), DialogModuleMain);
  }
}

// The calls the modules answered, oldest first.
inline const std::vector<DialogCall>& DialogModuleCalls() { return Modules().calls; }

// Forgets the calls and the procedure: the modules stay registered (until
// `qorx_test::ResetQORXs`) and answer 0, cancelled.
inline void ForgetDialogModules() {
  State& state = Modules();
  state.calls.clear();
  state.proc = nullptr;
}

}  // namespace dialog_modules
