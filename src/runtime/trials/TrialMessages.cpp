// Reports of the trial services (see the header).
#include "runtime/trials/TrialMessages.h"

#include <cstdarg>
#include <cstdio>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Messages.h"

namespace {

// Looks only in EM_GENERAL_MESSAGES; the English fallback stands in when that list has no text for
// the slot.
const char* Header(short slot, const char* fallback) { return ConstantString(EM_GENERAL_MESSAGES, slot, fallback); }

// Takes a va_list so the three variadic reporters can share it. The caller starts and ends the
// list, and must not read arguments from it after this call.
short Formatted(const char* header, short icon, unsigned short flags, short list, short slot, va_list ap) {
  char text[256];
  // The slot's text is the format string, so its conversions must match the caller's arguments in
  // number and type. Output is cut to fit: a 300-character message keeps its first 255 plus the
  // terminator.
  std::vsnprintf(text, sizeof text, TrialText(list, slot), ap);
  return MsgPrint(header, icon, text, flags, LogFP);
}

}  // namespace

const char* TrialText(short list, short slot) { return ConstantString(list, slot, ""); }

short TrialError(const char* text) {
  return MsgPrint(Header(EMGME, "Experiment Error"), 0, text, ALLOW_CANCEL | CANCEL_DEFAULT, LogFP);
}

short TrialErrorf(short list, short slot, ...) {
  va_list ap;
  va_start(ap, slot);
  // The answer is held in a local so that va_end runs before returning.
  const short result = Formatted(Header(EMGME, "Experiment Error"), 0, ALLOW_CANCEL | CANCEL_DEFAULT, list, slot, ap);
  va_end(ap);
  return result;
}

short TrialWarningf(short list, short slot, ...) {
  va_list ap;
  va_start(ap, slot);
  const short result =
      Formatted(Header(EMGMW, "Experiment Warning"), 7, ALLOW_OK | ALLOW_CANCEL | CANCEL_DEFAULT, list, slot, ap);
  va_end(ap);
  return result;
}

short TrialNoticef(short list, short slot, ...) {
  va_list ap;
  va_start(ap, slot);
  const short result =
      Formatted(Header(EMGMM, "Experiment Message"), 1, ALLOW_OK | ALLOW_CANCEL | OK_DEFAULT, list, slot, ap);
  va_end(ap);
  return result;
}

short TrialScriptError(short icon, const char* text) {
  // Header() cannot serve here, since this title lives in the script message list.
  return MsgPrint(ConstantString(ZYM_SCRIPT_MESSAGES, __cfs_SE, "Script Error"), icon, text, NORMAL_OPTIONS, LogFP);
}
