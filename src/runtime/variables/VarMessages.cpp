// Reports of the run-time variables and expressions.
#include "runtime/variables/VarMessages.h"

#include <cstdarg>
#include <cstdio>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Messages.h"

// Fetches message texts by slot, with a fallback for each, and passes them to MsgPrint under one
// of two headers. The formatted variants fill a local buffer and hand it to the plain ones, so
// both routes show the same buttons.
const char* VarMessage(short slot) { return ConstantString(EM_VARIABLE_MESSAGES, slot, ""); }

const char* RunErrorHeader() { return ConstantString(EM_GENERAL_MESSAGES, EMGME, "Experiment Error"); }

const char* ProgramErrorHeader() { return ConstantString(GLOBAL_STRINGS, sc_PROGRAM_ERROR, "Program Error"); }

short VarDataError(const char* text) {
  return MsgPrint(RunErrorHeader(), 0, text, ALLOW_CANCEL | CANCEL_DEFAULT, LogFP);
}

short VarProgramError(const char* text) {
  return MsgPrint(ProgramErrorHeader(), 11, text, ALLOW_EXIT | ALLOW_OK | ALLOW_CANCEL | OK_DEFAULT, LogFP);
}

short VarDataErrorf(short slot, ...) {
  char text[256];
  va_list ap;
  va_start(ap, slot);
  // The slot's text is itself the format, so the arguments must match its conversions; output past
  // 255 characters is cut.
  std::vsnprintf(text, sizeof text, VarMessage(slot), ap);
  va_end(ap);
  return VarDataError(text);
}

short VarProgramErrorf(short slot, ...) {
  char text[256];
  va_list ap;
  va_start(ap, slot);
  std::vsnprintf(text, sizeof text, VarMessage(slot), ap);
  va_end(ap);
  return VarProgramError(text);
}
