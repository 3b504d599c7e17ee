// The list rows of the evaluator: selection, the current item and its
// history, sizes and names, items by number, views, and the two list
// actions. The list work itself is the list layer's.
#include "script/lists/ListOperators.h"

#include <cmath>
#include <cstdio>

#include "foundations/memory/InfiniteString.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "script/lists/Lists.h"
#include "script/model/ListInfo.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "script/read/EntryRefs.h"
#include "script/values/OperandGetters.h"
#include "script/values/TokenRead.h"

// The history rows raise this to kOpListUse when it is lower. Nothing here lowers it.
extern SInt16 scriptOperationsFlag;

namespace {

constexpr SInt16 kOpListUse = 1;

// A position past the end or a value that is not a reference gives null, which ListOperation turns
// into no value. `k` must not be negative.
EntryRef* RefAt(TokenValue* values, SInt16 len, SInt16 k) {
  if (!values || k >= len || values[k].flags != reference_tok_info) return nullptr;
  return values[k].result.ref;
}

// Toward zero into 16 bits; NaN gives 0.
SInt16 Short(float value) {
  if (std::isnan(value)) return 0;
  // Clamped first because converting a float outside the 16-bit range is undefined. 40000 gives
  // 32767, and -0.5 gives 0.
  if (value > 32767.0f) return 32767;
  if (value < -32768.0f) return -32768;
  return static_cast<SInt16>(value);
}

// Relies on the view codes lying next to each other from tMap to tDiag.
bool IsView(SInt16 code) { return code >= tMap && code <= tDiag; }

// The codes that take one list operand and give a value. tResetList fetches its operand the same
// way but yields nothing, so it is tested separately.
bool IsListValueCode(SInt16 code) {
  switch (code) {
    case tSelect: case tSelectOp: case tListGet: case tListGetOp: case tListAccess: case tListIndex:
    case tWeightedSize: case tName: case tListSize:
      return true;
    default:
      return false;
  }
}

bool ReferencesAccepted() { return (ssf->specFlag & (kSpecReference | kSpecReferenceOrText)) != 0; }

void SetName(EntryRef* ref, GrabRec* theRec) {
  char name[kEntryNameBufferSize];
  GetEntryName(name, ref);
  infstrcpy(theRec->infbuf, name);
}

// The history rows: the list and the position k; false after the error.
bool HistoryPosition(EvalState& s, GrabRec* theRec, EntryRef** list, SInt16* p) {
  SInt16 n = 0;
  if (!GetRefAndNum(s.one, s.oneLen, list, &n, theRec->from, 1)) return false;
  ListInfoType* li = *list && (*list)->entry ? (*list)->entry->listInfo : nullptr;
  // The script counts from 1 and the history from 0, with position 0 the current item. last[0] is
  // the highest position kept: with three kept it is 2, so 1 to 3 are accepted and 4 is an error.
  SInt16 k = static_cast<SInt16>(n - 1);
  if (!li || !li->last || k < 0 || k > li->last[0]) {
    ReportEntryError(__cfs_BCI, theRec->from);
    return false;
  }
  *p = GetListLast(*list, k);
  if (gf.collectVersionMarkers) AddVersionMarkerToCollection(*list, 1);
  if (scriptOperationsFlag < kOpListUse) scriptOperationsFlag = kOpListUse;
  return true;
}

}  // namespace

// Must cover the rows of ListOperation. A code added there also needs its operands fetched in
// FetchListOperands.
bool IsListOperatorCode(SInt16 code) {
  return IsListValueCode(code) || IsView(code) || code == tItem || code == tGetPrevCurrent ||
         code == tGetPrevCurrentIndex || code == tSetCurrent || code == tResetList;
}

bool FetchListOperands(SInt16 code, SInt16 type, char* token, EvalState& s, GrabRec* theRec) {
  TokenValue* ob = s.oneBuffer.values;
  TokenValue* tb = s.twoBuffer.values;
  // Rows with a single operand still need one pass for the second operand in the combination loop.
  s.count2 = 1;
  if (IsListValueCode(code) || code == tResetList) {
    SInt16 mode = (code == tName || code == tListSize) ? -2 : 1;
    // The item information is kept just for the rows that read an item, and then only if the
    // caller supplied a place for it.
    bool keepInfo = (code == tListGet || code == tListGetOp || code == tListAccess) && theRec->info;
    return GetListOfLists(&s.one, ob, &s.oneLen, token, type, &s.count1, theRec, mode, keepInfo ? 1 : 0) != 0;
  }
  if (code == tItem) {
    // The list comes first. If it gives no value, the number is not read at all.
    if (!GetListOfLists(&s.one, ob, &s.oneLen, token, type, &s.count1, theRec, 1, 0)) return false;
    SInt16 unused = 0;
    return GetListOfNumbers(nullptr, &s.two, nullptr, tb, nullptr, &s.twoLen, token, type, &unused, &s.count2,
                            theRec, 0) != 0;
  }
  // Views, history and SetCurrent: every parameter value, references kept.
  return GetListOfUnknowns(1, &s.one, nullptr, ob, nullptr, &s.oneLen, nullptr, token, type, &s.count1, &s.count2,
                           theRec, 0, 0) != 0;
}

OpResult ListOperation(SInt16 code, char* /*token*/, EvalState& s, SInt16 i, SInt16 j, SInt16* which,
                       GrabRec* theRec) {
  EntryRef* from = theRec->from;
  if (IsView(code)) {
    // A view is a reference and has no text form, so it is refused unless the caller reads
    // references. The quiet flag suppresses the message, but ConfigErr is set either way.
    if (!ReferencesAccepted()) {
      ConfigErr = DirAccess;
      if (!(flagMask[0] & kQuietCantReadValue)) ReportEntryError(__cfs_CEDS, from);
      return OpResult::kNothing;
    }
    s.dontCoerce = true;
    // Takes the whole operand instead of value i, because the view's numbers are among the same
    // values as its list.
    EntryRef* view = GetList(s.one, code, s.oneLen, from, 0);
    if (!view) return OpResult::kNothing;
    // The answer travels through gf and not through the record. GetCurrentReference clears the
    // found flag before it reads, so that this one is known to be new.
    gf.directReference = view;
    gf.directReferenceFound = 1;
    return OpResult::kValue;
  }
  switch (code) {
    case tGetPrevCurrent:
    case tGetPrevCurrentIndex: {
      EntryRef* list = nullptr;
      SInt16 p = -1;
      s.noAddress = true;
      if (!HistoryPosition(s, theRec, &list, &p)) return OpResult::kNothing;
      if (code == tGetPrevCurrentIndex) {
        s.useNumber = true;
        // A history slot not yet filled holds -1 and so gives 0.
        s.numberValue = p + 1;
        return OpResult::kValue;
      }
      s.dontCoerce = true;
      return ItemRef(list, p, which, theRec) ? OpResult::kValue : OpResult::kNothing;
    }
    case tSetCurrent: {
      s.dontCoerce = s.noAddress = true;
      EntryRef* list = nullptr;
      SInt16 n = 0;
      // Item 3 is position 2. Operands that cannot be read change nothing, and the action gives no
      // value in either case.
      if (GetRefAndNum(s.one, s.oneLen, &list, &n, from, 1)) SelectThisOne(list, static_cast<SInt16>(n - 1), from);
      return OpResult::kNothing;
    }
    default:
      break;
  }
  // The rows above read their list from the whole operand. Those below work on value i and need it
  // to be a list reference.
  EntryRef* a = RefAt(s.one, s.oneLen, i);
  if (!a) return OpResult::kNothing;
  switch (code) {
    case tSelect:
    case tSelectOp:
      // Advances the list but answers with the entry's name. tListGet reads the item without
      // advancing, and tListAccess advances and then reads it.
      if (!SelectNew(a, from)) return OpResult::kNothing;
      SetName(a, theRec);
      return OpResult::kValue;
    case tListGet:
    case tListGetOp:
      s.dontCoerce = true;
      return ListGet(a, theRec) ? OpResult::kValue : OpResult::kNothing;
    case tListAccess:
      s.dontCoerce = true;
      if (!SelectNew(a, from)) return OpResult::kNothing;
      return ListGet(a, theRec) ? OpResult::kValue : OpResult::kNothing;
    case tListIndex:
      // The marker flag is 1 where the answer depends on the current choice, and 0 for the weight
      // and size rows, which do not read that choice.
      if (gf.collectVersionMarkers) AddVersionMarkerToCollection(a, 1);
      s.useNumber = true;
      s.numberValue = GetListLast(a, 0) + 1;
      return OpResult::kValue;
    case tWeightedSize:
      if (gf.collectVersionMarkers) AddVersionMarkerToCollection(a, 0);
      s.useNumber = true;
      s.numberValue = GetListWeight(a);
      return OpResult::kValue;
    case tName:
      SetName(a, theRec);
      return OpResult::kValue;
    case tListSize:
      if (gf.collectVersionMarkers) AddVersionMarkerToCollection(a, 0);
      s.useNumber = true;
      s.numberValue = CountTokens(a);
      return OpResult::kValue;
    case tItem: {
      s.dontCoerce = s.noAddress = true;
      float y = s.two ? GetFloatFromValues(s.two, j) : 0.0f;
      // Rounding toward zero comes after the subtraction: 2.7 gives position 1, the second item. A
      // missing number counts as 0 and gives -1, which is left to ItemRef.
      SInt16 k = Short(y - 1.0f);
      return ItemRef(a, k, which, theRec) ? OpResult::kValue : OpResult::kNothing;
    }
    case tResetList:
      s.dontCoerce = s.noAddress = true;
      ResetList(a);
      // Forgets the current item as well as the usage, so the current index is 0 until the next
      // selection. Older history slots are not cleared here.
      if (a->entry && a->entry->listInfo && a->entry->listInfo->last) a->entry->listInfo->last[1] = -1;
      // Comes last so that a list whose attributes have changed is built again. With 0 as the
      // second argument, an empty list is not reported.
      InitializeList(a, 0);
      return OpResult::kNothing;
    default:
      return OpResult::kNothing;
  }
}
