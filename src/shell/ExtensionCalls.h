// The shell's two calls that the script engine makes outward: running the
// dialog attached to an entry (`RunDialog`) and letting an extension compute
// an entry's values (`CallExtResult`).
//
// Early form: the dialog runner and the extension registry are not there
// yet. `RunDialog` picks the module and message as the shell will, records
// the call and hands it to an installable runner; `CallExtResult` finds
// modules only in an in-process registry that tests fill with procedures,
// binds (name, message) pairs once and records every call.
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

// ---- The stand-ins for the runner and the registry -------------------------

// Runs the module `name` on the entry with the message (empty for none).
using DialogRunnerProc = SInt16 (*)(EntryRef* entry, const char* name, const char* message);
// Installs the runner `RunDialog` hands its calls to; null restores the
// default, which answers 1 (the dialog ran and was accepted).
void SetDialogRunner(DialogRunnerProc proc);

struct DialogCall {
  EntryRef* entry;
  std::string module;
  std::string message;
};
// The calls `RunDialog` passed on, oldest first.
const std::vector<DialogCall>& RecordedDialogCalls();

// An extension's handler for one message code.
using ExtResultProc = SInt16 (*)(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source,
                                 SInt32 reserved);
// One row of a module's message table: message name to code.
struct ExtMessage {
  const char* name;
  SInt32 code;
};
// One row of a module's function table: code to handler.
struct ExtFunction {
  SInt32 code;
  ExtResultProc proc;
};
// A module's main entry: called with the code when its function table has
// no handler for it.
using ExtMainProc = SInt16 (*)(SInt32 code, TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source);
// Registers module `name` (replacing one of the same name) with its message
// and function tables and its main entry (may be null); the tables are
// copied.
void RegisterExtension(const char* name, const std::vector<ExtMessage>& messages,
                       const std::vector<ExtFunction>& functions, ExtMainProc main = nullptr);
// Registers module `name` answering only 'XRES' with `proc`.
void RegisterXRESExtension(const char* name, ExtResultProc proc);

struct ExtResultCall {
  std::string name;
  std::string message;  // empty for none
  SInt32 code;          // 0 when the call failed before a code was bound
  SInt16 count;         // argument count on entry
  EntryRef* source;
  SInt16 result;
};
// Every `CallExtResult`, oldest first, failed ones included.
const std::vector<ExtResultCall>& RecordedExtResultCalls();
// Number of (name, message) bindings made so far and still cached.
size_t ExtResultBindingCount();

// Forgets the records, the bindings, the registered modules and the runner.
void ResetExtensionCalls();
