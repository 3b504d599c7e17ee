// The diagnostic line. Bytes of the status that are not printable ASCII
// are shown as '.', so the line stays text in logs.
#include "stimuli/sound/EngineReport.h"

#include <cstdio>
#include <cstring>

namespace {

const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

void Write(long decimal, unsigned hex, int bytes, const char* file, int line) {
  char text[4];
  for (int i = 0; i < bytes; ++i) {
    const auto c = static_cast<unsigned char>(hex >> (8 * (bytes - 1 - i)));
    text[i] = (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
  }
  std::printf("Error: %ld (%X) (%.*s) ->  %s: %d\n", decimal, hex, bytes, text, BaseName(file), line);
  std::fflush(stdout);
}

}  // namespace

OSStatus SoundEngineReport(OSStatus status, const char* file, int line) {
  Write(static_cast<long>(status), static_cast<unsigned>(status), 4, file, line);
  return status;
}

OSErr SoundEngineReport16(OSErr status, const char* file, int line) {
  Write(static_cast<long>(status), static_cast<UInt16>(status), 2, file, line);
  return status;
}
