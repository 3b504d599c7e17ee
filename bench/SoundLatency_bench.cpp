// Sound onset latency: plays clicks through the audio engine in real time
// and reports the device buffer granted, the time from the play call to
// the first pull, and from the first pull to the first sounding frame.
//
// By default the headless device plays (its pulls follow its grid and a
// pulled period sounds one period later). With --sdl the SDL2 device plays;
// with --capture (a loopback capture device as the default input) the delay
// from the play call to the click's arrival in the capture is measured too.
// With --load every core but one spins meanwhile; with --rt the headless
// render thread asks for real-time scheduling.
//   build/release/bench/sound_latency_bench [--sdl] [--capture] [--load] [--rt] [--clicks N]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/output/AudioCapture.h"
#include "platform/sound/output/AudioDevice.h"
#include "platform/sound/output/HeadlessAudio.h"
#include "platform/time/Clock.h"
#include "stimuli/sound/SoundData.h"
#include "stimuli/sound/SoundStuff.h"

namespace {

constexpr double kRate = 44100;

void WriteClick(const std::string& path) {
  const uint32_t frames = 441;  // 10 ms, loud from its first frame
  std::vector<uint8_t> b;
  auto u8 = [&](uint32_t v) { b.push_back(static_cast<uint8_t>(v)); };
  auto u16 = [&](uint32_t v) { u8(v >> 8); u8(v); };
  auto u32 = [&](uint32_t v) { u16(v >> 16); u16(v); };
  u32('FORM'); u32(4 + 26 + 16 + 2 * frames); u32('AIFF');
  u32('COMM'); u32(18); u16(1); u32(frames); u16(16);
  u16(0x400E); u32(0xAC440000); u32(0);
  u32('SSND'); u32(8 + 2 * frames); u32(0); u32(0);
  for (uint32_t i = 0; i < frames; ++i) u16(i % 2 ? 0x6000 : 0xA000);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
}

struct Stats {
  std::vector<double> values;
  void Add(double v) { values.push_back(v); }
  void Print(const char* name) const {
    if (values.empty()) {
      std::printf("  %-36s (none)\n", name);
      return;
    }
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    const double mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    std::printf("  %-36s min %7.3f  median %7.3f  mean %7.3f  max %7.3f ms\n", name, v.front() / 1000,
                v[v.size() / 2] / 1000, mean / 1000, v.back() / 1000);
  }
};

bool Running(pSoundData pSD) {
  Boolean running = false;
  SoundData_GetProperty(pSD, SD_Running, &running);
  return running;
}

}  // namespace

int main(int argc, char** argv) {
  bool sdl = false, capture = false, load = false, realTime = false;
  int clicks = 100;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--sdl")) sdl = true;
    else if (!std::strcmp(argv[i], "--capture")) capture = sdl = true;
    else if (!std::strcmp(argv[i], "--load")) load = true;
    else if (!std::strcmp(argv[i], "--rt")) realTime = true;
    else if (!std::strcmp(argv[i], "--clicks") && i + 1 < argc) clicks = std::max(1, std::atoi(argv[++i]));
  }
  if (sdl) {
    if (StartAudio(AudioBackendChoice::kSdl) != noErr) {
      std::printf("SDL audio did not start; no output device\n");
      return 1;
    }
  } else {
    audio_test::UseHeadlessAudio(kRate, realTime);
  }
  if (SoundPreset_AUDBufFrameSz(256) != 0 || SoundStuff_Open() != 0) return 1;
  UInt32 granted = 0, size = sizeof granted;
  Float64 rate = 0;
  AudioDeviceGetProperty(kDefaultOutputDeviceID, 0, false, kAudioDevicePropertyBufferFrameSize, &size, &granted);
  size = sizeof rate;
  AudioDeviceGetProperty(kDefaultOutputDeviceID, 0, false, kAudioDevicePropertyNominalSampleRate, &size, &rate);
  const double bufferMicros = granted * 1e6 / rate;

  char pattern[] = "/tmp/mentova-latency-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string path = std::string(pattern) + "/click.aiff";
  WriteClick(path);
  pSoundData pSD = SoundData_New();
  SoundData_SetProperty(pSD, SD_FileName, const_cast<char*>(path.c_str()));
  if (SoundData_Init(pSD) != 0 || SoundData_Load(pSD) != 0) return 1;

  CaptureFormat captureFormat{};
  const bool capturing = capture && AudioCaptureOpen(rate, 1, granted, &captureFormat) == noErr;

  std::atomic<bool> spinning{load};
  std::vector<std::thread> spinners;
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  for (unsigned i = 0; load && i + 1 < cores; ++i)
    spinners.emplace_back([&spinning] {
      volatile UInt64 n = 0;
      while (spinning.load(std::memory_order_relaxed)) n = n + 1;
    });

  Stats toPull, toSound, total, toCapture;
  int underTwo = 0;
  for (int c = 0; c < clicks; ++c) {
    audio_test::ClearPlayed();
    if (capturing) AudioCaptureTake();
    // Calls fall anywhere within a period.
    std::this_thread::sleep_for(std::chrono::microseconds(20000 + (c * 7919) % 3000));
    const UInt64 call = MicrosecondsNow();
    SoundData_Play(pSD);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    SoundData_Stop(pSD);
    while (Running(pSD)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!sdl) {
      const std::vector<audio_test::PlayedPeriod> played = audio_test::Played();
      // Every period kept since the clear belongs to this click.
      for (const audio_test::PlayedPeriod& p : played) {
        size_t first = 0;
        while (first < p.frames && p.samples[2 * first] == 0.0f) ++first;
        if (first == p.frames) continue;
        const double sounding = p.playMicros + first * 1e6 / rate;
        toPull.Add(static_cast<double>(p.pulledAt) - static_cast<double>(call));
        toSound.Add(sounding - static_cast<double>(p.pulledAt));
        total.Add(sounding - static_cast<double>(call));
        if (sounding - static_cast<double>(call) < 2 * bufferMicros) ++underTwo;
        break;
      }
    }
    if (capturing) {
      for (const CapturedBlock& b : AudioCaptureTake()) {
        const size_t frames = b.samples.size() / captureFormat.channels;
        size_t at = 0;
        while (at < frames && std::fabs(b.samples[at * captureFormat.channels]) < 0.1f) ++at;
        if (at == frames) continue;
        const double arrived = b.micros - (frames - at) * 1e6 / captureFormat.rate;
        toCapture.Add(arrived - static_cast<double>(call));
        break;
      }
    }
  }
  spinning = false;
  for (std::thread& t : spinners) t.join();
  SoundData_Delete(pSD);
  SoundStuff_Close();
  if (capturing) AudioCaptureClose();
  std::filesystem::remove_all(pattern);

  std::printf("sound onset latency, %s device, %d clicks%s%s\n", sdl ? "SDL2" : "headless", clicks,
              load ? ", other cores loaded" : ", idle", realTime ? ", real-time render thread" : "");
  std::printf("  buffer granted                       %u frames at %.0f Hz = %.3f ms (goal at most 5 ms)\n",
              granted, rate, bufferMicros / 1000);
  if (!sdl) {
    toPull.Print("play call to first pull");
    toSound.Print("first pull to first sounding frame");
    total.Print("play call to first sounding frame");
    std::printf("  onsets under two buffers             %d of %zu\n", underTwo, total.values.size());
    std::printf("  periods skipped as late              %llu\n",
                static_cast<unsigned long long>(audio_test::Underruns()));
  }
  if (capture) {
    if (capturing) toCapture.Print("play call to arrival in the capture");
    else std::printf("  no capture device: output-to-capture delay not measured\n");
  }
  return 0;
}
