// The grab protocol and the getters of the token read interface.
//
// A getter prepares the shared scratch string, starts a version marker
// collection when the caller wants markers, and walks the tokens of the
// entry and its carried entries with `GrabTok`, which asks the evaluator
// for one value at a time (or, in collect-all mode, for every value, each
// pushed into a borrowed scratch list by `PushOneResult`). Everything a
// getter changes of the shared state is put back before it returns, so
// getters nest inside evaluations.
#include "script/values/TokenRead.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/lists/ListUtils.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/InfiniteString.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "script/lists/Lists.h"
#include "script/model/ListInfo.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/ReferenceOperators.h"
#include "script/values/TokenReadInternal.h"
#include "script/values/ValuePools.h"

namespace {

constexpr SInt16 kGrabInfSize = 3000;
constexpr SInt16 kScratchGrowth = 50;

// Gives a chain back one leading leaf: the holder keeps a share of what
// followed it, and the leaf loses the holder's share.
InheritRec* DropLeadingLeaf(InheritRec* chain) {
  if (!chain) return nullptr;
  InheritRec* rest = chain->next;
  if (chain->keep > 0) {
    // A share added to the rest and one dropped with the leaf would walk
    // the whole rest twice to the same counts: only the leaf changes.
    if (--chain->keep == 0) InheritRecFree(chain);
    return rest;
  }
  UntrashInherit(rest);
  FreeInherit(chain);
  return rest;
}

SInt16 OwnTokenCount(EntryRef* node) {
  EntryType* e = node ? node->entry : nullptr;
  return e && e->types ? contentlen(e->types) : 0;
}

}  // namespace

// ---- Shared helpers of the getters ----

EntryRef* CarriedRef(EntryRef* node) {
  if (node && node->b.type == INLINE_REFERENCE) return node->special.inline_entry.carry;
  return nullptr;
}

GrabInfState PrepareGrabInf(bool lock) {
  if (!grabinf) {
    grabinf = newinfstr(kGrabInfSize);
    if (grabinf) infshouldstay(grabinf);
  }
  GrabInfState state{};
  if (!grabinf) return state;
  state.flags = (*grabinf)->flags;
  state.valid = true;
  infshouldstay(grabinf);
  if (lock) lockinf(grabinf);
  return state;
}

void RestoreGrabInf(const GrabInfState& state) {
  if (grabinf && state.valid) infsetflags(grabinf, state.flags);
}

CollectionState StartCollection(EntryRef* ref, bool collect) {
  CollectionState saved{gf.collectVersionMarkers, gf.versionMarkers};
  if (collect) {
    gf.collectVersionMarkers = 1;
    gf.versionMarkers = AppendOneVersion(nullptr, ref);
    gf.versionsToInfo = 0;
  } else {
    gf.collectVersionMarkers = 0;
    gf.versionMarkers = nullptr;
  }
  return saved;
}

void FinishCollection(const CollectionState& saved, VersionMarker** verPtr) {
  if (verPtr && !*verPtr) {
    // The caller takes the collection's share: a share added and one
    // dropped would walk every marker twice to the same counts.
    *verPtr = gf.versionMarkers;
  } else if (verPtr) {
    *verPtr = AppendVersionMarkers(*verPtr, gf.versionMarkers);
    FreeVersionMarkers(gf.versionMarkers);
  } else if (gf.collectVersionMarkers) {
    FreeVersionMarkers(gf.versionMarkers);
  }
  gf.collectVersionMarkers = saved.collect;
  gf.versionMarkers = saved.markers;
}

namespace {

void ResetFlagsOnCancel(LogicalAddress) { InitConfigFlags(); }

}  // namespace

bool RunProtected(SInt16 (*work)(void* data), void* data, SInt16* result) {
  *result = 0;
  if (shellStackDepth == 0) {
    // Most reads report nothing: the frame is set up only when needed.
    InitDeferredShelter();
    SInt16 depth = shellStackDepth;
    try {
      *result = work(data);
      KillShelter(SHELTER_COMPLETED);
      return true;
    } catch (const ShelterEscape& escape) {
      if (escape.depth != depth) throw;
      KillShelter(SHELTER_CANCELED);
      InitConfigFlags();
      return false;
    } catch (...) {
      KillShelter(SHELTER_CANCELED);
      throw;
    }
  }
  PushCancelProc(ResetFlagsOnCancel, nullptr);
  *result = work(data);
  PopCancelProc();
  return true;
}

// ---- The grab protocol ----

namespace {

SInt16 GrabCheckedTok(EntryRef* ref, SInt16* which, GrabRec* theRec, SInt16 i, bool refChecked) {
  // An invalid reference is reported there; its entry may be gone, so its
  // tokens are not read.
  if (!refChecked && !ValidateRef(ref)) return 0;
  EntryType* entry = ref->entry;
  // Right after the getter's check its collection begins with the
  // reference's own leaf, which the search would find first.
  const VersionMarker* head = gf.versionMarkers;
  const bool ownLeaf = refChecked && head && head->keep > 0 && head->ref == ref && head->expression == 0;
  if (gf.collectVersionMarkers && !ownLeaf && !AlreadyInVersionList(gf.versionMarkers, ref, 0, 0)) {
    VersionMarker* leaf = AppendOneVersion(nullptr, ref);
    if (leaf) {
      leaf->next = gf.versionMarkers;
      gf.versionMarkers = leaf;
    }
  }
  SInt16 code = static_cast<SInt16>(entry->types[i] & kTokenCodeMask);
  if (*which != 0 && code >= 1 && code <= 109) {
    (*which)--;
    return 0;
  }
  EntryRef* savedFrom = theRec->from;
  theRec->from = ref;
  InheritRec* pushed = nullptr;
  if (theRec->info) {
    InheritRec* before = theRec->info->refs;
    InheritRec* leaf = PreceedInheritsWithRef(before, ref);
    if (leaf != before) {
      pushed = leaf;
      theRec->info->refs = leaf;
    }
  }
  evalFromChecked = ref;
  if (FromTokenTypes(entry->tokens[i], entry->types[i], which, theRec, i)) return 1;
  // The info record may have moved on to a fresh value meanwhile; its
  // chain then begins with the same leaf.
  if (theRec->info && pushed && theRec->info->refs == pushed)
    theRec->info->refs = DropLeadingLeaf(pushed);
  theRec->from = savedFrom;
  return 0;
}

}  // namespace

SInt16 GrabThisTok(EntryRef* ref, SInt16* which, GrabRec* theRec, SInt16 i) {
  return GrabCheckedTok(ref, which, theRec, i, false);
}

namespace {

// `GrabTok`; `refChecked`: the getter validated `ref` just before, nothing
// run between, so its first token takes it as checked.
SInt16 GrabTokAfterCheck(EntryRef* ref, SInt16* which, GrabRec* theRec, bool refChecked) {
  bool checked = refChecked;
  ConfigErr = 0;
  if (!ref) return 0;
  if (ref->b.type == LIST_REFERENCE) {
    if (gf.collectVersionMarkers) AddVersionMarkerToCollection(ref, 0);
    return TokRefOnList(ref, which, theRec);
  }
  SInt16 own = OwnTokenCount(ref);
  SInt16 start = 0;
  if (*which < 0) {
    start = static_cast<SInt16>(-*which);
    *which = 0;
    if (start > own) start = own;
  }
  if (ref->b.type == FILE_LIST_REFERENCE) {
    SInt16 left = static_cast<SInt16>(own - start);
    if (left < *which) {
      *which = static_cast<SInt16>(*which - left);
      return 0;
    }
    start = static_cast<SInt16>(start + *which);
    *which = 0;
  }
  InheritRec* base = ssf->getAllFlag && theRec->info ? theRec->info->refs : nullptr;
  bool anyTokens = false;
  for (EntryRef* node = ref; node; node = CarriedRef(node)) {
    if (node != ref && !ValidRef(node)) break;
    SInt16 n = OwnTokenCount(node);
    if (n > 0) anyTokens = true;
    for (SInt16 i = node == ref ? start : 0; i < n && ConfigErr == 0; i++) {
      // Only the first token follows the getter's check directly; every
      // later one comes after an evaluation, which may change the script.
      const bool tokChecked = checked && node == ref;
      checked = false;
      if (!GrabCheckedTok(node, which, theRec, i, tokChecked)) continue;
      if (ssf->getAllFlag) {
        if (!PushOneResult(theRec, nullptr, base)) break;
        continue;
      }
      if (*which == 0 && (ssf->specFlag & kSpecFoundAddress) && !addTokAddress.from)
        addTokAddress = TokAddrRec{node, i};
      return 1;
    }
  }
  if (!anyTokens && gf.collectVersionMarkers) AddVersionMarkerToCollection(ref, 0);
  if (*which == 0 && (ssf->specFlag & kSpecAppendAddress) && !addTokAddress.from)
    addTokAddress = TokAddrRec{ref, 32767};
  return 0;
}

}  // namespace

SInt16 GrabTok(EntryRef* ref, SInt16* which, GrabRec* theRec) { return GrabTokAfterCheck(ref, which, theRec, false); }

namespace {

// Fills `v` from the record as the request flags ask; false when a
// reference was wanted and the text names no entry.
bool CompleteValue(GrabRec* theRec, TokenValue* v) {
  v->address = nullptr;
  v->info.refs = nullptr;
  v->info.versions = nullptr;
  v->shouldFree = 0;
  if (ssf->getNumber) {
    v->result.number = theRec->number;
    v->flags = number_tok_info;
  } else if (gf.directReferenceFound) {
    v->result.ref = gf.directReference;
    v->flags = reference_tok_info;
    gf.directReferenceFound = 0;
  } else if (ssf->specFlag == kSpecReference) {
    v->flags = reference_tok_info;
    v->result.ref = ResolveRef(theRec->result, 0, nullptr, theRec->from);
    if (!v->result.ref) return false;
  } else {
    v->flags = string_tok_info;
    if (theRec->isLit) {
      v->result.string = theRec->result;
    } else {
      const char* text = theRec->result ? theRec->result : (theRec->infbuf ? inftext(theRec->infbuf) : "");
      size_t len = std::strlen(text);
      auto* copy = static_cast<char*>(ExpMalloc(static_cast<SInt32>(len + 1)));
      if (copy) {
        std::memcpy(copy, text, len + 1);
        v->shouldFree = 1;
      }
      v->result.string = copy;
    }
  }
  if (ssf->getAddress) {
    v->address = theRec->address;
    theRec->address = nullptr;
  }
  return true;
}


}  // namespace

SInt16 PushOneResult(GrabRec* theRec, TokenValue* buf, InheritRec* prevRef) {
  if (buf) {
    InheritRec* head = theRec->info ? theRec->info->refs : nullptr;
    if (!CompleteValue(theRec, buf)) return 0;
    if (theRec->info) {
      // A separate value holds the chain beside the record: a share of its own.
      buf->info.refs = head;
      UntrashInherit(head);
    }
    return 1;
  }
  ZYMList list = theRec->value;
  if (!list || list->count == 0) return 0;
  auto at = static_cast<SInt16>(list->count - 1);
  bool infoInItem = theRec->info == &static_cast<TokenValue*>(GetFromList(list, at))->info;
  if (list->count >= kListMaxCount) {
    // A full list has no room for a next item: the unfinished one takes
    // the last value and the collection ends, its `value` cleared to tell
    // the collector that no unfinished item is left. An attribute's most
    // tokens then still read whole.
    auto* v = static_cast<TokenValue*>(GetFromList(list, at));
    InheritRec* head = theRec->info ? theRec->info->refs : nullptr;
    bool done = CompleteValue(theRec, v);
    if (theRec->info) v->info.refs = head;
    if (!done) return 0;
    theRec->value = nullptr;
    theRec->info = nullptr;
    return 1;
  }
  // The next item is made first, so that a value is only completed when
  // there is room behind it; the list may move.
  auto* next = static_cast<TokenValue*>(NewItem(list));
  if (!next) return 0;
  auto* v = static_cast<TokenValue*>(GetFromList(list, at));
  std::memset(static_cast<void*>(next), 0, sizeof *next);
  if (infoInItem) theRec->info = &v->info;
  InheritRec* head = theRec->info ? theRec->info->refs : nullptr;
  // A value that is not completed stays unfinished with its chain as the
  // list's last item, for whoever ends the collection to release; so does
  // one left by a cancel out of completing it (a message about a name that
  // designates no entry), so that only the values completed before it are
  // handed back.
  struct Unfinished {
    GrabRec* theRec;
    ZYMList list;
    SInt16 at;
    bool infoInItem;
    InheritRec* head;
    bool pending = true;
    void Leave() {
      pending = false;
      auto* item = static_cast<TokenValue*>(GetFromList(list, at));
      item->info.refs = head;
      RemoveListItem(list, static_cast<SInt16>(at + 1));
      if (infoInItem) theRec->info = &static_cast<TokenValue*>(GetFromList(list, at))->info;
    }
    ~Unfinished() {
      if (pending) Leave();
    }
  } unfinished{theRec, list, at, infoInItem, head};
  if (!CompleteValue(theRec, v)) {
    unfinished.Leave();
    return 0;
  }
  unfinished.pending = false;
  if (theRec->info) {
    v->info.refs = head;
    UntrashInherit(prevRef);
    next->info.refs = prevRef;
    theRec->info = &next->info;
  }
  return 1;
}

EntryRef* ResolveRef(char* name, SInt16 refFound, EntryRef* in_ref, EntryRef* from) {
  if (refFound) {
    gf.directReferenceFound = 0;
    return in_ref;
  }
  if (!name) name = const_cast<char*>("");
  char first = name[0];
  if ((first == 't' || first == 'T') && stricmp_2(name, ScriptKeyword(__THIS_OP)) == 0)
    return from ? from->This : nullptr;
  if ((first == 'o' || first == 'O') && stricmp_2(name, ScriptKeyword(__OWNER_OP)) == 0)
    return MakeOwnerRef(from);
  EntryRef* found = name[0] ? FindEntry(name, 1) : nullptr;
  if (found) {
    EntryType* entry = found->entry;
    if (entry && entry->listInfo && !SameVersions(entry->listInfo->vm) && !InitializeList(found, 0))
      return nullptr;
    return found;
  }
  if (!(flagMask[0] & kQuietEntryNotFound)) {
    std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_ENF), name, from ? BuildErrorName(from) : "");
    ZYM_MsgPrint("Script Error", 2, err_msg, 0);
  }
  ConfigErr = RefFailed;
  return nullptr;
}

// ---- Single-value getters ----

namespace {

struct SingleRun {
  EntryRef* ref;
  SInt16 which;
  GrabRec* rec;
};

SInt16 RunSingle(void* data) {
  auto* run = static_cast<SingleRun*>(data);
  return GrabTokAfterCheck(run->ref, &run->which, run->rec, true);
}

}  // namespace

void* GetATokOrRefWithInfoAndVersions(EntryRef* ref, SInt16 which, SInt16* getRef, TokInfo* info,
                                      VersionMarker** verPtr) {
  if (!ValidateRef(ref)) return nullptr;
  ConfigErr = 0;
  SInt16 want = getRef ? *getRef : 0;
  if (want == -1) {
    ssf->specFlag = kSpecReferenceOrText;
  } else if (want == 2) {
    ssf->specFlag = kSpecReference;
    gf.directReferenceFound = 0;
  }
  if (info) *info = TokInfo{};
  GrabInfState inf = PrepareGrabInf(true);
  CollectionState saved = StartCollection(ref, verPtr != nullptr);

  GrabRec rec{};
  rec.info = info;
  rec.infbuf = grabinf;
  rec.from = ref;
  SingleRun run{ref, which, &rec};
  SInt16 got = 0;
  try {
    RunProtected(RunSingle, &run, &got);
  } catch (...) {
    ssf->specFlag = 0;
    FinishCollection(saved, verPtr);
    if (info) {
      FreeInherit(info->refs);
      info->refs = nullptr;
    }
    RestoreGrabInf(inf);
    throw;
  }
  ssf->specFlag = 0;
  FinishCollection(saved, verPtr);

  if (!got) {
    if (info) {
      FreeInherit(info->refs);
      info->refs = nullptr;
    }
    RestoreGrabInf(inf);
    return nullptr;
  }
  void* result;
  if (want == 2 || (want == -1 && gf.directReferenceFound)) {
    result = ResolveRef(rec.result, gf.directReferenceFound, gf.directReference, rec.from);
    if (getRef) *getRef = 2;
  } else {
    const char* text = rec.result ? rec.result : "";
    std::snprintf(ATokStr, sizeof ATokStr, "%s", text);
    result = ATokStr;
    if (getRef) *getRef = 0;
  }
  RestoreGrabInf(inf);
  return result;
}

char* GetATokWithInfoAndVersions(EntryRef* ref, SInt16 which, TokInfo* info, VersionMarker** verPtr) {
  SInt16 getRef = 0;
  return static_cast<char*>(GetATokOrRefWithInfoAndVersions(ref, which, &getRef, info, verPtr));
}

EntryRef* GetAReferenceWithInfoAndVersions(EntryRef* ref, SInt16 which, TokInfo* info,
                                           VersionMarker** verPtr) {
  SInt16 getRef = 2;
  return static_cast<EntryRef*>(GetATokOrRefWithInfoAndVersions(ref, which, &getRef, info, verPtr));
}

SInt32 GetAttribNumberWithVersions(EntryRef* ref, const char* attrName, SInt16 which, SInt32 defval,
                                   VersionMarker** vm) {
  EntryRef* node = ref;
  if (attrName) {
    if (!ref) return defval;
    node = LocateAttrib(ref, const_cast<char*>(attrName));
  }
  if (!node) return defval;
  char* text = GetATokWithInfoAndVersions(node, which, nullptr, vm);
  if (!text) return defval;
  long number = 0;
  if (std::sscanf(text, "%ld", &number) != 1) return defval;
  return static_cast<SInt32>(number);
}

// ---- All-value getters ----

namespace {

struct AllRun {
  EntryRef* ref;
  GrabRec* rec;
};

SInt16 RunAll(void* data) {
  auto* run = static_cast<AllRun*>(data);
  SInt16 w = 0;
  return GrabTokAfterCheck(run->ref, &w, run->rec, true);
}

// The unfinished last item of a collection: its chain goes, and the item.
SInt16 EndCollection(ZYMList list) {
  if (!list || list->count == 0) return 0;
  SInt16 last = static_cast<SInt16>(list->count - 1);
  auto* v = static_cast<TokenValue*>(GetFromList(list, last));
  if (v) FreeInherit(v->info.refs);
  RemoveListItem(list, last);
  return list->count;
}

}  // namespace

TokenValue* GetToksOrRefsWithVersions(EntryRef* ref, SInt16* size, VersionMarker** verPtr, SInt16 getRefs) {
  Boolean skip = g_bSkipTvAlloc;
  g_bSkipTvAlloc = 0;
  *size = 0;
  if (!ValidateRef(ref)) {
    g_bSkipTvAlloc = skip;
    return nullptr;
  }
  ConfigErr = 0;
  ssf->specFlag = static_cast<UInt8>(getRefs);
  gf.directReferenceFound = 0;

  ZYMList list = ZYM_InitOrUseAvailList(quickAvailLists, kQuickAvailLists, sizeof(TokenValue), structure,
                                        kScratchGrowth);
  if (!list) {
    ssf->specFlag = 0;
    g_bSkipTvAlloc = skip;
    return nullptr;
  }
  ssf->getAllFlag = 1;
  auto* first = static_cast<TokenValue*>(NewItem(list));
  if (first) std::memset(static_cast<void*>(first), 0, sizeof *first);

  GrabRec rec{};
  rec.info = first ? &first->info : nullptr;
  rec.value = list;
  rec.infbuf = nullptr;
  rec.from = ref;
  GrabInfState inf = PrepareGrabInf(false);
  rec.infbuf = grabinf;
  CollectionState saved = StartCollection(ref, verPtr != nullptr);

  AllRun run{ref, &rec};
  SInt16 ignored = 0;
  try {
    if (first) RunProtected(RunAll, &run, &ignored);
  } catch (...) {
    SInt16 n = rec.value ? EndCollection(list) : list->count;
    FreezeList(list);
    FreeTokItems(static_cast<TokenValue*>(n ? GetFromList(list, 0) : nullptr), n);
    ThawList(list);
    ZYM_KillOrAvailList(quickAvailLists, kQuickAvailLists, list);
    FinishCollection(saved, verPtr);
    ssf->specFlag = 0;
    ssf->getAllFlag = 0;
    RestoreGrabInf(inf);
    g_bSkipTvAlloc = skip;
    throw;
  }
  SInt16 count = rec.value ? EndCollection(list) : list->count;
  FinishCollection(saved, verPtr);
  ssf->specFlag = 0;
  ssf->getAllFlag = 0;

  g_bSkipTvAlloc = skip;
  TokenValue* array = TVAlloc(static_cast<SInt32>(count) * static_cast<SInt32>(sizeof(TokenValue)));
  if (array) {
    if (count > 0) {
      FreezeList(list);
      std::memcpy(static_cast<void*>(array), GetFromList(list, 0),
                  static_cast<size_t>(count) * sizeof(TokenValue));
      ThawList(list);
    }
    *size = count;
  } else if (count > 0) {
    FreezeList(list);
    FreeTokItems(static_cast<TokenValue*>(GetFromList(list, 0)), count);
    ThawList(list);
  }
  ZYM_KillOrAvailList(quickAvailLists, kQuickAvailLists, list);
  RestoreGrabInf(inf);
  return array;
}

TokenValue* GetToksWithVersions(EntryRef* ref, SInt16* size, VersionMarker** verPtr) {
  return GetToksOrRefsWithVersions(ref, size, verPtr, kSpecText);
}

TokenValue* GetRefsWithVersions(EntryRef* ref, SInt16* size, VersionMarker** verPtr) {
  return GetToksOrRefsWithVersions(ref, size, verPtr, kSpecReference);
}

TokenValue* GetToksAndRefsWithVersions(EntryRef* ref, SInt16* size, VersionMarker** verPtr) {
  return GetToksOrRefsWithVersions(ref, size, verPtr, kSpecReferenceOrText);
}
