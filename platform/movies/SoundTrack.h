// The sound of a movie: decoded from a movie time on and converted with
// libswresample to interleaved float at the rate and channel count asked
// for. Internal to the movie service.
#pragma once

#include <memory>
#include <vector>

#include "platform/movies/MovieDemux.h"

struct SwrContext;

class SoundTrack {
 public:
  // noErr with no track when the movie has no sound that decodes.
  static OSErr Open(std::shared_ptr<const MovieSource> source, std::unique_ptr<SoundTrack>* track);
  ~SoundTrack();
  SoundTrack(const SoundTrack&) = delete;
  SoundTrack& operator=(const SoundTrack&) = delete;

  // Reads on from movie time `us`, `outRate` frames to a second of movie
  // time, `channels` channels.
  OSErr Start(int64_t us, int outRate, int channels);
  // Appends up to `frames` frames to `out` and says how many in `got`:
  // fewer at the end of the track; an error on damage.
  OSErr Read(size_t frames, std::vector<float>* out, size_t* got);

 private:
  SoundTrack() = default;
  // Converts the next decoded frame into the queue; 1 at the end.
  OSErr Refill();
  OSErr Convert(const AVFrame* frame);
  OSErr Drain();

  std::unique_ptr<MovieDemux> demux_;
  AVStream* stream_ = nullptr;
  int index_ = -1;
  CodecContextPtr codec_;
  PacketPtr packet_;
  FramePtr frame_;
  SwrContext* swr_ = nullptr;
  int swrInRate_ = 0, swrInFormat_ = -1, swrInChannels_ = 0;
  int outRate_ = 44100, channels_ = 2;
  std::vector<float> queue_;
  size_t queuePos_ = 0;  // in samples
  int64_t skipUntilUs_ = 0;
  bool drained_ = false, ended_ = false;
};
