// Redirection into factor-table cells: pointing a path at its table,
// writing a value into every chosen cell, reading and removing cell values,
// telling every open editor when a grid's cell choice changes, and the
// hidden redirection entries through which plain attribute editors edit a
// cell value.
//
// The cell store is the table template's "CrossingValues" attribute:
// object name > attribute name > cell name, with "_" for every cell that
// has no value of its own. A cell is written, removed and tested by the
// first of its names.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "script/read/EntryRefs.h"

// Called after the path's cell choice was replaced.
using RedirectionProc = void (*)(LogicalAddress data, HierRec* hrec);
// Delivers a grid's current choice as two new lists the caller takes over
// (cell names, CrossingDestRec); nonzero when it did.
using OutputDestProc = short (*)(EntryRef* ref, LogicalAddress data, ZYMList* names, ZYMList* cells);

// One editor that shows a path.
struct RedirectionProcRec {
  HierRec* hrec;  // the key
  LogicalAddress data;
  RedirectionProc Proc;
};

// One open factor-table grid.
struct RedirectionServerRec {
  EntryRef* ref;  // the served "CrossingValues" attribute; one share
  LogicalAddress data;
  OutputDestProc Proc;
  SInt32 tag;
};

// One hidden redirection entry.
struct RedirectEntryRec {
  EntryRef* ref;        // the object whose value is edited; one share
  char attrName[256];
  EntryRef* attrib;     // the hidden redirection entry; one share
  HierRec* hrec;
  short valid;          // 1 while it matches the current cell choice
  short locked;         // its users
};

// Points `hrec->outputDest` at the "CrossingValues" attribute of the
// object, or the nearest owner, of kind `type`; null when there is none.
void UpdateRedirectionEntry(HierRec* hrec, short type);
// 1 when edits go to the object's own attributes.
short HierWritingToDefault(HierRec* hrec);
// 1 when edits go to chosen cells.
short HierWritingToGrid(HierRec* hrec);
// Completes a write into what `LocateHierAttrib` gave with HIER_WRITE: every
// chosen cell receives the value (`ForEach` is called for each copy made);
// without a chosen cell the object's own attribute does.
void EndWriteHierAttrib(EntryRef* wroteTo, EntryRef* ref, const char* attrName, HierRec* hrec,
                        void (*ForEach)(EntryRef* cell));
// The wildcard "_" of `ref`'s `attrName` in the table (created with `make`).
EntryRef* HierGetWildAttrib(EntryRef* ref, const char* attrName, HierRec* hrec, short make);
// The `index`-th cell value (script order) of `ref`'s `attrName` in the table.
EntryRef* GetIndexedTableAttribValue(EntryRef* ref, const char* attrName, HierRec* hrec, short index);
// 1 and the name of the `index`-th attribute `ref` has in the table.
short GetIndexedTableAttrib(EntryRef* ref, HierRec* hrec, short index, char* attrName);
// 1 when no cell is chosen or some chosen cell holds a value of its own.
short HierAnySpecific(EntryRef* ref, const char* attrName, HierRec* hrec);
// Removes the object's own attribute (no cell chosen), all its table values
// (`attrName` null), or the chosen cells' values.
void HierRemoveSpecific(EntryRef* ref, const char* attrName, HierRec* hrec);
// `ref` was unlinked from `owner`: its values leave `owner`'s table.
void HierDismissSubref(EntryRef* owner, EntryRef* ref);

void InstallRedirectionProc(HierRec* hrec, RedirectionProc Proc, LogicalAddress data, short check);
void RemoveRedirectionProc(HierRec* hrec);
void HierInstallOutputDestServer(EntryRef* outputDest, OutputDestProc Proc, LogicalAddress data, SInt32 tag);
void RemoveOutputDestServer(SInt32 tag);
// A grid's choice changed: every path on the same table gets copies of the
// lists and its procedure is called.
void RedirectTableSetting(EntryRef* dest, ZYMList destRecs, ZYMList destNameList);

// The hidden entry standing for `ref`'s `attrName` seen through `hrec`;
// shared while a valid one exists.
EntryRef* MakeRedirectionEntry(EntryRef* ref, const char* attrName, HierRec* hrec);
void InvalidateRedirection(EntryRef* ref, const char* attrName, HierRec* hrec);
// Gives back one use of a redirection entry.
void FreeRedirectionEntry(EntryRef* redirected);
// When `ref` is a redirection entry: its object, and where given its
// attribute name and path; else null.
EntryRef* IsRedirectionEntry(EntryRef* ref, char* attrName, HierRec** hrec);
