// The records of the extension registry and of its message protocol: the
// registry record, the registration-table row, the message-table row, the
// error codes and the parameter blocks of the common messages.
//
// Every module has one main entry `QORXMain`. A message-table procedure is
// stored as a plain `QORXProc` and called in one of two fixed forms: the
// block form `QORXBlockProc`, or the direct form with one to four
// pointer-sized arguments (`QORXDirectProc1` .. `QORXDirectProc4`); a
// module defines each procedure with the exact type it is called with.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

// A direct-call argument: wide enough for the pointers that builders and
// devices pass through it.
using QORXArg = intptr_t;

// main(msg, dataSpecifier, data, ID): nonzero when the message was handled.
using QORXMain = SInt16 (*)(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
// A table procedure as stored; cast to the form it is called in.
using QORXProc = void (*)();
// Block form: (dataSpecifier, data, ID); the result is ignored.
using QORXBlockProc = SInt16 (*)(SInt16 dataSpecifier, void* data, SInt32 ID);
// Direct form: the first one to four arguments of the argument block.
using QORXDirectProc1 = QORXArg (*)(QORXArg);
using QORXDirectProc2 = QORXArg (*)(QORXArg, QORXArg);
using QORXDirectProc3 = QORXArg (*)(QORXArg, QORXArg, QORXArg);
using QORXDirectProc4 = QORXArg (*)(QORXArg, QORXArg, QORXArg, QORXArg);

// One message-table row; a table ends with a row whose code is 0.
struct CodeFuncPair {
  SInt32 msgCode;
  QORXProc Func;
};

// One row of a built-in registration table; a table ends with a null name.
struct QORXTestingEntry {
  const char* name;  // the registration string
  QORXMain proc;
};

// Where a registration came from.
enum : SInt16 {
  TEST_TABLE = 1,
  PERM_TABLE = 2,
  RSRC = 3,
};

// The registry's error codes, read with `GetQORXError`.
enum : SInt16 {
  pe_no_error = 0,
  pe_not_loaded = 1,
  pe_unknown = 2,
  pe_bad_message = 3,
  pe_init_fail = 4,
  pe_deinit_fail = 5,
  pe_memory_err = 6,
  pe_not_secured = 7,
  pe_wrong_group = 8,
  pe_frag_err = 9,
};

constexpr SInt16 kQORXNameSize = 32;  // 31 characters and the terminator

// One registry record per alternative of a registration string. All
// records of one registration share `source` and `srcID`, which name the
// module's code.
struct QORX {
  char name[kQORXNameSize];
  SInt32 ID;
  // Table module: the address of its row's `proc`. Resource module: the
  // detached data of its registration resource, null while not loaded.
  LogicalAddress code;
  SInt16 source;
  SInt32 srcID;    // row index, or (resource file << 16) | resource ID
  SInt16 secured;  // -1 not loaded, 0 purgeable, n > 0 secured n times
  SInt32* groups;  // zero-ended group codes, or null
  CodeFuncPair* funcs;
  QORXMain main;
  LogicalAddress connID;  // no foreign code is ever loaded: always null
};

// Broadcast targets.
constexpr SInt32 kQORXFirstTaker = 0x3F3F3F3F;  // '????': the first module that answers
constexpr SInt32 kQORXEveryTaker = '****';   // every module of the group

// Messages of the registry's own protocol.
enum : SInt32 {
  kQORXInit = 'INIT',
  kQORXFunc = 'FUNC',
  kQORXDeinit = 'DINI',
  kQORXStringMessage = 'SMSG',
  kQORXParseParams = 'PGPP',
  kQORXDialogCode = 'DCOD',
};

// 'INIT': carries no meaning; no module reads it.
struct InitializeStruct {
  SInt32* tables;
  SInt32 a4;
};

// 'SMSG': the module sets `msgCode` when it handles `string`.
struct GetMsgCodeStruct {
  char* string;
  SInt32 msgCode;  // 0 on entry
};
// The registry's own name for the same block.
using StringMsgData = GetMsgCodeStruct;

// 'PGPP': parsing an action's parameters while a trial is prepared.
struct GetQORXActionParamParams {
  SInt32 proc;     // the action's message code, as given at 'SMSG'
  SInt16* paramc;  // number of parameters; the module may change it
  SInt16* params;  // indexes of the parameter strings
  Ptr* return_params;  // the parsed parameters, in the compiled-experiment zone
  SInt16 trial;
  SInt16 event;
};

// What an action procedure of a module receives when the action runs.
struct QORXActionParams {
  SInt16 paramc;
  Ptr* params;
  SInt16 eventRef;
  SInt16 putUpByEvent;
  SInt16 trial;
};

// How the compiled experiment names an action of a module.
struct QORXprocSpec {
  SInt32 type;  // the module ID
  SInt32 messageCode;
};
