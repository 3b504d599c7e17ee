// Reading the LOG file's lines and fields.
#include "attributes/LogLines.h"

namespace {

constexpr size_t kLineLimit = 255;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool ReadLogLine(FILE* log, std::string& line) {
  line.clear();
  int c = std::fgetc(log);
  // Only an end met before any character gives false: a blank line gives true with `line` empty,
  // and a last line without CR or LF still counts.
  if (c == EOF) return false;
  for (; c != EOF && c != '\r' && c != '\n'; c = std::fgetc(log))
    if (line.size() < kLineLimit) line.push_back(static_cast<char>(c));
  return true;
}

std::string LogField(const std::string& line, int which) {
  size_t at = 0;
  for (int n = 0;; ++n) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at >= line.size()) return {};
    size_t start = at;
    size_t end;
    // The quotes are no part of the field: in `a "b c" d`, field 1 is `b c`. An unclosed quote
    // takes the rest of the line.
    if (line[at] == '"') {
      start = at + 1;
      end = line.find('"', start);
      if (end == std::string::npos) end = line.size();
      at = end < line.size() ? end + 1 : end;
    } else {
      while (at < line.size() && !IsBlank(line[at])) ++at;
      end = at;
    }
    if (n == which) return line.substr(start, end - start);
  }
}
