// The shell's two calls that the script engine makes outward: running the
// dialog attached to an entry (`RunDialog`) and letting an extension compute
// an entry's values (`CallExtResult`).
//
// `CallExtResult` reaches modules through the extension registry: the first
// call for a (name, message) pair loads the module, asks it for the
// message's code and binds the code to the module's procedure, which is
// then called directly while the binding lasts; the module stays secured
// meanwhile. `PurgeExtResults` drops bindings that go unused.
//
// `RunDialog` picks the module and message and hands the call to the
// dialog runner (DialogRunner.h), which loads the module and sends it.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/model/ZYMxConfigStructure.h"

// Runs the dialog of `Entry`: the module named by its attribute `protocal`
// (when given and present), else by the dialog keyword attributes, else the
// standard one. An invalid entry is reported; the result is then 0.
SInt16 RunDialog(EntryRef* Entry, const char* protocal);

// Lets module `name` compute values from and into `*toks`/`*count`/`*free`
// (in-out; `*free` nonzero when the caller must release the array with
// `FreeToks`). `msg` names the module's message, or null for
// `defaultMsgCode`. Failures are reported; the result is then 0 and the
// values are left as they were.
SInt16 CallExtResult(const char* name, const char* msg, SInt32 defaultMsgCode, TokenValue** toks,
                     SInt16* count, SInt16* free, EntryRef* source);

// A module's procedure for an extension-result code.
using ExtResultProc = SInt16 (*)(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source,
                                 SInt32 reserved);

// Ages the bindings: one not called for more than 15 passes is dropped and
// its module released. The shell's memory check calls it.
void PurgeExtResults();

// ---- For tests ----------------------------------------------------------------

struct DialogCall {
  EntryRef* entry;
  std::string module;
  std::string message;
};
// The calls `RunDialog` passed on, oldest first.
const std::vector<DialogCall>& RecordedDialogCalls();

// Registers, through the registry's testing table, a module `name` (no
// "/" or "(" in it) answering only 'XRES' with `proc`, and builds the
// registry when it is not built yet.
void RegisterXRESExtension(const char* name, ExtResultProc proc);

struct ExtResultCall {
  std::string name;
  std::string message;  // empty for none
  SInt32 code;          // 0 when the call failed before a code was bound
  SInt16 count;         // argument count on entry
  EntryRef* source;
  SInt16 result;
};
// The latest `CallExtResult`s (at most 256), oldest first, failed ones
// included.
const std::vector<ExtResultCall>& RecordedExtResultCalls();
// Number of (name, message) bindings made so far and still cached.
size_t ExtResultBindingCount();

// Forgets the records, the bindings and the whole extension registry with
// the modules tests registered.
void ResetExtensionCalls();
