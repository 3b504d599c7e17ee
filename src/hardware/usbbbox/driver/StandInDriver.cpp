// The USB Button Box stand-in driver: a BBoxUSB_Driver.so that answers as
// the box would, with nothing attached. A host command that the box
// answers gets its reply packet (the answering letter, then the scripted
// reply data; a GETRTC without scripted data gets the stand-in's clock in
// bytes 1-4, most significant first). The test entry queues packets, sets
// OpenDevice's answer, delays or drops replies, and reads the record of
// every host command and its bytes. A read waits up to 1 ms for a packet.
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "hardware/usbbbox/driver/BBoxUSBDriver.h"

// Plays the device's side of the exchange inside one StandIn object that the exported calls share
// under its lock. DeviceComm records a sent command and turns its answer at once into a queued
// packet stamped with the time from which it may be read; a read takes the front packet once that
// time has come. BBoxUSBStandInControl edits the same object, so a new script shapes later
// commands, while packets already queued keep their bytes and times. DeviceComm needs a successful
// OpenDevice first, but the control entry works with the device open or closed.
#define EXPORTED extern "C" __attribute__((visibility("default")))

namespace {

using Clock = std::chrono::steady_clock;
using Packet = std::array<unsigned char, kBBoxUSBPacketSize>;

struct Queued {
  Packet bytes;
  // Earliest time a read may take the packet. Reads look at the front packet only, so a delayed
  // one also holds back those queued behind it.
  Clock::time_point ready;
};

struct Sent {
  unsigned char letter;
  std::vector<unsigned char> data;
};

struct StandIn {
  std::mutex lock;
  std::condition_variable arrived;
  std::deque<Queued> packets;
  std::vector<Sent> record;
  int openAnswer = ERROR_DEVICE_NO_ERROR;
  int opens = 0;
  bool open = false;
  bool unplugged = false;
  bool hasReply = false;
  Packet reply{};
  int drops = 0;
  int32_t delayMicros = 0;
  Clock::time_point clockZero = Clock::now();
};

// Built on the first call from whichever thread comes first; the language makes that construction
// happen once.
StandIn& Box() {
  static StandIn box;
  return box;
}

// The letter that answers a host command, 0 for none.
unsigned char AnswerOf(unsigned char letter) {
  switch (letter) {
    case 'G': case 'R': return 'K';
    case 'B': case 'L': return 'L';
    case '?': case 'M': return 'M';
    case 'T': return 'T';
    case 'Q': return 'Q';
    case 'V': case 'C': return 'V';
    case 'P': case 'O': case 'A': case '0': case 'X': case 'o': case 'a': case '2': case 'x':
    case '+': case '&': case '=': case '^':
      return 'P';
    default:
      return 0;
  }
}

// The caller holds the lock, since the queue, the drop count and the clock are all changed here.
void Answer(StandIn& box, unsigned char letter) {
  // Done before the drop test, so the clock restarts even when the reply itself is dropped.
  if (letter == 'R') box.clockZero = Clock::now();
  const unsigned char answer = AnswerOf(letter);
  if (!answer) return;
  // Commands without an answer have returned by now and use up no drop: with drops at 1, a 'G'
  // loses its reply and the next 'Q' gets one.
  if (box.drops > 0) {
    --box.drops;
    return;
  }
  Queued q{};
  q.bytes = box.hasReply ? box.reply : Packet{};
  // Written after the copy, so byte 0 of the scripted reply never shows.
  q.bytes[0] = answer;
  if (answer == 'T' && !box.hasReply) {
    const auto ms = static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - box.clockZero).count());
    // The shifts run 24, 16, 8, 0: 1000 ms gives the bytes 0, 0, 3, 232.
    for (int i = 0; i < 4; ++i) q.bytes[1 + i] = static_cast<unsigned char>(ms >> (24 - 8 * i));
  }
  q.ready = Clock::now() + std::chrono::microseconds(box.delayMicros);
  box.packets.push_back(q);
  box.arrived.notify_all();
}

}  // namespace

EXPORTED int OpenDevice(void) {
  StandIn& box = Box();
  std::lock_guard<std::mutex> hold(box.lock);
  // Counted before the checks, so refused opens count too.
  ++box.opens;
  if (box.openAnswer != ERROR_DEVICE_NO_ERROR) return box.openAnswer;
  if (box.open) return ERROR_INTERFACE_ALREADY_OPEN;
  box.open = true;
  return ERROR_DEVICE_NO_ERROR;
}

EXPORTED int DeviceComm(uint32_t letter, SDeviceData* io) {
  if (!io) return ERROR_INVALID_DATA;
  StandIn& box = Box();
  // A unique_lock, because the wait below must let go of the mutex for the sending thread to queue
  // a reply meanwhile.
  std::unique_lock<std::mutex> hold(box.lock);
  if (!box.open || box.unplugged) return ERROR_DEVICE_DISCONNECTED;
  if (io->f_Operation) {
    // Seven data bytes at most, as the letter takes the first of the packet's eight.
    if (io->f_Length < 0 || io->f_Length > kBBoxUSBPacketSize - 1 || (io->f_Length > 0 && !io->f_Data))
      return ERROR_INSUFFICIENT_DATA;
    Sent s{static_cast<unsigned char>(letter), {}};
    for (int32_t i = 0; i < io->f_Length; ++i) s.data.push_back(static_cast<unsigned char>(io->f_Data[i]));
    // Recorded whether or not a reply follows, so dropped and unanswered commands appear in the
    // record as well.
    box.record.push_back(s);
    Answer(box, static_cast<unsigned char>(letter));
    io->f_LastError = ERROR_WRITE_NO_ERROR;
    return ERROR_COMMAND_NO_ERROR;
  }
  const auto until = Clock::now() + std::chrono::milliseconds(1);
  for (;;) {
    const auto now = Clock::now();
    // Tested before the deadline, so a packet that is due just as the time runs out is still
    // delivered.
    if (!box.packets.empty() && box.packets.front().ready <= now) break;
    if (now >= until) {
      io->f_Length = -1;
      io->f_LastError = ERROR_READ_NO_ERROR;
      return ERROR_COMMAND_NO_ERROR;
    }
    auto wake = until;
    // Sleeps no longer than the front packet needs: one due in 300 microseconds ends the wait
    // then, not after the full millisecond.
    if (!box.packets.empty()) wake = std::min(wake, box.packets.front().ready);
    box.arrived.wait_until(hold, wake);
  }
  // Each reading thread keeps the bytes of its last packet until its next read.
  thread_local Packet bytes;
  bytes = box.packets.front().bytes;
  box.packets.pop_front();
  io->f_Command = bytes[0];
  io->f_Data = reinterpret_cast<char*>(bytes.data());
  io->f_Length = kBBoxUSBPacketSize;
  io->f_LastError = ERROR_READ_NO_ERROR;
  return ERROR_COMMAND_NO_ERROR;
}

EXPORTED void CloseDevice(void) {
  StandIn& box = Box();
  std::lock_guard<std::mutex> hold(box.lock);
  // Packets, record and script stay as they are for the next open.
  box.open = false;
}

EXPORTED int BBoxUSBStandInControl(int op, int32_t value, unsigned char* bytes) {
  StandIn& box = Box();
  std::lock_guard<std::mutex> hold(box.lock);
  switch (op) {
    case kStandInReset:
      box.packets.clear();
      box.record.clear();
      box.openAnswer = ERROR_DEVICE_NO_ERROR;
      box.opens = 0;
      box.hasReply = false;
      box.reply = Packet{};
      box.drops = 0;
      box.delayMicros = 0;
      box.clockZero = Clock::now();
      box.unplugged = false;
      return 1;
    case kStandInOpenAnswer:
      box.openAnswer = value;
      return 1;
    case kStandInQueuePacket: {
      if (!bytes) return 0;
      Queued q{};
      // Reads eight bytes, so the caller's buffer must hold a whole packet. The reply delay does
      // not apply here.
      std::memcpy(q.bytes.data(), bytes, kBBoxUSBPacketSize);
      q.ready = Clock::now();
      box.packets.push_back(q);
      box.arrived.notify_all();
      return 1;
    }
    case kStandInSetReply:
      if (!bytes) return 0;
      std::memcpy(box.reply.data(), bytes, kBBoxUSBPacketSize);
      box.hasReply = true;
      return 1;
    case kStandInDropReplies:
      box.drops = value;
      return 1;
    case kStandInDelayReplies:
      box.delayMicros = value;
      return 1;
    case kStandInRecordCount:
      return static_cast<int>(box.record.size());
    case kStandInRecordAt: {
      if (!bytes || value < 0 || static_cast<size_t>(value) >= box.record.size()) return 0;
      const Sent& s = box.record[static_cast<size_t>(value)];
      bytes[0] = s.letter;
      bytes[1] = static_cast<unsigned char>(s.data.size());
      // With two data bytes, bytes 0 to 3 are filled and the rest of the caller's buffer is left
      // untouched.
      if (!s.data.empty()) std::memcpy(bytes + 2, s.data.data(), std::min<size_t>(s.data.size(), kBBoxUSBPacketSize - 1));
      return 1;
    }
    case kStandInPending:
      return static_cast<int>(box.packets.size());
    case kStandInOpens:
      return box.opens;
    case kStandInUnplugged:
      box.unplugged = value != 0;
      return 1;
    case kStandInClock:
      // Puts the zero point in the past and lets the clock run on: set to 500, it reads 520 twenty
      // milliseconds later.
      box.clockZero = Clock::now() - std::chrono::milliseconds(value);
      return 1;
    default:
      return 0;
  }
}
