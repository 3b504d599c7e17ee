// Degrading and flipping images: which fields change, how many random
// numbers a degradation draws, the widening and mirroring of one-bit maps,
// pixel maps of 4 and 8 bits, the refusal of deep maps, and rows wider
// than the old row-byte fields.
#include "stimuli/screen/drawing/ImageEffects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ScreenTestSupport.h"
#include "foundations/system/ExpRandom.h"

namespace {

class ImageEffects : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (!globalRandom) {
      globalRandom = ExpNewRandom(1234);
      ownRandom = true;
    }
  }
  void TearDown() override {
    if (ownRandom) {
      Free(reinterpret_cast<Ptr>(globalRandom));
      globalRandom = nullptr;
    }
    ScreenTest::TearDown();
  }

  // The generator's state, to compare positions.
  static std::vector<SInt32> State(const ExpRandomRec* rec) {
    std::vector<SInt32> s(rec->r, rec->r + 55);
    s.push_back(static_cast<SInt32>(rec->next - rec->r));
    s.push_back(static_cast<SInt32>(rec->nextp - rec->r));
    return s;
  }
  // The state `draws` numbers after the present one.
  static std::vector<SInt32> StateAfter(int draws) {
    ExpRandomRec copy = *globalRandom;
    copy.next = copy.r + (globalRandom->next - globalRandom->r);
    copy.nextp = copy.r + (globalRandom->nextp - globalRandom->r);
    copy.top = copy.r + 55;
    for (int i = 0; i < draws; ++i) ExpRandomNumber(&copy);
    return State(&copy);
  }

  // A pixel map over `bytes`, rows of `rowBytes`.
  static PixMapHandle Map(std::vector<UInt8>& bytes, SInt16 depth, SInt16 width, SInt16 rows, SInt32 rowBytes) {
    PixMapHandle pm = NewPixMap();
    SetPixMapDepth(pm, depth);
    (**pm).bounds = Rect{0, 0, rows, width};
    SetPixMapRowBytes(pm, rowBytes);
    (**pm).baseAddr = reinterpret_cast<Ptr>(bytes.data());
    return pm;
  }
  static void Dispose(PixMapHandle pm) {
    (**pm).baseAddr = nullptr;
    DisposePixMap(pm);
  }

  bool ownRandom = false;
};

// Two rows of four 32-bit pixels: three foreground pixels, five background.
std::vector<UInt8> DeepImage() {
  std::vector<UInt8> px(32, 0);
  for (int at : {0, 3, 6}) px[static_cast<size_t>(at) * 4 + 3] = 0x7F;
  return px;
}

TEST_F(ImageEffects, DegradingADeepImageDrawsOnceForEveryFieldItVisits) {
  struct Case {
    const char* name;
    float fore, back;
    int draws;
    std::vector<UInt8> expected;
  };
  std::vector<UInt8> cleared(32, 0);
  const Case cases[] = {
      {"nothing", 0.0f, 0.0f, 0, DeepImage()},
      {"every foreground field cleared", 1.0f, 0.0f, 3, cleared},
      {"never, yet drawn for every field", -1.0f, -1.0f, 8, DeepImage()},
  };
  const Rect rows{0, 0, 2, 4};
  for (const Case& c : cases) {
    std::vector<UInt8> px = DeepImage();
    const std::vector<SInt32> expected = StateAfter(c.draws);
    DegradeBits(c.fore, c.back, reinterpret_cast<Ptr>(px.data()), 16, &rows, 32);
    EXPECT_EQ(px, c.expected) << c.name;
    EXPECT_EQ(State(globalRandom), expected) << c.name;
  }
}

TEST_F(ImageEffects, DegradingFillsBackgroundFieldsWithAllOnes) {
  std::vector<UInt8> bits = {0x80, 0x00, 0x00, 0x00};
  const Rect one{0, 0, 1, 32};
  DegradeBits(0.0f, 1.0f, reinterpret_cast<Ptr>(bits.data()), 4, &one, 1);
  EXPECT_EQ(bits, (std::vector<UInt8>{0xFF, 0xFF, 0xFF, 0xFF}));

  std::vector<UInt8> nibbles = {0x30, 0x00};  // rows need only be even
  const Rect row{0, 0, 1, 4};
  const std::vector<SInt32> expected = StateAfter(4);
  DegradeBits(0.0f, 1.0f, reinterpret_cast<Ptr>(nibbles.data()), 2, &row, 4);
  EXPECT_EQ(nibbles, (std::vector<UInt8>{0x3F, 0xFF}));
  EXPECT_EQ(State(globalRandom), expected);
}

TEST_F(ImageEffects, DeepRowsThatAreNotWholeWordsKeepTheirPixelsApart) {
  // Three 32-bit pixels and two bytes of padding a row, as stimulus buffers are made.
  const SInt32 rowBytes = OffscrRowBytes(32, 3);
  ASSERT_EQ(rowBytes % 4, 2);
  std::vector<UInt8> px(static_cast<size_t>(rowBytes) * 2, 0x11);
  for (int row = 0; row < 2; ++row) px[static_cast<size_t>(row * rowBytes + 12)] = px[row * rowBytes + 13] = 0;
  const Rect rows{0, 0, 2, 3};
  const std::vector<SInt32> expected = StateAfter(6);
  DegradeBits(1.0f, 0.0f, reinterpret_cast<Ptr>(px.data()), rowBytes, &rows, 32);
  EXPECT_EQ(px, std::vector<UInt8>(px.size(), 0));
  EXPECT_EQ(State(globalRandom), expected) << "one draw per pixel, none for padding";
}

TEST_F(ImageEffects, RowsWiderThanTheOldRowByteFieldsAreWorkedWhole) {
  const SInt32 rowBytes = 4100 * 4;  // beyond the 14-bit field
  std::vector<UInt8> px(static_cast<size_t>(rowBytes), 0);
  px[static_cast<size_t>(rowBytes - 1)] = 0x55;
  const Rect row{0, 0, 1, 4100};
  DegradeBits(1.0f, 0.0f, reinterpret_cast<Ptr>(px.data()), rowBytes, &row, 32);
  EXPECT_EQ(px[static_cast<size_t>(rowBytes - 1)], 0) << "the last pixel of the row";

  // 9,000 row bytes fit 14 bits but not 13: both rows still change places.
  std::vector<UInt8> rows(18000, 0);
  rows[8999] = 1;
  rows[9000] = 2;
  PixMapHandle pm = Map(rows, 8, 9000, 2, 9000);
  FlipPix(pm, nullptr, FLIP_VERTICAL);
  EXPECT_EQ(rows[8999], 0);
  EXPECT_EQ(rows[17999], 1);
  EXPECT_EQ(rows[0], 2);
  Dispose(pm);
}

TEST_F(ImageEffects, AOneBitImageFlipsIntoWholeBytes) {
  // 13 pixels: the first set, and bits beyond the image that must go.
  OffscrBitMap bm;
  std::vector<UInt8> bits = {0x80, 0x0F, 0x00, 0x00};
  bm.baseAddr = reinterpret_cast<Ptr>(bits.data());
  bm.rowBytes = 2;
  bm.bounds = Rect{0, 0, 2, 13};
  FlipBits(&bm, FLIP_HORIZONTAL);
  EXPECT_EQ(bm.bounds.right, 16);
  EXPECT_EQ(bits[0], 0x10) << "the last image pixel, 3 pixels in";
  EXPECT_EQ(bits[1], 0x01) << "the first pixel at the right edge";
}

TEST_F(ImageEffects, BothDirectionsMakeAHalfTurn) {
  const int w = 13, n = 3, rowBytes = 2;
  std::vector<UInt8> bits = {0xB3, 0x5F, 0x40, 0x28, 0x07, 0xF8};
  // The image after the widening clears the pixels beyond 13.
  std::vector<UInt8> widened = bits;
  for (int row = 0; row < n; ++row) widened[static_cast<size_t>(row * rowBytes + 1)] &= 0xF8;
  auto pixel = [&](const std::vector<UInt8>& b, int h, int v) { return (b[v * rowBytes + h / 8] >> (7 - h % 8)) & 1; };
  OffscrBitMap bm;
  bm.baseAddr = reinterpret_cast<Ptr>(bits.data());
  bm.rowBytes = rowBytes;
  bm.bounds = Rect{0, 0, n, w};
  FlipBits(&bm, FLIP_HORIZONTAL + FLIP_VERTICAL);
  for (int v = 0; v < n; ++v)
    for (int h = 0; h < 16; ++h) EXPECT_EQ(pixel(bits, h, v), pixel(widened, 15 - h, n - 1 - v)) << h << "," << v;
}

TEST_F(ImageEffects, PixelMapsOfFourAndEightBits) {
  struct Case {
    SInt16 depth;
    std::vector<UInt8> before, after;
  };
  const Case cases[] = {
      {8, {0x12, 0x34, 0x56}, {0x56, 0x34, 0x12}},
      {4, {0x12, 0x34}, {0x43, 0x21}},
      {4, {0x12, 0x12}, {0x21, 0x21}},              // equal bytes still swap their pixels
      {4, {0x12, 0x34, 0x56}, {0x65, 0x43, 0x21}},  // and the middle byte too
      {2, {0x1B}, {0xE4}},
  };
  for (const Case& c : cases) {
    std::vector<UInt8> bytes = c.before;
    const SInt16 width = static_cast<SInt16>(bytes.size() * 8 / c.depth);
    PixMapHandle pm = Map(bytes, c.depth, width, 1, static_cast<SInt32>(bytes.size()));
    FlipPix(pm, nullptr, FLIP_HORIZONTAL);
    EXPECT_EQ(bytes, c.after) << c.depth;
    Dispose(pm);
  }
  // A 4-bit map of 3 pixels widens to 4, the pixel beyond cleared.
  std::vector<UInt8> odd = {0x12, 0x3F};
  PixMapHandle pm = Map(odd, 4, 3, 1, 2);
  FlipPix(pm, nullptr, FLIP_HORIZONTAL);
  EXPECT_EQ(odd, (std::vector<UInt8>{0x03, 0x21}));
  EXPECT_EQ((**pm).bounds.right, 4);
  Dispose(pm);
}

TEST_F(ImageEffects, DeepPixelMapsAreNotFlipped) {
  std::vector<UInt8> bytes = {0x12, 0x34, 0x56, 0x78};
  PixMapHandle pm = Map(bytes, 16, 2, 1, 4);
  FlipPix(pm, nullptr, FLIP_HORIZONTAL);
  EXPECT_EQ(bytes, (std::vector<UInt8>{0x12, 0x34, 0x56, 0x78}));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Image flipping is only available for images with a depth of 8 bits or smaller.");
  EXPECT_EQ(messages.last().icon, 2);

  // The same through a buffer that holds the map.
  OffscrBitMap bm;
  bm.kind = OffscrKind::kPixMap;
  bm.baseAddr = reinterpret_cast<Ptr>(pm);
  bm.rowBytes = 4;
  bm.bounds = (**pm).bounds;
  FlipBits(&bm, FLIP_VERTICAL);
  EXPECT_EQ(messages.count(), 2u);
  Dispose(pm);
}

TEST_F(ImageEffects, GroupsWithinAByte) {
  struct Case {
    UInt8 byte;
    SInt16 group;
    UInt8 flipped;
  };
  for (const Case& c : {Case{0x80, 1, 0x01}, Case{0xC9, 2, 0x63}, Case{0x12, 4, 0x21}, Case{0x12, 8, 0x12}})
    EXPECT_EQ(flipByteBits(c.byte, c.group), c.flipped) << int(c.byte) << "/" << c.group;
}

}  // namespace
