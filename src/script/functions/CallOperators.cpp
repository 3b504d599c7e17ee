// The rows of the built-in functions, inline entries, function calls,
// dialog calls, actions and assignment, with the operand fetch each needs.
#include "script/functions/CallOperators.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/memory/InfiniteString.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/system/ExpRandom.h"
#include "script/functions/BuiltinFunctions.h"
#include "script/functions/ExtensionHooks.h"
#include "script/lists/Crossings.h"
#include "script/lists/ListOperators.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/model/ZYMxConfigStructure.h"
#include "script/read/DataFiles.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/OperandGetters.h"
#include "script/values/ReferenceOperators.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"

extern SInt16 scriptOperationsFlag;

namespace {

constexpr SInt16 kOpEntryChange = 3;
constexpr SInt32 kDialogNameSize = 256;

// Values out of range are clamped, not wrapped: 3000000000 gives 2147483647. The lower limit is
// -2147483647, one above the smallest SInt32, so the result can be negated without overflow.
SInt32 Truncate32(float value) {
  SInt64 v = TruncateValue(value);
  if (v > 2147483647) return 2147483647;
  if (v < -2147483647) return -2147483647;
  return static_cast<SInt32>(v);
}

// Clamps to the full 16-bit range, so 40000 gives 32767 and -40000 gives -32768. The fraction is
// dropped toward zero first.
SInt16 Truncate16(float value) {
  SInt64 v = TruncateValue(value);
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<SInt16>(v);
}

// Gives null for a missing list, an index past its end or a value that is not a reference. The
// reference is lent, still owned by the value. `k` must not be negative.
EntryRef* RefAt(TokenValue* values, SInt16 len, SInt16 k) {
  if (!values || k >= len || values[k].flags != reference_tok_info) return nullptr;
  return values[k].result.ref;
}

// The text of value k; a number is printed into `scratch`.
const char* TextAt(TokenValue* values, SInt16 len, SInt16 k, char* scratch, size_t size) {
  // The result points either into the value or into `scratch`, so it lasts only as long as both
  // do. A text value without a string counts as empty, while a reference or a missing value gives
  // null.
  scratch[0] = 0;
  if (!values || k >= len) return nullptr;
  TokenValue& v = values[k];
  if (v.flags == string_tok_info) return v.result.string ? v.result.string : "";
  if (v.flags == number_tok_info) {
    std::snprintf(scratch, size, "%f", static_cast<double>(v.result.number));
    PrettyNumber(scratch);
    return scratch;
  }
  return nullptr;
}

bool ReferencesAccepted() { return (ssf->specFlag & (kSpecReference | kSpecReferenceOrText)) != 0; }

// The codes that deliver an entry reference.
bool DeliversReference(SInt16 code) { return code == tInline || code == tFileRef || code == tInherited; }

// The reference travels through `gf`, not through `theRec`, and `directReferenceFound` tells the
// reader to look there. Coercion is turned off even when there is no reference to deliver.
OpResult DeliverReference(EvalState& s, EntryRef* ref) {
  s.dontCoerce = true;
  if (!ref) return OpResult::kNothing;
  gf.directReference = ref;
  gf.directReferenceFound = 1;
  return OpResult::kValue;
}

// The version of the asking entry rises and the operations level reaches
// an entry change, so that nothing reuses a value computed before.
void MarkChanged(GrabRec* theRec) {
  // The level is only ever raised here, so a higher one set by another operation is kept.
  if (theRec->from && theRec->from->entry) theRec->from->entry->version[0]++;
  if (scriptOperationsFlag < kOpEntryChange) scriptOperationsFlag = kOpEntryChange;
}

// One integer read the way the number-reading format reads it, 0 when the
// text is not exactly one number.
SInt16 ReadFormat(const char* text) {
  // Blanks before the number and spaces or tabs after it are accepted: " 2 " gives 2, while "2x"
  // and "1.5" give 0. A number outside 16 bits also gives 0 instead of being clamped, and so does
  // one too long for strtol, which returns its own limit.
  if (!text) return 0;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text) return 0;
  while (*end == ' ' || *end == '\t') end++;
  if (*end != 0) return 0;
  if (v > 32767 || v < -32768) return 0;
  return static_cast<SInt16>(v);
}

// A user function called on the entry of `argument`: the argument entry
// carries a duplicate of the function.
EntryRef* CallOn(EntryRef* function, EntryRef* argument, EntryRef* from) {
  // The duplicate of the argument becomes the inline reference, so the argument in the operand
  // list keeps its type. Its entry is not a record made for this call, which is why `dispose` is
  // 0.
  EntryRef* r = DuplicateReference(argument, from ? from->This : nullptr);
  if (!r) return nullptr;
  EntryRef* t = DuplicateReference(function, r);
  r->b.type = INLINE_REFERENCE;
  r->dispose = 0;
  r->special.inline_entry.carry = t;
  if (t) {
    t->b.carried = 1;
    // ReadAsFunction looks at the flags of `r` alone, so those of the function are merged in.
    // Otherwise its result attribute would go unnoticed.
    r->b.result = static_cast<UInt16>(r->b.result | t->b.result);
    r->b.xres = static_cast<UInt16>(r->b.xres | t->b.xres);
    r->b.labels = static_cast<UInt16>(r->b.labels | t->b.labels);
  }
  return r;
}

// "Do", "DoDialog", "DoFunction", "Run": the dialog runs only when the
// first value is wanted; the entry's values follow in every case.
SInt16 RunDialogCall(char* token, SInt16* which, GrabRec* theRec) {
  // The first parameter designates the dialog's entry and the optional second one gives a protocol
  // name. An `onlyType` of 0 ends the list, so the second is tested before it is read.
  auto* params = reinterpret_cast<UnaryOpType*>(token);
  if (!params || params[0].onlyType == 0) return 0;
  SInt16 n = 0;
  EntryRef* r = TokenTypeToReference(params[0].only, params[0].onlyType, theRec->from, &n);
  if (!r) return 0;
  if (*which == 0) {
    char protocol[kDialogNameSize];
    bool hasProtocol = false;
    if (params[1].onlyType != 0) {
      // The protocol is read into a record of its own, so the caller's result fields are left
      // alone. The text buffer is shared, though, which is why the text is copied into `protocol`
      // at once.
      GrabRec scratch{};
      scratch.infbuf = theRec->infbuf;
      scratch.from = theRec->from;
      {
        SavedFlags flags;
        *ssf = SaveStateFlags{};
        SInt16 w = 0;
        if (FromTokenTypes(params[1].only, params[1].onlyType, &w, &scratch, -1) && scratch.result) {
          std::snprintf(protocol, sizeof protocol, "%s", scratch.result);
          hasProtocol = true;
        }
      }
      // Only the text is used, so an address the read attached to the scratch record must be
      // released here.
      if (scratch.address) TokAddrFree(scratch.address);
    }
    // Whatever flags the dialog changes are put back before the entry's values are read below, so
    // GrabTok works with the caller's settings.
    SavedFlags flags;
    extensionHooks.RunDialog(r, hasProtocol ? protocol : nullptr);
  }
  return GrabTok(r, which, theRec);
}

bool IsComplexCallCode(SInt16 code) {
  // For these codes BuiltinOperation turns off coercion and the address before it does anything
  // else. A new code whose results are delivered ready-made belongs here, and IsOwnCode then
  // recognizes it without a second entry.
  switch (code) {
    case tInlineRef: case tMultApply: case tApply: case tListGroup: case tEval: case tDup: case tDotDot:
    case tRunDCOD: case tIterate: case tCross: case tMapCross: case tResetAll: case tNullOp: case tRandSeed:
    case tAddAttrib:
      return true;
    default:
      return false;
  }
}

bool IsOwnCode(SInt16 code) {
  switch (code) {
    case tGCD: case tLCM: case tDate: case tTime: case tFileRef: case tInline: case tInherited: case tIf:
    case tSetOp: case tAssign:
      return true;
    default:
      return IsComplexCallCode(code);
  }
}

}  // namespace

bool IsBuiltinCode(SInt16 code) {
  // Asked several times for every token evaluated: the answers are kept.
  static const struct Builtin {
    bool is[kOpTypesCount] = {};
    Builtin() {
      // The table is filled once, on the first call, so the three predicates must give the same
      // answer for a code throughout the run.
      for (SInt16 c = 0; c < kOpTypesCount; c++) is[c] = IsOwnCode(c) || IsListOperatorCode(c) || IsEditActionCode(c);
    }
  } builtin;
  // Codes outside the table are worked out directly, which keeps the index within bounds.
  if (code >= 0 && code < kOpTypesCount) return builtin.is[code];
  return IsOwnCode(code) || IsListOperatorCode(code) || IsEditActionCode(code);
}

// Gets the operands that BuiltinOperation later picks by `i` from `s.one` and by `j` from `s.two`.
// False means that the fetch failed. Codes that read their own parameters from the token, such as
// tIf and tCross, fall to the default with both counts at 1 and nothing fetched.
bool FetchBuiltinOperands(SInt16 code, SInt16 type, char* token, EvalState& s, GrabRec* theRec) {
  TokenValue* ob = s.oneBuffer.values;
  TokenValue* tb = s.twoBuffer.values;
  SInt16 first = s.mod_on ? 1 : 0;
  s.count1 = s.count2 = 1;
  if (IsListOperatorCode(code)) return FetchListOperands(code, type, token, s, theRec);
  switch (code) {
    case tGCD: case tLCM: case tDotDot: case tRandSeed:
      return GetListOfNumbers(&s.one, &s.two, ob, tb, &s.oneLen, &s.twoLen, token, type, &s.count1, &s.count2,
                              theRec, first) != 0;
    case tDate: case tTime: case tEval: case tFileRef:
      return GetListOfStrings(&s.one, &s.two, ob, tb, &s.oneLen, &s.twoLen, token, type, &s.count1, &s.count2,
                              theRec, first) != 0;
    case tMultApply:
      return FullGetListOfLists(&s.one, &s.two, ob, tb, &s.oneLen, &s.twoLen, token, type, &s.count1, &s.count2,
                                theRec, 0, first, 0) != 0;
    // The functions are fetched as references and the arguments as values of any kind. The second
    // fetch also reports a count for the first operand; it goes to `unused` so that the count
    // already found is not overwritten.
    case tApply: {
      if (!GetListOfLists(&s.one, ob, &s.oneLen, token, type, &s.count1, theRec, 0, 0)) return false;
      SInt16 unused = 0;
      return GetListOfUnknowns(1, nullptr, &s.two, nullptr, tb, nullptr, &s.twoLen, token, type, &unused,
                               &s.count2, theRec, 0, 0) != 0;
    }
    case tIterate:
      if (!GetListOfLists(&s.one, ob, &s.oneLen, token, type, &s.count1, theRec, 0, 0)) return false;
      // DoIteration takes the whole list of references in one call. The counts go back to 1, or
      // the loop would be run again for each reference.
      s.count1 = s.count2 = 1;
      return true;
    case tDeleteAll:
      if (!GetListOfLists(&s.one, ob, &s.oneLen, token, type, &s.count1, theRec, 0, 0)) return false;
      s.count2 = 1;
      return true;
    case tInline:
    case tInlineRef:
      if (!GetListOfLists(&s.one, ob, &s.oneLen, token, type, &s.count1, theRec, -1, 0)) return false;
      // Each name in front of the bracketed list makes an inline entry of its own, so there are as
      // many passes as names.
      s.count1 = s.oneLen;
      s.count2 = 1;
      return true;
    // The repeat counts come from the first operand and the values to repeat from the second.
    // Information about the values is asked for only when the caller's record has room for it.
    case tDup: {
      if (!GetListOfNumbers(&s.one, nullptr, ob, nullptr, &s.oneLen, nullptr, token, type, &s.count1, nullptr,
                            theRec, first))
        return false;
      SInt16 unused = 0;
      return GetListOfKnowns(nullptr, &s.two, nullptr, tb, nullptr, &s.twoLen, token, type, &unused, &s.count2,
                             theRec, theRec->info ? 1 : 0, 0) != 0;
    }
    case tSetOp:
      return GetListOfUnknowns(0, &s.one, &s.two, ob, tb, &s.oneLen, &s.twoLen, token, type, &s.count1, &s.count2,
                               theRec, 0, 1) != 0;
    case tNullOp:
      // While the lists are locked the parameters are not evaluated at all, but true is still
      // returned, so the operation itself goes ahead.
      if (gf.ListLocked) return true;
      // A call without parameters is still an action.
      GetListOfUnknowns(1, &s.one, nullptr, ob, nullptr, &s.oneLen, nullptr, token, type, &s.count1, &s.count2,
                        theRec, 0, first);
      // The parameters are evaluated for their effects and the outcome of the fetch is ignored.
      // One pass follows, whether there were no values or many.
      s.count1 = s.count2 = 1;
      return true;
    case tAppend:
      // No values is an error of its own, not a failed fetch.
      GetListOfUnknowns(1, &s.one, nullptr, ob, nullptr, &s.oneLen, nullptr, token, type, &s.count1, &s.count2,
                        theRec, 0, first);
      s.count1 = s.count2 = 1;
      return true;
    // DoInherited searches the entries through which its reference was reached, so tInherited
    // alone asks for that information along with the values.
    case tInherited: case tDelete: case tAddAttrib:
      return GetListOfUnknowns(1, &s.one, nullptr, ob, nullptr, &s.oneLen, nullptr, token, type, &s.count1,
                               &s.count2, theRec, code == tInherited ? 1 : 0, first) != 0;
    default:
      return true;
  }
}

OpResult BuiltinOperation(SInt16 code, char* token, EvalState& s, SInt16 i, SInt16 j, SInt16* which,
                          GrabRec* theRec) {
  // kValue means that one value is ready, in the text buffer, in `numberValue`, as a direct
  // reference or in `theRec`. kNothing covers a failure as well as an index not reached yet; in
  // the latter case `which` has been lowered by the values passed over.
  EntryRef* from = theRec->from;
  if (IsListOperatorCode(code)) return ListOperation(code, token, s, i, j, which, theRec);
  if (IsEditActionCode(code)) {
    s.dontCoerce = s.noAddress = true;
    return EditAction(code, s, i, theRec);
  }
  if ((code == tInline || code == tInlineRef) && realSHALLOW) {
    // Only the inline token's own address is wanted.
    if (i != 0) return OpResult::kNothing;
    theRec->isLit = 0;
    return OpResult::kValue;
  }
  // When only a text or number is wanted, an entry reference cannot be delivered. The error is set
  // in any case, and the message is left out if the caller has silenced it.
  if (DeliversReference(code) && !ReferencesAccepted()) {
    ConfigErr = DirAccess;
    if (!(flagMask[0] & kQuietCantReadValue)) ReportEntryError(__cfs_CEDS, from);
    return OpResult::kNothing;
  }
  char scratch[64];
  if (IsComplexCallCode(code)) s.dontCoerce = s.noAddress = true;
  switch (code) {
    case tGCD:
    case tLCM:
      s.useNumber = true;
      // All the values go into one result, so `i` and `j` play no part here.
      s.numberValue = code == tGCD ? GetGCD(s.one, s.oneLen) : GetLCM(s.one, s.oneLen);
      return OpResult::kValue;
    case tDate:
    case tTime:
      // A missing, non-numeric or out-of-range format reaches DoDateTime as 0.
      DoDateTime(code, ReadFormat(TextAt(s.one, s.oneLen, i, scratch, sizeof scratch)), theRec->infbuf);
      return OpResult::kValue;
    case tFileRef: {
      const char* name = TextAt(s.one, s.oneLen, i, scratch, sizeof scratch);
      if (!name) return OpResult::kNothing;
      // The lookup is given the shared text buffer to work in, so the name is copied first and no
      // longer depends on where it was held. A longer name is cut to fit.
      char copy[kDataFileNameSize];
      std::snprintf(copy, sizeof copy, "%s", name);
      return DeliverReference(s, FindFileEntryRef(copy, theRec->infbuf));
    }
    case tInline:
      if (!s.one || i >= s.oneLen) return OpResult::kNothing;
      // The inline entry itself is delivered here, unread. tInlineRef below makes the same
      // reference but reads its values as a function.
      return DeliverReference(s, MakeInlineRef(reinterpret_cast<InlineType*>(token), &s.one[i], theRec));
    case tInherited:
      s.dontCoerce = true;
      // Both the reference and the attribute name are needed, and the length is tested first
      // because DoInherited is not told how many values there are.
      return s.oneLen >= 2 && DoInherited(s.one) ? OpResult::kValue : OpResult::kNothing;
    case tIf:
      s.dontCoerce = s.noAddress = true;
      return DoIf(reinterpret_cast<UnaryOpType*>(token), theRec) ? OpResult::kValue : OpResult::kNothing;
    case tSetOp: {
      s.noAddress = true;
      s.mod_on = true;
      // Only the value of the second operand is delivered. A reference in its place gives nothing.
      if (!s.two || j >= s.twoLen) return OpResult::kNothing;
      TokenValue& b = s.two[j];
      if (b.flags == number_tok_info) {
        s.useNumber = true;
        s.numberValue = b.result.number;
      } else if (b.flags == string_tok_info) {
        infstrcpy(theRec->infbuf, b.result.string ? b.result.string : "");
      } else {
        return OpResult::kNothing;
      }
      return OpResult::kValue;
    }
    case tAssign:
      s.dontCoerce = true;
      return OpResult::kValue;
    case tInlineRef: {
      if (!s.one || i >= s.oneLen) return OpResult::kNothing;
      EntryRef* r = MakeInlineRef(reinterpret_cast<InlineType*>(token), &s.one[i], theRec);
      // `which` goes down to the function's own values. If this call has too few, it returns
      // nothing with the index reduced, and the next pair of operands can continue from there.
      return r && ReadAsFunction(r, which, theRec) ? OpResult::kValue : OpResult::kNothing;
    }
    case tMultApply: {
      EntryRef* function = RefAt(s.one, s.oneLen, i);
      EntryRef* argument = RefAt(s.two, s.twoLen, j);
      if (!function || !argument) return OpResult::kNothing;
      EntryRef* r = CallOn(function, argument, from);
      return r && ReadAsFunction(r, which, theRec) ? OpResult::kValue : OpResult::kNothing;
    }
    case tApply: {
      EntryRef* function = RefAt(s.one, s.oneLen, i);
      if (!function || !s.two || j >= s.twoLen) return OpResult::kNothing;
      return DoApply(function, &s.two[j], which, theRec) ? OpResult::kValue : OpResult::kNothing;
    }
    case tListGroup: {
      auto* entry = reinterpret_cast<EntryType*>(token);
      // The token is itself a compiled entry, so it needs no operands and must not be disposed of
      // with the reference. It carries no function, and its own tokens supply the values.
      EntryRef* r = MakeEntryRef(entry, from ? from->This : nullptr, from, INLINE_REFERENCE);
      if (!r) return OpResult::kNothing;
      r->special.inline_entry.carry = nullptr;
      r->dispose = 0;
      return ReadAsFunction(r, which, theRec) ? OpResult::kValue : OpResult::kNothing;
    }
    case tEval: {
      const char* text = TextAt(s.one, s.oneLen, i, scratch, sizeof scratch);
      return text && DoEval(const_cast<char*>(text), which, theRec) ? OpResult::kValue : OpResult::kNothing;
    }
    case tDup: {
      if (!s.one || !s.two || j >= s.twoLen) return OpResult::kNothing;
      // The count is cut toward zero, so 2.9 repeats the value twice.
      SInt32 count = Truncate32(GetFloatFromValues(s.one, i));
      return DupTok(count, &s.two[j], theRec, which) ? OpResult::kValue : OpResult::kNothing;
    }
    case tDotDot: {
      if (!s.one || !s.two) return OpResult::kNothing;
      // The ends are limited to 16 bits but kept in 32, so even the widest range, -32768 to 32767,
      // gives a span of 65536 without overflow.
      SInt32 start = Truncate16(GetFloatFromValues(s.one, i));
      SInt32 end = Truncate16(GetFloatFromValues(s.two, j));
      SInt32 span = (start < end ? end - start : start - end) + 1;
      // From 3 to 7 the span is 5, so index 6 lies beyond this range and is passed on as 1. The
      // same holds from 7 down to 3.
      if (*which >= span) {
        *which = static_cast<SInt16>(*which - span);
        return OpResult::kNothing;
      }
      return DoDotDot(start, end, which, theRec) ? OpResult::kValue : OpResult::kNothing;
    }
    case tRunDCOD:
      return RunDialogCall(token, which, theRec) ? OpResult::kValue : OpResult::kNothing;
    case tIterate:
      // The loop returns no status and has `theRec` to deliver through, so there is no single
      // value to report. The two crossings below work the same way.
      DoIteration(s.one, s.oneLen, theRec);
      return OpResult::kNothing;
    case tCross:
      CrossLists(reinterpret_cast<UnaryOpType*>(token), theRec);
      return OpResult::kNothing;
    case tMapCross:
      MapCrossLists(reinterpret_cast<UnaryOpType*>(token), theRec);
      return OpResult::kNothing;
    case tResetAll:
      ResetAllLists();
      return OpResult::kNothing;
    case tNullOp:
      // The parameters were already evaluated during the fetch, so all that is left is to mark the
      // change.
      MarkChanged(theRec);
      return OpResult::kNothing;
    case tRandSeed:
      MarkChanged(theRec);
      // The change is marked even when there is no generator or no seed. A seed beyond 32 bits is
      // clamped, so all such large seeds start the same sequence.
      if (scriptRandom && s.one) ExpSeedRandom(scriptRandom, Truncate32(GetFloatFromValues(s.one, i)));
      return OpResult::kNothing;
    case tAddAttrib: {
      EntryRef* r = nullptr;
      char* name = nullptr;
      // Nothing is added unless the operands yield both a reference and an attribute name.
      if (GetRefAndString(s.one, s.oneLen, &r, &name, from)) AddAttribType(r, name, 1);
      return OpResult::kNothing;
    }
    default:
      return OpResult::kNothing;
  }
}
