// The wrappers built on MsgPrint (yes/no cautions, assertion failures) and
// the bracket around dialogs that the system runs.
#include <cstdio>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/memory/LowMemStandIns.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/UpperHooks.h"

namespace {

// Turns `MsgPrint` into simple questions with small numeric answers, and prepares the program for
// dialogs the system runs itself. The three caution calls differ only in icon and Cancel button
// and share `do_caution`. `StartSystemModal` and `EndSystemModal` share one saved state, so they
// must be called in pairs and not nested.
constexpr unsigned short kCautionFlags =
    SET_SKIPPED + RENAME_EXTRA + ALLOW_EXTRA + RENAME_OK + OK_DEFAULT + ALLOW_OK;
static_assert(kCautionFlags == 6738);
constexpr unsigned short kCautionCancelFlags = kCautionFlags + NULLIFY_CANCEL + ALLOW_CANCEL;
// 6738 plus 16388 for the two cancel flags. The assertions stop the build if a changed flag
// constant alters a sum.
static_assert(kCautionCancelFlags == 23126);
constexpr unsigned short kAssertFlags = ALLOW_EXIT + ALLOW_OK + ALLOW_CANCEL + OK_DEFAULT;
static_assert(kAssertFlags == 23);

short do_caution(const char* str, short icon, bool withCancel) {
  const char* no = ConstantString(GLOBAL_STRINGS, sc_NO_WORD, "No");
  const char* yes = ConstantString(GLOBAL_STRINGS, sc_YES_WORD, "Yes");
  const short result = MsgPrint(ConstantString(GLOBAL_STRINGS, sc_WARNING, "Warning"), icon, str,
                                withCancel ? kCautionCancelFlags : kCautionFlags, nullptr, -1, no, yes);
  // OK gives 1, the extra button or -2 gives 2, and Cancel gives 4; other results pass through
  // unchanged.
  switch (result) {
    case MSG_OK:
      return 1;
    case MSG_CANCEL:
      return 4;
    case MSG_EXTRA:
    case -2:
      return 2;
    default:
      return result;
  }
}

// The one saved state of StartSystemModal.
Handle systemModalWatch = nullptr;
WindowPtr systemModalActivate = nullptr;
WindowPtr systemModalDeactivate = nullptr;

}  // namespace

short Caution(const char* str) { return do_caution(str, 2, false); }

short CautionWithCancel(const char* str) { return do_caution(str, 2, true); }

short CautionWithIcon(const char* str, short icon) { return do_caution(str, icon, true); }

void AssertFailure(const char* code, SInt32 line, const char* file) {
  // Formatted apart first: a caller may hand in err_msg itself.
  char text[sizeof err_msg];
  std::snprintf(text, sizeof text, "%s Line %d, in %s", code ? code : "", static_cast<int>(line),
                file ? file : "");
  // Both buffers have the same size, so the whole copy includes the terminator.
  std::memcpy(err_msg, text, sizeof err_msg);
  MsgPrint("Assert Failure", 11, err_msg, kAssertFlags, LogFP);
}

void StartSystemModal() {
  if (MsgPrintStartHook) MsgPrintStartHook(nullptr, nullptr, 0, nullptr);
  // Null when memory is short; the watch nesting is then left running and `RestartWatchCursor`
  // does nothing.
  systemModalWatch = PauseWatchCursor();
  dialogHooks.SuspendOrResumeWindowRedraw();
  systemModalActivate = LMGetCurActivate();
  systemModalDeactivate = LMGetCurDeactive();
}

void EndSystemModal() {
  LMSetCurActivate(systemModalActivate);
  LMSetCurDeactive(systemModalDeactivate);
  RestartWatchCursor(systemModalWatch);
  // The restart has released the handle, so the pointer must not be kept.
  systemModalWatch = nullptr;
  dialogHooks.SuspendOrResumeWindowRedraw();
  if (MsgPrintEndHook) MsgPrintEndHook(nullptr, nullptr, 0, nullptr);
}
