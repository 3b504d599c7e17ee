// The builder's link check and the walk of the experiment's object tree.
#pragma once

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

// A visitor of the walk: nonzero goes on, 0 stops the whole walk.
using CheckAllLinksFunc = short (*)(EntryRef* parent, EntryRef* item, short next, char* itemType, VersionMarker** vm);

// Whether the walk repairs object links, and attribute value links.
extern short check_object_links;
extern short check_attrib_links;

short CheckAllLinks(EntryRef* ref, short start, char* thisType, CheckAllLinksFunc doFunc, CheckAllLinksFunc factFunc,
                    VersionMarker** vm);
short CallCheckAllLinksBack(EntryRef* ignore, EntryRef* ref, short next, char* nextType, VersionMarker** x);
// The walk level below an object by its builder type, and the type word.
short GetCheckLevel(EntryRef* ref, char** typeOut);
