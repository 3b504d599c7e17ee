// List and crossing access over the list and crossing machinery.
#include "script/lists/ListAccess.h"

#include <cctype>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/StringConstants.h"
#include "script/lists/Crossings.h"
#include "script/lists/Lists.h"
#include "script/model/ListInfo.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/model/TokenValue.h"
#include "script/model/ZYMxConfigStructure.h"
#include "script/values/TokenRead.h"
#include "script/values/TokenReadInternal.h"

namespace {

// The list reference of `ref`'s entry, or null when it is no list.
EntryRef* ListOf(EntryRef* ref) {
  if (!ref) return nullptr;
  // Wraps the reference as a one-value operand, the form GetList takes. The type code passed is
  // not one of the view codes, so the plain view of value 0 comes back.
  TokenValue value{};
  value.result.ref = ref;
  value.flags = reference_tok_info;
  return GetList(&value, reference_tok_info, 1, nullptr, 0);
}

// Reads the current element of `listRef` into `rec` with `grabinf` as its
// buffer, the buffer's flags put back afterwards: 1 when there was one.
SInt16 ReadCurrent(EntryRef* listRef, EntryRef* ref, GrabRec* rec) {
  // The grab buffer is shared with the other readers, so its state is put back on both ways out.
  // Without the catch, an exception in ListGet would leave the buffer set up for this read.
  GrabInfState state = PrepareGrabInf(false);
  rec->address = nullptr;
  rec->from = ref;
  rec->infbuf = grabinf;
  SInt16 got = 0;
  try {
    got = ListGet(listRef, rec);
  } catch (...) {
    RestoreGrabInf(state);
    throw;
  }
  RestoreGrabInf(state);
  return got;
}

// Callers return straight after this, before they touch the crossing, so a refused change leaves
// it as it was.
void RefuseCrossingChange(const char* text) {
  ConfigErr = IllegalOp;
  ZYM_MsgPrint("Script Error", 2, text, 0);
}

SInt16 AccessTypeFromText(const char* text) {
  // Case does not matter. Only R needs its second letter: "RR" gives cross_access_RRANDOM, while
  // "Random" gives cross_access_RANDOM. An empty text or another letter falls to
  // cross_access_BY_FACTOR. The cast matters because toupper is undefined for negative char
  // values.
  switch (std::toupper(static_cast<unsigned char>(text[0]))) {
    case 'B':
      return cross_access_BLOCK_RANDOM;
    case 'C':
      return cross_access_CRANDOM;
    case 'L':
      return cross_access_LRANDOM;
    case 'R':
      return std::toupper(static_cast<unsigned char>(text[1])) == 'R' ? cross_access_RRANDOM
                                                                        : cross_access_RANDOM;
    case 'S':
      return cross_access_SEQ;
    default:
      return cross_access_BY_FACTOR;
  }
}

// Marks the levels that begin a group, from the group lengths.
void SetDiagonalSegments(CrossType* crs, const SInt16* lengths) {
  // With lengths 2, 3, 0 and five levels, level 2 gets a 1 and levels 1, 3 and 4 get 0. Level 0 is
  // not written, and levels after the terminating 0 keep the flags they had.
  SInt16* groupStart = crs->diagonal->groupStart;
  SInt16 k = 0;
  SInt16 n = lengths[0];
  for (SInt16 j = 1; j < crs->count && lengths[k] != 0; j++) {
    n--;
    if (n == 0) {
      groupStart[j] = 1;
      n = lengths[++k];
    } else {
      groupStart[j] = 0;
    }
  }
}

}  // namespace

void AccessList(EntryRef* ref) {
  if (EntryRef* listRef = ListOf(ref)) SelectNew(listRef, nullptr);
}

char* GetCurrentToken(EntryRef* ref) {
  EntryRef* listRef = ListOf(ref);
  if (!listRef) return nullptr;
  GrabRec rec{};
  if (!ReadCurrent(listRef, ref, &rec) || !rec.result) return nullptr;
  // The copy leaves the shared grab buffer free for the next read. ATokStr is shared too, so a
  // caller that wants to keep the text must copy it before ATokStr is written again.
  nstrcpy(ATokStr, rec.result, kATokStrSize);
  return ATokStr;
}

EntryRef* GetCurrentReference(EntryRef* ref) {
  EntryRef* listRef = ListOf(ref);
  if (!listRef) return nullptr;
  GrabRec rec{};
  // A direct reference left by an earlier evaluation must not answer here.
  gf.directReferenceFound = 0;
  // While this is set, the evaluator accepts rows whose answer is a reference, such as the list
  // views. Both ways out clear it, or later text reads would accept them as well.
  ssf->specFlag = kSpecReference;
  SInt16 got = 0;
  try {
    got = ReadCurrent(listRef, ref, &rec);
  } catch (...) {
    ssf->specFlag = 0;
    throw;
  }
  ssf->specFlag = 0;
  if (!got) return nullptr;
  // The element may have come back as text in the record or as a reference in gf, where the list
  // views leave their answer, so both are handed over.
  return ResolveRef(rec.result, gf.directReferenceFound, gf.directReference, ref);
}

SInt16 GetCurrentIndex(EntryRef* ref) {
  EntryRef* listRef = ListOf(ref);
  if (!listRef || !listRef->entry) return 0;
  ListInfoType* info = listRef->entry->listInfo;
  if (!info || !info->last) return 0;
  // last[1] holds the zero-based position of the latest choice, or -1 before the first one, which
  // becomes 0 here.
  return static_cast<SInt16>(info->last[1] + 1);
}

void SetCurrentIndex(EntryRef* ref, SInt16 index) {
  if (EntryRef* listRef = ListOf(ref)) SelectThisOne(listRef, static_cast<SInt16>(index - 1), nullptr);
}

void* IndexedCreateCrossing(EntryRef* ref, EntryRef*** refList, SInt16* count, const char* attrib,
                            SInt16 start, SInt16 maxCount) {
  // Cleared first so that a failure reports no levels. `*refList` is left alone on failure.
  if (count) *count = 0;
  SInt16 n = 0;
  TokenValue* values = GetRefsWithVersions(ref, &n, nullptr);
  if (!values) return nullptr;
  // A start outside the values leaves nothing to cross.
  if (n == 0 || start < 0 || start >= n) {
    FreeToks(values, n);
    return nullptr;
  }
  SInt16 m = static_cast<SInt16>(n - start);
  // With 5 values and start 2, three remain. A maxCount of 2 cuts them to two, -1 keeps all three,
  // and 0 leaves none, so no crossing is made.
  if (maxCount >= 0 && maxCount < m) m = maxCount;
  CrossType* cross = m > 0 ? MakeListCrossing(nullptr, values + start, m, attrib, ref) : nullptr;
  FreeToks(values, n);
  if (cross && refList) {
    if (count) *count = cross->count;
    *refList = cross->refs;
  }
  return cross;
}

void* CreateCrossingFromRefs(TokenValue* toks, SInt16 count, EntryRef*** refList) {
  if (count <= 0 || !toks) return nullptr;
  // The caller may pass the asking reference in `*refList`.
  EntryRef* from = refList ? reinterpret_cast<EntryRef*>(*refList) : nullptr;
  CrossType* cross = MakeListCrossing(nullptr, toks, count, ScriptKeyword(__CONTENT_ATTRIB), from);
  // On failure `*refList` still holds the asking reference and not levels, so the caller must test
  // the returned pointer first.
  if (cross && refList) *refList = cross->refs;
  return cross;
}

void SelectNewCrossing(void* cross) {
  if (!cross) return;
  // CrossLists takes the crossing inside an operand record, so a temporary one is made around the
  // pointer.
  UnaryOpType unary{static_cast<char*>(cross), 0};
  CrossLists(&unary, nullptr);
}

SInt16 GetCurrentCrossingLevel(void* cross, SInt16 which) {
  auto* crs = static_cast<CrossType*>(cross);
  // `which` counts from 0 although the level returned counts from 1, so 0 cannot be mistaken for a
  // real level.
  if (!crs || which < 0 || which >= crs->count) return 0;
  return static_cast<SInt16>(GetCurrentIndexForFactorInCrossing(crs, which) + 1);
}

void FreeCrossing(void* cross) {
  if (cross) FreeListCrossing(static_cast<CrossType*>(cross));
}

void ResetCrossing(void* cross) {
  auto* crs = static_cast<CrossType*>(cross);
  if (!crs) return;
  // Clears the crossing's own usage counts. The usage kept by the crossed lists themselves is not
  // touched here.
  if (crs->mapping)
    for (SInt16 i = 0; i < crs->size; i++) crs->mapping[i] = 0;
  crs->last = -1;
}

void SetCrossing(void* cross, SInt16 which) {
  if (cross) SetListCrossing(static_cast<CrossType*>(cross), which, 1);
}

void ModifyCrossing(void* cross, SInt16 attrib, intptr_t data) {
  auto* crs = static_cast<CrossType*>(cross);
  if (!crs) return;
  switch (attrib) {
    case crossing_SET_DIAGONAL: {
      // Must come before the remainder below, which would otherwise divide by zero.
      if (crs->size <= 0) {
        RefuseCrossingChange("A diagonal needs a crossing with cells.");
        return;
      }
      InitializeDiagRecord(crs);
      if (!crs->diagonal) return;
      // Negative offsets count back from the end.
      intptr_t diag = data % crs->size;
      // With 12 cells, an offset of 14 becomes 2, and -1 stays -1 in the remainder and then
      // becomes 11.
      if (diag < 0) diag += crs->size;
      crs->diagonal->diag = static_cast<SInt32>(diag);
      break;
    }
    case crossing_DIAGONAL_SEGMENTS: {
      auto* lengths = reinterpret_cast<const SInt16*>(data);
      if (!lengths) return;
      InitializeDiagRecord(crs);
      if (!crs->diagonal || !crs->diagonal->groupStart) return;
      SetDiagonalSegments(crs, lengths);
      break;
    }
    case crossing_SWAP_POSITIONS: {
      // For example, 0x00020001 swaps levels 2 and 1. A half of 0x8000 or more turns negative in
      // 16 bits and is refused below.
      auto word = static_cast<UInt32>(data);
      auto first = static_cast<SInt16>(word >> 16);
      auto second = static_cast<SInt16>(word & 0xFFFF);
      if (first < 0 || first >= crs->count || second < 0 || second >= crs->count || !crs->refs) {
        RefuseCrossingChange("Levels to swap must be levels of the crossing.");
        return;
      }
      EntryRef* level = crs->refs[first];
      crs->refs[first] = crs->refs[second];
      crs->refs[second] = level;
      // The capacity map is set again over all cells once the levels have changed places, with the
      // base weight unchanged.
      SetCrossingMaxMap(crs, 0, 0, crs->size, crs->baseWeight);
      break;
    }
    case crossing_SET_CROSS_ACCESS: {
      auto* text = reinterpret_cast<const char*>(data);
      if (!text) return;
      crs->accessType = AccessTypeFromText(text);
      break;
    }
    case crossing_SET_BASE_WEIGHT: {
      // A capacity must stay positive and fit its 16 bits.
      if (data < 0 || data > 32767) {
        RefuseCrossingChange("A base weight must be from 0 to 32767.");
        return;
      }
      crs->baseWeight = data == 0 ? SInt16{1} : static_cast<SInt16>(data);
      // The base weight is a factor in the cell capacities, so storing it alone would leave the
      // map at the old weight.
      SetCrossingMaxMap(crs, 0, 0, crs->size, crs->baseWeight);
      break;
    }
    default:
      break;
  }
}
