// Values to text: an array of delivered values (or all values of an entry)
// written as one line that reads back as script text, at one of five
// levels of detail (`prettiness`):
//   below 0  strings as they are, never quoted; references as ^{name}
//   0        strings quoted when they need it; references as ^{name}
//   1        as 0, but a lone string value is written alone, with no blank
//   2        references as name[their own values, written again at 2]
//   3 up     references as name[their unevaluated expressions]
// Every value but a lone one at level 1 and above is followed by a blank.
#pragma once

#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"

// Appends the text of `tokens` to `inf`; `vm` (may be null) gathers the
// markers of the entries whose expressions were written. Gives 1.
SInt16 TokenValuesToInfStrWithVersions(TokenValue* tokens, SInt16 count, infstr inf, SInt16 prettiness,
                                       VersionMarker** vm);
SInt16 TokenValuesToInfStr(TokenValue* tokens, SInt16 count, infstr inf, SInt16 prettiness);

// The values of an entry appended to `inf`; the conversion's result.
SInt16 EntriesToStringWithVersions(EntryRef* ref, infstr inf, SInt16 prettiness, VersionMarker** versions);
// The same into `buffer` of `bufsize` bytes, cut to `bufsize` - 1
// characters and always NUL-terminated. Gives 1.
SInt16 EntriesToBufferWithVersions(EntryRef* ref, char* buffer, SInt16 pretty, SInt32 bufsize,
                                   VersionMarker** versions);
// All values of entry `keyword` at level 0 into `buffer`, or null with
// `ConfigErr` = `RefFailed` when there is no such entry.
char* AllTokOneStr(char* keyword, char* buffer, SInt32 maxlen);

// The source texts of the entry's expressions, one blank between two.
void ExpressionsToInfStr(EntryRef* ref, infstr inf);
// The same into `buffer`: the characters copied, or `size` when cut.
SInt32 ExpressionsToString(EntryRef* ref, char* buffer, SInt32 size);
