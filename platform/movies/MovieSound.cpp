// Handing a movie's sound to the sink: a little ahead of the movie's
// clock, converted to the sink's format at a rate that makes it last as
// long as the movie time it covers, and scaled by the movie's volume.
#include <algorithm>
#include <cmath>

#include "platform/movies/MovieInternal.h"
#include "platform/time/Clock.h"

namespace {

MovieSoundSink* g_sink = nullptr;

// How far ahead of the clock sound is handed over: enough for callers that
// service movies once a tick.
constexpr int64_t kSoundLeadUs = 100000;

// Rates with sound: an eighth of normal speed to eight times it.
constexpr Fixed kSlowestSoundRate = 0x2000;
constexpr Fixed kFastestSoundRate = 0x80000;

bool SameFormat(const MovieSoundFormat& a, const MovieSoundFormat& b) {
  return a.sampleRate == b.sampleRate && a.channels == b.channels;
}

bool StartSound(MovieRecord* m, const MovieSoundFormat& format) {
  ReanchorMovie(m);
  m->soundFormat = format;
  m->soundRate = m->rate;
  // Frames to a second of movie time, so that a second of movie time
  // lasts as long on the sink as it does on the movie's clock.
  m->soundOutRate = static_cast<int>(std::lround(format.sampleRate * 65536.0 / m->rate));
  m->soundStartUs = m->anchorMovieUs;
  m->soundClockUs = m->anchorClockUs;
  m->soundFrames = 0;
  if (m->sound->Start(m->soundStartUs, m->soundOutRate, format.channels) != noErr) {
    m->soundFailed = true;
    return false;
  }
  m->soundLive = true;
  return true;
}

}  // namespace

void SetMovieSoundSink(MovieSoundSink* sink) { g_sink = sink; }
MovieSoundSink* GetMovieSoundSink() { return g_sink; }

void StopMovieSound(MovieRecord* m) {
  if (!m->soundLive) return;
  m->soundLive = false;
  if (g_sink) g_sink->Flush(m);
}

void DeliverMovieSound(MovieRecord* m) {
  MovieSoundSink* sink = g_sink;
  const bool audible = sink && m->sound && !m->soundFailed && m->active && m->volume > 0 &&
                       m->rate >= kSlowestSoundRate && m->rate <= kFastestSoundRate;
  if (!audible) {
    StopMovieSound(m);
    return;
  }
  const MovieSoundFormat format = sink->Format();
  if (format.sampleRate <= 0 || format.channels <= 0) return;
  if (m->soundLive && (m->soundRate != m->rate || !SameFormat(format, m->soundFormat))) StopMovieSound(m);
  if (!m->soundLive && !StartSound(m, format)) return;

  const int64_t now = MovieTimeNowUs(m);
  const int64_t lead = kSoundLeadUs * m->rate / 0x10000;
  // Topped up when half the lead has played, so the sink gets few calls.
  const auto covered = m->soundStartUs + static_cast<int64_t>(m->soundFrames * 1000000 / m->soundOutRate);
  if (m->soundFrames > 0 && covered - now > lead / 2) return;
  const int64_t until = std::min(now + lead, m->segEndUs);
  const auto wanted = static_cast<uint64_t>(
      std::max<int64_t>((until - m->soundStartUs) * m->soundOutRate / 1000000, 0));
  if (wanted <= m->soundFrames) return;

  m->soundBuffer.clear();
  size_t got = 0;
  if (m->sound->Read(static_cast<size_t>(wanted - m->soundFrames), &m->soundBuffer, &got) != noErr) {
    // A damaged sound track goes quiet; the picture plays on.
    m->soundFailed = true;
    SetMoviesError(codecErr);
  }
  if (got == 0) return;
  const float gain = static_cast<float>(m->volume) / 256.0f;
  for (float& s : m->soundBuffer) s = std::clamp(s * gain, -1.0f, 1.0f);
  const UInt64 at = m->soundClockUs + m->soundFrames * 1000000 / static_cast<UInt64>(format.sampleRate);
  sink->Play(m, m->soundBuffer.data(), got, at);
  m->soundFrames += got;
}
