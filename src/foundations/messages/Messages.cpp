// MsgPrint: logging, the start and end hooks, suppression by safety level,
// and the Exit and Cancel effects of the button pressed. The alert itself
// is in MessageDialog.cpp.
#include "foundations/messages/Messages.h"

#include <cstdarg>
#include <cstring>

#include "foundations/environment/UserOptions.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/MessageDialog.h"
#include "foundations/messages/UpperHooks.h"
#include "platform/memory/Memory.h"

char err_msg[256];
MsgPrintHook MsgPrintStartHook = nullptr;
MsgPrintHook MsgPrintEndHook = nullptr;
MsgPrintDebugHook MsgPrintDebuggingHook = nullptr;
void (*DoExitProc)() = nullptr;

namespace {

struct WarningLevel {
  short icon;
  short minimum;  // shown from this safety level up
};
// Icons not listed are never suppressed.
constexpr WarningLevel warningLevels[] = {{1, 3}, {5, 3}, {2, 2}, {7, 1}, {-1, 0}, {-2, 0}, {0, 0}};

bool SuppressedAtLevel(short icon, short level) {
  for (const WarningLevel* w = warningLevels; w->icon != 0; ++w) {
    if (w->icon == icon) return w->minimum > level;
  }
  return false;
}

}  // namespace

bool MessageCancelPossible(unsigned short flags) {
  return (flags & NULLIFY_CANCEL) || CanDoCancel();
}

short MessageDefaultItem(unsigned short flags) {
  if (flags & EXIT_DEFAULT) return kMsgItemExit;
  if (flags & OK_DEFAULT) return kMsgItemOK;
  if (flags & EXTRA_DEFAULT) return kMsgItemExtra;
  if ((flags & CANCEL_DEFAULT) && MessageCancelPossible(flags)) return kMsgItemCancel;
  return kMsgItemOK;
}

short MessageItemCode(short item) {
  switch (item) {
    case kMsgItemExit:
      return MSG_EXIT;
    case kMsgItemCancel:
      return MSG_CANCEL;
    case kMsgItemExtra:
      return MSG_EXTRA;
    default:
      return MSG_OK;
  }
}

short MsgPrint(const char* header, short icon_id, const char* string, unsigned short control_flags,
               FILE* log_file, ...) {
  char headerCopy[256];
  std::snprintf(headerCopy, sizeof headerCopy, "%s", header ? header : "");
  LMSetMemErr(noErr);
  const char* text = string ? string : "";

  // Every extra argument is taken here, in the fixed order of the flags.
  MessageRequest request{};
  request.header = headerCopy;
  request.icon = icon_id;
  request.text = text;
  request.flags = control_flags;
  va_list ap;
  va_start(ap, log_file);
  if (control_flags & MORE_MESSAGES) request.moreFlags = va_arg(ap, int);
  if (control_flags & SET_SKIPPED) {
    request.haveSkipped = true;
    request.skipped = static_cast<short>(va_arg(ap, int));
  }
  if (control_flags & RENAME_EXIT) request.exitTitle = va_arg(ap, const char*);
  if (control_flags & RENAME_EXTRA) request.extraTitle = va_arg(ap, const char*);
  if (control_flags & RENAME_CANCEL) request.cancelTitle = va_arg(ap, const char*);
  if (control_flags & RENAME_OK) request.okTitle = va_arg(ap, const char*);
  if (control_flags & USE_EVENT_PROC) request.eventProc = va_arg(ap, MsgPrintEventProc);
  va_end(ap);

  if (log_file) {
    std::fseek(log_file, 0, SEEK_END);
    LogMessageHead(log_file);
    log_entry(log_file, text);
    // In the file before the dialog: a process killed while it is up
    // still leaves the message in the LOG.
    std::fflush(log_file);
  }

  const short defaultItem = MessageDefaultItem(control_flags);
  short result = request.haveSkipped ? request.skipped : MessageItemCode(defaultItem);
  bool presented = false;
  bool resumeTrials = false;
  bool takenOver =
      MsgPrintStartHook && MsgPrintStartHook(&result, headerCopy, icon_id, const_cast<char*>(text));
  if (!takenOver) {
    bool suppressed = SuppressedAtLevel(icon_id, options.safetyLevel);
    // A message that would end the program is never ended unseen.
    if (suppressed && result == MSG_EXIT && !(request.moreFlags & MORE_NO_EXIT)) suppressed = false;
    if (!suppressed) {
      short item = 0;
      char title[256] = "";
      if (PresentMessage(request, &item, title, &resumeTrials)) {
        presented = true;
        result = MessageItemCode(item);
        if (log_file) LogUserHit(log_file, title);
      } else {
        // Without its dialog the message still reaches someone.
        std::fprintf(stderr, "%s: %s\n", headerCopy, text);
      }
    }
  }
  if (!presented && log_file) LogNotPresented(log_file);
  if (log_file) std::fflush(log_file);
  if (MsgPrintEndHook) MsgPrintEndHook(&result, headerCopy, icon_id, const_cast<char*>(text));

  if (result == MSG_EXIT && !(request.moreFlags & MORE_NO_EXIT)) {
    DoExit();
  } else if (result == MSG_CANCEL && DoCancelProc && !(control_flags & NULLIFY_CANCEL)) {
    DoCancelProc();
  }
  if (resumeTrials) trialSuspensionHooks.ResumeTrials();
  return result;
}

void DoExit() {
  if (DoExitProc) DoExitProc();
}

void LoadMessagesSegment() {}
