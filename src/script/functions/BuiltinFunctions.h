// The built-in functions whose work is more than a line: the condition
// "If", the loop "Iterate", "Evaluate" of a text (with its cache of parsed
// texts), the range "..", the repetition "~", "Inherited", the greatest
// common divisor and least common multiple, the date and time texts, and
// the machinery of user functions: inline entries made from a name and a
// bracketed list, functions applied to values, and entries read as
// functions (a result attribute, or values an extension computes).
//
// Files: BuiltinFunctions.cpp (conditions, loops, texts, ranges, numbers,
// dates), BuiltinFunctionsCalls.cpp (inline references and function calls).
// Owns `months` and the "Evaluate" cache.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/model/ZYMxConfigStructure.h"

// One text given to "Evaluate" and the entry parsed from it.
struct SpecStruct {
  EntryType* entry;
  char* string;       // owned by the record
  SInt16 inUse;       // 1 while the entry is being read
  ExpZoneRec* zone;   // the zone the entry was made in
};

// The cache of "Evaluate": made on first use, for the current script only
// (a hidden entry of that script marks it; another script's table drops it).
extern ZYMList SpecList;
// The twelve month names, January first; loaded at start-up.
extern char** months;

// Value `num` of the flattened parameter values into `theRec`: 1 when one
// was delivered. Simple parameters are passed over without evaluation.
SInt16 GetSingleParam(UnaryOpType* unaries, SInt16 num, GrabRec* theRec);
// "If": the value after the condition when it is true, else the one after.
SInt16 DoIf(UnaryOpType* unaries, GrabRec* theRec);
// "Iterate": start, then the loop while every value of the test is true.
void DoIteration(TokenValue* refs, SInt16 refCount, GrabRec* theRec);
// "Evaluate": the values of `string` parsed as entry tokens.
SInt16 DoEval(char* string, SInt16* which, GrabRec* theRec);
// Forgets every parsed text; the script whose zone held them is closing.
void FreeEvaluateCache();
// The range from `start` to `end` inclusive, either direction.
SInt16 DoDotDot(SInt32 start, SInt32 end, SInt16* which, GrabRec* theRec);
// `info` repeated `count` times (0 to 30000).
SInt16 DupTok(SInt32 count, TokenValue* info, GrabRec* theRec, SInt16* which);
// Attribute `vals[1]` looked up along the entries `vals[0]` was reached
// through; the reference is left in `gf.directReference`.
SInt16 DoInherited(TokenValue* vals);
// The greatest common divisor and least common multiple of the values
// truncated toward zero (GCD is never negative; with no values, 1).
SInt32 GetGCD(TokenValue* numberValues, SInt16 count);
// A value toward zero, kept within 62 bits; NaN gives 0.
SInt64 TruncateValue(float value);
SInt32 GetLCM(TokenValue* numberValues, SInt16 count);
// The date or time text of `format` (-1: the 1904 second count).
void DoDateTime(SInt16 op, SInt16 format, infstr inf);
// Start-up: loads the month names.
void LoadConfigSegments();

// The reference of an inline entry named by `val`, by reference or, while
// `callByValueInline` is set, with its values frozen now. Never null
// unless memory ran out.
EntryRef* MakeInlineRef(InlineType* inline_entry, TokenValue* val, GrabRec* inRec);
// Function `in_ref` applied to the single value `value` (which hands its
// text over to the call).
SInt16 DoApply(EntryRef* in_ref, TokenValue* value, SInt16* which, GrabRec* theRec);
// The values of `ref` read as a function: its result attribute, or what an
// extension computes, or its own values and those it carries.
SInt16 ReadAsFunction(EntryRef* ref, SInt16* which, GrabRec* theRec);
// 1 when the inline reference carries no tokens.
SInt16 NoTokensInCarried(EntryRef* ref);
