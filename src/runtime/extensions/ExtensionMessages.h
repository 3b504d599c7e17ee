// The message protocol of the extension modules: delivering a message to
// one module or to the broadcast targets '????' (the first module that
// answers) and '****' (every module of the group), direct calls with
// argument lists, binding a module's procedures into a caller's slots,
// building message tables at run time, and the saved message strings that
// turn free-form names into codes.
//
// A message is offered to every row of the module's message table with
// its code, in table order; the main entry gets it only when no row with a
// procedure has that code. So a table procedure takes a message away from
// the main and cannot decline it.
#pragma once

#include <type_traits>

#include "platform/base/Types.h"
#include "runtime/extensions/QORX.h"

// Decides after an answer whether a '????' search goes on.
using QORXKeepLookingProc = SInt16 (*)(void* data);

// Delivers `msg` to the module `ID` or to a broadcast target, restricted
// to `group` when it is nonzero. With `mustBeLoaded` nothing is loaded.
// The ID of the module that answered, 0 when none did.
SInt32 SendQORXInGroup(SInt32 ID, SInt32 group, SInt16 mustBeLoaded, SInt32 msg, SInt16 dataSpecifier,
                       void* data);
// The general send behind the others; `size` and `passDirect` serve
// direct calls.
SInt32 SendSizedDataToQORXInGroup(SInt32 ID, SInt32 group, SInt16 mustBeLoaded, QORXKeepLookingProc keepLooking,
                                  SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 size, SInt16 passDirect);

// Asks with 'SMSG' which module handles `name`: its ID with the code in
// `*code`, or 0. A broadcast asks loaded modules first, then loads the
// others in turn until one gives a nonzero code.
SInt32 GetQORXInGroupMessageCode(SInt32 ID, SInt32 group, const char* name, SInt32* code);

// Loads the module when needed and replaces each of the `count` codes in
// `msgCodes` by its procedure for that code (0 when it has none); nonzero
// when all were found.
SInt16 FillInFunctionList(SInt32 ID, QORXArg* msgCodes, SInt16 count);

// Saved message strings: a code for `params->string` and module `id`,
// made once and then reused, stored in `params->msgCode` (left 0 when
// memory fails).
void SaveMessageAndMakeCode(GetMsgCodeStruct* params, SInt32 id);
// Copies the string saved under `msg` for module `id` into `buffer` (256
// bytes); 0 when there is none.
SInt16 LoadMessageString(SInt32 msg, SInt32 id, char* buffer);
// Codes of saved strings: 'Sm' and the string's index.
constexpr SInt32 kSavedMessageBase = 0x536D0000;

// Resident modules call it first on 'INIT'; there is nothing to set up.
void InitAllTables(void* data);

// One record of `QORXmessages`.
struct SavedMessageRec {
  char string[256];
  SInt32 msgCode;
  SInt32 id;
};

// ---- Direct calls -------------------------------------------------------------

// One direct-call or table argument: a pointer (procedures included) or
// an integer.
template <typename T>
QORXArg ToQORXArg(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<QORXArg>(value);
  } else if constexpr (std::is_null_pointer_v<T>) {
    return 0;
  } else {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "a direct-call argument is a pointer or an integer");
    return static_cast<QORXArg>(value);
  }
}

// The body of `CallQORX`: `count` arguments at `args`.
SInt32 CallQORXWithArgs(SInt32 ID, SInt32 msg, SInt16 dataSpecifier, const QORXArg* args, int count);

// Direct call to the one module `ID` (must be loaded, no group): the first
// `g_sArgCount` arguments (1 to 4; anything else counts as 1) go into a
// zeroed block of 50 bytes. A table procedure for `msg` is called with
// exactly that many; otherwise the main gets the block. The answering ID,
// or 0.
template <typename... Args>
SInt32 CallQORX(SInt32 ID, SInt32 msg, SInt16 dataSpecifier, Args... args) {
  const QORXArg list[] = {ToQORXArg(args)..., 0};
  return CallQORXWithArgs(ID, msg, dataSpecifier, list, static_cast<int>(sizeof...(Args)));
}

// ---- Message tables -----------------------------------------------------------

// The body of `CreateFunctionTable`: `count` values read as code,
// procedure, code, procedure ... up to the first code 0.
CodeFuncPair* CreateFunctionTableFromList(CodeFuncPair* table, const QORXArg* values, int count);

// `first` and the arguments after it are code, procedure, code, procedure
// ... ended by a code 0. Without `table` the pairs become a new table from
// `Malloc`; with one they are appended to it (it may move). Null when
// `first` is 0, `table` then left alone.
template <typename... Rest>
CodeFuncPair* CreateFunctionTable(CodeFuncPair* table, SInt32 first, Rest... rest) {
  const QORXArg list[] = {static_cast<QORXArg>(first), ToQORXArg(rest)..., 0};
  return CreateFunctionTableFromList(table, list, static_cast<int>(1 + sizeof...(Rest)));
}

// ---- Internal -----------------------------------------------------------------

// Delivers one message to one record, its hold raised for the call; the
// module's ID when handled, else 0 with `pe_bad_message`.
SInt32 CallQORXCode(QORX* rec, SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 size, SInt16 passDirect);
// The 'SMSG' search goes on while no module has given a code.
SInt16 keepLookingForMsgCode(void* data);
