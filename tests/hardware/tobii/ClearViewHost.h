// The eye tracker's ClearView host for tests: a loopback listener on an
// ephemeral port that takes one connection, reads the questions as they
// come (header and text) and answers when, and as, a test says: whole, in
// pieces, late, never, or by closing the connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tobii_test {

struct Question {
  uint32_t words[6];  // type, id, seq, command, error, data_len
  std::string text;   // the data, its NUL dropped
  uint32_t Id() const { return words[1]; }
  uint32_t Command() const { return words[3]; }
};

inline void PutWord(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 24; i >= 0; i -= 8) b->push_back(static_cast<uint8_t>(v >> i));
}

// An answer's header (and `data` after it).
inline std::vector<uint8_t> Answer(uint32_t id, uint32_t type = 'R', uint32_t error = 0,
                                   const std::string& data = "") {
  std::vector<uint8_t> b;
  for (uint32_t w : {type, id, 0u, 0u, error, static_cast<uint32_t>(data.size())}) PutWord(&b, w);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

class ClearViewHost {
 public:
  // `receiveBuffer` (bytes, 0 for the system's) is the connection's room
  // for what the host has not read.
  explicit ClearViewHost(int backlog = 1, int receiveBuffer = 0) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, backlog);
    socklen_t n = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
  }
  ~ClearViewHost() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    CloseConnection();
    if (listener_ >= 0) close(listener_);
  }
  ClearViewHost(const ClearViewHost&) = delete;
  ClearViewHost& operator=(const ClearViewHost&) = delete;

  int Port() const { return port_; }

  // Takes the connection and reads from it on a thread of its own.
  void Serve() {
    thread_ = std::thread([this] { Run(); });
  }

  std::vector<Question> Questions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return questions_;
  }
  bool WaitForQuestions(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(3)) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (Questions().size() < n) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool Connected() const { return connection_.load() >= 0; }

  // Waits (up to 3 s) for the accept first: the program's connect can
  // return before the host's thread has taken the connection.
  void Send(const std::vector<uint8_t>& bytes) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (connection_.load() < 0 && !closed_ && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int fd = connection_.load();
    if (fd >= 0) send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  // The bytes in two writes, `gap` apart.
  void SendSplit(const std::vector<uint8_t>& bytes, size_t first, std::chrono::milliseconds gap) {
    Send(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(first)));
    std::this_thread::sleep_for(gap);
    Send(std::vector<uint8_t>(bytes.begin() + static_cast<long>(first), bytes.end()));
  }
  // Leaves what comes on the connection, so the other side's sends fill up.
  void StopReading() { reading_ = false; }
  void CloseConnection() {
    closed_ = true;
    const int fd = connection_.exchange(-1);
    if (fd >= 0) close(fd);
  }

 private:
  void Run() {
    int fd = -1;
    while (!stop_ && fd < 0) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 10) > 0) fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    connection_ = fd;
    std::vector<uint8_t> got;
    while (!stop_) {
      const int c = connection_.load();
      if (c < 0 || !reading_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      pollfd p{c, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      uint8_t buf[4096];
      const ssize_t n = recv(c, buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0) continue;
      got.insert(got.end(), buf, buf + n);
      while (got.size() >= 24) {
        Question q;
        for (int i = 0; i < 6; ++i)
          q.words[i] = (uint32_t{got[4 * i]} << 24) | (uint32_t{got[4 * i + 1]} << 16) |
                       (uint32_t{got[4 * i + 2]} << 8) | got[4 * i + 3];
        if (got.size() < 24 + q.words[5]) break;
        q.text.assign(got.begin() + 24, got.begin() + 24 + q.words[5]);
        if (!q.text.empty() && q.text.back() == 0) q.text.pop_back();
        got.erase(got.begin(), got.begin() + 24 + q.words[5]);
        std::lock_guard<std::mutex> lock(mutex_);
        questions_.push_back(q);
      }
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> connection_{-1};
  std::atomic<bool> stop_{false};
  std::atomic<bool> reading_{true};
  std::atomic<bool> closed_{false};  // the test closed the connection on purpose
  mutable std::mutex mutex_;
  std::vector<Question> questions_;
  std::thread thread_;
};

}  // namespace tobii_test
