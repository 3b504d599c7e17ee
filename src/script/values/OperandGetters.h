// The operand getters: before an operator or function token computes, the
// values of its operand tokens are evaluated into `TokenValue` arrays in the
// form the operation needs (numbers, texts, references, lists, or whatever
// they are), either the first value of each operand or, for distributed and
// list-taking codes, every value. Also the small routines through which a
// value passes between the evaluator and its callers: placing one value in
// a `GrabRec`, writing a result back into the token it came from, taking an
// entry and a number or a text from a parameter list, and label lookup.
//
// Every array is built in the caller's operand buffer when it fits (nine
// values), else in a block of the token-value pool; `DoFreeListOfWhatever`
// releases either kind.
#pragma once

#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/model/ZYMxConfigStructure.h"

// Values an operand buffer holds; a tenth value moves the array to the pool.
constexpr SInt16 kOperandBufferValues = 9;
constexpr SInt32 kOperandBufferBytes = kOperandBufferValues * static_cast<SInt32>(sizeof(TokenValue));

// One operand buffer as the evaluator keeps it in its frame.
struct OperandBuffer {
  TokenValue values[kOperandBufferValues];
};

// The buffer `ReturnBufferPtr` hands out for the array being built.
extern TokenValue* stackBuffer;

// A context `FromTokenTypes` validated just before it fetches the operands
// of a token, nothing run between: the fetch's first `GetListOfKnowns`
// takes it as checked (and clears it), so it is not validated twice.
extern EntryRef* operandFromChecked;

SInt16 GetListOfKnowns(TokenValue** one, TokenValue** two, TokenValue* oneBuffer, TokenValue* twoBuffer,
                       SInt16* oneLen, SInt16* twoLen, char* token, SInt16 type, SInt16* count1,
                       SInt16* count2, GrabRec* inRec, SInt16 getInfo, SInt16 getFirstAddress);
SInt16 GetListOfNumbers(TokenValue** one, TokenValue** two, TokenValue* oneBuffer, TokenValue* twoBuffer,
                        SInt16* oneLen, SInt16* twoLen, char* token, SInt16 type, SInt16* count1,
                        SInt16* count2, GrabRec* inRec, SInt16 getFirstAddress);
SInt16 GetListOfStrings(TokenValue** one, TokenValue** two, TokenValue* oneBuffer, TokenValue* twoBuffer,
                        SInt16* oneLen, SInt16* twoLen, char* token, SInt16 type, SInt16* count1,
                        SInt16* count2, GrabRec* inRec, SInt16 getFirstAddress);
SInt16 GetListOfUnknowns(SInt16 refsAndToks, TokenValue** one, TokenValue** two, TokenValue* oneBuffer,
                         TokenValue* twoBuffer, SInt16* oneLen, SInt16* twoLen, char* token, SInt16 type,
                         SInt16* count1, SInt16* count2, GrabRec* inRec, SInt16 getInfo,
                         SInt16 getFirstAddress);
SInt16 FullGetListOfLists(TokenValue** one, TokenValue** two, TokenValue* oneBuffer, TokenValue* twoBuffer,
                          SInt16* oneLen, SInt16* twoLen, char* token, SInt16 type, SInt16* count1,
                          SInt16* count2, GrabRec* inRec, SInt16 init, SInt16 getFirstAddress,
                          SInt16 getInfo);
// The first operand as references; `init` > 0 turns them into list
// references with their list's view (needs the list layer).
SInt16 GetListOfLists(TokenValue** one, TokenValue* oneBuffer, SInt16* oneLen, char* token, SInt16 type,
                      SInt16* count1, GrabRec* inRec, SInt16 init, SInt16 getInfo);

// The allocator of arrays built from collect lists.
Ptr ReturnBufferPtr(SInt32 size);
// Releases what the values own and, unless the array is `buf`, the array.
void DoFreeListOfWhatever(TokenValue* tokens, SInt16 len, TokenValue* buf);

// Places value `*in_pNum` (0 when null) into `theRec`: 1, or 0 when it is a
// reference and references are refused.
SInt16 TokenValueToGrabRec(TokenValue* vals, SInt16* in_pNum, GrabRec* theRec, SInt16 copyInfo,
                           InheritRec* ignored);
// Writes `theRec`'s result into the token at `val->address`.
void TransferResultsToAddress(TokenValue* val, GrabRec* theRec);
int GetRefAndNum(TokenValue* vals, SInt16 count, EntryRef** ref, SInt16* num, EntryRef* from,
                 SInt16 getList);
int GetRefAndString(TokenValue* vals, SInt16 count, EntryRef** ref, char** str, EntryRef* from);
float GetFloatFromValues(TokenValue* info, SInt16 which);
// 1 when `token` names a label of `from`'s entry or of an owner; `*result`
// then says whether the bound value was delivered.
SInt16 GetLabelValue(EntryRef* from, char* token, SInt16* which, GrabRec* theRec, SInt16* result);
