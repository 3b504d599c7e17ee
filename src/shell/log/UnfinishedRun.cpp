// The note on a run that never ended (see the header).
#include "shell/log/UnfinishedRun.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundations/files/FileRec.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/data/DataFileRows.h"
#include "runtime/data/StdDFIL.h"

namespace {

// What a LOG line of this format begins with: its text up to the colon.
std::string Keyword(const std::string& format) {
  // The colon is kept and what follows is dropped, so "Done: %d" gives "Done:" and no placeholder
  // is compared with the log. A format without a colon is used whole.
  const size_t colon = format.find(':');
  return colon == std::string::npos ? format : format.substr(0, colon + 1);
}

std::string IoKeyword(short slot) { return Keyword(ConstantString(EM_IO_MESSAGES, slot, "")); }

bool Begins(const std::string& line, const std::string& keyword) {
  // An empty keyword would match every line, so it matches none. A line shorter than the keyword
  // compares as unequal.
  return !keyword.empty() && line.compare(0, keyword.size(), keyword) == 0;
}

std::vector<std::string> Lines(FILE* log) {
  std::vector<std::string> lines;
  std::string line;
  // Reads from the start wherever the stream stood, and leaves it at the end of the file.
  std::fseek(log, 0, SEEK_SET);
  for (int c; (c = std::fgetc(log)) != EOF;) {
    // Each CR or LF ends a line, so a CR LF pair adds an empty line, which no keyword matches.
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// False means the name could not be resolved or the file not opened; an empty file is read
// successfully and leaves `text` empty.
bool ReadWhole(const char* name, std::string* text) {
  FileRec rec{};
  if (Str2FileRec(&rec, name) != noErr) return false;
  FILE* f = Fopen(&rec, "rb");
  if (!f) return false;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text->append(buffer, n);
  std::fclose(f);
  return true;
}

}  // namespace

// Looks for the last run started in the log and, if nothing after it shows an end or an earlier
// note, appends a note. The stream must allow both reading and writing.
void NoteUnfinishedRun(FILE* log) {
  if (!log) return;
  const std::vector<std::string> lines = Lines(log);
  const std::string starts[] = {IoKeyword(EMIOMECL), IoKeyword(EMIOMERL), IoKeyword(EMIOMEPL)};
  size_t run = lines.size();
  // Searches backwards, with `run` equal to the line count meaning none found. In ten lines with
  // starts at 2 and 7 it stops at 7, so older runs are not examined.
  for (size_t i = lines.size(); i-- > 0 && run == lines.size();)
    for (const std::string& start : starts)
      if (Begins(lines[i], start)) run = i;
  if (run == lines.size()) return;

  const std::string end = IoKeyword(EMIOMNTRL);
  const std::string noted = IoKeyword(EMIOMRNE);
  const std::string dataLine = Keyword(StdDFILString(stddfil_strings::SDLOG));
  std::string dataFile;
  for (size_t i = run + 1; i < lines.size(); ++i) {
    if (Begins(lines[i], end) || Begins(lines[i], noted)) return;
    // The first data line after the start counts and later ones are ignored. Leading spaces are
    // removed; a name of spaces alone becomes empty and so still counts as not found.
    if (dataFile.empty() && Begins(lines[i], dataLine)) {
      dataFile = lines[i].substr(dataLine.size());
      dataFile.erase(0, dataFile.find_first_not_of(' '));
    }
  }

  char text[600];
  // Three texts are possible: no data file was named, the file was read and its records in the
  // last run are counted, or it could not be read and only its name is given.
  std::string data;
  if (dataFile.empty())
    std::snprintf(text, sizeof text, "%s", ConstantString(EM_IO_MESSAGES, EMIOMRNEN, ""));
  else if (ReadWhole(dataFile.c_str(), &data))
    std::snprintf(text, sizeof text, ConstantString(EM_IO_MESSAGES, EMIOMRNE, ""), dataFile.c_str(),
                  static_cast<long>(LastRunRecordCount(data)));
  else
    std::snprintf(text, sizeof text, ConstantString(EM_IO_MESSAGES, EMIOMRNEU, ""), dataFile.c_str());
  // A stream open for update needs a repositioning between reading and writing; this also puts the
  // note after the last line.
  std::fseek(log, 0, SEEK_END);
  std::fputs(text, log);
  std::fflush(log);
}
