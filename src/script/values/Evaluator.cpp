// The evaluation model of `FromTokenTypes`: start checks, labels, skipping,
// literals, preparing the code, fetching the operands, the combination
// loop and the delivery of each value; and the text form of numbers.
#include "script/values/Evaluator.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "script/functions/CallOperators.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "script/read/EntryRefs.h"
#include "script/values/EvaluatorInternal.h"
#include "script/values/OperandGetters.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"

SInt16 realSHALLOW = 0;
EntryRef* evalFromChecked = nullptr;
SInt16 callByValueInline = 0;

static_assert(offsetof(InlineEntryType, tokens) - offsetof(InlineEntryType, count) ==
                  offsetof(TokenListDatum, tokens),
              "a token list token reads the count and values of an inline entry record");

namespace {

SInt16 evalDepth = 0;
// Set when the depth bound was hit; every evaluation gives nothing until the
// outermost one returns, so the stopped recursion unwinds without new work.
bool evalStopped = false;

struct DepthGuard {
  DepthGuard() { evalDepth++; }
  ~DepthGuard() {
    if (--evalDepth == 0) evalStopped = false;
  }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

[[gnu::noinline]] void ReportTooDeep(EntryRef* from) {
  char name[kErrNameSize];
  std::snprintf(name, sizeof name, "%s", from ? BuildErrorName(from) : "");
  std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_INN), "The evaluation is nested too deeply",
                name);
  ConfigErr = IllegalOp;
  ZYM_MsgPrint("Script Error", 2, err_msg, 0);
}

// "Shuffle" and a backquote behind a value ("a`b") are compiled but mean
// nothing yet: the script is told in its own words, not as a program fault.
[[gnu::noinline]] void ReportNotComputed(SInt16 code, EntryRef* from) {
  char name[kErrNameSize];
  std::snprintf(name, sizeof name, "%s", from ? BuildErrorName(from) : "");
  const char* what = code == tShuffle
                         ? "\"Shuffle\" is not supported"
                         : "A backquote behind a value (as in a`b, where a label is written `b) is not supported";
  std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_INN), what, name);
  ConfigErr = IllegalOp;
  ZYM_MsgPrint("Script Error", 2, err_msg, 0);
}

bool IsSimple(SInt16 code) { return code > gSimpleStart && code < gSimpleEnd; }

// Codes 116 to 131 act only when the first value is wanted.
bool IsActionRange(SInt16 code) { return code >= tIterate && code <= gGetUnknownEnd; }

// Clears the checked context however the fetch ends.
struct CheckedContext {
  explicit CheckedContext(EntryRef* from) { operandFromChecked = from; }
  ~CheckedContext() { operandFromChecked = nullptr; }
  CheckedContext(const CheckedContext&) = delete;
  CheckedContext& operator=(const CheckedContext&) = delete;
};

// Fetches the operands the code needs into `s`; false when a wanted
// operand gave no value. `builtin`: `IsBuiltinCode(code)`. `fromChecked`:
// `theRec->from` was validated just before, nothing run since.
bool FetchOperands(SInt16 code, bool builtin, SInt16 type, char* token, EvalState& s, GrabRec* theRec,
                   bool fromChecked) {
  SInt16 getFirstAddress = s.mod_on ? 1 : 0;
  TokenValue* ob = s.oneBuffer.values;
  TokenValue* tb = s.twoBuffer.values;
  if (builtin) return FetchBuiltinOperands(code, type, token, s, theRec);
  // Every getter below starts with `GetListOfKnowns` on this context.
  CheckedContext context(fromChecked ? theRec->from : nullptr);
  if (IsNumberCode(code))
    return GetListOfNumbers(&s.one, &s.two, ob, tb, &s.oneLen, &s.twoLen, token, type, &s.count1, &s.count2,
                            theRec, getFirstAddress) != 0;
  if (code == tAndFunc || code == tOrFunc) {
    GetListOfStrings(&s.one, &s.two, ob, tb, &s.oneLen, &s.twoLen, token, type, &s.count1, &s.count2, theRec,
                     getFirstAddress);
    s.count1 = 1;
    s.count2 = 1;
    return true;
  }
  if (IsTextCode(code) || IsTruthCode(code) || code == tDirect)
    return GetListOfStrings(&s.one, &s.two, ob, tb, &s.oneLen, &s.twoLen, token, type, &s.count1, &s.count2,
                            theRec, getFirstAddress) != 0;
  switch (code) {
    case tAttribDir:
    case tAttribRef: {
      if (!GetListOfLists(&s.one, ob, &s.oneLen, token, type, &s.count1, theRec, 0, 0)) return false;
      SInt16 unused = 0;
      return GetListOfStrings(nullptr, &s.two, nullptr, tb, nullptr, &s.twoLen, token, type, &unused,
                              &s.count2, theRec, 0) != 0;
    }
    case tRef:
    case tRefFunc:
      if (!GetListOfLists(&s.one, ob, &s.oneLen, token, type, &s.count1, theRec, 0, 0)) return false;
      s.count2 = 1;
      return true;
    case tTokenList: {
      if (!token) return false;
      TokenListDatum datum;
      std::memcpy(&datum, token, sizeof datum);
      s.count1 = datum.count;
      s.count2 = 1;
      return true;
    }
    default:
      s.count1 = 1;
      s.count2 = 1;
      return true;
  }
}

// Hands over the value of one combination; true when the call is to
// return it (single-value mode).
bool Deliver(EvalState& s, GrabRec* theRec, EntryRef* from, SInt16 index, InheritRec* prevRefs,
             TokenValue* firstValue) {
  if (!s.dontCoerce) {
    if (!theRec->isLit) theRec->result = inftext(theRec->infbuf);
    if (s.useNumber) {
      if (ssf->getNumber) {
        theRec->number = static_cast<float>(s.numberValue);
      } else {
        ConfigNumberToString(s.numberValue, theRec->infbuf);
        theRec->result = inftext(theRec->infbuf);
        theRec->isLit = 0;
      }
    } else if (ssf->getNumber) {
      theRec->number = ReadFloat(theRec->result);
    }
  }
  if (s.mod_on && firstValue && firstValue->address) {
    if (from && from->entry) from->entry->version[0]++;
    TransferResultsToAddress(firstValue, theRec);
  }
  if (!s.noAddress) {
    if (theRec->address) TokAddrFree(theRec->address);
    theRec->address = nullptr;
    if (ssf->getAddress && index > -1) {
      theRec->address = TokAddrMalloc();
      if (theRec->address) *theRec->address = TokAddrRec{from, index};
    }
  } else if (!ssf->getAddress) {
    if (theRec->address) TokAddrFree(theRec->address);
    theRec->address = nullptr;
  }
  if (ssf->getAllFlag) {
    PushOneResult(theRec, nullptr, prevRefs);
    return false;
  }
  s.endLoop = true;
  return true;
}

// A literal name that stands for the value bound to a label of the
// context; false when the token names no label.
bool LabelValue(char* token, SInt16* which, GrabRec* theRec, SInt16 index, InheritRec* prevRefs,
                SInt16* result) {
  EntryRef* from = theRec->from;
  if (!from || !from->b.labels) return false;
  // The label's value is one value; it is pushed here in collect-all mode.
  struct AllFlag {
    UInt8 saved = ssf->getAllFlag;
    ~AllFlag() { ssf->getAllFlag = saved; }
  } all;
  ssf->getAllFlag = 0;
  SInt16 delivered = 0;
  SInt16 found = GetLabelValue(from, token, which, theRec, &delivered);
  ssf->getAllFlag = all.saved;
  if (!found) return false;
  *result = 0;
  if (delivered) {
    EvalState s;
    s.dontCoerce = true;
    s.noAddress = true;
    if (Deliver(s, theRec, theRec->from, index, prevRefs, nullptr)) *result = 1;
  }
  return true;
}

OpResult ApplyOperation(SInt16 code, bool builtin, char* token, EvalState& s, SInt16 i, SInt16 j, SInt16* which,
                        GrabRec* theRec) {
  if (builtin) return BuiltinOperation(code, token, s, i, j, which, theRec);
  if (IsNumberCode(code)) return NumberOperation(code, s, i, j, theRec);
  if (IsTruthCode(code)) return TruthOperation(code, s, i, j, theRec);
  if (IsTextCode(code)) return TextOperation(code, s, i, j, theRec);
  if (IsReferenceCode(code)) return ReferenceOperation(code, token, s, i, j, which, theRec);
  if (code == tTokenList) {
    s.dontCoerce = true;
    s.noAddress = true;
    if (*which != 0) {
      (*which)--;
      return OpResult::kNothing;
    }
    TokenListDatum datum;
    std::memcpy(&datum, token, sizeof datum);
    SInt16 n = i;
    return TokenValueToGrabRec(datum.tokens, &n, theRec, theRec->info ? 1 : 0, nullptr) ? OpResult::kValue
                                                                                         : OpResult::kNothing;
  }
  return OpResult::kNothing;
}

bool HasOperation(SInt16 code, bool builtin) {
  return builtin || IsNumberCode(code) || IsTextCode(code) || IsTruthCode(code) || IsReferenceCode(code) ||
         code == tTokenList;
}

}  // namespace

SInt16 EvalDepth() { return evalDepth; }

namespace {

// A plain integer of up to nine digits, which `strtof` would read as the
// float nearest to it, as a conversion gives it too; false for anything
// else (a sign alone, more digits, a fraction, an exponent, a hex prefix,
// leading blanks, a negative zero), which `strtof` reads.
bool ReadPlainInteger(const char* text, float* out) {
  const char* p = text;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') p++;
  SInt32 n = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    if (++digits > 9) return false;
    n = n * 10 + (*p - '0');
  }
  if (digits == 0 || *p == '.' || *p == 'e' || *p == 'E' || *p == 'x' || *p == 'X') return false;
  if (negative && n == 0) return false;
  *out = static_cast<float>(negative ? -n : n);
  return true;
}

// What "%f" and `PrettyNumber` make of an integral value: its digits.
// False for a value that is not integral or too large to know exactly.
bool IntegerText(double value, char* out) {
  if (!(value > -1e15 && value < 1e15) || std::trunc(value) != value) return false;
  auto n = static_cast<long long>(value);
  char digits[24];
  int k = 0;
  unsigned long long u = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  do {
    digits[k++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  char* o = out;
  if (std::signbit(value)) *o++ = '-';
  while (k) *o++ = digits[--k];
  *o = 0;
  return true;
}

}  // namespace

float ReadFloat(const char* text) {
  if (!text) return 0.0f;
  float plain;
  if (ReadPlainInteger(text, &plain)) return plain;
  char* end = nullptr;
  float number = std::strtof(text, &end);
  return end == text ? 0.0f : number;
}

bool IsFalseValue(const char* value) {
  if (!value) return false;
  if (value[0] == '0' && value[1] == 0) return true;
  return (value[0] == 'f' || value[0] == 'F') && stricmp_2(value, ScriptGlobalString(sc_FALSE_WORD)) == 0;
}

SInt16 FromTokenTypes(char* token, SInt16 in_type, SInt16* which, GrabRec* theRec, SInt16 index) {
  EntryRef* checked = evalFromChecked;
  evalFromChecked = nullptr;
  DepthGuard guard;
  if (evalStopped) return 0;
  if (evalDepth > kMaxEvalDepth) {
    evalStopped = true;
    ReportTooDeep(theRec->from);
    return 0;
  }
  if (theRec->info) MENTOVA_ASSERT(theRec->info->versions == nullptr);
  // A failed check is reported again where the operands are fetched, as
  // it always was; only a passed one is taken on.
  bool fromChecked = theRec->from && (theRec->from == checked || ValidateRef(theRec->from));
  if (ScriptRunHook) {
    ScriptRunHook();
    fromChecked = false;
  }

  SInt16 type = in_type;
  SInt16 code = static_cast<SInt16>(type & kTokenCodeMask);
  if (code == 0 || code == tNull || code == tComment || code == tModifier || code == tLabel) return 0;
  InheritRec* prevRefs = (ssf->getAllFlag && theRec->info) ? theRec->info->refs : nullptr;

  if (code == tLit) {
    SInt16 result = 0;
    if (LabelValue(token, which, theRec, index, prevRefs, &result)) return result;
  }
  if (IsSimple(code) && *which != 0) {
    (*which)--;
    return 0;
  }
  EntryRef* from = theRec->from;
  if (code >= tLit && code <= tEmptyString) {
    EvalState s;
    if (theRec->info) theRec->info->isLiteral = 1;
    if (code == tNumber) {
      s.useNumber = true;
      s.numberValue = TokenWordNumber(token);
      theRec->isLit = 0;
    } else {
      theRec->result = token;
      theRec->isLit = 1;
    }
    return Deliver(s, theRec, from, index, prevRefs, nullptr) ? 1 : 0;
  }

  EvalState s;
  if (code == tTokenList && token) {
    TokenListDatum datum;
    std::memcpy(&datum, token, sizeof datum);
    if (*which >= datum.count) {
      *which = static_cast<SInt16>(*which - datum.count);
      return 0;
    }
  }
  if (code & kCompoundAssignMark) {
    s.mod_on = true;
    code = static_cast<SInt16>(code & ~kCompoundAssignMark);
    type = static_cast<SInt16>(type & ~kCompoundAssignMark);
  }
  if (code > pDistribute) code = static_cast<SInt16>(code - pDistribute);
  if (IsActionRange(code) && *which != 0) return 0;
  if (code == tShuffle || code == tLabelRef) {
    ReportNotComputed(code, from);
    return 0;
  }
  // Asked once: every combination below applies the same code.
  const bool builtin = IsBuiltinCode(code);
  if (!HasOperation(code, builtin)) {
    ReportNoOperation(code, in_type);
    return 0;
  }

  if (!FetchOperands(code, builtin, type, token, s, theRec, fromChecked && theRec->from == from)) {
    s.ReleaseOperands();
    return 0;
  }
  SInt32 combinations = static_cast<SInt32>(s.count1) * s.count2;
  if (IsSimple(code) && *which > combinations) {
    *which = static_cast<SInt16>(*which - combinations);
    s.ReleaseOperands();
    return 0;
  }
  theRec->isLit = 0;
  SInt16 result = 0;
  for (SInt16 i = 0; i < s.count1 && !s.endLoop; i++) {
    for (SInt16 j = 0; j < s.count2 && !s.endLoop; j++) {
      s.useNumber = s.dontCoerce = s.noAddress = false;
      if (IsSimple(code) && *which != 0) {
        (*which)--;
        continue;
      }
      if (ApplyOperation(code, builtin, token, s, i, j, which, theRec) != OpResult::kValue) continue;
      if (Deliver(s, theRec, from, index, prevRefs, s.one && i < s.oneLen ? &s.one[i] : nullptr)) result = 1;
      if (evalStopped) s.endLoop = true;
    }
  }
  s.ReleaseOperands();
  return result;
}

void PrettyNumber(char* number) {
  size_t len = std::strlen(number);
  if (len < 2 || !std::memchr(number, '.', len - 1)) return;
  while (len > 0 && number[len - 1] == '0') number[--len] = 0;
  if (len > 0 && number[len - 1] == '.') number[--len] = 0;
}

void ConfigNumberToString(double numberValue, infstr infbuf) {
  char text[400];
  if (numberValue < 10000000000.0) {
    // Most numbers of a script are whole; they need no formatting.
    if (!IntegerText(numberValue, text)) {
      std::snprintf(text, sizeof text, "%f", numberValue);
      PrettyNumber(text);
    }
  } else {
    std::snprintf(text, sizeof text, "%e", numberValue);
  }
  infstrcpy(infbuf, text);
}

void ReportNoOperation(SInt16 code, SInt16 type) {
  std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_BON), static_cast<int>(code),
                static_cast<int>(type));
  MsgPrint(ScriptGlobalString(sc_PROGRAM_ERROR), 11, err_msg, 23, LogFP);
}

void ReportDivisionByZero(EntryRef* from) {
  char name[kErrNameSize];
  std::snprintf(name, sizeof name, "%s", from ? BuildErrorName(from) : "");
  std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_DIVZ), name);
  ZYM_MsgPrint(ScriptMessage(__cfs_SE), 7, err_msg, 22);
}
