// The header line of a script file: the header keyword and the version of
// the program the script was written for, compared with this program's
// own version, and rewritten in place when the user asks for it.
#include <cctype>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "script/model/ScriptStrings.h"
#include "script/read/ScriptFiles.h"

namespace {

// Only this much of line 1 is looked at.
constexpr int kHeaderBufferSize = 100;

bool IsHeaderGap(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; }

bool IsVersionChar(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'd' || c == 'a' || c == 'b' ||
         c == 'f';
}

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

constexpr SInt16 kEndRank = 10;

}  // namespace

SInt16 GetLetterValue(SInt16 l) {
  switch (l) {
    case 'd': return 1;
    case 'a': return 2;
    case 'b': return 3;
    case 'f': return 4;
    case 0:
    case ' ':
    case '\t':
    case '\n':
    case '\r': return kEndRank;
    case '.': return 11;
    default: return -1;
  }
}

SInt16 NewerVersion(const char* a, const char* b) {
  for (;;) {
    size_t na = 0, nb = 0;
    while (IsDigit(a[na])) na++;
    while (IsDigit(b[nb])) nb++;
    if (na != nb) return na > nb;
    for (size_t i = 0; i < na; i++)
      if (a[i] != b[i]) return a[i] > b[i];
    a += na;
    b += nb;
    if (*a == *b) {
      if (!*a) return 0;  // both end here: equal
    } else {
      SInt16 ra = GetLetterValue(static_cast<unsigned char>(*a));
      SInt16 rb = GetLetterValue(static_cast<unsigned char>(*b));
      if (ra != rb) return ra > rb;
      // Two different ends (a blank and a CR, say) end both versions.
      if (ra == kEndRank) return 0;
    }
    a++;
    b++;
    if (!IsDigit(*a) || !IsDigit(*b)) return 0;
  }
}

SInt16 CheckFileVersion(FILE* FP, const char* name, SInt16 canUpdate) {
  char line[kHeaderBufferSize] = "";
  std::rewind(FP);
  if (!Qor_Fgets(line, kHeaderBufferSize, FP)) line[0] = 0;

  const char* tag = ScriptKeyword(__ZYMTag);
  if (!tag[0] || !startsWith(line, tag)) {
    std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_SIC), name);
    MsgPrint(ScriptMessage(__cfs_SE), 0, err_msg, ALLOW_EXIT + ALLOW_OK + OK_DEFAULT, nullptr);
    return 0;
  }
  char* field = line + std::strlen(tag);
  while (IsHeaderGap(*field)) field++;

  const char* version = ScriptGlobalString(sc_Version);
  size_t vlen = std::strlen(version);
  // A header line without a line end ends the version as well as a blank.
  if (vlen && std::strncmp(field, version, vlen) == 0 && (IsHeaderGap(field[vlen]) || !field[vlen]))
    return 1;

  size_t flen = 0;
  while (IsVersionChar(field[flen]) || field[flen] == ' ') flen++;
  SInt16 newer = NewerVersion(field, version);
  if (flen < vlen || newer) canUpdate = 0;

  // A long name is cut by the bound of err_msg.
  int written;
  if (newer)
    written = std::snprintf(err_msg, sizeof err_msg,
                            "\"%s\" appears to be configured for a later version of Mentova (this is version "
                            "%s). This version difference may  cause problems.",
                            name, version);
  else
    written = std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_BV), name, version);
  (void)written;
  unsigned short flags = canUpdate ? 0xA17 : 0x17;
  short result = MsgPrint(ScriptMessage(__cfs_SE), 2, err_msg, flags, nullptr, ScriptMessage(__cfs_UBUT));

  if (result == MSG_EXTRA && canUpdate) {
    // The new version goes into the room of the old one, blanks after it.
    std::fseek(FP, static_cast<long>(field - line), SEEK_SET);
    std::fwrite(version, 1, vlen, FP);
    for (size_t i = vlen; i < flen; i++) std::fputc(' ', FP);
    std::fflush(FP);
    return 1;
  }
  return result == MSG_OK || result == MSG_EXTRA ? 1 : 0;
}
