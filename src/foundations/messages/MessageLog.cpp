// The LOG entries of messages: the head line, the message block with its
// continuation lines indented, and the line that says how it ended.
#include <cstdio>

#include "foundations/messages/MessageDialog.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"

namespace {

// The labels read from the string constants, with texts of their own
// until those are loaded.
const char* Label(short slot, const char* fallback) { return ConstantString(GLOBAL_STRINGS, slot, fallback); }

}  // namespace

void log_entry(FILE* log_file, const char* entry) {
  if (!log_file) return;
  std::fputs("\t\t\t{", log_file);
  for (const char* p = entry ? entry : ""; *p; ++p) {
    std::fputc(*p, log_file);
    if (*p == '\r' || *p == '\n') std::fputs("\t\t\t\t", log_file);
  }
  std::fputs("}\r", log_file);
}

void LogMessageHead(FILE* log_file) {
  std::fprintf(log_file, "\t\t%s:\r", Label(sc_LogMessageHead, "Message"));
}

void LogUserHit(FILE* log_file, const char* title) {
  std::fprintf(log_file, "\t\t\t{*** %s \"%s\" ***}\r", Label(sc_LogUserHit, "User pressed"), title);
}

void LogNotPresented(FILE* log_file) {
  std::fprintf(log_file, "\t\t\t{*** %s ***}\r", Label(sc_DialogNotPresented, "Dialog not presented"));
}
