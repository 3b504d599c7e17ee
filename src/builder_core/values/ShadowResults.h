// Shadows: an editor open on a value that a hierarchy inherits or
// redirects works on a redirection entry; each idle pass carries the
// editor's writes to the cells the hierarchy chose, and changes made there
// back into the shadow. The record lives in the script's zone, so it
// outlives the dialog that made it; the editor's end frees it.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "script/model/VersionMarkers.h"

struct ShadowRecord {
  EntryRef* attrib;     // the redirection entry the editor edits
  EntryRef* ref;        // the object; one share while the shadow lives
  HierRec* hrec;        // the shadow's own copy of the hierarchy
  short topVersion;     // the shadow's version at the last synchronisation; -1 at creation
  VersionMarker* destVm;  // the markers of the value the hierarchy designates
  short enable;         // 1 while the hierarchy designates a value
  char attrName[256];
};

// Makes the shadow of `ref`'s `attrName` filled from `attribute` and starts
// its background task: the task's number, the shadow in `*shadow`; -1 when
// it cannot be made.
SInt32 MakeShadowRecord(EntryRef* ref, const char* attrName, EntryRef* attribute, HierRec* hrec,
                        ShadowRecord** shadow);
// The background task (data1 the shadow); always 1.
short ShadowHierResults(void* shadow, void* unused);
// The end callback of the editor on a shadow; `refnum` the task's number.
void RemoveShadowBackground(LogicalAddress refnum, SInt16 accept);
// The hierarchy's destination moved: the shadow follows it.
void RedirectShadowOutput(LogicalAddress shadow, HierRec* ignored);
