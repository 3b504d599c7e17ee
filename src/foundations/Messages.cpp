// Early form of the message dialog: log, print, answer the default button.
#include "foundations/Messages.h"

#include <cstdarg>
#include <cstring>

#include "platform/memory/Memory.h"

char err_msg[256];
MsgPrintHook MsgPrintStartHook = nullptr;
MsgPrintHook MsgPrintEndHook = nullptr;
void (*DoExitProc)() = nullptr;

// The code of the default button the caller's flags choose.
static short defaultButtonCode(unsigned short flags) {
  if (flags == NORMAL_OPTIONS) flags = ALLOW_OK + ALLOW_CANCEL + OK_DEFAULT;
  if (flags & EXIT_DEFAULT) return MSG_EXIT;
  if (flags & OK_DEFAULT) return MSG_OK;
  if (flags & EXTRA_DEFAULT) return MSG_EXTRA;
  if (flags & CANCEL_DEFAULT) return MSG_CANCEL;
  return MSG_OK;
}

short MsgPrint(const char* header, short icon_id, const char* string, unsigned short control_flags,
               FILE* log_file, ...) {
  char headerCopy[256];
  std::snprintf(headerCopy, sizeof headerCopy, "%s", header ? header : "");
  LMSetMemErr(noErr);
  va_list ap;
  va_start(ap, log_file);
  if (control_flags & MORE_MESSAGES) (void)va_arg(ap, int);
  short skipped = defaultButtonCode(control_flags);
  if (control_flags & SET_SKIPPED) skipped = static_cast<short>(va_arg(ap, int));
  va_end(ap);

  const char* text = string ? string : "";
  if (log_file) {
    std::fseek(log_file, 0, SEEK_END);
    std::fprintf(log_file, "%s\r%s\r", headerCopy, text);
  }
  short result = skipped;
  if (MsgPrintStartHook && MsgPrintStartHook(&result, headerCopy, icon_id, const_cast<char*>(text)))
    return result;
  std::fprintf(stderr, "%s: %s\n", headerCopy, text);
  result = defaultButtonCode(control_flags);
  if (MsgPrintEndHook) MsgPrintEndHook(&result, headerCopy, icon_id, const_cast<char*>(text));
  return result;
}

void DoExit() {
  if (DoExitProc) DoExitProc();
}
