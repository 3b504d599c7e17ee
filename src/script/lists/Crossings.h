// Crossings of lists: a table of cells, one per combination of one item of
// every level list, selected so that each cell is used as often as its
// capacity allows before the cycle starts over. `CrossType` lives in the
// script's zone from `MakeListCrossing` to `FreeListCrossing`.
#pragma once

#include "platform/base/Types.h"

struct EntryRef;
struct GrabRec;
struct TokenValue;
struct UnaryOpType;

enum : SInt16 {
  cross_access_BY_FACTOR = 0,
  cross_access_SEQ = 1,
  cross_access_RANDOM = 2,
  cross_access_RRANDOM = 3,
  cross_access_CRANDOM = 4,
  cross_access_LRANDOM = 5,
  cross_access_BLOCK_RANDOM = 6,
};

struct DiagAccessRec {
  SInt32 diag;          // diagonal offset, a cell number
  SInt16* groupStart;   // per level: 1 starts a group; [0] is 0
};

struct CrossType {
  SInt16 count;            // levels
  SInt16 size;             // cells, at most 32767
  SInt16 accessType;       // cross_access_*
  SInt16 baseWeight;       // factor on every capacity
  DiagAccessRec* diagonal; // or null
  SInt16* mapping;         // use count per cell; first half of one block
  SInt16* maxmap;          // capacity per cell; second half of that block
  SInt32 last;             // last cell; -1 none; below -1: cell -last-2 set, not counted
  EntryRef** refs;         // one list reference per level, each holding a share
  SInt8** indepmaps;       // per level: null or use counts of the level's own cycle
};

// The cache of a "MappedCross" call.
struct MapCross {
  EntryRef** refs;  // the map list first, then the lists it sets
  SInt16 count;
};

CrossType* MakeListCrossing(CrossType* in_cross, TokenValue* vals, SInt16 len, const char* attrib,
                            EntryRef* from);
void SetCrossingMaxMap(CrossType* cross, SInt16 pos, SInt32 start, SInt32 len, SInt32 val);
void InitializeDiagRecord(CrossType* cross);
void CrossLists(UnaryOpType* unary, GrabRec* theRec);
void MapCrossLists(UnaryOpType* unary, GrabRec* theRec);
void SetListCrossing(CrossType* cross, SInt32 which, SInt16 set_used);
SInt16 GetCurrentIndexForFactorInCrossing(CrossType* cross, SInt16 whichFactor);
void FreeListCrossing(CrossType* cross);
