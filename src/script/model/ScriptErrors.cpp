// Script errors: error state, path names, ZYM_MsgPrint, GetAResource.
#include "script/model/ScriptErrors.h"

#include <cstdio>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "platform/resources/Resources.h"
#include "platform/time/DateTime.h"
#include "script/model/ScriptStrings.h"

SInt16 serious_error = 0;
SInt16 ConfigErr = 0;
SInt16* ConfigErrPtr = nullptr;
unsigned char flagMask[2] = {0, 0};
char errName[kErrNameSize];
UInt32 shutUpTime = 0;
SInt16 ScriptReadSuspended = 0;
void (*ScriptRunHook)() = nullptr;

// OK, Cancel, OK as default, and a fourth button renamed "Shut Up".
constexpr unsigned short kScriptErrorButtons =
    ALLOW_OK | ALLOW_CANCEL | OK_DEFAULT | ALLOW_EXTRA | RENAME_EXTRA;
static_assert(kScriptErrorButtons == 2582);

static void EnableScriptProc(LogicalAddress) { EnableScript(); }

void ZYM_MsgPrint(const char* header, SInt16 icon_id, const char* string, SInt16 force_exit) {
  UInt32 now = 0;
  GetDateTime(&now);
  if (shutUpTime != 0 && now - shutUpTime < kShutUpSeconds) return;

  ScriptReadSuspended = 1;
  bool pushed = shellStackDepth > 0;
  if (pushed) PushCancelProc(EnableScriptProc, nullptr);
  char headerCopy[256];
  std::snprintf(headerCopy, sizeof headerCopy, "%s", header ? header : "");
  auto flags = static_cast<unsigned short>(kScriptErrorButtons | static_cast<unsigned short>(force_exit));
  short result = MsgPrint(headerCopy, icon_id, string, flags, LogFP, "Shut Up");
  if (result == MSG_EXTRA) GetDateTime(&shutUpTime);
  if (pushed) PopCancelProc();
  ScriptReadSuspended = 0;
}

void EnableScript() { ScriptReadSuspended = 0; }

void ResetErrors() {
  serious_error = 0;
  ConfigErr = 0;
}

namespace {

constexpr const char kCutMark[] = "...";     // the end of a cut innermost name
constexpr const char kCutOuter[] = "...>>";  // in place of outer names

// Writes the path of `entry` into `out` (size `size`), outermost name first,
// and answers the last record walked: the anonymous entry the walk stopped
// at, or the top entry. Outer names that do not fit are replaced by "...".
EntryType* WritePath(EntryType* entry, char* out, size_t size) {
  // Built from the end of the buffer towards its start.
  size_t pos = size - 1;
  out[pos] = 0;
  EntryType* last = entry;
  bool first = true;
  for (EntryType* rec = entry; rec; rec = rec->owner) {
    last = rec;
    const char* name = rec->name ? rec->name : ScriptGlobalString(sc_EMPTY_STRING);
    size_t len = std::strlen(name);
    size_t join = first ? 0 : 2;
    size_t room = pos >= sizeof kCutOuter ? pos - (sizeof kCutOuter - 1) : 0;
    if (len + join > room) {
      if (first) {
        // Even the innermost name is too long: keep its beginning.
        std::memcpy(out, name, room);
        std::memcpy(out + room, kCutMark, sizeof kCutMark);
        return last;
      }
      pos -= sizeof kCutOuter - 1;
      std::memcpy(out + pos, kCutOuter, sizeof kCutOuter - 1);
      break;
    }
    if (join) {
      pos -= 2;
      std::memcpy(out + pos, ">>", 2);
    }
    pos -= len;
    std::memcpy(out + pos, name, len);
    first = false;
    if (rec->line == -2) break;
  }
  std::memmove(out, out + pos, size - pos);
  return last;
}

void Append(char* out, size_t size, size_t* used, const char* text) {
  size_t len = std::strlen(text);
  if (*used + len >= size) len = size - 1 - *used;
  std::memcpy(out + *used, text, len);
  *used += len;
  out[*used] = 0;
}

// References are checked here by their own bits until the reference
// module gives `ValidateRef`.
bool LooksValid(EntryRef* ref) { return ref->b.valid && !ref->b.free && ref->entry; }

}  // namespace

char* BuildExtendedEntryName(EntryType* entry) {
  if (!entry) {
    errName[0] = 0;
    return errName;
  }
  WritePath(entry, errName, sizeof errName - 2);
  return errName;
}

char* BuildExtendedName(EntryRef* ref) {
  if (!ref) {
    errName[0] = 0;
    return errName;
  }
  return BuildExtendedEntryName(ref->entry);
}

char* BuildEntryErrorName(EntryType* entry) {
  char out[kErrNameSize];
  size_t used = 0;
  out[0] = 0;
  if (entry) {
    // Room for the closing quote is kept back until the end.
    const size_t bound = sizeof out - 1;
    char path[kErrNameSize];
    Append(out, bound, &used, "\"");
    EntryType* stop = WritePath(entry, path, sizeof path - 2);
    Append(out, bound, &used, path);
    for (int level = 0; stop->line == -2 && stop->owner && level < kErrNameSize; level++) {
      Append(out, bound, &used, ScriptMessage(__cfs_QIQ));
      stop = WritePath(stop->owner, path, sizeof path - 2);
      Append(out, bound, &used, path);
    }
    Append(out, sizeof out, &used, "\"");
  }
  std::memcpy(errName, out, used + 1);
  return errName;
}

char* BuildErrorName(EntryRef* ref) {
  if (!ref) {
    errName[0] = 0;
    return errName;
  }
  if (!LooksValid(ref)) {
    MsgPrint(ScriptGlobalString(sc_ASSERT_FAILURE), 11, "BuildErrorName: the reference is not valid.",
             0, LogFP);
    return nullptr;
  }
  return BuildEntryErrorName(ref->entry);
}

void ReportEntryError(SInt16 slot, EntryRef* from, SInt16 icon_id) {
  // The name builder's buffer is overwritten by the next name; copy it.
  const char* built = from ? BuildErrorName(from) : nullptr;
  char name[kErrNameSize];
  std::snprintf(name, sizeof name, "%s", built ? built : "");
  std::snprintf(err_msg, sizeof err_msg, ScriptMessage(slot), name);
  ZYM_MsgPrint("Script Error", icon_id, err_msg, 0);
}

Handle GetAResource(ResType theType, SInt16 theID) {
  Handle h = GetResource(theType, theID);
  if (h) return h;
  std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_EGR), static_cast<int>(ResError()),
                static_cast<int>(theID), static_cast<int>((theType >> 24) & 0xFF),
                static_cast<int>((theType >> 16) & 0xFF), static_cast<int>((theType >> 8) & 0xFF),
                static_cast<int>(theType & 0xFF));
  ZYM_MsgPrint("Script Error", 2, err_msg, 0);
  return nullptr;
}
