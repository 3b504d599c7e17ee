// A device at the other end of a serial line, for tests: a pseudo-terminal
// whose raw master side the peer holds. The code under test opens the
// slave side by its path. The peer records every byte it gets, writes
// bytes in one burst or one by one, can wait to write until the line has
// been set up, answers a trigger with a reply, stays silent, stops taking
// bytes off the line, or closes (the device then sees its peer gone).
//
// A test folder that uses it compiles PtyPeer.cpp through a one-line
// source of its own (test programs build only their folder's sources).
#pragma once

#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PtyPeer {
 public:
  PtyPeer();
  ~PtyPeer();
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  // False when no pseudo-terminal could be had.
  bool Ok() const { return master_ >= 0; }
  // The device path the code under test opens.
  const std::string& SlavePath() const { return slavePath_; }
  // The peer's own hold on the slave side, kept open so the device lives
  // between the opens of the code under test; its settings are read here.
  int SlaveFd() const { return slave_; }
  termios SlaveSettings() const;

  // Writes the bytes in one go; false when they did not all go within a
  // second.
  bool Write(const std::vector<uint8_t>& bytes);
  // Writes each byte by itself, `gap` apart.
  bool WriteSingly(const std::vector<uint8_t>& bytes, std::chrono::microseconds gap);
  // Writes the bytes once, from the peer's thread, as soon as the slave's
  // settings satisfy `ready` (a user who presses when asked).
  void WriteWhen(std::vector<uint8_t> bytes, std::function<bool(const termios&)> ready);
  // Writes `reply` each time the bytes received end with `trigger`.
  void ReplyTo(std::vector<uint8_t> trigger, std::vector<uint8_t> reply);

  std::vector<uint8_t> Received() const;
  // Waits until at least `n` bytes have come, or `limit` has passed.
  bool WaitForReceived(size_t n, std::chrono::milliseconds limit) const;
  void ClearReceived();

  // Leaves the bytes on the line, so it fills and the other side's writes
  // are held; ResumeReading takes them again.
  void StopReading();
  void ResumeReading();

  // Closes the master side (and the peer's hold on the slave).
  void Close();

 private:
  void Run();
  void Take();
  bool WriteNow(const uint8_t* bytes, size_t n);

  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<uint8_t> received_;
  bool reading_ = true;
  bool stop_ = false;
  struct Pending {
    std::vector<uint8_t> bytes;
    std::function<bool(const termios&)> ready;
  };
  std::vector<Pending> pending_;
  std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> replies_;
  std::thread thread_;
};
