// The reference codes of the evaluator, `MakeOwnerRef` and
// `TokenTypeToReference`.
#include "script/values/ReferenceOperators.h"

#include <cstdio>

#include "foundations/memory/InfiniteString.h"
#include "foundations/messages/Messages.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryRefs.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/EvaluatorInternal.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"

namespace {

// Either bit is enough: a caller that takes only references and one that takes a reference or a
// text both pass.
bool ReferencesAccepted() {
  return (ssf->specFlag & (kSpecReference | kSpecReferenceOrText)) != 0;
}

// Null covers both a missing array and a value of another kind, so callers need one test; `k`
// itself is not range-checked.
EntryRef* ValueRef(TokenValue* values, SInt16 k) {
  if (!values || values[k].flags != reference_tok_info) return nullptr;
  return values[k].result.ref;
}

char* ValueString(TokenValue* values, SInt16 k) {
  if (!values || values[k].flags != string_tok_info) return nullptr;
  return values[k].result.string;
}

// Hands `ref` over as the direct reference of the combination.
OpResult DeliverReference(EvalState& s, EntryRef* ref) {
  // A null leaves the shared state untouched, so callers can pass a failed lookup straight in.
  if (!ref) return OpResult::kNothing;
  s.dontCoerce = true;
  // The reference travels in `gf`, not in the record: `ResolveRef` and `CompleteValue` see the
  // found flag, take this pointer instead of reading the result as a name, and clear the flag.
  gf.directReference = ref;
  gf.directReferenceFound = 1;
  return OpResult::kValue;
}

// The codes that deliver a reference.
bool DeliversReference(SInt16 code) {
  // `tRef`, `tRefFunc` and `tAttribRef` stay out because they yield an entry's values, so they
  // also work where references are refused.
  switch (code) {
    case tLitDirect: case tLink: case tThis: case tOwner: case tDirect: case tAttribDir:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsReferenceCode(SInt16 code) {
  return DeliversReference(code) || code == tRef || code == tRefFunc || code == tAttribRef;
}

EntryRef* MakeOwnerRef(EntryRef* from) {
  // A null `from` takes the same error path as an entry without an owner.
  EntryRef* owner = from ? from->owner : nullptr;
  if (!owner) ReportEntryError(__cfs_NOFE, from);
  return owner;
}

EntryRef* TokenTypeToReference(char* token, SInt16 type, EntryRef* from, SInt16* num) {
  SInt16 code = static_cast<SInt16>(type & kTokenCodeMask);
  if (code == tThis) return from ? from->This : nullptr;
  if (code == tOwner) return MakeOwnerRef(from);
  // For this code the token pointer is itself the reference, not text, so nothing is evaluated and
  // `num` is left alone.
  if (code == tLitDirect) return reinterpret_cast<EntryRef*>(token);
  // The scratch text goes on every way out, a cancel included.
  struct Scratch {
    GrabRec rec{};
    ~Scratch() {
      if (rec.address) TokAddrFree(rec.address);
      if (rec.infbuf) tossinfstr(rec.infbuf);
    }
  } scratch;
  scratch.rec.from = from;
  scratch.rec.infbuf = newinfstr(50);
  if (!scratch.rec.infbuf) return nullptr;
  infshouldstay(scratch.rec.infbuf);
  SaveFlag();
  ssf->specFlag = kSpecReference;
  // A flag left set by an earlier evaluation would make `ResolveRef` return the old reference and
  // ignore the name found here.
  gf.directReferenceFound = 0;
  SInt16 found = FromTokenTypes(token, code, num, &scratch.rec, -1);
  RestFlag();
  if (!found) return nullptr;
  // `scratch.rec.from` is used rather than `from`, since a successful `GrabTok` leaves it at the
  // entry whose token gave the value, and this and owner keywords resolve against that entry.
  return ResolveRef(scratch.rec.result, gf.directReferenceFound, gf.directReference, scratch.rec.from);
}

OpResult ReferenceOperation(SInt16 code, char* token, EvalState& s, SInt16 i, SInt16 j, SInt16* which,
                            GrabRec* theRec) {
  EntryRef* from = theRec->from;
  if (DeliversReference(code) && !ReferencesAccepted()) {
    // Set even when the message is silenced: the token loop in `GrabTok` stops on a nonzero
    // `ConfigErr`.
    ConfigErr = DirAccess;
    if (!(flagMask[0] & kQuietCantReadValue)) ReportEntryError(__cfs_CEDS, from);
    return OpResult::kNothing;
  }
  switch (code) {
    case tLitDirect:
    case tLink:
      return DeliverReference(s, reinterpret_cast<EntryRef*>(token));
    case tThis:
      return DeliverReference(s, from ? from->This : nullptr);
    case tOwner:
      return DeliverReference(s, MakeOwnerRef(from));
    case tDirect: {
      char* name = ValueString(s.one, i);
      return DeliverReference(s, name ? ResolveRef(name, 0, nullptr, from) : nullptr);
    }
    case tAttribDir: {
      EntryRef* entry = ValueRef(s.one, i);
      char* name = ValueString(s.two, j);
      // A missing attribute yields nothing without setting an error here, unlike `tAttribRef`.
      return DeliverReference(s, entry && name ? LocateAttrib(entry, name) : nullptr);
    }
    case tRef:
    case tRefFunc: {
      s.dontCoerce = s.noAddress = true;
      EntryRef* entry = ValueRef(s.one, i);
      // `which` counts down across the entry's tokens: with 2 and three plain tokens, the first
      // two lower it to 0 and the third is evaluated. In collect-all mode `GrabTok` pushes a
      // non-list entry's values itself and returns 0, so `kNothing` does not mean that none were
      // found.
      return entry && GrabTok(entry, which, theRec) ? OpResult::kValue : OpResult::kNothing;
    }
    case tAttribRef: {
      s.dontCoerce = s.noAddress = true;
      EntryRef* entry = ValueRef(s.one, i);
      char* name = ValueString(s.two, j);
      if (!entry || !name) return OpResult::kNothing;
      EntryRef* attrib = LocateAttrib(entry, name);
      if (!attrib) {
        ConfigErr = AttribNotFound;
        if (!(flagMask[0] & kQuietAttribNotFound)) {
          char extended[kErrNameSize];
          std::snprintf(extended, sizeof extended, "%s", BuildExtendedName(entry));
          std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_ANH), name, extended);
          ZYM_MsgPrint("Script Error", 2, err_msg, 0);
        }
        return OpResult::kNothing;
      }
      return GrabTok(attrib, which, theRec) ? OpResult::kValue : OpResult::kNothing;
    }
    default:
      return OpResult::kNothing;
  }
}
