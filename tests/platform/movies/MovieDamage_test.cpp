// Damaged movies are refused or played as far as they go, and never read
// past their data: random damage over movies with and without sound, and
// every cut of the index-first movie, through the reader's fuzzing entry.
#include <random>

#include "MovieTestSupport.h"
#include "platform/movies/MovieFuzz.h"

namespace {

using namespace movie_test;

std::vector<std::vector<uint8_t>> Fixtures() {
  const std::string red = RedBlueMovie();
  const std::string fast = MakeMovie("fast.mov", std::string(kRedBlue) + " -c:v qtrle -movflags +faststart");
  const std::string tone = MakeMovie("tone_short.mov",
                                     "-f lavfi -i color=c=gray:s=16x16:r=10:d=1 "
                                     "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=1 "
                                     "-c:v qtrle -c:a pcm_s16be -shortest -movflags +faststart");
  EXPECT_FALSE(red.empty() || fast.empty() || tone.empty()) << "ffmpeg is needed";
  return {ReadBytes(red), ReadBytes(fast), ReadBytes(tone)};
}

// Flipped bits, overwritten, inserted and removed bytes, a cut tail.
std::vector<uint8_t> Mutate(std::mt19937& rng, std::vector<uint8_t> data) {
  const int edits = 1 + static_cast<int>(rng() % 6);
  for (int e = 0; e < edits && !data.empty(); ++e) {
    const size_t at = rng() % data.size();
    switch (rng() % 5) {
      case 0: data[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
      case 1: data[at] = static_cast<uint8_t>(rng()); break;
      case 2: data.insert(data.begin() + static_cast<long>(at), static_cast<uint8_t>(rng())); break;
      case 3: data.erase(data.begin() + static_cast<long>(at)); break;
      case 4: data.resize(at + (rng() % 2 ? 0 : (data.size() - at) / 2)); break;
    }
  }
  return data;
}

TEST(MovieDamage, RandomDamageIsReadCleanly) {
  const std::vector<std::vector<uint8_t>> fixtures = Fixtures();
  std::mt19937 rng(20240611);
  constexpr int kIterations = 1500;
  int opened = 0, played = 0, sounded = 0;
  for (int it = 0; it < kIterations; ++it) {
    const std::vector<uint8_t> bytes = Mutate(rng, fixtures[rng() % fixtures.size()]);
    MovieFuzzReport report;
    EXPECT_EQ(FuzzMovieReader(bytes.data(), bytes.size(), &report), 0);
    opened += report.opened;
    played += report.framesShown > 0;
    sounded += report.soundFrames > 0;
  }
  // The damage reaches the decoders, not only the first checks.
  EXPECT_GT(opened, kIterations / 4);
  EXPECT_GT(played, kIterations / 5);
  EXPECT_GT(sounded, kIterations / 20);
  EXPECT_LT(opened, kIterations);
}

TEST(MovieDamage, EveryCutIsReadCleanly) {
  const std::vector<uint8_t> fast = Fixtures()[1];
  int opened = 0;
  for (size_t n = 0; n <= fast.size(); n += 7) {
    MovieFuzzReport report;
    EXPECT_EQ(FuzzMovieReader(fast.data(), n, &report), 0);
    opened += report.opened;
  }
  EXPECT_GT(opened, 10) << "cuts inside the media still open";
  EXPECT_EQ(FuzzMovieReader(nullptr, 0), 0);
}

}  // namespace
