// Counting a run's rows in a data file (see the header).
#include "runtime/data/DataFileRows.h"

#include <cctype>
#include <vector>

#include "foundations/messages/StringConstants.h"
#include "runtime/data/StdDFIL.h"

namespace {

// Every run's header block opens with a line of this many stars.
constexpr size_t kStarLine = 80;

// Text after the last break becomes a line too, while a final break adds no empty one, so a count
// from the end starts on a row.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool IsRecord(const std::string& line) { return !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])); }

}  // namespace

SInt32 LastRunRecordCount(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  size_t block = lines.size();
  // Searching backwards finds the last run's block first; without a star line, block stays at
  // lines.size().
  for (size_t i = lines.size(); i-- > 0;) {
    if (lines[i] == std::string(kStarLine, '*')) {
      block = i;
      break;
    }
  }
  SInt32 count = 0;
  if (block == lines.size()) {
    for (size_t i = lines.size(); i-- > 0 && IsRecord(lines[i]);) ++count;
    return count;
  }
  const std::string heading = StdDFILString(stddfil_strings::SDTRH);
  size_t i = block + 1;
  while (i < lines.size() && (heading.empty() || lines[i].rfind(heading, 0) != 0)) ++i;
  // The first step passes the heading itself. If no heading was found, i is already at the end and
  // the count is 0.
  for (++i; i < lines.size() && IsRecord(lines[i]); ++i) ++count;
  return count;
}
