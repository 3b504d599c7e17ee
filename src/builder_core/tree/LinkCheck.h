// Checking the links of the experiment tree.
#pragma once

#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

// Set to 0 by every repair of the link check.
extern short warnBeforeLinking;

using CheckAllLinksFunc = short (*)(EntryRef* parent, EntryRef* item, short next, char* nextType, VersionMarker** vm);

short CheckAllLinks(EntryRef* ref, short start, char* thisType, CheckAllLinksFunc doFunc, CheckAllLinksFunc factFunc,
                    VersionMarker** vm);
short CallCheckAllLinksBack(EntryRef* ignore, EntryRef* ref, short next, char* nextType, VersionMarker** x);
short VerifyFactorFunction(EntryRef* ignore, EntryRef* ref, short next, char* nextType, VersionMarker** x);
