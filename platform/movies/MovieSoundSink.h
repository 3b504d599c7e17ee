// Where movies send their sound tracks: the one interface between the
// movie service and the audio back end.
//
// A movie hands over its sound decoded, converted to the sink's format
// (interleaved 32-bit float at the sink's rate and channel count, already
// scaled by the movie's volume) and stamped with the clock time
// (MicrosecondsNow) at which its first frame is due. It hands over a
// little ahead of time, and flushes whenever what it handed over no longer
// holds: a stop, a jump in time, a change of rate or volume, a disposal.
// A rate other than normal plays faster or slower (pitch follows, as a
// tape would) from an eighth to eight times normal speed; beyond that,
// backwards, inactive, stopped or at a volume of 0 or less the track is
// silent.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"

struct MovieSoundFormat {
  int sampleRate = 44100;
  int channels = 2;
};

class MovieSoundSink {
 public:
  virtual ~MovieSoundSink() = default;
  // The format the sink plays; a movie reads it each time it starts sound.
  virtual MovieSoundFormat Format() const = 0;
  // Queues `frames` frames of `samples` to start playing at the clock time
  // `startMicros`. Calls from one movie follow one another without gaps
  // until its next Flush. `source` tells apart the movies that play at once.
  virtual void Play(const void* source, const float* samples, size_t frames, UInt64 startMicros) = 0;
  // Drops what `source` queued and has not played yet.
  virtual void Flush(const void* source) = 0;
};

// The sink every movie plays to; null (the start) leaves movies silent.
// The sink must outlive its use; replacing it flushes nothing.
void SetMovieSoundSink(MovieSoundSink* sink);
MovieSoundSink* GetMovieSoundSink();
