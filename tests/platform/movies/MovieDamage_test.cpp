// Damaged movies are refused or played as far as they go, and never read
// past their data: random damage over movies with and without sound, and
// every cut of the index-first movie, through the reader's fuzzing entry.
// A damaged count asks for no more memory than the file can justify.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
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

// The inputs fuzzing found faults with stay read cleanly (a sanitizer
// report fails the test).
TEST(MovieDamage, TheFuzzingRegressionsReadCleanly) {
  const std::filesystem::path dir = std::filesystem::path(MENTOVA_TESTS_DIR) / "fuzz/movie/regressions";
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<uint8_t> bytes = ReadBytes(entry.path().string());
    EXPECT_EQ(FuzzMovieReader(bytes.data(), bytes.size()), 0);
    ++inputs;
  }
  EXPECT_GE(inputs, 2);
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

// The largest single allocation while `run` runs, FFmpeg's included; -1
// without the address sanitizer, whose allocator reports them.
std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};

long LargestAllocationDuring(const std::function<void()>& run) {
#if defined(__SANITIZE_ADDRESS__)
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(
      [](const volatile void*, size_t size) {
        if (!g_watching.load(std::memory_order_relaxed)) return;
        size_t seen = g_largest.load(std::memory_order_relaxed);
        while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
        }
      },
      [](const volatile void*) {}) != 0;
  if (!installed) return -1;
  g_largest = 0;
  g_watching = true;
  run();
  g_watching = false;
  return static_cast<long>(g_largest.load());
#else
  run();
  return -1;
#endif
}

// The count of the chunk-offset table set far beyond the file: the reader
// once allocated the whole table (256 MB for this file of a few KB) before
// it found the entries missing.
TEST(MovieDamage, ATableCountBeyondTheFileAsksForLittleMemory) {
  std::vector<uint8_t> bytes = Fixtures()[2];
  const uint8_t stco[] = {'s', 't', 'c', 'o'};
  auto at = std::search(bytes.begin(), bytes.end(), std::begin(stco), std::end(stco));
  ASSERT_NE(at, bytes.end());
  const size_t count = static_cast<size_t>(at - bytes.begin()) + 8;  // after the type, version and flags
  const uint8_t huge[] = {0x02, 0x00, 0x00, 0x00};                   // 33,554,432 offsets of 8 bytes
  std::memcpy(bytes.data() + count, huge, sizeof huge);
  const long largest = LargestAllocationDuring([&] { FuzzMovieReader(bytes.data(), bytes.size()); });
  if (largest < 0) GTEST_SKIP() << "needs the address sanitizer's allocator to watch allocations";
  EXPECT_LE(largest, 64L << 20) << "a few KB of file may ask for the floor of an open, no more";
}

// Frames are decoded with the whole cap: a small movie of large frames
// opens and shows them although one frame is more than its open may take.
TEST(MovieDamage, LargeFramesOfASmallMovieStillShow) {
  const std::string big = MakeMovie("large_frame.mov", "-f lavfi -i color=c=green:s=4096x4096:r=1:d=1 "
                                                       "-c:v qtrle -pix_fmt argb");
  ASSERT_FALSE(big.empty());
  const std::vector<uint8_t> bytes = ReadBytes(big);
  ASSERT_LT(bytes.size() * 32, size_t{64} << 20) << "the open's floor holds for this file";
  MovieFuzzReport report;
  const long largest = LargestAllocationDuring([&] { FuzzMovieReader(bytes.data(), bytes.size(), &report); });
  EXPECT_TRUE(report.opened);
  EXPECT_GT(report.framesShown, 0);
  if (largest >= 0) {
    EXPECT_GT(largest, 64L << 20) << "a frame beyond the open's floor was decoded";
  }
}

}  // namespace
