// The walk of the experiment as a tree (groups, blocks, trial types,
// events, stimuli, and the factors of each with their levels) and the link
// check that repairs the builder's bookkeeping on the way: type lists,
// object types, owner back-links, trash flags, and the definitions of the
// attributes factor levels carry.
//
// The walk keeps the entries on its path: an item already on it (a stored
// loop of links) is passed over, so it is visited once and never recursed
// into.
#pragma once

#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

// Walk levels.
enum : short {
  chk_Exp = 0,
  chk_ExpFactors = 1,
  chk_Groups = 2,
  chk_GroupFactors = 3,
  chk_Blocks = 4,
  chk_BlockFactors = 5,
  chk_Trials = 6,
  chk_TrialFactors = 7,
  chk_Events = 8,
  chk_Stimuli = 9,
  chk_EndPath1 = 10,
  chk_Levels = 11,
  chk_LevelFactors = 12,
  chk_EndPath2 = 13,
  chk_FinalEnd = 14,
};

// A visitor: (parent, item, the item's next level, the item's builder
// type, version chain); 0 stops the whole walk.
using CheckAllLinksFunc = short (*)(EntryRef* parent, EntryRef* item, short next, char* type, VersionMarker** vm);

// The walk checks and repairs object links; the object check also checks
// attribute value links. Both initially 1.
extern short check_object_links;
extern short check_attrib_links;
// Cleared by every repair (and set by a value-link verification that adds
// a linked item); the Check Links command reads the repair count instead.
extern short warnBeforeLinking;
// Repairs of object links made since it was last cleared.
extern SInt32 linkRepairCount;

// Walks from `ref` at level `start` (level 0: the current experiment);
// 0 when a visitor stopped the walk or there is no current experiment.
short CheckAllLinks(EntryRef* ref, short start, char* thisType, CheckAllLinksFunc doFunc, CheckAllLinksFunc factFunc,
                    VersionMarker** vm);
// The checking visitor: walks on below `ref`.
short CallCheckAllLinksBack(EntryRef* ignore, EntryRef* ref, short next, char* nextType, VersionMarker** x);
// The factor visitor: checks the factor and its levels; 1.
short VerifyFactorFunction(EntryRef* ignore, EntryRef* ref, short next, char* nextType, VersionMarker** x);
// Checks one object (type list and type included); nonzero when it added
// the object to its type list or `revLink` to its `attrName` data
// attribute.
short CheckObjectLinks(EntryRef* ref, char* type, char* attrName, EntryRef* revLink);
// The walk level of the object by its builder type, its type word in
// `typeOut` (null for level 0).
short GetCheckLevel(EntryRef* ref, char** typeOut);
// `mode` 1 re-verifies everything below `ref`; 0 dismisses everything
// directly below it.
void VerifyOrDismissSubObjects(EntryRef* ref, short mode);
// Records `type` as the object's builder type; 1 when it changed.
short UpdateObjectType(EntryRef* ref, char* type);
// Adds `revLink` to the data attribute `attrName` of `ref`; 1 when added.
short CheckReverseLink(EntryRef* ref, char* attrName, EntryRef* revLink);
// Checks the value links of every attribute of `ref` (and theirs); 0 on
// the first failure. `factors` and `fcount` carry the object's factor
// list between calls (fcount -1: not listed yet).
short CheckAttributeLinks(EntryRef* ref, short shortcut, EntryRef*** factors, short* fcount);
// Gives a factor a definition for every attribute its levels (or, for a
// list factor, itself) carry.
void CheckFactorAttributeList(EntryRef* factor);

// The Check Links command: the full check, then 114 when it repaired
// anything, else 113. Returns 1.
short CheckLinksCommand();

// While one lives, each type list's members are read once, as during a
// walk, instead of once per checked object, and the references the checks
// make are purged once at its end instead of after each object: a window
// that checks each of its rows holds one around them. Nothing but the
// checks may change the type lists meanwhile, and no reference made
// meanwhile without a share may be used after it.
class LinkCheckBatch {
 public:
  LinkCheckBatch();
  ~LinkCheckBatch();
  LinkCheckBatch(const LinkCheckBatch&) = delete;
  LinkCheckBatch& operator=(const LinkCheckBatch&) = delete;

 private:
  bool framed_;
};
