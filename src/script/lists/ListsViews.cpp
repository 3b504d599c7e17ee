// The views of a list that the list functions make: the plain view of a
// list entry, and the map block, sublist, column, row and diagonal over
// another view. Every view is a new list reference; nested views map their
// positions through the views they look at.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundations/messages/Messages.h"
#include "script/lists/Lists.h"
#include "script/lists/ListsInternal.h"
#include "script/model/ListInfo.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/read/EntryRefs.h"
#include "script/values/TokenRead.h"

namespace {

const char* ErrorName(EntryRef* ref) { return ref ? BuildErrorName(ref) : "???"; }

void ViewError(const char* text) { ZYM_MsgPrint("Script Error", 2, text, 0); }

// Fractions are dropped, so the text "3.7" gives 3. Text that does not start with a number gives
// 0, as does any other kind of value.
SInt32 ValueInt(TokenValue* v) {
  if (v->flags == number_tok_info) return static_cast<SInt32>(v->result.number);
  if (v->flags == string_tok_info && v->result.string) return static_cast<SInt32>(std::atof(v->result.string));
  return 0;
}

// The new reference is made on the viewed one's own entry, so nested views all share one
// `listInfo`. Callers must fill in `special.listDef` before handing the view out.
EntryRef* NewView(EntryRef* viewed) {
  EntryRef* view = MakeEntryRef(viewed->entry, viewed, viewed->owner, LIST_REFERENCE);
  return view;
}

// The list in value `v`: a list reference as it is, any other reference
// as the plain view of its (current) list.
EntryRef* ListOfValue(TokenValue* v, EntryRef* from) {
  EntryRef* ref = nullptr;
  if (v->flags == reference_tok_info) ref = v->result.ref;
  else if (v->flags == string_tok_info) ref = ResolveRef(v->result.string, 0, nullptr, from);
  if (!ref || !ref->entry) return nullptr;
  if (ref->b.type == LIST_REFERENCE) return ref;
  ListInfoType* li = ref->entry->listInfo;
  // A list that is not built, or was built from other versions, is built here. `li` is read again
  // afterwards because the building may have replaced it.
  if (!li || !SameListVersions(li->vm, ref)) {
    if (!InitializeList(ref, 1)) return nullptr;
    li = ref->entry->listInfo;
    if (!li) return nullptr;
  }
  EntryRef* view = NewView(ref);
  if (!view) return nullptr;
  view->special.listDef = {li->size, li->offset, li->access, li->accessMod, li->accessData};
  return view;
}

// Rows and columns need a count from 1 to the list's positions; other
// counts would leave a view without positions.
bool RowCountFits(SInt32 a, SInt16 count, SInt16 type, EntryRef* list) {
  // The lower bound also guards the division by `a` in GetList, and the upper one lets `a` fit in
  // a SInt16.
  if (a >= 1 && a <= count) return true;
  std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_VCNT), ScriptMessage(type == tRow ? __cfs_OR : __cfs_OC),
                count, static_cast<int>(a), ErrorName(list));
  ViewError(err_msg);
  ConfigErr = ListTooSmall;
  return false;
}

}  // namespace

EntryRef* GetList(TokenValue* vals, SInt16 type, SInt16 length, EntryRef* from, SInt16 which) {
  if (!vals || length <= 0) return nullptr;
  // Any other type just picks one of the values and returns its list, with no further view on top.
  // The test relies on the view types lying together from tMap to tDiag.
  if (type < tMap || type > tDiag) {
    if (which < 0 || which >= length) return nullptr;
    return ListOfValue(&vals[which], from);
  }
  EntryRef* list = ListOfValue(&vals[0], from);
  if (!list) return nullptr;
  ListInfoType* li = list->entry->listInfo;
  if (!li || li->size <= 0) return nullptr;
  ListDefStruct& lv = list->special.listDef;
  // The starting definition covers the whole viewed list in steps of 1; each case changes only
  // what differs.
  ListDefStruct def{lv.count, 0, lv.access, lv.accessMod, 1};

  switch (type) {
    case tMap: {
      EntryRef* map = length > 1 ? ListOfValue(&vals[1], from) : nullptr;
      if (!map) return nullptr;
      ListInfoType* mi = map->entry->listInfo;
      SInt16 mapCount = map->special.listDef.count;
      // The list is cut into as many equal blocks as the map has positions: 12 positions and a map
      // of 4 give blocks of 3. Positions left over by the division belong to no block.
      def.count = mapCount > 0 ? static_cast<SInt16>(lv.count / mapCount) : 0;
      if (def.count <= 0) {
        std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_BSSS), ErrorName(from));
        ViewError(err_msg);
        ConfigErr = ListTooSmall;
        return nullptr;
      }
      // The map's current item picks the block: position 2 with blocks of 3 gives offset 6.
      // Without a current item in the map's view the first block is taken.
      SInt16 p = mi ? InRange(&map->special.listDef, mi, mi->last[1]) : -1;
      if (p < 0) p = 0;
      def.offset = PositiveMod(static_cast<SInt32>(def.count) * p, li->size);
      break;
    }
    case tSublist:
    case tColumn:
    case tRow: {
      if (length < 3) {
        std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_ERGN),
                      ScriptMessage(type == tRow ? __cfs_OR : __cfs_OC), ErrorName(list));
        ViewError(err_msg);
        return nullptr;
      }
      SInt32 a = ValueInt(&vals[1]), b = ValueInt(&vals[2]);
      if (type == tSublist) {
        // The start counts from 1 and wraps: in a list of 10, a start of 12 gives offset 1 and a
        // start of 0 gives offset 9.
        def.offset = PositiveMod(a - 1, lv.count);
        if (b <= 0) {
          std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_NSS), ErrorName(from));
          ZYM_MsgPrint(ScriptMessage(__cfs_SE), 7, err_msg, 0);
          return nullptr;
        }
        // The length may exceed the viewed list, as positions wrap when they are mapped to items.
        def.count = static_cast<SInt16>(b > 32767 ? 32767 : b);
        if (length > 3) {
          SInt32 step = ValueInt(&vals[3]);
          // A step of 0 would hold every position on the same item, so it becomes 1.
          def.stepSize = static_cast<SInt16>(step == 0 ? 1 : step);
        }
      } else {
        // Must come before the division by `a` on the next line.
        if (!RowCountFits(a, lv.count, type, list)) return nullptr;
        // With 12 positions and an `a` of 3, each column or row has 4. Column 2 starts at offset 1
        // with step 3 and holds 1, 4, 7 and 10; row 2 starts at offset 4 and holds 4 to 7.
        def.count = static_cast<SInt16>(lv.count / a);
        SInt16 k = PositiveMod(b - 1, a);
        if (type == tColumn) {
          def.stepSize = static_cast<SInt16>(a);
          def.offset = PositiveMod(k, li->size);
        } else {
          def.offset = PositiveMod(static_cast<SInt32>(k) * def.count, li->size);
        }
      }
      break;
    }
    case tDiag: {
      // The list is read as a square, its side rounded down. With 9 positions the side is 3 and
      // the step 4, which gives 0, 4 and 8; 10 positions give the same.
      def.count = static_cast<SInt16>(std::sqrt(static_cast<double>(lv.count)));
      def.offset = 0;
      def.stepSize = static_cast<SInt16>(def.count + 1);
      break;
    }
  }
  // The view is made only now, so the error returns above leave no half-filled one behind.
  EntryRef* view = NewView(list);
  if (!view) return nullptr;
  view->special.listDef = def;
  return view;
}
