// The evaluator's operations on numbers, texts and truth values, applied
// to value i of the first operand (a) and value j of the second (b). The
// four basic operations are computed in single precision, as values travel
// as 32-bit floats; the functions of one number in double precision.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/memory/InfiniteString.h"
#include "foundations/messages/StringConstants.h"
#include "script/model/Comparators.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryTable.h"
#include "script/values/Evaluator.h"
#include "script/values/EvaluatorInternal.h"
#include "script/values/ValuePools.h"

// The highest kind of operation an evaluation did, read by callers that
// reuse results; a draw counts as a change of its entry.
extern SInt16 scriptOperationsFlag;

namespace {

constexpr SInt16 kOpEntryChange = 3;

// Float to integer toward zero, kept inside a range where every integer
// operation below is defined (a NaN gives 0).
SInt64 Truncate(float value) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  double v = value;
  if (std::isnan(v)) return 0;
  if (v > kLimit) v = kLimit;
  if (v < -kLimit) v = -kLimit;
  return static_cast<SInt64>(v);
}

// The text of a value; a number is printed into `scratch`.
char* ValueText(TokenValue* values, SInt16 k, char* scratch, size_t size) {
  TokenValue& v = values[k];
  if (v.flags == string_tok_info) return v.result.string ? v.result.string : scratch;
  scratch[0] = 0;
  if (v.flags == number_tok_info) {
    std::snprintf(scratch, size, "%f", static_cast<double>(v.result.number));
    PrettyNumber(scratch);
  }
  return scratch;
}

// k of the strip operations: a number when b begins with a digit, else the
// position of b's first character in a (the length of a when absent).
SInt32 StripCount(const char* a, const char* b) {
  SInt32 n = static_cast<SInt32>(std::strlen(a));
  if (b[0] >= '0' && b[0] <= '9') {
    // Read as one 16-bit integer.
    long k = std::strtol(b, nullptr, 10);
    if (k > 32767) k = 32767;
    return static_cast<SInt32>(k);
  }
  if (!b[0]) return n;
  const char* at = std::strchr(a, b[0]);
  return at ? static_cast<SInt32>(at - a) : n;
}

void SetWord(GrabRec* theRec, bool truth) {
  infstrcpy(theRec->infbuf, ScriptGlobalString(truth ? sc_TRUE_WORD : sc_FALSE_WORD));
}

// Raises the version of the asking entry, so caches of it go stale.
void MarkEntryChanged(EntryRef* from) {
  if (from && from->entry) from->entry->version[0]++;
}

}  // namespace

bool IsNumberCode(SInt16 code) {
  switch (code) {
    case tSin: case tCos: case tTan: case tArctan: case tExp: case tLog: case tRand:
    case tAdd: case tSub: case tMult: case tDiv: case tIntDiv: case tPow: case tMod:
    case tSum: case tProd:
      return true;
    default:
      return false;
  }
}

bool IsTextCode(SInt16 code) {
  switch (code) {
    case tLength: case tStrcat: case tMultCat: case tStripfront: case tStripend: case tNthChar:
      return true;
    default:
      return false;
  }
}

bool IsTruthCode(SInt16 code) { return code > gBooleanStart && code < gBooleanEnd; }

OpResult NumberOperation(SInt16 code, EvalState& s, SInt16 i, SInt16 j, GrabRec* theRec) {
  s.useNumber = true;
  float x = s.one ? GetFloatFromValues(s.one, i) : 0.0f;
  float y = s.two ? GetFloatFromValues(s.two, j) : 0.0f;
  double dx = x;
  switch (code) {
    case tSin: s.numberValue = std::sin(dx); break;
    case tCos: s.numberValue = std::cos(dx); break;
    case tTan: s.numberValue = std::tan(dx); break;
    case tArctan: s.numberValue = std::atan(dx); break;
    case tExp: s.numberValue = std::exp(dx); break;
    case tLog: s.numberValue = std::log(dx); break;
    case tRand: {
      if (!scriptRandom) return OpResult::kNothing;
      SInt64 n = Truncate(x);
      if (n > 2147483647) n = 2147483647;
      if (n < -2147483647) n = -2147483647;
      s.numberValue = ExpRandomInt(scriptRandom, static_cast<SInt32>(n));
      MarkEntryChanged(theRec->from);
      if (scriptOperationsFlag < kOpEntryChange) scriptOperationsFlag = kOpEntryChange;
      break;
    }
    case tAdd: s.numberValue = x + y; break;
    case tSub: s.numberValue = x - y; break;
    case tMult: s.numberValue = x * y; break;
    case tDiv:
      if (y == 0.0f) {
        ReportDivisionByZero(theRec->from);
        return OpResult::kNothing;
      }
      s.numberValue = x / y;
      break;
    case tIntDiv: {
      if (y == 0.0f) {
        ReportDivisionByZero(theRec->from);
        return OpResult::kNothing;
      }
      float q = x / y;
      s.numberValue = std::trunc(q);
      break;
    }
    case tMod: {
      SInt64 xi = Truncate(x), yi = Truncate(y);
      if (yi == 0) {
        ReportDivisionByZero(theRec->from);
        return OpResult::kNothing;
      }
      s.numberValue = static_cast<double>(xi % yi);
      break;
    }
    case tPow: s.numberValue = std::pow(dx, static_cast<double>(y)); break;
    case tSum:
    case tProd: {
      double total = code == tSum ? 0.0 : 1.0;
      for (SInt16 k = 0; k < s.oneLen; k++) {
        double v = GetFloatFromValues(s.one, k);
        total = code == tSum ? total + v : total * v;
      }
      s.numberValue = total;
      break;
    }
    default:
      return OpResult::kNothing;
  }
  return OpResult::kValue;
}

OpResult TextOperation(SInt16 code, EvalState& s, SInt16 i, SInt16 j, GrabRec* theRec) {
  char scratchA[64], scratchB[64];
  infstr inf = theRec->infbuf;
  if (code == tMultCat) {
    infstrcpy(inf, "");
    for (SInt16 k = 0; k < s.oneLen; k++) infstrcat(inf, ValueText(s.one, k, scratchA, sizeof scratchA));
    return OpResult::kValue;
  }
  if (!s.one) return OpResult::kNothing;
  char* a = ValueText(s.one, i, scratchA, sizeof scratchA);
  if (code == tLength) {
    s.useNumber = true;
    s.numberValue = static_cast<double>(std::strlen(a));
    return OpResult::kValue;
  }
  if (!s.two) return OpResult::kNothing;
  char* b = ValueText(s.two, j, scratchB, sizeof scratchB);
  if (code == tStrcat) {
    infstrcpy(inf, a);
    infstrcat(inf, b);
    return OpResult::kValue;
  }
  SInt32 n = static_cast<SInt32>(std::strlen(a));
  SInt32 k = StripCount(a, b);
  switch (code) {
    case tStripfront:
      if (k < 0 || k >= n) infstrcpy(inf, "");
      else infstrcpy(inf, a + k + 1);
      break;
    case tStripend:
      if (!(b[0] >= '0' && b[0] <= '9')) k = n - k;
      if (k > 0 && k < n) infstrcpycnt(inf, a, n - k);
      else infstrcpy(inf, a);
      break;
    case tNthChar:
      // A position outside the text gives the empty text.
      if (k >= 1 && k <= n) infstrcpycnt(inf, a + k - 1, 1);
      else infstrcpy(inf, "");
      break;
    default:
      return OpResult::kNothing;
  }
  return OpResult::kValue;
}

OpResult TruthOperation(SInt16 code, EvalState& s, SInt16 i, SInt16 j, GrabRec* theRec) {
  char scratchA[64], scratchB[64];
  if (code == tAndFunc || code == tOrFunc) {
    bool all = true, some = false;
    for (SInt16 k = 0; k < s.oneLen; k++) {
      bool truth = !IsFalseValue(ValueText(s.one, k, scratchA, sizeof scratchA));
      all = all && truth;
      some = some || truth;
    }
    SetWord(theRec, code == tAndFunc ? all : some);
    return OpResult::kValue;
  }
  if (!s.one) return OpResult::kNothing;
  char* a = ValueText(s.one, i, scratchA, sizeof scratchA);
  if (code == tNot) {
    SetWord(theRec, IsFalseValue(a));
    return OpResult::kValue;
  }
  if (code == tValidRef) {
    SetWord(theRec, FindEntry(a, 1) != nullptr);
    return OpResult::kValue;
  }
  if (!s.two) return OpResult::kNothing;
  char* b = ValueText(s.two, j, scratchB, sizeof scratchB);
  bool truth;
  switch (code) {
    case tLess: truth = lessThan(a, b, nullptr) != 0; break;
    case tGreater: truth = greaterThan(a, b, nullptr) != 0; break;
    case tLessEq: truth = atMost(a, b, nullptr) != 0; break;
    case tGreaterEq: truth = atLeast(a, b, nullptr) != 0; break;
    case tEqual: truth = equalOrIn(a, b, nullptr) != 0; break;
    case tNotEqual: truth = equalOrIn(a, b, nullptr) == 0; break;
    case tAnd: truth = !IsFalseValue(a) && !IsFalseValue(b); break;
    case tOr: truth = !IsFalseValue(a) || !IsFalseValue(b); break;
    default: return OpResult::kNothing;
  }
  SetWord(theRec, truth);
  return OpResult::kValue;
}
