// Object lists of the device modules: a growable array of object pointers
// on the system heap that owns its objects through a delete routine, can
// duplicate objects as they are added and find them with a compare routine.
//
// Results: 0 for success, -1 for a missing object or a bad argument. The
// list takes no lock; a module that shares one between threads guards it.
#pragma once

#include <cstdint>

using tDelF = void (*)(void* obj);
using tDupF = void* (*)(void* obj);
using tCmpF = int (*)(void* obj, void* key);  // 0 when obj matches key

struct sObjList {
  void** objs;         // null while the list has no slots
  int32_t n;           // objects held
  int32_t size;        // slots in objs
  int32_t alloc_step;  // slots by which objs grows and shrinks, above 0
  tDelF objdel;        // `free` unless set
  tDupF objdup;
  tCmpF objcmp;
};
using tObjList = sObjList;
using pObjList = sObjList*;

pObjList ObjList_New(int32_t alloc_step);
int ObjList_Init(pObjList pOL, int32_t alloc_step);
void ObjList_SetDelF(pObjList pOL, tDelF DelF);
void ObjList_SetDupF(pObjList pOL, tDupF DupF);
void ObjList_SetCmpF(pObjList pOL, tCmpF CmpF);

// Appends obj, or its duplicate when `duplicate` is nonzero. The list owns
// an object it is given from the moment of the call: when the array cannot
// grow, the object in hand is deleted and the result is -1.
int ObjList_AddObj(pObjList pOL, void* obj, int duplicate);

// The index of the first object matching prm, n when none does, -1 for a
// null list or key, an empty list or no compare routine.
int32_t ObjList_Select(pObjList pOL, void* prm);

// Object i, or null; with `remove` it leaves the list (it is not deleted).
void* ObjList_GetObj(pObjList pOL, int32_t i, int remove);

int32_t ObjList_GetSize(pObjList pOL);

// Deletes every object, last first, and frees a list made by ObjList_New.
void ObjList_Del(pObjList pOL);
