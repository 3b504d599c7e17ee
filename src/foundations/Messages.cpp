// Early form of the message dialog: log, print, answer the default button,
// with the Exit and Cancel effects of the full dialog.
#include "foundations/Messages.h"

#include <cstdarg>
#include <cstring>

#include "foundations/ErrorRecovery.h"
#include "platform/memory/Memory.h"

// A message is logged, offered to the start hook, printed to standard error if the hook does not
// take it over, and then shown to the end hook. The result left after both hooks decides whether
// the exit or the cancel procedure runs. The hooks and the exit procedure are shared pointers,
// skipped while null.
char err_msg[256];
MsgPrintHook MsgPrintStartHook = nullptr;
MsgPrintHook MsgPrintEndHook = nullptr;
void (*DoExitProc)() = nullptr;

static bool cancelPossible(unsigned short flags) {
  return (flags & NULLIFY_CANCEL) || CanDoCancel();
}

// The code of the default button the caller's flags choose.
static short defaultButtonCode(unsigned short flags) {
  // The first match wins: EXIT_DEFAULT + CANCEL_DEFAULT gives MSG_EXIT, and CANCEL_DEFAULT alone
  // becomes MSG_OK when cancelling is not possible.
  if (flags & EXIT_DEFAULT) return MSG_EXIT;
  if (flags & OK_DEFAULT) return MSG_OK;
  if (flags & EXTRA_DEFAULT) return MSG_EXTRA;
  if ((flags & CANCEL_DEFAULT) && cancelPossible(flags)) return MSG_CANCEL;
  return MSG_OK;
}

short MsgPrint(const char* header, short icon_id, const char* string, unsigned short control_flags,
               FILE* log_file, ...) {
  char headerCopy[256];
  std::snprintf(headerCopy, sizeof headerCopy, "%s", header ? header : "");
  LMSetMemErr(noErr);
  va_list ap;
  va_start(ap, log_file);
  // The extra arguments are read in a fixed order: with both flags set, callers pass the second
  // flag set before the skipped code.
  int moreFlags = (control_flags & MORE_MESSAGES) ? va_arg(ap, int) : 0;
  bool haveSkipped = (control_flags & SET_SKIPPED) != 0;
  short skipped = haveSkipped ? static_cast<short>(va_arg(ap, int)) : 0;
  va_end(ap);

  const char* text = string ? string : "";
  if (log_file) {
    std::fseek(log_file, 0, SEEK_END);
    std::fprintf(log_file, "%s\r%s\r", headerCopy, text);
  }
  short result = haveSkipped ? skipped : defaultButtonCode(control_flags);
  bool takenOver =
      MsgPrintStartHook && MsgPrintStartHook(&result, headerCopy, icon_id, const_cast<char*>(text));
  if (!takenOver) {
    std::fprintf(stderr, "%s: %s\n", headerCopy, text);
    // This overwrites the preset result, so a SET_SKIPPED code survives only when the start hook
    // takes over.
    result = defaultButtonCode(control_flags);
  }
  if (MsgPrintEndHook) MsgPrintEndHook(&result, headerCopy, icon_id, const_cast<char*>(text));
  if (result == MSG_EXIT && !(moreFlags & MORE_NO_EXIT)) {
    DoExit();
  } else if (result == MSG_CANCEL && DoCancelProc && !(control_flags & NULLIFY_CANCEL)) {
    DoCancelProc();
  }
  return result;
}

void DoExit() {
  if (DoExitProc) DoExitProc();
}
