// Object lists: the growable, owning array of object pointers.
#include "foundations/lists/ObjList.h"

#include <cstdlib>
#include <cstring>

#include "platform/memory/Memory.h"

// Moves the slots into a new array of `slots` entries (0 frees the array).
// On failure the list is left as it was and false is returned.
static bool resizeSlots(pObjList pOL, int32_t slots) {
  if (slots == 0) {
    DisposePtr(reinterpret_cast<Ptr>(pOL->objs));
    pOL->objs = nullptr;
    pOL->size = 0;
    return true;
  }
  // The product is checked in 64 bits before it is narrowed; with 8-byte pointers the largest
  // array has 268435455 slots.
  if (slots < 0 || static_cast<uint64_t>(slots) * sizeof(void*) > INT32_MAX) return false;
  auto fresh = reinterpret_cast<void**>(NewPtrSys(static_cast<Size>(slots * sizeof(void*))));
  if (!fresh) return false;
  int32_t keep = pOL->n < slots ? pOL->n : slots;
  if (keep > 0) std::memcpy(fresh, pOL->objs, static_cast<size_t>(keep) * sizeof(void*));
  // The old array goes only after the copy, so both failure returns above leave the list usable.
  DisposePtr(reinterpret_cast<Ptr>(pOL->objs));
  pOL->objs = fresh;
  pOL->size = slots;
  return true;
}

pObjList ObjList_New(int32_t alloc_step) {
  if (alloc_step <= 0) return nullptr;
  auto pOL = reinterpret_cast<pObjList>(NewPtrSysClear(sizeof(sObjList)));
  if (!pOL) return nullptr;
  ObjList_Init(pOL, alloc_step);
  return pOL;
}

int ObjList_Init(pObjList pOL, int32_t alloc_step) {
  if (!pOL || alloc_step <= 0) return -1;
  // Whatever the list held is forgotten, not freed, so a list in use must not be initialised
  // again.
  std::memset(pOL, 0, sizeof *pOL);
  pOL->alloc_step = alloc_step;
  pOL->objdel = std::free;
  return 0;
}

void ObjList_SetDelF(pObjList pOL, tDelF DelF) {
  if (pOL) pOL->objdel = DelF;
}

void ObjList_SetDupF(pObjList pOL, tDupF DupF) {
  if (pOL) pOL->objdup = DupF;
}

void ObjList_SetCmpF(pObjList pOL, tCmpF CmpF) {
  if (pOL) pOL->objcmp = CmpF;
}

int ObjList_AddObj(pObjList pOL, void* obj, int duplicate) {
  if (!pOL || !obj) return -1;
  if (duplicate) {
    if (!pOL->objdup) return -1;
    // From here obj is the duplicate, so a failed growth below deletes that and leaves the
    // caller's original alone.
    obj = pOL->objdup(obj);
    if (!obj) return -1;
  }
  // With a step of 4, the first add makes 4 slots and the fifth makes 8.
  if (pOL->n >= pOL->size && !resizeSlots(pOL, pOL->size + pOL->alloc_step)) {
    if (pOL->objdel) pOL->objdel(obj);
    return -1;
  }
  pOL->objs[pOL->n++] = obj;
  return 0;
}

int32_t ObjList_Select(pObjList pOL, void* prm) {
  if (!pOL || !prm || pOL->n == 0 || !pOL->objcmp) return -1;
  int32_t i = 0;
  while (i < pOL->n && pOL->objcmp(pOL->objs[i], prm) != 0) ++i;
  // Both a miss (n) and an error (-1) are out of range for ObjList_GetObj, which answers null for
  // them.
  return i;
}

void* ObjList_GetObj(pObjList pOL, int32_t i, int remove) {
  if (!pOL || i < 0 || i >= pOL->n) return nullptr;
  void* obj = pOL->objs[i];
  if (!remove) return obj;
  // Later objects move down one index: removing index 1 of 4 moves two pointers. The ranges
  // overlap, hence memmove.
  std::memmove(pOL->objs + i, pOL->objs + i + 1,
               static_cast<size_t>(pOL->n - i - 1) * sizeof(void*));
  // The count drops before any shrink so that only the remaining pointers are copied. With a step
  // of 4 and 8 slots, going from 5 objects to 4 leaves 4 slots; removing the last object frees the
  // array.
  --pOL->n;
  // A failed shrink keeps the larger array, which still holds everything.
  if (pOL->n % pOL->alloc_step == 0)
    resizeSlots(pOL, pOL->size > pOL->alloc_step ? pOL->size - pOL->alloc_step : 0);
  return obj;
}

int32_t ObjList_GetSize(pObjList pOL) { return pOL ? pOL->n : -1; }

void ObjList_Del(pObjList pOL) {
  if (!pOL) return;
  while (pOL->n > 0) {
    --pOL->n;
    // With a null delete routine the objects themselves are left alone.
    if (pOL->objdel) pOL->objdel(pOL->objs[pOL->n]);
  }
  DisposePtr(reinterpret_cast<Ptr>(pOL->objs));
  DisposePtr(reinterpret_cast<Ptr>(pOL));
}
