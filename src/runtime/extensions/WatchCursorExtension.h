// The watch-cursor extension ("WatchCursor"): two extension results that
// start and end the busy cursor while a script value is computed, 'Xwc+'
// ("On") and 'Xwc-' ("Off").
//
// The module keeps its own levels: 'Xwc-' ends only a level that 'Xwc+' of
// this module started, and removes exactly that level's cancel record, so
// an unmatched 'Xwc-' touches neither the watch nor the cancel stack. A
// level also ends when a cancel unwinds past it, and is forgotten once its
// cancel record is gone without running (taken by another's pop, or dropped
// when its shelter completed): the next call of the module ends it.
#pragma once

#include "platform/base/Types.h"
#include "runtime/extensions/QORX.h"
#include "script/model/TokenValue.h"
#include "script/model/ZYMxConfigStructure.h"

// {'Xwc+', WatchOn}, {'Xwc-', WatchOff}, then code 0.
extern CodeFuncPair WatchJumpTable[];

// Extension results: the values are left as they are; both report success.
SInt16 WatchOn(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32 reserved);
SInt16 WatchOff(TokenValue** toks, SInt16* count, SInt16* free, EntryRef* source, SInt32 reserved);

namespace watch_test {
// The module's levels still open.
size_t OpenWatchLevels();
}  // namespace watch_test
