// Events from other programs over a Unix-domain socket (see the header).
#include "shell/events/AppleEventSocket.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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

constexpr size_t kMaxLine = 4096;
constexpr size_t kMaxConnections = 16;
constexpr char kSocketName[] = "Mentova.sock";

struct Connection {
  int fd = -1;
  std::string input;
  // The answers owed, in the order of the lines: each filled when its
  // event was handled, sent once those before it were.
  std::deque<std::optional<OSErr>> answers;
  UInt32 firstLine = 0;  // the line number of answers.front()
  bool readClosed = false;
};

int listenFd = -1;
std::string socketPath;
std::map<UInt32, Connection> connections;
UInt32 nextConnection = 1;
bool (*peerUidReader)(int fd, uid_t* uid) = nullptr;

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
  return c.readClosed && c.answers.empty() && c.input.find('\n') == std::string::npos;
}

// Sends the answers that are due, in line order.
void Flush(UInt32 id) {
  auto it = connections.find(id);
  if (it == connections.end()) return;
  Connection& c = it->second;
  while (!c.answers.empty() && c.answers.front()) {
    char line[16];
    const int n = std::snprintf(line, sizeof line, "%d\n", static_cast<int>(*c.answers.front()));
    if (send(c.fd, line, static_cast<size_t>(n), MSG_NOSIGNAL | MSG_DONTWAIT) != n) {
      CloseConnection(id);
      return;
    }
    c.answers.pop_front();
    ++c.firstLine;
  }
  if (Finished(c)) CloseConnection(id);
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
  PostAppleEvent(std::move(event));
}

void Accept() {
  for (;;) {
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    uid_t uid = static_cast<uid_t>(-1);
    const bool known = (peerUidReader ? peerUidReader : RealPeerUid)(fd, &uid);
    if (!known || !PeerAllowed(uid) || connections.size() >= kMaxConnections) {
      close(fd);
      continue;
    }
    connections[nextConnection++].fd = fd;
  }
}

void Read(UInt32 id) {
  Connection& c = connections[id];
  if (c.readClosed) return;
  char buffer[1024];
  for (;;) {
    const ssize_t n = recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      c.readClosed = true;
      break;
    }
    if (n < 0) break;
    c.input.append(buffer, static_cast<size_t>(n));
    // A pass takes a bounded amount; the rest waits in the socket.
    if (c.input.size() > 4 * kMaxLine) break;
  }
  size_t at;
  while ((at = connections[id].input.find('\n')) != std::string::npos) {
    std::string line = connections[id].input.substr(0, at);
    connections[id].input.erase(0, at + 1);
    if (line.size() > kMaxLine) {
      CloseConnection(id);
      return;
    }
    if (!line.empty() && line != "\r") TakeLine(id, std::move(line));
    if (!connections.count(id)) return;
  }
  if (connections[id].input.size() > kMaxLine) {
    CloseConnection(id);
    return;
  }
  if (Finished(connections[id])) CloseConnection(id);
}

class SocketSource : public EventSource {
 public:
  void Poll() override {
    if (listenFd < 0) return;
    Accept();
    std::vector<UInt32> ids;
    for (const auto& [id, c] : connections) ids.push_back(id);
    for (UInt32 id : ids)
      if (connections.count(id)) Read(id);
  }
};

std::unique_ptr<SocketSource> source;

void Refuse(const std::string& why) { std::fprintf(stderr, "Events from other programs are off: %s\n", why.c_str()); }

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
    Refuse(why);
    return false;
  }
  const std::string path = folder + "/" + kSocketName;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) {
    Refuse(path + ": the path is too long");
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    Refuse(std::strerror(errno));
    return false;
  }
  struct stat st{};
  if (lstat(path.c_str(), &st) == 0) {
    // A socket someone answers on belongs to a running copy; a dead one is ours to replace.
    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) {
      close(fd);
      Refuse(path + " is not this user's socket");
      return false;
    }
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool live = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (probe >= 0) close(probe);
    if (live) {
      close(fd);
      Refuse(path + " is in use by another copy of the program");
      return false;
    }
    unlink(path.c_str());
  }
  const mode_t mask = umask(077);
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  umask(mask);
  if (!bound || chmod(path.c_str(), 0600) != 0 || listen(fd, 8) != 0) {
    Refuse(path + ": " + std::strerror(errno));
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
}  // namespace shell_test
