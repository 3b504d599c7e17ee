// The SDL2 audio back end: the default output device, whose callback
// thread is the render thread. The stream stays open and running once
// opened (silence while no unit runs), so a start waits for no device.
//
// The device is asked for the granted period (see GrantedPeriodFrames) at
// 48 kHz or the rate it first gave; what it grants is what is reported.
#include <SDL.h>

#include <mutex>

#include "platform/sound/output/AudioBackend.h"
#include "platform/time/Clock.h"

namespace {

constexpr int kChannels = 2;
constexpr int kWantedRate = 48000;

class SdlAudioBackend : public AudioBackend {
 public:
  ~SdlAudioBackend() override {
    Close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  AudioBackendKind Kind() const override { return AudioBackendKind::kSdl; }

  bool Configure(UInt32 maxFrames) override {
    const int rate = rate_ ? rate_ : kWantedRate;
    const UInt32 frames = GrantedPeriodFrames(maxFrames, rate);
    if (device_ && frames == asked_) return true;
    Close();
    if (!Open(rate, frames, rate_ == 0)) return false;
    // A device that took another rate gets the period that rate calls for.
    const UInt32 better = GrantedPeriodFrames(maxFrames, rate_);
    if (better != asked_) {
      Close();
      if (!Open(rate_, better, false)) return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  Float64 Rate() const override { return rate_ ? rate_ : kWantedRate; }
  UInt32 PeriodFrames() const override { return granted_; }
  void UnitsRunning(bool) override {}

 private:
  bool Open(int rate, UInt32 frames, bool allowRateChange) {
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = static_cast<Uint16>(frames);
    want.callback = &SdlAudioBackend::Callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowRateChange ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0);
    if (!device_) return false;
    rate_ = have.freq;
    asked_ = frames;
    granted_ = have.samples;
    namedThread_ = false;
    return true;
  }

  void Close() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
  }

  static void Callback(void* self, Uint8* stream, int length) {
    auto* me = static_cast<SdlAudioBackend*>(self);
    if (!me->namedThread_) {
      AudioDeviceSetRenderThread();
      me->namedThread_ = true;
    }
    const auto frames = static_cast<UInt32>(length / static_cast<int>(sizeof(float) * kChannels));
    AudioDeviceRender(reinterpret_cast<float*>(stream), frames, MicrosecondsNow(),
                      static_cast<Float64>(me->sampleTime_));
    me->sampleTime_ += frames;
  }

  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
  UInt32 asked_ = 0;
  UInt32 granted_ = 0;
  UInt64 sampleTime_ = 0;  // callback thread only
  bool namedThread_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSdlAudioBackend(const AudioOptions& options) {
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (!options.driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, options.driver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  }
  // A device that cannot be opened is no back end.
  auto backend = std::make_unique<SdlAudioBackend>();
  if (!backend->Configure(256)) return nullptr;
  return backend;
}
