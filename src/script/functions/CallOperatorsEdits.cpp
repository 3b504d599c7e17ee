// The edit actions of the script language: "AppendTok", "DeleteTok" and
// "DeleteAllToks", done through the editing interface.
#include <cstdio>

#include "foundations/messages/Messages.h"
#include "script/edit/EditInterface.h"
#include "script/functions/CallOperators.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/values/OperandGetters.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"

namespace {

// The first operand names the entry to change, as a reference or as a string that is resolved to
// one; each later operand becomes one appended token, in operand order. A missing first operand is
// reported, while a name that resolves to nothing ends the call without a message from here.
void Append(EvalState& s, GrabRec* theRec) {
  EntryRef* from = theRec->from;
  if (!s.one || s.oneLen == 0) {
    ReportEntryError(__cfs_ATFP, from);
    return;
  }
  TokenValue& first = s.one[0];
  EntryRef* r = nullptr;
  if (first.flags == reference_tok_info)
    r = first.result.ref;
  else if (first.flags == string_tok_info && first.result.string)
    r = ResolveRef(first.result.string, 0, nullptr, from);
  if (!r) return;
  // All operands are checked before the first token is added, so a reference among them leaves the
  // entry unchanged instead of half extended.
  for (SInt16 k = 1; k < s.oneLen; k++) {
    if (s.one[k].flags == reference_tok_info) {
      ReportEntryError(__cfs_CSTT, from);
      return;
    }
  }
  SavedFlags flags;
  for (SInt16 k = 1; k < s.oneLen; k++) {
    char number[64];
    char* text = s.one[k].result.string;
    if (s.one[k].flags == number_tok_info) {
      // The %f format writes six decimals, so the number 3 is appended as 3.000000.
      std::snprintf(number, sizeof number, "%f", static_cast<double>(s.one[k].result.number));
      text = number;
    }
    if (text) AddATok(r, -1, 0, text);
  }
}

}  // namespace

bool IsEditActionCode(SInt16 code) { return code == tAppend || code == tDelete || code == tDeleteAll; }

OpResult EditAction(SInt16 code, EvalState& s, SInt16 i, GrabRec* theRec) {
  switch (code) {
    case tAppend:
      Append(s, theRec);
      break;
    case tDelete: {
      EntryRef* r = nullptr;
      SInt16 n = 0;
      if (!GetRefAndNum(s.one, s.oneLen, &r, &n, theRec->from, 0)) break;
      SavedFlags flags;
      // The script counts tokens from 1 and KillATok from 0, so operand 2 removes the token at
      // index 1.
      KillATok(r, static_cast<SInt16>(n - 1), 0);
      break;
    }
    case tDeleteAll: {
      // Only value i is handled per call, unlike the append case, which takes its whole operand
      // list at once; a value that is no reference is skipped silently.
      if (!s.one || i >= s.oneLen || s.one[i].flags != reference_tok_info) break;
      SavedFlags flags;
      KillAllToksAfter(s.one[i].result.ref, 0, 0);
      break;
    }
    default:
      break;
  }
  return OpResult::kNothing;
}
