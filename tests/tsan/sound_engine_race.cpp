// The audio engine under ThreadSanitizer: starts, restarts, stops, volume
// changes, closes and engine closes on the main thread race the headless
// device's render thread, the request manager's serving thread and the
// detached stop threads, with memory and disk sounds and a 16-frame device
// period. Exits nonzero when a sound fails to play (ThreadSanitizer adds
// its own exit code for a race).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/output/HeadlessAudio.h"
#include "runtime/timer/Timer.h"
#include "stimuli/sound/SoundData.h"
#include "stimuli/sound/SoundStuff.h"

namespace {

// A 16-bit AIFF of `frames` frames of a ramp, written field by field.
void WriteAiff(const std::string& path, uint16_t channels, uint32_t frames) {
  std::vector<uint8_t> b;
  auto u8 = [&](uint32_t v) { b.push_back(static_cast<uint8_t>(v)); };
  auto u16 = [&](uint32_t v) { u8(v >> 8); u8(v); };
  auto u32 = [&](uint32_t v) { u16(v >> 16); u16(v); };
  const uint32_t data = frames * channels * 2;
  u32('FORM'); u32(4 + 26 + 16 + data); u32('AIFF');
  u32('COMM'); u32(18); u16(channels); u32(frames); u16(16);
  u16(0x400E); u32(0xAC440000); u32(0);  // 44,100 as an extended float
  u32('SSND'); u32(8 + data); u32(0); u32(0);
  for (uint32_t i = 0; i < frames * channels; ++i) u16(1 + i % 20000);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
}

pSoundData Make(const std::string& path, bool fromDisk) {
  pSoundData pSD = SoundData_New();
  SoundData_SetProperty(pSD, SD_FileName, const_cast<char*>(path.c_str()));
  if (SoundData_Init(pSD) != 0) return pSD;
  Boolean disk = fromDisk;
  SoundData_SetProperty(pSD, SD_PlayFromDisk, &disk);
  SoundData_Load(pSD);
  return pSD;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/mentova-sound-race-XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  const std::string dir = pattern;
  const std::string shortSound = dir + "/short.aiff", longSound = dir + "/long.aiff";
  WriteAiff(shortSound, 1, 8000);
  WriteAiff(longSound, 2, 3 * 44100);

  audio_test::UseHeadlessAudio(44100);
  SoundPreset_AUDBufFrameSz(16);
  SoundStuff_Open();
  std::mt19937 random(7);
  std::vector<pSoundData> sounds = {Make(shortSound, false), Make(longSound, true), Make(longSound, false),
                                    Make(shortSound, true)};
  int failures = 0;
  int onsets = 0;
  for (int step = 0; step < 1500; ++step) {
    pSoundData& pSD = sounds[random() % sounds.size()];
    switch (random() % 10) {
      case 0:
      case 1:
      case 2:
        if (SoundData_Play(pSD) != 0) ++failures;
        break;
      case 3:
      case 4:
        SoundData_Stop(pSD);
        break;
      case 5: {
        SInt16 volume = static_cast<SInt16>(random() % 256);
        SoundData_SetProperty(pSD, SD_Volume, &volume);
        break;
      }
      case 6: {
        UInt32 onset = 0;
        SoundData_GetProperty(pSD, SD_PlayStartTime, &onset);
        Boolean running = false;
        SoundData_GetProperty(pSD, SD_Running, &running);
        if (onset) ++onsets;
        break;
      }
      case 7: {
        // Closed while it may be playing or stopping.
        const bool disk = random() % 2;
        const std::string& path = random() % 2 ? shortSound : longSound;
        SoundData_Close(pSD);
        SoundData_Delete(pSD);
        pSD = Make(path, disk);
        break;
      }
      case 8:
        if (random() % 8 == 0) {
          SoundStuff_Close();
          SoundStuff_Open();
        }
        break;
      default:
        break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
  }
  for (pSoundData pSD : sounds) SoundData_Delete(pSD);
  SoundStuff_Close();
  std::filesystem::remove_all(dir);
  const bool ok = failures == 0 && onsets > 0;
  std::printf("sound engine race: %s (%d failed starts, %d onsets seen)\n", ok ? "passed" : "FAILED", failures,
              onsets);
  return ok ? 0 : 1;
}
