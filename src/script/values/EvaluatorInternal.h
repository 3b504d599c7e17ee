// What the evaluator's files share: the state of one evaluation and the
// operations it applies inside its combination loop.
#pragma once

#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/values/OperandGetters.h"

// The state of one `FromTokenTypes` call.
struct EvalState {
  TokenValue* one = nullptr;
  TokenValue* two = nullptr;
  SInt16 oneLen = 0;
  SInt16 twoLen = 0;
  SInt16 count1 = 1;
  SInt16 count2 = 1;
  double numberValue = 0;
  bool useNumber = false;   // the result is `numberValue`
  bool dontCoerce = false;  // the result was placed by a called routine, or is a reference
  bool noAddress = false;   // the token's own address is not recorded
  bool mod_on = false;      // the modifying form: the result is written back
  bool endLoop = false;
  OperandBuffer oneBuffer;
  OperandBuffer twoBuffer;

  EvalState() = default;
  // A cancel that unwinds through the evaluation still releases the operands.
  ~EvalState() { ReleaseOperands(); }
  EvalState(const EvalState&) = delete;
  EvalState& operator=(const EvalState&) = delete;

  void ReleaseOperands() {
    // Most evaluations end with nothing left to release, some twice.
    if (one) DoFreeListOfWhatever(one, oneLen, oneBuffer.values);
    if (two) DoFreeListOfWhatever(two, twoLen, twoBuffer.values);
    one = two = nullptr;
    oneLen = twoLen = 0;
  }
};

// What an operation made of one combination.
enum class OpResult { kNothing, kValue };

// Numbers, texts and truth values (codes 16 to 76); a and b are values i
// and j of the operands.
OpResult NumberOperation(SInt16 code, EvalState& s, SInt16 i, SInt16 j, GrabRec* theRec);
OpResult TextOperation(SInt16 code, EvalState& s, SInt16 i, SInt16 j, GrabRec* theRec);
OpResult TruthOperation(SInt16 code, EvalState& s, SInt16 i, SInt16 j, GrabRec* theRec);
// The reference codes; `*which` is the skip counter of the call.
OpResult ReferenceOperation(SInt16 code, char* token, EvalState& s, SInt16 i, SInt16 j, SInt16* which,
                            GrabRec* theRec);

// Whether the evaluator has an operation for the code (after the +150 of
// the distributed form and the modifying bit are taken off).
bool IsNumberCode(SInt16 code);
bool IsTextCode(SInt16 code);
bool IsTruthCode(SInt16 code);
bool IsReferenceCode(SInt16 code);

// The internal error of a code without an operation.
void ReportNoOperation(SInt16 code, SInt16 type);
// The division-by-zero error.
void ReportDivisionByZero(EntryRef* from);
