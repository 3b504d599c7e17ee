// Exercises every reading road of a movie over bytes in memory, bounded
// so that a damaged duration or sample count cannot make it run long.
#include "platform/movies/MovieFuzz.h"

#include <algorithm>
#include <vector>

#include "platform/movies/SoundTrack.h"
#include "platform/movies/VideoTrack.h"

namespace {

constexpr int kSteps = 48;
constexpr size_t kSoundFrames = 8000;

}  // namespace

int FuzzMovieReader(const uint8_t* data, size_t size, MovieFuzzReport* report) {
  MovieFuzzReport ignored;
  if (!report) report = &ignored;
  *report = MovieFuzzReport{};
  std::shared_ptr<const MovieSource> source =
      NewMemoryMovieSource(data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>());
  std::unique_ptr<VideoTrack> video;
  if (VideoTrack::Open(source, &video) != noErr) return 0;
  report->opened = true;
  const int64_t duration = std::max<int64_t>(video->DurationMicros(), 1);
  std::vector<uint8_t> pixels(32 * 24 * 4);
  auto show = [&](int64_t us) {
    const OSErr err = video->ShowFrameAt(us);
    if (video->HasFrame() && video->Render(pixels.data(), 32 * 4, 32, 24) == noErr && err == noErr)
      ++report->framesShown;
  };
  // A damaged duration may be near the largest number: stepped in 128 bits.
  auto step = [&](int k) { return static_cast<int64_t>(static_cast<__int128>(duration) * k / kSteps); };
  for (int k = 0; k <= kSteps; ++k) show(step(k));
  for (int k = kSteps; k >= 0; k -= 7) show(step(k));

  std::unique_ptr<SoundTrack> sound;
  if (SoundTrack::Open(source, &sound) != noErr || !sound) return 0;
  std::vector<float> samples;
  size_t got = 0;
  for (int64_t at : {int64_t{0}, duration / 2}) {
    if (sound->Start(at, 8000, 2) != noErr) break;
    samples.clear();
    sound->Read(kSoundFrames, &samples, &got);
    report->soundFrames += got;
  }
  return 0;
}
