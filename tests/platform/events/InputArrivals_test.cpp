// Arrival stamps: the book matches a back end's event to the arrival of
// its key, and the kernel reader records each change with the kernel's
// stamp, not the time it got to read it. The reader is fed through a pipe
// of `input_event` records, as a device would give them.
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "EvdevRecords.h"
#include "platform/events/EvdevReader.h"
#include "platform/events/InputArrivals.h"
#include "platform/time/Clock.h"
#include "platform/time/Wait.h"

namespace {

TEST(ArrivalBookTest, TakesTheFirstArrivalOfItsKeyWithinTheWindowAndTheOlderOnesWithIt) {
  struct Case {
    const char* what;
    ArrivalKind kind;
    UInt16 code;
    UInt64 notBefore, notAfter;
    std::optional<UInt64> taken;
    size_t left;
  };
  // A down at 100, B down at 150, A up at 200, A down at 300.
  const Case cases[] = {
      {"the first A down", ArrivalKind::kKeyDown, KEY_A, 0, 1000, 100, 3},
      {"a window past the first takes the second and the first", ArrivalKind::kKeyDown, KEY_A, 250, 1000, 300, 2},
      {"an arrival after the window is not taken", ArrivalKind::kKeyDown, KEY_A, 0, 99, std::nullopt, 4},
      {"the release is another kind", ArrivalKind::kKeyUp, KEY_A, 0, 1000, 200, 3},
      {"another key", ArrivalKind::kKeyDown, KEY_B, 0, 1000, 150, 3},
      {"a key never pressed", ArrivalKind::kKeyDown, KEY_C, 0, 1000, std::nullopt, 4},
      {"a button is not a key", ArrivalKind::kButtonDown, KEY_A, 0, 1000, std::nullopt, 4},
  };
  for (const Case& c : cases) {
    ArrivalBook book;
    book.Record({ArrivalKind::kKeyDown, KEY_A, 100});
    book.Record({ArrivalKind::kKeyDown, KEY_B, 150});
    book.Record({ArrivalKind::kKeyUp, KEY_A, 200});
    book.Record({ArrivalKind::kKeyDown, KEY_A, 300});
    EXPECT_EQ(book.Take(c.kind, c.code, c.notBefore, c.notAfter), c.taken) << c.what;
    EXPECT_EQ(book.Size(), c.left) << c.what;
  }
}

TEST(ArrivalBookTest, EachArrivalMatchesOneEventAndTheBookKeepsTheNewest) {
  ArrivalBook book;
  book.Record({ArrivalKind::kButtonDown, BTN_LEFT, 10});
  book.Record({ArrivalKind::kButtonDown, BTN_LEFT, 20});
  EXPECT_EQ(book.Take(ArrivalKind::kButtonDown, BTN_LEFT, 0, 100), 10u);
  EXPECT_EQ(book.Take(ArrivalKind::kButtonDown, BTN_LEFT, 0, 100), 20u);
  EXPECT_EQ(book.Take(ArrivalKind::kButtonDown, BTN_LEFT, 0, 100), std::nullopt) << "none is matched twice";

  for (UInt64 k = 0; k < kArrivalsKept + 10; ++k) book.Record({ArrivalKind::kKeyDown, KEY_Q, k});
  EXPECT_EQ(book.Size(), kArrivalsKept);
  EXPECT_EQ(book.Take(ArrivalKind::kKeyDown, KEY_Q, 0, 1000), 10u) << "the oldest went";
}

TEST(ArrivalBookTest, AnArrivalEndsTheRunLoopsWaitForItsNextCall) {
  ArrivalBook book;
  // A wake left by an earlier arrival is used up first.
  WaitForDeadlineOrWake(MicrosecondsNow() + 10000000, 1000);
  std::atomic<bool> waiting{false};
  std::thread reader([&] {
    while (!waiting.load()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    book.Record({ArrivalKind::kKeyDown, KEY_A, MicrosecondsNow()});
  });
  const UInt64 begin = MicrosecondsNow();
  waiting = true;
  EXPECT_FALSE(WaitForDeadlineOrWake(begin + 10000000, 10000000));
  EXPECT_LT(MicrosecondsNow() - begin, 5000000u) << "the arrival ended the wait";
  reader.join();
}

TEST(ArrivalBookTest, SdlScanCodesAndButtonsMapOntoTheKernelsCodes) {
  // The ends of each run of the table: a shifted entry shows there.
  const std::pair<int, UInt16> keys[] = {
      {0x04, KEY_A},        {0x1D, KEY_Z},        {0x1E, KEY_1},         {0x27, KEY_0},       {0x28, KEY_ENTER},
      {0x2C, KEY_SPACE},    {0x38, KEY_SLASH},    {0x3A, KEY_F1},        {0x45, KEY_F12},     {0x4F, KEY_RIGHT},
      {0x52, KEY_UP},       {0x58, KEY_KPENTER},  {0x62, KEY_KP0},       {0x67, KEY_KPEQUAL}, {0xE0, KEY_LEFTCTRL},
      {0xE1, KEY_LEFTSHIFT}, {0xE7, KEY_RIGHTMETA}, {0x03, 0},           {0x68, 0},           {0xE8, 0},
  };
  for (const auto& [usage, code] : keys) EXPECT_EQ(InputCodeOfHidUsage(usage), code) << "usage " << usage;
  EXPECT_EQ(InputCodeOfSdlButton(1), BTN_LEFT);
  EXPECT_EQ(InputCodeOfSdlButton(3), BTN_RIGHT);
  EXPECT_EQ(InputCodeOfSdlButton(4), 0);
}

// A reader over a pipe, written as the kernel writes a device.
class EvdevPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_test::UseRealClock();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    writeEnd = ends[1];
    reader = EvdevReader::Start({ends[0]}, &book);
    ASSERT_NE(reader, nullptr);
  }
  void TearDown() override {
    reader.reset();
    if (writeEnd >= 0) close(writeEnd);
  }

  static input_event Record(UInt16 type, UInt16 code, SInt32 value, UInt64 micros) {
    return EvdevRecord(type, code, value, micros);
  }
  void Write(const void* bytes, size_t size) { ASSERT_EQ(write(writeEnd, bytes, size), static_cast<ssize_t>(size)); }
  void Write(const input_event& e) { Write(&e, sizeof e); }

  bool AwaitArrivals(size_t count) {
    for (int i = 0; i < 400 && book.Size() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return book.Size() >= count;
  }

  ArrivalBook book;
  std::unique_ptr<EvdevReader> reader;
  int writeEnd = -1;
};

TEST_F(EvdevPipe, ChangesAreStampedWithTheKernelsTimeNotTheRead) {
  // Pressed 30 ms ago, released 10 ms ago, read only now (the counter
  // starts with the process).
  while (MicrosecondsNow() < 100'000) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const UInt64 now = MicrosecondsNow();
  const UInt64 pressed = now - 30'000, released = now - 10'000;
  Write(Record(EV_MSC, MSC_SCAN, 0x70004, pressed));
  Write(Record(EV_KEY, KEY_A, 1, pressed));
  Write(Record(EV_SYN, SYN_REPORT, 0, pressed));
  Write(Record(EV_KEY, KEY_A, 2, pressed + 5000));  // a repeat is no change
  Write(Record(EV_KEY, BTN_LEFT, 1, pressed + 7000));
  // A record split across two writes still reads whole.
  const input_event up = Record(EV_KEY, KEY_A, 0, released);
  Write(&up, 10);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Write(reinterpret_cast<const char*>(&up) + 10, sizeof up - 10);
  ASSERT_TRUE(AwaitArrivals(3));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(book.Size(), 3u) << "the scan code, the report and the repeat are no changes";

  // The origin is found to within microseconds; a millisecond allows for
  // a thread put off between its two clock readings.
  auto near = [](std::optional<UInt64> got, UInt64 want) { return got && *got + 1000 >= want && *got <= want + 1000; };
  EXPECT_TRUE(near(book.Take(ArrivalKind::kKeyDown, KEY_A, 0, MicrosecondsNow()), pressed));
  EXPECT_TRUE(near(book.Take(ArrivalKind::kButtonDown, BTN_LEFT, 0, MicrosecondsNow()), pressed + 7000));
  EXPECT_TRUE(near(book.Take(ArrivalKind::kKeyUp, KEY_A, 0, MicrosecondsNow()), released));
}

TEST_F(EvdevPipe, AStampNoKernelGivesIsTheReadsTime) {
  const UInt64 before = MicrosecondsNow();
  Write(Record(EV_KEY, KEY_B, 1, before + 60'000'000));  // a minute ahead
  input_event zero{};
  zero.type = EV_KEY;
  zero.code = KEY_C;
  zero.value = 1;
  Write(zero);  // before the counter began
  ASSERT_TRUE(AwaitArrivals(2));
  const UInt64 after = MicrosecondsNow();
  for (UInt16 code : {KEY_B, KEY_C}) {
    const std::optional<UInt64> at = book.Take(ArrivalKind::kKeyDown, code, 0, after);
    ASSERT_TRUE(at) << code;
    EXPECT_GE(*at, before) << code;
  }
}

TEST_F(EvdevPipe, TheReaderStopsWhileWaitingAndAfterItsStreamEnded) {
  // Waiting in poll with nothing to read: the destructor wakes it.
  const auto start = std::chrono::steady_clock::now();
  reader.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  reader = EvdevReader::Start({ends[0]}, &book);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->Open(), 1u);
  close(ends[1]);
  for (int i = 0; i < 400 && reader->Open() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(reader->Open(), 0u) << "the ended stream is dropped";
  reader.reset();
}

TEST(EvdevDevicesTest, AFolderWithoutReadableDevicesGivesNoReader) {
  ArrivalBook book;
  EXPECT_EQ(EvdevReader::OpenDevices(&book, "/nonexistent/input"), nullptr);
  std::string dir = (std::filesystem::temp_directory_path() / "evdevXXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string plain = std::string(dir) + "/event0";
  FILE* f = std::fopen(plain.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(EvdevReader::OpenDevices(&book, dir), nullptr) << "a plain file is no device";
  unlink(plain.c_str());
  rmdir(dir.c_str());
}

}  // namespace
