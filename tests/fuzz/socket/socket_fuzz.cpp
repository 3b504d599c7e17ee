// The socket other programs send events through: the input is what one
// client writes, cut into writes of a size its first byte picks, read by
// the real listener and served by the event loop until the connection
// ends. No handlers are installed, so an event taken is answered -1708.
//
// Checked: the answers are exactly those the protocol gives the lines, in
// their order (a refused line at once, a taken one once handled), every
// line before one that is too long gets its answer, and the connection
// ends by itself.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/events/Events.h"
#include "shell/events/AppleEventSocket.h"
#include "shell/events/AppleEvents.h"
#include "support/FuzzSupport.h"

namespace {

constexpr size_t kMaxLine = 4096;

[[noreturn]] void Fault(const std::string& what) {
  fprintf(stderr, "socket: %s\n", what.c_str());
  abort();
}

bool Ready() {
  static const bool ready = [] {
    fuzz::UseDesktop();
    const std::string run = fuzz::ScratchPath("run");
    mkdir(run.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    shell_test::ResetAppleEvents();
    return StartAppleEventSocket();
  }();
  return ready;
}

// The answer the protocol gives one line, as the reader in the program
// takes it: fields split at tabs, else at blanks.
std::string AnswerTo(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const char* separators = line.find('\t') != std::string::npos ? "\t" : " ";
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    const size_t end = line.find_first_of(separators, start);
    fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const std::string& word = fields[0];
  if (word == "odoc" || word == "pdoc") {
    bool any = false, absolute = true;
    for (size_t i = 1; i < fields.size(); ++i) {
      if (fields[i].empty()) continue;
      any = true;
      absolute = absolute && fields[i][0] == '/';
    }
    if (!any || !absolute) return "-50";
  }
  return "-1708";  // taken and handled by no one, or not an event at all
}

// The answers owed to `bytes` sent whole and then closed.
std::string Expected(const std::string& bytes) {
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t at = bytes.find('\n', start);
    if (at == std::string::npos || at - start > kMaxLine) break;
    const std::string line = bytes.substr(start, at - start);
    if (!line.empty() && line != "\r") out += AnswerTo(line) + "\n";
    start = at + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Ready()) abort();
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64 * 97;  // 1 to 6,112 bytes a write
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  snprintf(addr.sun_path, sizeof addr.sun_path, "%s", AppleEventSocketPath().c_str());
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) Fault("no connection");

  std::string got;
  size_t sent = 0;
  bool ended = false;
  for (int pass = 0; pass < 200000 && !ended; ++pass) {
    if (sent < bytes.size()) {
      const size_t n = bytes.size() - sent < piece ? bytes.size() - sent : piece;
      const ssize_t w = send(fd, bytes.data() + sent, n, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (w > 0) sent += static_cast<size_t>(w);
      if (sent == bytes.size()) shutdown(fd, SHUT_WR);
    } else if (bytes.empty() && pass == 0) {
      shutdown(fd, SHUT_WR);
    }
    EventRecord event;
    if (WaitNextEvent(everyEvent, &event, 0, nullptr) && event.what == kHighLevelEvent) AEProcessAppleEvent(&event);
    char buffer[4096];
    for (;;) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        got.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) ended = true;
      break;
    }
  }
  close(fd);
  if (!ended) Fault("the connection never ended");
  // A line too long ends the connection unread: what was sent after it,
  // and what had not been sent yet, count for nothing.
  const std::string want = Expected(bytes.substr(0, sent));
  if (got != want) Fault("answers\n" + got + "where the lines ask for\n" + want);
  // Nothing is left behind for the next input.
  EventRecord e;
  while (GetNextEvent(highLevelEventMask, &e)) AEProcessAppleEvent(&e);
  return 0;
}
