// Capture: SDL's callback thread appends blocks under a lock, the caller
// takes them. The kept blocks are bounded so a forgotten capture cannot
// grow without end.
#include "platform/sound/output/AudioCapture.h"

#include <SDL.h>

#include <deque>
#include <mutex>

#include "platform/time/Clock.h"

namespace {

// One capture exists at a time, held in these globals: opening closes the previous one, the
// callback queues blocks and AudioCaptureTake moves them all out. The mutex guards only the queue,
// so opening and closing must not overlap on different threads.
constexpr size_t kMaxBlocks = 16384;

std::mutex g_mutex;
std::deque<CapturedBlock> g_blocks;
SDL_AudioDeviceID g_device = 0;
bool g_initedAudio = false;

void Callback(void*, Uint8* stream, int length) {
  CapturedBlock block;
  // The time is read before the copy and the lock, so neither delays the stamp.
  block.micros = MicrosecondsNow();
  const auto* from = reinterpret_cast<const float*>(stream);
  block.samples.assign(from, from + length / static_cast<int>(sizeof(float)));
  std::lock_guard lock(g_mutex);
  // When full, the oldest block makes way for the new one.
  if (g_blocks.size() >= kMaxBlocks) g_blocks.pop_front();
  g_blocks.push_back(std::move(block));
}

}  // namespace

OSStatus AudioCaptureOpen(Float64 rate, UInt32 channels, UInt32 frames, CaptureFormat* granted,
                          const std::string& driver, const std::string& deviceName) {
  AudioCaptureClose();
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (!driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return -1;
    // Remembered so that closing shuts down SDL's audio only if it was started here.
    g_initedAudio = true;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = static_cast<int>(rate);
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(channels);
  want.samples = static_cast<Uint16>(frames);
  want.callback = Callback;
  g_device = SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 1, &want, &have, 0);
  if (!g_device) {
    AudioCaptureClose();
    return -1;
  }
  if (granted) *granted = {static_cast<Float64>(have.freq), have.channels, have.samples};
  // SDL opens a device paused; callbacks begin with this call.
  SDL_PauseAudioDevice(g_device, 0);
  return noErr;
}

std::vector<CapturedBlock> AudioCaptureTake() {
  std::lock_guard lock(g_mutex);
  std::vector<CapturedBlock> taken(std::make_move_iterator(g_blocks.begin()), std::make_move_iterator(g_blocks.end()));
  g_blocks.clear();
  return taken;
}

void AudioCaptureClose() {
  // Closing waits for a running callback, which may need g_mutex, so the lock is taken only
  // afterwards.
  if (g_device) SDL_CloseAudioDevice(g_device);
  g_device = 0;
  if (g_initedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_initedAudio = false;
  std::lock_guard lock(g_mutex);
  g_blocks.clear();
}
