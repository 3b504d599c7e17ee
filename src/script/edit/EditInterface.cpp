// Token edits: setting, adding and deleting tokens of parsed entries, by
// value number (through the token lookup) or by token address, and the
// small helpers of the edit road.
#include "script/edit/EditInterface.h"

#include <cstdio>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/Messages.h"
#include "script/edit/ChangeRecords.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"
#include "script/values/TokenReadInternal.h"
#include "script/values/ValuePools.h"

namespace {

// Change recording reads an expression's whole text through the writer's
// walk; only these edits record expression changes, so they install it.
struct InstallReadExpression {
  InstallReadExpression() { ChangeRecordingReadExpression = ReadExpressionText; }
} installReadExpression;

constexpr SInt16 kFlagBits = static_cast<SInt16>(0xE000);

// Deletions that took effect, so that the deleting loops see a refusal
// that leaves no error code behind.
UInt32 killsDone = 0;

bool Quiet() { return (flagMask[0] & kQuietCantSetToken) != 0; }

SInt16 CodeOf(SInt16 type) { return static_cast<SInt16>(type & kTokenCodeMask); }

bool IsLiteral(SInt16 type) {
  SInt16 code = CodeOf(type);
  return code == tLit || code == tBrackLit;
}

bool IsFileList(EntryRef* ref) { return ref && ref->b.type == FILE_LIST_REFERENCE; }

constexpr SInt16 kMostTokens = 32767;

SInt16 TokenCount(EntryType* entry) { return entry && entry->types ? contentlen(entry->types) : 0; }

void CantSetTokenError(const char* msg_tmpl, EntryRef* ref) {
  ConfigErr = CantSetTok;
  if (Quiet()) return;
  std::snprintf(err_msg, sizeof err_msg, msg_tmpl, ref ? BuildErrorName(ref) : "");
  ZYM_MsgPrint("Script Error", 2, err_msg, 0);
}

// The refusals every address-level edit shares; true when refused.
bool RefusedTarget(EntryRef* ref, SInt16 inlineSlot, const char* fileText) {
  if (IsByValueInline(ref)) {
    CantSetTokenError(ScriptMessage(inlineSlot), ref);
    return true;
  }
  if (IsFileList(ref)) {
    CantSetTokenError(fileText, ref);
    return true;
  }
  return false;
}

// The entry behind an address whose index lies on one of its tokens, or
// null after a report.
EntryType* TokenEntry(TokAddrRec* addr) {
  if (!addr || !addr->from || !addr->from->entry) {
    ConfigErr = CantSetTok;
    if (!Quiet()) {
      std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_ILLA), "");
      ZYM_MsgPrint("Script Error", 2, err_msg, 0);
    }
    return nullptr;
  }
  return addr->from->entry;
}

void NotALiteral(EntryRef* ref) {
  ConfigErr = CantSetTok;
  if (Quiet()) return;
  std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_CROS), BuildErrorName(ref));
  ZYM_MsgPrint("Script Error", 2, err_msg, 0);
}

char* DuplicateProc(char* text, EntryType*) { return DuplicateString(text); }

// The three address-level edits behind one signature, for the replacement.
using AddressProc = void (*)(TokAddrRec* addr, char* text, SInt16 type, TokenProc proc);

void KillAtAddress(TokAddrRec* addr, char* text, SInt16 type, TokenProc) { SpecKillATok(addr, text, type); }

// The lookup of value `which` with its token address, as the edits need
// it. The state it changes is put back on every way out.
struct LookupRun {
  EntryRef* ref;
  SInt16 which;
  GrabRec* rec;
};

SInt16 RunLookup(void* data) {
  auto* run = static_cast<LookupRun*>(data);
  return GrabTok(run->ref, &run->which, run->rec);
}

// 1 when value `which` was found; `*address` gets the address record the
// lookup handed out (the caller releases it), or null.
SInt16 LookUpValue(EntryRef* ref, SInt16 which, UInt8 spec, bool shallow, TokAddrRec** address) {
  *address = nullptr;
  UInt8 savedCollect = gf.collectVersionMarkers;
  ssf->getAddress = 1;
  ssf->specFlag = spec;
  gf.ListLocked++;
  gf.collectVersionMarkers = 0;
  if (shallow) realSHALLOW = 1;
  GrabInfState inf = PrepareGrabInf(true);
  GrabRec rec{};
  rec.infbuf = grabinf;
  rec.from = ref;
  LookupRun run{ref, which, &rec};
  SInt16 got = 0;
  auto restore = [&] {
    ssf->getAddress = 0;
    ssf->specFlag = 0;
    gf.directReferenceFound = 0;
    gf.ListLocked--;
    if (shallow) realSHALLOW = 0;
    gf.collectVersionMarkers = savedCollect;
    RestoreGrabInf(inf);
  };
  try {
    RunProtected(RunLookup, &run, &got);
  } catch (...) {
    if (rec.address) TokAddrFree(rec.address);
    restore();
    throw;
  }
  restore();
  if (!got) {
    if (rec.address) TokAddrFree(rec.address);
    return 0;
  }
  *address = rec.address;
  return 1;
}

// Finds the token behind value `which` and hands its address to `proc`.
void GeneralizedReplacement(EntryRef* ref, SInt16 which, AddressProc proc, char* text, SInt16 type,
                            TokenProc tokenProc, SInt16 all) {
  if (!ValidateRef(ref)) return;
  if (IsFileList(ref)) {
    MsgPrint(ScriptMessage(__cfs_SE), 2, ScriptMessage(__cfs_CSIF), 22, LogFP);
    return;
  }
  if (which < 0) return;
  // Entries made only of literals are edited without evaluating anything;
  // a list reference's values are those of its view, so it takes the lookup.
  SInt16 left = which;
  for (EntryRef* cur = ref->b.type == LIST_REFERENCE ? nullptr : ref; cur && cur->entry;) {
    EntryType* entry = cur->entry;
    bool literals = true;
    SInt16 n = TokenCount(entry);
    for (SInt16 i = 0; i < n && literals; i++) literals = IsLiteral(entry->types[i]);
    if (!literals) break;
    if (left < n) {
      ConfigErr = 0;
      TokAddrRec addr{cur, left};
      proc(&addr, text, type, tokenProc);
      return;
    }
    left = static_cast<SInt16>(left - n);
    if (cur->b.type != INLINE_REFERENCE) break;
    cur = cur->special.inline_entry.carry;
    if (cur && !ValidRef(cur)) break;
  }
  TokAddrRec* address = nullptr;
  SInt16 found = LookUpValue(ref, which, all ? kSpecReferenceOrText : kSpecText, all == -1900, &address);
  if (!found) {
    ConfigErr = ReplacePastEnd;
    return;
  }
  if (!address) {
    ZYM_MsgPrint("Script Error", 2, ScriptMessage(__cfs_EGTA), 0);
    return;
  }
  ConfigErr = 0;
  TokAddrRec copy = *address;
  TokAddrFree(address);
  proc(&copy, text, type, tokenProc);
}

}  // namespace

// ---- Address level ----

void SpecSetATok(TokAddrRec* addr, char* newTok, SInt16 type, TokenProc proc) {
  EntryType* entry = TokenEntry(addr);
  if (!entry) return;
  EntryRef* ref = addr->from;
  if (RefusedTarget(ref, __cfs_ESTI, "Can't set a token of a file reference: %200s")) return;
  if (addr->index < 0 || addr->index >= TokenCount(entry) || !IsLiteral(entry->types[addr->index])) {
    NotALiteral(ref);
    return;
  }
  SInt16 i = addr->index;
  SInt16 old = entry->types[i];
  if (IsLiteral(type) && newTok && entry->tokens[i] && std::strcmp(newTok, entry->tokens[i]) == 0) return;
  TokAddrRec at{ref, i};
  RecordChange(&at, IsLiteral(type) ? changeSetTok : changeSetOp, entry->tokens[i], CodeOf(old));
  entry->tokens[i] = proc ? proc(newTok, entry) : newTok;
  // The marks as they stand now: recording an expression writes the text,
  // which takes an added token's mark away; set again, the text would keep
  // the old word beside the new one.
  entry->types[i] = static_cast<SInt16>((type & ~kFlagBits) | (entry->types[i] & kFlagBits) | kTokenReplacedMark);
}

void SpecAddATok(TokAddrRec* addr, char* newtok, SInt16 newtype, TokenProc proc) {
  EntryType* entry = TokenEntry(addr);
  if (!entry) return;
  EntryRef* ref = addr->from;
  if (RefusedTarget(ref, __cfs_EATI, "Can't add a token to a file reference: %200s")) return;
  SInt16 count = TokenCount(entry);
  // Token positions are 16-bit wherever tokens are read: one more would
  // be read at a negative position.
  if (count >= kMostTokens) {
    CantSetTokenError("Can't add a token to %200s: it holds the most tokens an attribute can.", ref);
    return;
  }
  SInt16 pos = addr->index;
  if (pos > count || pos < 0) pos = count;
  // New tokens go in front of trailing modifiers.
  while (pos > 0 && entry->types[pos - 1] == tModifier) pos--;
  auto* types = static_cast<SInt16*>(ExpMalloc(static_cast<SInt32>(sizeof(SInt16)) * (count + 2)));
  auto* tokens = static_cast<char**>(ExpMalloc(static_cast<SInt32>(sizeof(char*)) * (count + 2)));
  if (!types || !tokens) {
    if (types) ExpFree(types);
    if (tokens) ExpFree(tokens);
    ConfigErr = CantSetTok;
    return;
  }
  addr->index = pos;
  for (SInt16 i = 0; i < pos; i++) {
    types[i] = entry->types[i];
    tokens[i] = entry->tokens[i];
  }
  for (SInt16 i = pos; i < count; i++) {
    types[i + 1] = entry->types[i];
    tokens[i + 1] = entry->tokens[i];
  }
  types[count + 1] = 0;
  tokens[count + 1] = nullptr;
  types[pos] = static_cast<SInt16>(newtype | kTokenAddedMark);
  tokens[pos] = proc ? proc(newtok, entry) : newtok;
  if (entry->types) ExpFree(entry->types);
  if (entry->tokens) ExpFree(entry->tokens);
  entry->types = types;
  entry->tokens = tokens;
  TokAddrRec at{ref, pos};
  RecordChange(&at, changeAddTok, nullptr, 0);
}

void SpecKillATok(TokAddrRec* addr, char*, SInt16 killAll) {
  EntryType* entry = TokenEntry(addr);
  if (!entry) return;
  EntryRef* ref = addr->from;
  if (RefusedTarget(ref, __cfs_EKTI, "Can't delete a token of a file reference: %200s")) return;
  SInt16 i = addr->index;
  if (i < 0 || i >= TokenCount(entry) || !IsValueToken(entry->types[i]) ||
      (!killAll && !IsLiteral(entry->types[i]))) {
    NotALiteral(ref);
    return;
  }
  SInt16 old = entry->types[i];
  TokAddrRec at{ref, i};
  RecordChange(&at, IsLiteral(old) ? changeKillTok : changeKillExpr, entry->tokens[i], old);
  // The token word now belongs to the undo layer; the slot keeps only its
  // place until the entry is parsed again.
  entry->tokens[i] = nullptr;
  entry->types[i] = static_cast<SInt16>(tNull | (old & kFlagBits) | kTokenReplacedMark);
  killsDone++;
}

// ---- Value level ----

void SetATok(EntryRef* ref, SInt16 which, char* newtok) {
  GeneralizedReplacement(ref, which, SpecSetATok, newtok, tLit, DuplicateProc, 0);
}

char* MakeNewInlineToken(char* name, EntryType* entry) {
  auto* inl = static_cast<InlineType*>(ExpMalloc(sizeof(InlineType)));
  if (!inl) return nullptr;
  std::memset(static_cast<void*>(inl), 0, sizeof *inl);
  inl->name = DuplicateString(name ? name : const_cast<char*>(""));
  inl->nameType = static_cast<SInt16>(inl->name && inl->name[0] ? tLit | kTokenReplacedMark : tLit);
  EntryType* inner = EntryAlloc(nullptr);
  if (inner) {
    char empty[1] = {0};
    if (MakeEntry(inner, empty, -1, 0)) {
      inner->line = -2;
      inner->owner = entry;
    } else {
      FreeEntry(inner, 1);
      inner = nullptr;
    }
  }
  inl->entry = inner;
  return reinterpret_cast<char*>(inl);
}

void SetInlineEntry(EntryRef* ref, SInt16 which, char* name) {
  char buffer[1000];
  std::snprintf(buffer, sizeof buffer, "%s", name ? name : "");
  GeneralizedReplacement(ref, which, SpecSetATok, buffer, tInline, MakeNewInlineToken, 1);
}

void SetOrAddATok(EntryRef* ref, SInt16 which, char* newTok) {
  SetATok(ref, which, newTok);
  if (ConfigErr == ReplacePastEnd) AddATok(ref, which, 1, newTok);
}

void AddATok(EntryRef* ref, SInt16 which, SInt16 deep, char* newtok) {
  if (!ValidateRef(ref)) return;
  if (which == -1 && deep == 0) {
    TokAddrRec addr{ref, kAfterLastToken};
    SpecAddATok(&addr, newtok, tLit, DuplicateProc);
    return;
  }
  if (which == -1) which = CountTokens(ref);
  if (which < 0) return;
  addTokAddress.from = nullptr;
  TokAddrRec* found = nullptr;
  UInt8 spec = deep == 0 ? kSpecReferenceOrText | kSpecFoundAddress : kSpecReferenceOrText | kSpecAppendAddress;
  LookUpValue(ref, which, spec, deep == -1900, &found);
  TokAddrRec addr{ref, kAfterLastToken};
  if (addTokAddress.from)
    addr = addTokAddress;
  else if (found)
    addr = *found;
  addTokAddress.from = nullptr;
  if (found) TokAddrFree(found);
  ConfigErr = 0;
  SpecAddATok(&addr, newtok, tLit, DuplicateProc);
}

void FillToksUpTo(EntryRef* ref, SInt16 count, char* val) {
  if (!ValidateRef(ref)) return;
  for (SInt16 have = CountTokens(ref); have < count;) {
    AddATok(ref, -1, 0, val);
    SInt16 now = CountTokens(ref);
    if (now <= have) break;  // refused: no end otherwise
    have = now;
  }
}

void KillATok(EntryRef* ref, SInt16 which, SInt16 killAll) {
  if (which == 0 && killAll) {
    if (!ValidRef(ref)) {
      ConfigErr = ReplacePastEnd;
      return;
    }
    for (EntryRef* cur = ref; cur && cur->entry;) {
      EntryType* entry = cur->entry;
      SInt16 n = TokenCount(entry);
      for (SInt16 i = 0; i < n; i++) {
        if (!IsValueToken(entry->types[i])) continue;
        ConfigErr = 0;
        TokAddrRec addr{cur, i};
        SpecKillATok(&addr, nullptr, killAll);
        return;
      }
      if (cur->b.type != INLINE_REFERENCE) break;
      cur = cur->special.inline_entry.carry;
      if (cur && !ValidRef(cur)) break;
    }
    ConfigErr = ReplacePastEnd;
    return;
  }
  GeneralizedReplacement(ref, which, KillAtAddress, nullptr, killAll, nullptr, killAll);
}

void KillAllToksAfter(EntryRef* ref, SInt16 which, SInt16 killVersion) {
  if (!ValidateRef(ref)) return;
  for (SInt32 guard = 0; guard < 32767; guard++) {
    UInt32 before = killsDone;
    KillATok(ref, which, killVersion);
    if (ConfigErr != 0 && ConfigErr != AttribNotFound) break;
    if (killsDone == before) break;  // refused without an error code
  }
  if (ConfigErr == ReplacePastEnd) ConfigErr = 0;
}

void EmptyContentLine(EntryRef* ref) {
  if (!ValidateRef(ref)) return;
  EntryType* entry = ref->entry;
  for (SInt16 i = 0; entry && i < TokenCount(entry); i++) {
    if (!IsValueToken(entry->types[i])) continue;
    TokAddrRec addr{ref, i};
    SpecKillATok(&addr, nullptr, 1);
    entry = ref->entry;
  }
}

SInt16 CountExpressions(EntryRef* ref) {
  if (!ValidateRef(ref) || !ref->entry) return 0;
  SInt16 n = 0;
  const SInt16* types = ref->entry->types;
  for (SInt16 i = 0; types && types[i]; i++)
    if (IsValueToken(types[i])) n++;
  return n;
}

// ---- Versions and helpers ----

char* DuplicateString(char* string) {
  if (!string) return nullptr;
  size_t n = std::strlen(string);
  auto* copy = static_cast<char*>(ExpMalloc(static_cast<SInt32>(n + 1)));
  if (copy) std::memcpy(copy, string, n + 1);
  return copy;
}
