// Making and freeing crossings of lists, and the script functions "Cross"
// and "MappedCross" with the crossing (or map record) they cache in their
// parameter block.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundations/environment/LogFile.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/Messages.h"
#include "script/lists/Crossings.h"
#include "script/lists/CrossingsInternal.h"
#include "script/lists/Lists.h"
#include "script/lists/ListsInternal.h"
#include "script/model/ListInfo.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/OperandGetters.h"
#include "script/values/TokenRead.h"

namespace {

const char* ErrorName(EntryRef* ref) { return ref ? BuildErrorName(ref) : "???"; }

// The plain reference a level's view finally looks at.
EntryRef* PlainRefOf(EntryRef* ref) {
  while (ref && ref->b.type == LIST_REFERENCE && ref->This && ref->This != ref) ref = ref->This;
  // The walk stops at the first reference that is no list view, or at one whose link is null or
  // leads back to itself; null in gives null out.
  return ref;
}

// The capacities are the second half of the mapping block, so one free releases both. The pointers
// are nulled because MakeListCrossing calls this again before it allocates new cells.
void FreeCells(CrossType* cross) {
  if (cross->mapping) ExpFree(cross->mapping);
  cross->mapping = cross->maxmap = nullptr;
  if (cross->indepmaps) {
    for (SInt16 j = 0; j < cross->count; j++)
      if (cross->indepmaps[j]) ExpFree(cross->indepmaps[j]);
    ExpFree(cross->indepmaps);
    cross->indepmaps = nullptr;
  }
}

// Gives back what a building that ended without a crossing had made.
CrossType* GiveUp(CrossType* cross, bool rebuilding, SInt16 levelsTaken) {
  // A crossing being rebuilt is already registered and owns all its references, so the full
  // release applies and the caller's pointer is dead afterwards. A new one is not registered yet,
  // and only its first `levelsTaken` references hold a share.
  if (rebuilding) {
    FreeListCrossing(cross);
    return nullptr;
  }
  for (SInt16 j = 0; j < levelsTaken; j++)
    if (cross->refs[j]) TrashRef(cross->refs[j]);
  FreeCells(cross);
  ExpFree(cross->refs);
  ExpFree(cross);
  return nullptr;
}

// A rebuilt level: its list initialised again and a plain view refreshed
// to the list's new shape.
bool RefreshLevel(EntryRef* level) {
  EntryRef* plain = PlainRefOf(level);
  if (!plain || !InitializeList(plain, 1)) return false;
  ListInfoType* li = plain->entry->listInfo;
  if (!li) return false;
  // Only a view that looks directly at the plain list takes over the list's new shape; a view of
  // another view keeps its own definition.
  if (level->This == plain) level->special.listDef = {li->size, li->offset, li->access, li->accessMod, li->accessData};
  return true;
}

// The unary operand that ends a parameter block holds the cache.
UnaryOpType* CacheSlot(UnaryOpType* unary) {
  while (unary->onlyType != 0) unary++;
  // The block ends at the element whose `onlyType` is 0. Its `only` pointer is free to hold the
  // crossing or map record between calls, which is why the callers cast it.
  return unary;
}

// The cached crossing may be used only while each level reference is still valid and its list has
// the same versions; one mismatch makes CrossLists rebuild the whole table.
bool LevelsCurrent(CrossType* cross) {
  for (SInt16 j = 0; j < cross->count; j++) {
    EntryRef* level = cross->refs[j];
    if (!ValidRef(level)) return false;
    ListInfoType* li = level->entry ? level->entry->listInfo : nullptr;
    if (!li || !SameListVersions(li->vm, level)) return false;
  }
  return true;
}

}  // namespace

// Levels come from one of three sources: the references of `in_cross` when rebuilding (`vals` and
// `len` are then ignored), the attribute `attrib` of each value, or the values themselves. On null
// everything has been released, `in_cross` included, so the caller must replace its pointer with
// the result. A rebuild starts with all use counts at zero but keeps the diagonal record.
CrossType* MakeListCrossing(CrossType* in_cross, TokenValue* vals, SInt16 len, const char* attrib,
                            EntryRef* from) {
  bool rebuilding = in_cross != nullptr;
  CrossType* cross = in_cross;
  if (!rebuilding) {
    if (len <= 0) return nullptr;
    cross = static_cast<CrossType*>(ExpMalloc(sizeof(CrossType)));
    if (!cross) return nullptr;
    // The zero fill lets FreeCells and GiveUp run before cells exist, and leaves the access type
    // at cross_access_BY_FACTOR with no diagonal.
    std::memset(cross, 0, sizeof *cross);
    cross->refs = static_cast<EntryRef**>(ExpMalloc(static_cast<SInt32>(sizeof(EntryRef*)) * len));
    if (!cross->refs) {
      ExpFree(cross);
      return nullptr;
    }
    for (SInt16 j = 0; j < len; j++) cross->refs[j] = nullptr;
    cross->count = len;
    cross->baseWeight = 1;
    cross->last = -1;
  }
  // Only the attribute path fills in sizes; for plain lists and rebuilt levels the entries stay 0.
  std::vector<SInt32> sizes(cross->count, 0);
  SInt32 size = 1;
  for (SInt16 i = 0; i < cross->count; i++) {
    EntryRef* level = nullptr;
    if (rebuilding) {
      level = cross->refs[i];
      if (!level || !RefreshLevel(level)) return GiveUp(cross, true, 0);
    } else if (attrib) {
      TokenValue* v = &vals[i];
      EntryRef* ref = v->flags == reference_tok_info ? v->result.ref
                      : v->flags == string_tok_info  ? ResolveRef(v->result.string, 0, nullptr, from)
                                                     : nullptr;
      EntryRef* attr = ref ? LocateAttrib(ref, attrib) : nullptr;
      if (!attr) {
        std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_BCA), attrib,
                      ref && ref->entry && ref->entry->name ? ref->entry->name : "???");
        MsgPrint(ScriptMessage(__cfs_SE), 0, err_msg, ALLOW_EXIT | ALLOW_OK | OK_DEFAULT, LogFP);
        return GiveUp(cross, false, i);
      }
      TokenValue one{};
      one.flags = reference_tok_info;
      one.result.ref = attr;
      level = GetList(&one, 2, 1, from, 0);
      if (level && level->entry->listInfo) sizes[i] = level->entry->listInfo->size;
    } else {
      level = GetList(vals, 2, len, nullptr, i);
    }
    if (!level || !level->entry || !level->entry->listInfo) return GiveUp(cross, rebuilding, i);
    if (!rebuilding) {
      // The crossing takes its own share in the level here, which is what lets CrossLists free the
      // fetched operands right after the build.
      UntrashRef(level);
      cross->refs[i] = level;
    }
    // The limit is tested after each level, so the product cannot run away: 200 by 200 items give
    // 40000 cells and are refused before a third level is multiplied in.
    size *= level->entry->listInfo->size;
    if (size > 32767) {
      std::snprintf(err_msg, sizeof err_msg, "Crossing too big: %.200s. {S35}", ErrorName(from));
      ZYM_MsgPrint("Script Error", 2, err_msg, 0);
      // This level already holds its share, hence i + 1; the earlier exits happen before the share
      // is taken and pass i.
      return GiveUp(cross, rebuilding, static_cast<SInt16>(i + 1));
    }
  }
  cross->size = static_cast<SInt16>(size);
  ExecuteCheckCondition(sizes.data(), cross->count);

  FreeCells(cross);
  // Use counts and capacities share one block: with 6 cells, elements 0 to 5 are counts and 6 to
  // 11 are capacities.
  cross->mapping = static_cast<SInt16*>(ExpMalloc(static_cast<SInt32>(sizeof(SInt16)) * 2 * size));
  cross->indepmaps = static_cast<SInt8**>(ExpMalloc(static_cast<SInt32>(sizeof(SInt8*)) * cross->count));
  if (!cross->mapping || !cross->indepmaps) return GiveUp(cross, rebuilding, cross->count);
  for (SInt16 j = 0; j < cross->count; j++) cross->indepmaps[j] = nullptr;
  std::memset(cross->mapping, 0, sizeof(SInt16) * 2 * size);
  cross->maxmap = cross->mapping + size;
  cross->last = -1;
  // The capacities are written through `maxmap`, so this has to follow the allocation;
  // `baseWeight` is the starting value of the product over the levels.
  SetCrossingMaxMap(cross, 0, 0, size, cross->baseWeight);
  if (!rebuilding) AddCrossToList(cross);
  return cross;
}

void FreeListCrossing(CrossType* cross) {
  if (!cross) return;
  RemoveCrossFromList(cross);
  for (SInt16 j = 0; j < cross->count; j++)
    if (cross->refs && cross->refs[j]) TrashRef(cross->refs[j]);
  if (cross->refs) ExpFree(cross->refs);
  FreeCells(cross);
  if (cross->diagonal) {
    if (cross->diagonal->groupStart) ExpFree(cross->diagonal->groupStart);
    ExpFree(cross->diagonal);
  }
  ExpFree(cross);
}

// The first call builds the crossing from the operands and caches it; later calls reuse it, so the
// use counts last from call to call. Each successful call then selects one cell.
void CrossLists(UnaryOpType* unary, GrabRec* theRec) {
  if (!unary) return;
  UnaryOpType* slot = CacheSlot(unary);
  auto* cross = reinterpret_cast<CrossType*>(slot->only);
  EntryRef* from = theRec ? theRec->from : nullptr;
  if (cross) {
    // Without a GrabRec the versions are not compared; SelectCrossingCell still refuses a crossing
    // whose level sizes no longer multiply to its cell count.
    if (theRec && !LevelsCurrent(cross)) {
      cross = MakeListCrossing(cross, nullptr, 0, nullptr, from);
      // A failed rebuild has freed the old crossing, so the null must be stored too; the next call
      // then builds from the operands again.
      slot->only = reinterpret_cast<char*>(cross);
      if (!cross) return;
    }
  } else {
    OperandBuffer buffer;
    TokenValue* vals = nullptr;
    SInt16 len = 0, count1 = 0;
    if (!GetListOfLists(&vals, buffer.values, &len, reinterpret_cast<char*>(unary), tCross, &count1, theRec, 1,
                        0) ||
        len <= 0) {
      if (vals) DoFreeListOfWhatever(vals, len, buffer.values);
      return;
    }
    cross = MakeListCrossing(nullptr, vals, len, nullptr, from);
    DoFreeListOfWhatever(vals, len, buffer.values);
    slot->only = reinterpret_cast<char*>(cross);
    if (!cross) return;
  }
  if (cross->count > 0) SelectCrossingCell(cross, from);
}

// The map list selects an item that leads to an entry, and number k of that entry sets the current
// item of list k + 1. The references are fetched once and cached, so later calls do not evaluate
// the operands again.
void MapCrossLists(UnaryOpType* unary, GrabRec* theRec) {
  if (!unary) return;
  UnaryOpType* slot = CacheSlot(unary);
  auto* map = reinterpret_cast<MapCross*>(slot->only);
  EntryRef* from = theRec ? theRec->from : nullptr;
  if (!map) {
    OperandBuffer buffer;
    TokenValue* vals = nullptr;
    SInt16 len = 0, count1 = 0;
    if (!GetListOfLists(&vals, buffer.values, &len, reinterpret_cast<char*>(unary), tMapCross, &count1, theRec,
                        1, 0) ||
        len <= 0) {
      if (vals) DoFreeListOfWhatever(vals, len, buffer.values);
      return;
    }
    map = static_cast<MapCross*>(ExpMalloc(sizeof(MapCross)));
    EntryRef** refs = static_cast<EntryRef**>(ExpMalloc(static_cast<SInt32>(sizeof(EntryRef*)) * len));
    if (!map || !refs) {
      if (map) ExpFree(map);
      if (refs) ExpFree(refs);
      DoFreeListOfWhatever(vals, len, buffer.values);
      return;
    }
    for (SInt16 k = 0; k < len; k++) {
      // An operand that is no reference keeps its place as null, so the numbers still line up with
      // the lists behind it.
      EntryRef* r = vals[k].flags == reference_tok_info ? vals[k].result.ref : nullptr;
      if (r) UntrashRef(r);
      refs[k] = r;
    }
    map->refs = refs;
    map->count = len;
    DoFreeListOfWhatever(vals, len, buffer.values);
    slot->only = reinterpret_cast<char*>(map);
  }
  EntryRef* mapList = map->count > 0 ? map->refs[0] : nullptr;
  ListInfoType* mli = ListInfoOf(mapList);
  if (!mli || mapList->b.type != LIST_REFERENCE) return;
  ListDefStruct view{mli->size, mli->offset, mli->access, mli->accessMod, mli->accessData};
  SelectFromListInfo(nullptr, &view, mli);
  BumpAskingVersion(from);

  // The selected item names the entry whose numbers set the other lists.
  GrabRec rec{};
  rec.from = from;
  rec.infbuf = theRec ? theRec->infbuf : grabinf;
  // The flag is changed only for this one fetch and put back before the result is resolved.
  UInt8 savedSpec = ssf->specFlag;
  ssf->specFlag = kSpecReference;
  SInt16 which = 0;
  // Cleared before the fetch so that an earlier direct reference is not taken for this one, and
  // cleared again once the target is resolved.
  gf.directReferenceFound = 0;
  SInt16 got = ItemToTokRef(mapList, mli->last[1], &which, &rec, 1);
  ssf->specFlag = savedSpec;
  EntryRef* target = got ? ResolveRef(rec.result, gf.directReferenceFound, gf.directReference, from) : nullptr;
  gf.directReferenceFound = 0;
  if (!target || !target->entry || !target->entry->types) return;
  for (SInt16 k = 0; target->entry->types[k] && k + 1 < map->count; k++) {
    SInt16 code = static_cast<SInt16>(target->entry->types[k] & kTokenCodeMask);
    float v = 0;
    if (code == tNumber) v = TokenWordNumber(target->entry->tokens[k]);
    else if (code == tLit && target->entry->tokens[k] && std::sscanf(target->entry->tokens[k], "%f", &v) == 1) {
    } else {
      // A token without a number still uses up its place: its list keeps its current item and the
      // next token goes to the next list.
      continue;
    }
    EntryRef* level = map->refs[k + 1];
    ListInfoType* li = ListInfoOf(level);
    if (!li) continue;
    // The script's number counts from 1 and loses its fraction: 3 with offset 0 and 5 items gives
    // item 2, and 5 with offset 2 wraps around to item 1.
    SInt32 item = (static_cast<SInt32>(v) + li->offset - 1) % li->size;  // signed remainder
    SInt16 n = static_cast<SInt16>(li->last[0] + 1);
    for (SInt16 i = n; i >= 2; i--) li->last[i] = li->last[i - 1];
    li->last[1] = static_cast<SInt16>(item);
  }
  RaiseScriptOperations(OP_LIST_SELECT);
}
