// Object hierarchies: the path of an edited builder object (its owners up to
// the experiment, one chosen sub-object per level below it, and the
// factor-table cells that edits go to), and the lookup of the value an
// attribute has for the object on that path: its own, a table cell's, or
// an owner's.
//
// Records and links hold one owner share of every entry they name, so an
// entry removed while a record lives stays referable until the record goes.
// Writing into cells and the redirection entries are TableRedirection's.
#pragma once

#include <vector>

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

// Icon numbers of the object kinds, by which a path tells kinds apart.
enum : SInt32 {
  hier_Experiment = 129,
  hier_Group = 180,
  hier_Block = 181,
  hier_TrialType = 182,
  hier_Factor = 183,
  hier_Level = 184,
  hier_SuperBlock = 185,
  hier_ListFactor = 187,
  hier_TableTemplate = 188,
  hier_FileListFactor = 194,
  hier_ListFactorWithList = 195,
};

// One entry on a path.
struct HierLink {
  EntryRef* ref;     // one owner share
  SInt32 type;       // low 16 bits of the kind's icon number
  short level;       // carried along by copies; 0 for links made by revision
  void* tableData;   // factor-table display data of a table template, owned; else null
  HierLink* next;
};

// One chosen cell of a factor table.
struct CrossingDestRec {
  short start;         // index in outputNameList of the cell's first name
  short count;         // consecutive names naming the cell
  char display[256];   // the cell's text as shown
};

// The path of one edited object.
struct HierRec {
  HierLink* up;             // immediate owner first, the experiment last
  HierLink* down;           // the object, then one sub-object per level
  short* levels;            // not used by the builder core
  ZYMList outputs;          // CrossingDestRec of the chosen cells; null or empty when none
  ZYMList outputNameList;   // cell names, each after one leading byte
  EntryRef* outputDest;     // the table's "CrossingValues" attribute (one share), or null
};

// Lookup flags.
enum : short {
  HIER_WRITE = 1,        // locate or create the place to write to
  HIER_NO_INHERIT = 2,   // do not look in the owners
  HIER_NO_REDIRECT = 4,  // ignore the table cells
};
// Out flags of the lookup.
enum : short {
  HIER_INHERITED = 1,      // the owners were searched
  HIER_VARIOUS = 2,        // no single value: the chosen cells (or a cell and the default) disagree
  HIER_NON_DEFAULT = 4,    // the record has a table destination
  HIER_REDIRECTED = 8,     // the object has values in the table
  HIER_MULT_REDIRECT = 16, // more than one cell is chosen
};

HierRec* GetHierarchy(EntryRef* ref, HierRec* hrec, short toss, VersionMarker** vm);
// The path of `ref`, following `hrec`'s choices where they still hold. With
// `toss` and `hrec` the record is revised in place and returned; otherwise a
// new one is made with `hrec`'s destination copied. With `dest` the record's
// cells become `destRecs` and `destNameList` (taken over) and `dest` (shared).
HierRec* GetHierarchyWithDest(EntryRef* ref, HierRec* hrec, short toss, VersionMarker** vm, ZYMList destRecs,
                              ZYMList destNameList, EntryRef* dest);
// Frees the chains (shares and table data), the lists, the destination's
// share and the record; null is accepted.
void TossHierarchy(HierRec* hrec);
// A new record for a sub-object of `hrec`'s object: `ref` (normally that
// object) before a copy of `hrec`'s owners, no sub-objects, the cells copied
// and the destination shared. With `ref` null both chains are copied.
HierRec* ExtendHier(EntryRef* ref, HierRec* hrec);
// 1 when both owner chains name the same entries in the same order.
short SameHierarchies(HierRec* a, HierRec* b);

// The attribute holding `ref`'s value of `attrName` on the path, or with
// HIER_WRITE the place to write it; null when there is no single value.
EntryRef* LocateHierAttrib(EntryRef* ref, const char* attrName, HierRec* hrec, short flags, short* out_flags,
                           VersionMarker** vm);

// Re-chooses the owners below a replaced one so that the chain still leads
// to `target`: the chain is revised from the experiment down. The owner
// next to the object may change, so the chain's new head is returned.
HierLink* ForwardReviseHierLink(HierLink* up, EntryRef* target);

// The typed lookups of a path.
// The nearest owner link whose kind is `type`, or null.
HierLink* HierOwnerOfType(HierRec* hrec, SInt32 type);
// The object's own link when its kind is `type`, or null.
HierLink* HierObjectOfType(HierRec* hrec, SInt32 type);
// The object's link when it is a table template, else the nearest such owner.
HierLink* HierTableInPath(HierRec* hrec);

// Link chains.
HierLink* NewHierLink(EntryRef* ref, short level);
void FreeHierLinks(HierLink* chain);
// A copy carrying `ref`, `type` and `level`, without table data.
HierLink* CopyHierLinks(HierLink* chain);
HierLink* ReverseHierLinks(HierLink* chain);

// Cells chosen in the record (0 without a destination list).
short HierCellCount(HierRec* hrec);
// The `index`-th name of the record's cell names, or null.
const char* HierCellName(HierRec* hrec, short index);
// 1 when both attributes hold the same expressions, letters in any case.
short SameHierValues(EntryRef* a, EntryRef* b);

// The direct sub-objects of `entry`, only those leading to `target` when it
// is given; each holds one share the caller gives back (TrashRef).
std::vector<EntryRef*> HierSubObjects(EntryRef* entry, EntryRef* target);
// Revises the chain `head` below `link` without a target: each later choice
// is kept while it is still a sub-object of the link above, else the first
// sub-object is taken.
void ReviseHierLinksBelow(HierLink* head, HierLink* link);
