// The EEG host at the other end of a pty: it answers the line search's
// query with 'I' and a byte, reads the commands as they come ('A', 'T' and
// its four clock bytes, 'B', 'E', 'X', 'D' records by their length) and
// answers each as the test says: 'Z' unless told otherwise, bytes of its
// choice, in pieces a time apart, or nothing. Records are decoded with the
// host's own big-endian reader.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hardware/PtyPeer.h"

namespace egi_test {

struct Command {
  char letter = 0;
  std::vector<uint8_t> body;  // the clock bytes of 'T', a record's bytes after its length
};

// One piece of a reply, written `after` the previous one.
struct Piece {
  std::string bytes;
  std::chrono::milliseconds after{0};
};
using Reply = std::vector<Piece>;

inline uint32_t BE(const std::vector<uint8_t>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b.at(at + static_cast<size_t>(i));
  return v;
}

inline std::string Code(uint32_t v) {
  std::string s;
  for (int i = 24; i >= 0; i -= 8) s += static_cast<char>((v >> i) & 0xFF);
  return s;
}

// A decoded 'D' record.
struct Record {
  uint32_t length = 0;  // the length field
  size_t bodySize = 0;  // bytes that followed it
  int32_t start = 0;
  int32_t duration = 0;
  std::string code, label, description;
  int keyCount = 0;
  struct Key {
    std::string code, type;
    std::vector<uint8_t> data;
    std::string Text() const { return std::string(data.begin(), data.end()); }
    int32_t Number() const {
      uint32_t v = BE(data, 0, static_cast<int>(data.size()));
      return data.size() == 2 ? static_cast<int16_t>(v) : static_cast<int32_t>(v);
    }
  };
  std::vector<Key> keys;
  const Key* Find(const std::string& c) const {
    for (const Key& k : keys)
      if (k.code == c) return &k;
    return nullptr;
  }
};

inline Record Decode(const Command& c) {
  Record r;
  const std::vector<uint8_t>& b = c.body;
  r.bodySize = b.size() - 2;
  r.length = BE(b, 0, 2);
  size_t at = 2;
  r.start = static_cast<int32_t>(BE(b, at, 4));
  r.duration = static_cast<int32_t>(BE(b, at + 4, 4));
  r.code = Code(BE(b, at + 8, 4));
  at += 12;
  auto pstring = [&](std::string* out) {
    const size_t n = b.at(at++);
    out->assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
    at += n;
  };
  pstring(&r.label);
  pstring(&r.description);
  r.keyCount = b.at(at++);
  while (at < b.size()) {
    Record::Key k;
    k.code = Code(BE(b, at, 4));
    k.type = Code(BE(b, at + 4, 4));
    const size_t n = BE(b, at + 8, 2);
    at += 10;
    k.data.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
    at += n;
    r.keys.push_back(k);
  }
  return r;
}

class EgiHost {
 public:
  EgiHost() {
    thread_ = std::thread([this] { Run(); });
  }
  ~EgiHost() { Stop(); }
  EgiHost(const EgiHost&) = delete;
  EgiHost& operator=(const EgiHost&) = delete;

  PtyPeer& Line() { return peer_; }
  std::string Path() const { return peer_.SlavePath(); }

  // How the host answers each command; 'Z' while none is set.
  void AnswerWith(std::function<egi_test::Reply(const Command&)> answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = std::move(answer);
  }
  void Silent() {
    AnswerWith([](const Command&) { return egi_test::Reply{}; });
  }
  // What the line search's query gets.
  void AnswerQueryWith(std::string reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    queryReply_ = std::move(reply);
  }

  std::vector<Command> Commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  std::string Letters() const {
    std::string s;
    for (const Command& c : Commands()) s += c.letter;
    return s;
  }
  std::vector<Record> Records() const {
    std::vector<Record> out;
    for (const Command& c : Commands())
      if (c.letter == 'D') out.push_back(Decode(c));
    return out;
  }
  bool WaitForCommands(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(3)) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (Commands().size() < n) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void Forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.clear();
  }

  // The host goes away: its side of the line closes.
  void Vanish() {
    Stop();
    peer_.Close();
  }

 private:
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  // The length of a complete command at `at`, 0 while it is incomplete, -1
  // for a byte that starts none.
  static long Complete(const std::vector<uint8_t>& b, size_t at) {
    const size_t left = b.size() - at;
    switch (b[at]) {
      case 'Q':
        return left >= 5 ? 5 : 0;
      case 'A':
      case 'B':
      case 'E':
      case 'X':
        return 1;
      case 'T':
        return left >= 5 ? 5 : 0;
      case 'D': {
        if (left < 3) return 0;
        const size_t n = 3 + BE(b, at + 1, 2);
        return left >= n ? static_cast<long>(n) : 0;
      }
      default:
        return -1;
    }
  }

  void SendReply(const egi_test::Reply& reply) {
    for (const Piece& p : reply) {
      std::this_thread::sleep_for(p.after);
      peer_.Write(std::vector<uint8_t>(p.bytes.begin(), p.bytes.end()));
    }
  }

  void Run() {
    size_t at = 0;
    while (!stop_) {
      const std::vector<uint8_t> got = peer_.Received();
      while (at < got.size()) {
        const long n = Complete(got, at);
        if (n == 0) break;
        if (n < 0) {
          ++at;
          continue;
        }
        Command c;
        c.letter = static_cast<char>(got[at]);
        c.body.assign(got.begin() + static_cast<long>(at + 1), got.begin() + static_cast<long>(at) + n);
        at += static_cast<size_t>(n);
        if (c.letter == 'Q') {
          std::string query;
          {
            std::lock_guard<std::mutex> lock(mutex_);
            query = queryReply_;
          }
          SendReply({{query, {}}});
          continue;
        }
        std::function<egi_test::Reply(const Command&)> answer;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          commands_.push_back(c);
          answer = answer_;
        }
        SendReply(answer ? answer(c) : egi_test::Reply{{"Z", {}}});
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  PtyPeer peer_;
  mutable std::mutex mutex_;
  std::function<egi_test::Reply(const Command&)> answer_;
  std::string queryReply_ = std::string("I\x01", 2);
  std::vector<Command> commands_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace egi_test
