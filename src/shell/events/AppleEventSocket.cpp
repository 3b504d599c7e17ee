// Events from other programs over a Unix-domain socket (see the header).
#include "shell/events/AppleEventSocket.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/events/EventSource.h"
#include "shell/events/AppleEvents.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr char kSocketName[] = "Mentova.sock";
constexpr size_t kMaxLine = 4096;
// Bytes read ahead of the lines taken, and answers waiting for a peer that
// does not read them: past either, the socket waits before taking more.
constexpr size_t kMaxInput = 4 * kMaxLine;
constexpr size_t kMaxOutput = 4096;
// A few places of the high-level queue stay free for the program's own
// events (the launch, quit), so other programs cannot crowd them out.
constexpr int kRoomKept = 4;
// Lines of one client waiting for their answers at most: no more than the
// queue can hold, so none of them can be refused for want of room alone.
constexpr size_t kMaxOwed = kHighLevelEventCapacity - kRoomKept;

struct Connection {
  int fd = -1;
  std::string input;
  std::string output;  // answers the peer's socket had no room for yet
  // The answers owed, in the order of the lines: each filled when its
  // event was handled, sent once those before it were.
  std::deque<std::optional<OSErr>> answers;
  UInt32 firstLine = 0;  // the line number of answers.front()
  bool readClosed = false;
  SteadyClock::time_point lastActive;  // the last byte in or out
};

int listenFd = -1;
std::string socketPath;
std::map<UInt32, Connection> connections;
UInt32 nextConnection = 1;
bool (*peerUidReader)(int fd, uid_t* uid) = nullptr;
SteadyClock::duration idleLimit = std::chrono::seconds(kAppleEventSocketIdleSeconds);

bool RealPeerUid(int fd, uid_t* uid) {
  struct ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
  *uid = cred.uid;
  return true;
}

// A folder that exists, is a real folder (not a link), is ours and lets
// no one else in.
bool PrivateFolder(const std::string& path) {
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

void CloseConnection(UInt32 id) {
  auto it = connections.find(id);
  if (it == connections.end()) return;
  if (it->second.fd >= 0) close(it->second.fd);
  connections.erase(it);
}

bool Finished(const Connection& c) {
  return c.readClosed && c.answers.empty() && c.output.empty() && c.input.find('\n') == std::string::npos;
}

// Nothing owed to the peer: it may be closed when it stays so too long,
// or to make room for a new client.
bool Idle(const Connection& c) { return c.answers.empty(); }

// Sends what the peer's socket takes now; false when the peer is gone.
bool Send(Connection& c) {
  while (!c.output.empty()) {
    const ssize_t n = send(c.fd, c.output.data(), c.output.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) return false;
    c.output.erase(0, static_cast<size_t>(n));
    c.lastActive = SteadyClock::now();
  }
  return true;
}

// Sends the answers that are due, in line order.
void Flush(UInt32 id) {
  auto it = connections.find(id);
  if (it == connections.end()) return;
  Connection& c = it->second;
  while (!c.answers.empty() && c.answers.front()) {
    char line[16];
    const int n = std::snprintf(line, sizeof line, "%d\n", static_cast<int>(*c.answers.front()));
    c.output.append(line, static_cast<size_t>(n));
    c.answers.pop_front();
    ++c.firstLine;
  }
  if (!Send(c) || Finished(c)) CloseConnection(id);
}

void Answer(UInt32 id, UInt32 line, OSErr result) {
  auto it = connections.find(id);
  if (it == connections.end()) return;
  Connection& c = it->second;
  if (line < c.firstLine || line - c.firstLine >= c.answers.size()) return;
  c.answers[line - c.firstLine] = result;
  Flush(id);
}

bool ParseBoolean(const std::string& word, short* value) {
  std::string w;
  for (char ch : word) w += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (w == "true") *value = 1;
  else if (w == "false") *value = 0;
  else return false;
  return true;
}

// One line of a connection: an event posted, or an answer at once.
void TakeLine(UInt32 id, std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> fields;
  size_t start = 0;
  const char* separators = line.find('\t') != std::string::npos ? "\t" : " ";
  for (;;) {
    const size_t end = line.find_first_of(separators, start);
    fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  Connection& c = connections[id];
  const UInt32 number = c.firstLine + static_cast<UInt32>(c.answers.size());
  c.answers.emplace_back();
  const std::string& word = fields[0];
  AppleEventRec event;
  event.reply = [id, number](OSErr result) { Answer(id, number, result); };
  if (word == "oapp" || word == "quit") {
    event.eventID = word == "oapp" ? kAEOpenApplication : kAEQuitApplication;
  } else if (word == "odoc" || word == "pdoc") {
    event.eventID = word == "odoc" ? kAEOpenDocuments : kAEPrintDocuments;
    for (size_t i = 1; i < fields.size(); ++i)
      if (!fields[i].empty()) event.paths.push_back(fields[i]);
    bool absolute = !event.paths.empty();
    for (const std::string& p : event.paths) absolute = absolute && p[0] == '/';
    if (!absolute) return Answer(id, number, paramErr);
  } else if (word == "Mrun" || word == "Mevl") {
    event.eventClass = kOwnEventClass;
    event.eventID = word == "Mrun" ? kAERunScript : kAEEvaluateScript;
    if (fields.size() != 2 || !ParseBoolean(fields[1], &event.boolParam)) event.boolParam = -1;
  } else {
    return Answer(id, number, errAEEventNotHandled);
  }
  // Other clients may have filled the queue: said at once, never dropped.
  if (HighLevelEventRoom() <= kRoomKept) return Answer(id, number, errAEBusy);
  PostAppleEvent(std::move(event));
}

// Answers busy and closes: for a client there is no place for.
void Refuse(int fd) {
  char line[16];
  const int n = std::snprintf(line, sizeof line, "%d\n", static_cast<int>(errAEBusy));
  (void)!send(fd, line, static_cast<size_t>(n), MSG_NOSIGNAL | MSG_DONTWAIT);
  close(fd);
}

// Makes room for one more client by closing the one idle longest; false
// when every client waits for answers.
bool MakeRoom() {
  auto oldest = connections.end();
  for (auto it = connections.begin(); it != connections.end(); ++it)
    if (Idle(it->second) && (oldest == connections.end() || it->second.lastActive < oldest->second.lastActive))
      oldest = it;
  if (oldest == connections.end()) return false;
  CloseConnection(oldest->first);
  return true;
}

void Accept() {
  for (;;) {
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    uid_t uid = static_cast<uid_t>(-1);
    const bool known = (peerUidReader ? peerUidReader : RealPeerUid)(fd, &uid);
    if (!known || !PeerAllowed(uid)) {
      close(fd);
      continue;
    }
    if (connections.size() >= kAppleEventSocketClients && !MakeRoom()) {
      Refuse(fd);
      continue;
    }
    Connection& c = connections[nextConnection++];
    c.fd = fd;
    c.lastActive = SteadyClock::now();
  }
}

// Reads what the peer sent, as far as there is room for it.
void Receive(Connection& c) {
  char buffer[1024];
  while (!c.readClosed && c.input.size() < kMaxInput) {
    const ssize_t n = recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      c.readClosed = true;
      break;
    }
    c.input.append(buffer, static_cast<size_t>(n));
    c.lastActive = SteadyClock::now();
  }
}

// Takes the lines the queue has room for; the rest wait in the input and
// in the socket, so each line taken gets its answer.
void Serve(UInt32 id) {
  Receive(connections[id]);
  for (;;) {
    Connection& c = connections[id];
    if (c.answers.size() >= kMaxOwed || c.output.size() >= kMaxOutput) break;
    const size_t at = c.input.find('\n');
    if (at == std::string::npos ? c.input.size() > kMaxLine : at > kMaxLine) {
      // A line too long ends the connection, once the lines before it have
      // their answers: nothing more is read or taken.
      c.input.clear();
      c.readClosed = true;
      break;
    }
    if (at == std::string::npos) break;
    std::string line = c.input.substr(0, at);
    c.input.erase(0, at + 1);
    if (!line.empty() && line != "\r") TakeLine(id, std::move(line));
    if (!connections.count(id)) return;
  }
  Connection& c = connections[id];
  if (!Send(c) || Finished(c) || (Idle(c) && SteadyClock::now() - c.lastActive >= idleLimit)) CloseConnection(id);
}

class SocketSource : public EventSource {
 public:
  void Poll() override {
    if (listenFd < 0) return;
    Accept();
    // Lines wait until the files given at launch are open.
    if (LaunchEventPending()) return;
    std::vector<UInt32> ids;
    for (const auto& [id, c] : connections) ids.push_back(id);
    for (UInt32 id : ids)
      if (connections.count(id)) Serve(id);
  }
};

std::unique_ptr<SocketSource> source;

void Disable(const std::string& why) { std::fprintf(stderr, "Events from other programs are off: %s\n", why.c_str()); }

}  // namespace

bool PeerAllowed(uid_t uid) { return uid == geteuid(); }

std::string AppleEventSocketFolder(std::string* why) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/' && PrivateFolder(runtime))
    return runtime;
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = (tmp && *tmp == '/') ? tmp : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  folder += "/mentova-" + std::to_string(geteuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    if (why) *why = folder + ": " + std::strerror(errno);
    return "";
  }
  if (!PrivateFolder(folder)) {
    if (why) *why = folder + " is not this user's alone";
    return "";
  }
  return folder;
}

bool StartAppleEventSocket() {
  if (listenFd >= 0) return true;
  std::string why;
  const std::string folder = AppleEventSocketFolder(&why);
  if (folder.empty()) {
    Disable(why);
    return false;
  }
  const std::string path = folder + "/" + kSocketName;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) {
    Disable(path + ": the path is too long");
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    Disable(std::strerror(errno));
    return false;
  }
  struct stat st{};
  if (lstat(path.c_str(), &st) == 0) {
    // A socket someone answers on belongs to a running copy; a dead one is ours to replace.
    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) {
      close(fd);
      Disable(path + " is not this user's socket");
      return false;
    }
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool live = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (probe >= 0) close(probe);
    if (live) {
      close(fd);
      Disable(path + " is in use by another copy of the program");
      return false;
    }
    unlink(path.c_str());
  }
  const mode_t mask = umask(077);
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  umask(mask);
  if (!bound || chmod(path.c_str(), 0600) != 0 || listen(fd, SOMAXCONN) != 0) {
    Disable(path + ": " + std::strerror(errno));
    close(fd);
    return false;
  }
  listenFd = fd;
  socketPath = path;
  source = std::make_unique<SocketSource>();
  AddEventSource(source.get());
  return true;
}

void StopAppleEventSocket() {
  if (source) {
    RemoveEventSource(source.get());
    source.reset();
  }
  while (!connections.empty()) CloseConnection(connections.begin()->first);
  if (listenFd >= 0) {
    close(listenFd);
    unlink(socketPath.c_str());
  }
  listenFd = -1;
  socketPath.clear();
}

const std::string& AppleEventSocketPath() { return socketPath; }

namespace shell_test {
void SetPeerUidReader(bool (*reader)(int fd, uid_t* uid)) { peerUidReader = reader; }
void SetAppleEventSocketIdleLimit(std::chrono::milliseconds limit) {
  idleLimit = limit.count() > 0 ? SteadyClock::duration(limit) : std::chrono::seconds(kAppleEventSocketIdleSeconds);
}
size_t AppleEventSocketClients() { return connections.size(); }
}  // namespace shell_test
