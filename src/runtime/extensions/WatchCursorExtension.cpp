// The watch-cursor extension (see the header).
#include "runtime/extensions/WatchCursorExtension.h"

#include <cstdint>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/ErrorRecovery.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ResidentModules.h"

namespace {

// One level this module started: the tag of its cancel record and the
// shelter depth the record went on.
struct WatchLevel {
  SInt32 tag;
  SInt16 shelter;
};
std::vector<WatchLevel> levels;
SInt32 lastTag = 0;

LogicalAddress TagAddress(SInt32 tag) { return reinterpret_cast<LogicalAddress>(static_cast<intptr_t>(tag)); }

// One level less of the watch, leaving every cancel record in place.
void EndOneNesting() {
  if (WatchCursorNesting() <= 0) return;
  PushCancelProc(nullptr, nullptr);
  EndWatchCursor();  // takes the record just pushed
}

// The cancel procedure of a level: a cancel unwound past it.
void WatchLevelCancelled(LogicalAddress info) {
  for (size_t i = levels.size(); i-- > 0;) {
    if (TagAddress(levels[i].tag) != info) continue;
    levels.erase(levels.begin() + static_cast<std::ptrdiff_t>(i));
    EndOneNesting();
    return;
  }
}

// The index of the level's record on the current cancel stack, or -1 when
// it is not there (or on a stack this frame cannot see).
SInt16 RecordOf(const WatchLevel& level) {
  if (level.shelter != shellStackDepth || !CancelProcList) return -1;
  for (SInt16 i = static_cast<SInt16>(CancelProcList->count - 1); i >= 0; --i) {
    const auto* rec = static_cast<const CancelRecord*>(GetFromList(CancelProcList, i));
    if (rec->proc == WatchLevelCancelled && rec->info == TagAddress(level.tag)) return i;
  }
  return -1;
}

// Levels whose record went without running belong to computations that
// have ended; their nesting ends now.
void ForgetEndedLevels() {
  for (size_t i = levels.size(); i-- > 0;) {
    const WatchLevel& level = levels[i];
    const bool shelterEnded = level.shelter > shellStackDepth;
    if (!shelterEnded && (level.shelter < shellStackDepth || RecordOf(level) >= 0)) continue;
    levels.erase(levels.begin() + static_cast<std::ptrdiff_t>(i));
    EndOneNesting();
  }
}

// Ends the newest level, its record taken from wherever it stands.
void EndNewestLevel() {
  const WatchLevel level = levels.back();
  levels.pop_back();
  const SInt16 at = RecordOf(level);
  if (at >= 0 && at == CancelProcList->count - 1) {
    EndWatchCursor();
    return;
  }
  if (at >= 0) RemoveListItem(CancelProcList, at);
  EndOneNesting();
}

}  // namespace

CodeFuncPair WatchJumpTable[] = {
    {'Xwc+', reinterpret_cast<QORXProc>(WatchOn)},
    {'Xwc-', reinterpret_cast<QORXProc>(WatchOff)},
    {0, nullptr},
};

SInt16 WatchOn(TokenValue**, SInt16*, SInt16*, EntryRef*, SInt32) {
  ForgetEndedLevels();
  SetUpWatchCursor();
  // The watch's own record is replaced by one that names this level.
  PopCancelProc();
  const WatchLevel level{++lastTag, shellStackDepth};
  PushCancelProc(WatchLevelCancelled, TagAddress(level.tag));
  levels.push_back(level);
  return 1;
}

SInt16 WatchOff(TokenValue**, SInt16*, SInt16*, EntryRef*, SInt32) {
  ForgetEndedLevels();
  if (!levels.empty()) EndNewestLevel();
  return 1;
}

SInt16 StandardWatchCursorMain(SInt32 msg, SInt16, void* data, SInt32) {
  switch (msg) {
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(data) = WatchJumpTable;
      return 1;
    case kQORXStringMessage: {
      auto* rec = static_cast<GetMsgCodeStruct*>(data);
      if (!rec || !rec->string) return 0;
      if (stricmp_2(rec->string, "On") == 0)
        rec->msgCode = 'Xwc+';
      else if (stricmp_2(rec->string, "Off") == 0)
        rec->msgCode = 'Xwc-';
      else
        return 0;
      return 1;
    }
    case kQORXInit:
      InitAllTables(data);
      return 1;
    case kQORXDeinit:
      // Nothing may be left for a module that is gone.
      while (!levels.empty()) EndNewestLevel();
      return 1;
    default:
      return 0;
  }
}

namespace watch_test {
size_t OpenWatchLevels() { return levels.size(); }
}  // namespace watch_test
