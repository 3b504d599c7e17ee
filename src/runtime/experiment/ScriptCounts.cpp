// Counts read from the script (see the header).
#include "runtime/experiment/ScriptCounts.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"

namespace {

constexpr long long kLargestCount = 32767;

// Counts are read again after every edit: a value once refused is not
// warned of at each reading.
std::string lastRefused;

// The number `text` begins with, after blanks and an optional sign; held
// within a wide range, so that no digit string overflows.
bool ReadNumber(const char* text, long long* value) {
  if (!text) return false;
  while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  long long n = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
    if (n <= kLargestCount) n = n * 10 + (*text - '0');
  *value = negative ? -n : n;
  return true;
}

}  // namespace

bool ReadScriptCount(const char* attribute, const char* token, SInt16* count) {
  long long n = 0;
  if (!ReadNumber(token, &n)) return false;
  if (n >= 0 && n <= kLargestCount) {
    *count = static_cast<SInt16>(n);
    return true;
  }
  const std::string refused = std::string(attribute ? attribute : "") + '\n' + token;
  if (refused != lastRefused) {
    lastRefused = refused;
    char text[300];
    std::snprintf(text, sizeof text, ConstantString(EM_GENERAL_MESSAGES, EMGMCOR, ""), token,
                  attribute ? attribute : "");
    MsgPrint(ConstantString(EM_GENERAL_MESSAGES, EMGMW, ""), 2, text, ALLOW_OK | OK_DEFAULT, LogFP);
  }
  return false;
}
