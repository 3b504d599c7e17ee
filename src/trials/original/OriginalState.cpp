// The Original builder's state: one set for the whole program.
#include "trials/original/OriginalState.h"

namespace original {

// Written at the start of each call to `OriginalMain`.
SInt16 revisedVersion = 0;
SInt16 origExpMode = 0;
void* rememberFrom = nullptr;
SInt16 rememberIsBlocks = 0;
SInt16 blockModeOn = 0;
// In block mode this can be the same list as `rememberFrom`; `ReleaseFrom` nulls it when it frees
// that list.
ZYMList blockList = nullptr;
// Starts at 1, so blocks counted in blocks give their own count until `OriginalCountTrials` sets a
// multiplier.
SInt16 blockMultiplier = 1;
SInt16 optimizeTrials = 0;
SInt16 optimizeEvents = 0;
SInt16 optimizeAny = 0;
SInt16 optimizeNow = 0;
VersionMarker** appendVersionsHere = nullptr;
ExperimentType* theExp = nullptr;
ZYMList eventNames = nullptr;
ZYMList tokensForODEV = nullptr;
ZYMList evtInfos = nullptr;
ZYMList collectEvtInfos = nullptr;
infstr funcIndices = nullptr;
infstr stimValues = nullptr;
infstr stimCounts = nullptr;
ZYMList trialPatterns = nullptr;
ZYMList eventPatterns = nullptr;
ListAvailStruct StimLists[kPooledLists] = {};
ListAvailStruct InfoLists[kPooledLists] = {};
char gims_buffer[kGimsBufferSize] = {};

}  // namespace original
