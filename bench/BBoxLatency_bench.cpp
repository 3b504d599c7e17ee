// Serial Button Box latency on a pseudo-terminal, the floor under any real
// device's: the round trip (the host writes a byte, the peer's reply, the
// host's read returns) and a peer's write until its event is in the box's
// ring (the polling thread stamps the byte as its read returns, then puts
// the event in). Median, 99th percentile and maximum in microseconds over
// 10,000 of each, on an idle machine and with every other core kept busy.
// The program sets its timer slack to the minimum first, as a run does.
//   build/release/bench/bbox_latency_bench [--count N]
#include <fcntl.h>
#include <sys/prctl.h>
#include <termios.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "hardware/PtyPeer.h"
#include "hardware/bbox/BBoxLibrary.h"
#include "hardware/bbox/BBoxRing.h"
#include "hardware/serial/SerialCommModule.h"
#include "platform/time/Clock.h"

namespace {

void Print(const char* name, std::vector<double> v) {
  if (v.empty()) {
    std::printf("  %-40s (none)\n", name);
    return;
  }
  std::sort(v.begin(), v.end());
  std::printf("  %-40s median %8.1f  p99 %8.1f  max %8.1f us  (%zu)\n", name, v[v.size() / 2],
              v[std::min(v.size() - 1, v.size() * 99 / 100)], v.back(), v.size());
}

double Micros(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

// The box's line on the peer, raw; reads wait for one byte, or return
// after `vtime` tenths without one.
int OpenLine(PtyPeer& peer, cc_t vmin, cc_t vtime) {
  const int h = SerialComm_OpenDeviceByName(peer.SlavePath().c_str(), nullptr, nullptr);
  if (h < 0) return h;
  tSerialDeviceAttributes line;
  SerialComm_GetAttributes(h, &line);
  cfmakeraw(&line.attributes_flags);
  line.attributes_flags.c_cc[VMIN] = vmin;
  line.attributes_flags.c_cc[VTIME] = vtime;
  SerialComm_SetAttributes(h, &line, TCSANOW);
  SerialComm_Fcntl(h, F_SETFL, 0);
  return h;
}

std::vector<double> RoundTrips(int count) {
  std::vector<double> out;
  PtyPeer peer;
  if (!peer.Ok()) return out;
  peer.ReplyTo({0x55}, {0xAA});
  const int h = OpenLine(peer, 1, 0);
  if (h < 0) return out;
  for (int i = 0; i < count; ++i) {
    const UInt8 ask = 0x55;
    UInt8 answer = 0;
    const auto t0 = std::chrono::steady_clock::now();
    if (SerialComm_WriteData(h, &ask, 1) != 1 || SerialComm_ReadData(h, &answer, 1) != 1) break;
    out.push_back(Micros(t0, std::chrono::steady_clock::now()));
    if (i % 1000 == 999) peer.ClearReceived();
  }
  SerialComm_CloseDevice(h, 0);
  return out;
}

// The box as its open leaves it, polling the peer's line.
std::vector<double> WritesToRing(int count) {
  std::vector<double> out;
  PtyPeer peer;
  if (!peer.Ok() || UseBBoxRingBuffer(1) != 0) return out;
  gBBoxHandle = OpenLine(peer, 0, 1);
  if (gBBoxHandle < 0) return out;
  ClockStopped = 0;
  if (StartPolling() != 0) return out;
  for (int i = 0; i < count; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!peer.Write({static_cast<uint8_t>(i % 2 ? 0x00 : 0x01)})) break;
    bbox_states e;
    while (!GetBBoxEvent(0, &e)) {
    }
    out.push_back(Micros(t0, std::chrono::steady_clock::now()));
  }
  ExEnd();
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 10000;
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--count")) count = std::atoi(argv[i + 1]);
  prctl(PR_SET_TIMERSLACK, 1);
  SerialComm_Init();
  for (bool loaded : {false, true}) {
    std::printf("%s:\n", loaded ? "loaded (every other core busy)" : "idle");
    bench::Load load(loaded, 1);  // every core but this one
    Print("pty round trip (write, reply, read)", RoundTrips(count));
    Print("peer write to event in the ring", WritesToRing(count));
  }
  return 0;
}
