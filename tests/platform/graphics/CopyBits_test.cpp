// Copies between depths, transfer modes, scaling, masks and clipping.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GraphicsTestSupport.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/TransferModes.h"

namespace {

// Copies pixels between small offscreen worlds and compares the results by colour, by ink mask or
// by raw bytes. World owns one of them and paints single pixels, and Copy sends one world's whole
// port rectangle to another's. A copy also depends on the current port, through its colours, its
// clip and its replaced bits procedure. Tests therefore either make a PlainPort current, to keep
// these out of the way, or make the destination current to see them work.
constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
// The order must match ColourCase::expected, which is indexed alongside this array.
const int16_t kDepths[] = {1, 2, 4, 8, 16, 32};

// A world that is not current; painting makes it current for the call only.
struct World {
  GWorldPtr world = nullptr;
  World(int16_t depth, int16_t width, int16_t height) {
    InitGraf(&qd.thePort);
    // A Rect lists top, left, bottom, right, so the height comes before the width.
    Rect r{0, 0, height, width};
    EXPECT_EQ(NewGWorld(&world, depth, &r, nullptr, nullptr, 0), noErr);
  }
  ~World() { DisposeGWorld(world); }
  const BitMap* bits() const { return &world->portBits; }
  PixMapHandle pm() const { return GetGWorldPixMap(world); }
  void Paint(int16_t h, int16_t v, const RGBColor& c) {
    CGrafPtr port;
    GDHandle gd;
    GetGWorld(&port, &gd);
    SetGWorld(world, nullptr);
    RGBForeColor(&c);
    // One pixel, with the vertical coordinate first. The casts are needed because v + 1 is an int
    // and would narrow within the braces.
    Rect r{v, h, static_cast<int16_t>(v + 1), static_cast<int16_t>(h + 1)};
    PaintRect(&r);
    // The colour belongs to this world's port. Left as it was, it would colourise later copies
    // made while that port is current.
    ForeColor(blackColor);
    SetGWorld(port, gd);
  }
  RGBColor At(int16_t h, int16_t v) const { return GetPixelRGB(pm(), h, v); }
  std::vector<uint8_t> Bytes() const {
    const uint8_t* p = reinterpret_cast<const uint8_t*>((**pm()).baseAddr);
    // The rowBytes field of a pixel map carries flag bits beside the length, so it cannot be used
    // as a stride directly.
    int32_t rb = RowBytesOf((**pm()).rowBytes);
    Rect b = (**pm()).bounds;
    return std::vector<uint8_t>(p, p + rb * (b.bottom - b.top));
  }
};

// Makes a port current with black on white, so copies are not colourised.
struct PlainPort {
  World w{32, 1, 1};
  PlainPort() { SetGWorld(w.world, nullptr); }
  // Runs before the member w is destroyed, so the world is no longer current when it is disposed
  // of.
  ~PlainPort() { SetGWorld(nullptr, GetMainDevice()); }
};

void Copy(const World& from, const World& to, int16_t mode, RgnHandle mask = nullptr) {
  Rect s = from.world->portRect, d = to.world->portRect;
  CopyBits(from.bits(), to.bits(), &s, &d, mode, mask);
}

TEST(CopyBitsDepths, BlackAndWhiteSurviveEveryPairOfDepths) {
  PlainPort plain;
  for (int16_t sd : kDepths) {
    for (int16_t dd : kDepths) {
      World src(sd, 2, 1), dst(dd, 2, 1);
      src.Paint(0, 0, kBlack);
      src.Paint(1, 0, kWhite);
      // Each destination pixel starts as the opposite of what it should become: pixel 0 is still
      // white and pixel 1 is now black. A copy that did nothing would fail on both.
      dst.Paint(1, 0, kBlack);
      Copy(src, dst, srcCopy);
      EXPECT_EQ(dst.At(0, 0), kBlack) << sd << " -> " << dd;
      EXPECT_EQ(dst.At(1, 0), kWhite) << sd << " -> " << dd;
    }
  }
}

struct ColourCase {
  int16_t srcDepth;
  RGBColor painted;  // as the source holds it
  RGBColor expected[6];  // at depths 1, 2, 4, 8, 16, 32
};

// Nearest entries of the standard tables; 16 bits keep the top five bits
// of each component and widen them again by repeating them.
const ColourCase kColourCases[] = {
    {32, {0xFFFF, 0, 0},
     {kBlack, {0x5555, 0x5555, 0x5555}, {0xDD6B, 0x08C2, 0x06A2}, {0xFFFF, 0, 0}, {0xFFFF, 0, 0}, {0xFFFF, 0, 0}}},
    {2, {0xAAAA, 0xAAAA, 0xAAAA},
     {kWhite, {0xAAAA, 0xAAAA, 0xAAAA}, {0xC000, 0xC000, 0xC000}, {0xAAAA, 0xAAAA, 0xAAAA},
      {0xAD6B, 0xAD6B, 0xAD6B}, {0xAAAA, 0xAAAA, 0xAAAA}}},
    {4, {0, 0, 0xD400},
     {kBlack, {0x5555, 0x5555, 0x5555}, {0, 0, 0xD400}, {0, 0, 0xCCCC}, {0, 0, 0xD6B5}, {0, 0, 0xD4D4}}},
    {8, {0x3333, 0x6666, 0x9999},
     {kBlack, {0x5555, 0x5555, 0x5555}, {0x8000, 0x8000, 0x8000}, {0x3333, 0x6666, 0x9999},
      {0x318C, 0x6318, 0x9CE7}, {0x3333, 0x6666, 0x9999}}},
    {16, {0xFFFF, 0, 0},
     {kBlack, {0x5555, 0x5555, 0x5555}, {0xDD6B, 0x08C2, 0x06A2}, {0xFFFF, 0, 0}, {0xFFFF, 0, 0}, {0xFFFF, 0, 0}}},
};

TEST(CopyBitsDepths, ColoursMapToTheNearestTheDestinationHolds) {
  PlainPort plain;
  for (const ColourCase& c : kColourCases) {
    World src(c.srcDepth, 1, 1);
    src.Paint(0, 0, c.painted);
    // The painted colours are ones the source depth holds exactly, so a difference found below
    // comes from the copy.
    ASSERT_EQ(src.At(0, 0), c.painted) << "source depth " << c.srcDepth;
    for (int k = 0; k < 6; ++k) {
      World dst(kDepths[k], 1, 1);
      Copy(src, dst, srcCopy);
      RGBColor got = dst.At(0, 0);
      // For 8 to 16 bits, 0x3333 has the top five bits 00110; repeated to fill 16 bits they give
      // 0x318C.
      EXPECT_EQ(got, c.expected[k]) << c.srcDepth << " -> " << kDepths[k] << ": got " << std::hex
                                    << got.red << " " << got.green << " " << got.blue;
    }
  }
}

TEST(CopyBitsModes, OneBitTruthTables) {
  PlainPort plain;
  struct Case {
    int16_t mode;
    const char* expected;  // for (src, dst) = (0,0) (0,1) (1,0) (1,1), '#' black
  };
  const Case cases[] = {
      {srcCopy, "..##"},    {srcOr, ".###"},    {srcXor, ".##."},    {srcBic, ".#.."},
      {notSrcCopy, "##.."}, {notSrcOr, "##.#"}, {notSrcXor, "#..#"}, {notSrcBic, "...#"},
  };
  for (int16_t dd : {int16_t{1}, int16_t{8}, int16_t{32}}) {
    for (const Case& c : cases) {
      World src(1, 4, 1), dst(dd, 4, 1);
      // The source becomes black at 2 and 3 and the destination at 1 and 3, so the four pixels
      // hold each pairing once. With srcBic the source erases pixel 3 and only pixel 1 stays
      // black, ".#..".
      src.Paint(2, 0, kBlack);
      src.Paint(3, 0, kBlack);
      dst.Paint(1, 0, kBlack);
      dst.Paint(3, 0, kBlack);
      Copy(src, dst, c.mode);
      Rect row{0, 0, 1, 4};
      EXPECT_EQ(InkMask(dst.bits(), row), c.expected) << "mode " << c.mode << " depth " << dd;
    }
  }
}

TEST(CopyBitsModes, XorTwiceRestoresTheDestination) {
  PlainPort plain;
  const RGBColor colours[] = {kBlack, kWhite, {0xFFFF, 0, 0}, {0, 0x8000, 0x11B0}, {0x4444, 0x4444, 0x4444}};
  for (int16_t sd : kDepths) {
    for (int16_t dd : kDepths) {
      World src(sd, 5, 5), dst(dd, 5, 5);
      for (int16_t y = 0; y < 5; ++y)
        for (int16_t x = 0; x < 5; ++x) {
          src.Paint(x, y, colours[(x + 2 * y) % 5]);
          dst.Paint(x, y, colours[(3 * x + y) % 5]);
        }
      // Raw bytes are compared and not colours, so a change in a row's padding would be noticed
      // too.
      std::vector<uint8_t> before = dst.Bytes();
      Copy(src, dst, srcXor);
      // Guards against a mode that does nothing, which would pass the second check easily.
      EXPECT_NE(dst.Bytes(), before) << sd << " -> " << dd;
      Copy(src, dst, srcXor);
      EXPECT_EQ(dst.Bytes(), before) << sd << " -> " << dd;
    }
  }
}

TEST(CopyBitsModes, ArithmeticModesOnDirectPixels) {
  World src(32, 1, 1), dst(32, 1, 1);
  SetGWorld(dst.world, nullptr);
  struct Case {
    int16_t mode;
    uint32_t expected;
  };
  // The source bytes are 40 80 C0 and the destination's C0 C0 20. Blending by halves gives 80 A0
  // 70. Adding gives 100, 140 and E0, which wrap to 00 40 E0. The source taken from the
  // destination gives 80, 40 and -A0, which wraps to 60. The last two modes keep the larger and
  // the smaller of each pair.
  for (Case c : {Case{blend, 0x0080A070}, Case{addOver, 0x000040E0}, Case{subOver, 0x00804060},
                 Case{addMax, 0x00C0C0C0}, Case{adMin, 0x00408020}}) {
    src.Paint(0, 0, RGBColor{0x4040, 0x8080, 0xC0C0});
    // Painted again in each round, because the copy before has overwritten it.
    dst.Paint(0, 0, RGBColor{0xC0C0, 0xC0C0, 0x2020});
    const RGBColor half{0x8000, 0x8000, 0x8000};
    // Sets the blend weight in the current port, which is the destination's again once Paint has
    // returned.
    OpColor(&half);
    Copy(src, dst, c.mode);
    EXPECT_EQ(GetPixelValue(dst.pm(), 0, 0), c.expected) << "mode " << c.mode;
  }
  // Must come before the worlds go out of scope, since dst is still the current port.
  SetGWorld(nullptr, GetMainDevice());
}

TEST(CopyBitsModes, ColourisedByThePortsColours) {
  World src(1, 2, 1), dst(32, 2, 1);
  src.Paint(0, 0, kBlack);
  SetGWorld(dst.world, nullptr);
  const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
  RGBForeColor(&red);
  RGBBackColor(&blue);
  Copy(src, dst, srcCopy);
  EXPECT_EQ(dst.At(0, 0), red) << "black takes the foreground";
  EXPECT_EQ(dst.At(1, 0), blue) << "white takes the background";
  SetGWorld(nullptr, GetMainDevice());
}

TEST(CopyBitsGeometry, TwiceScaledCopyDoublesEveryPixel) {
  PlainPort plain;
  World src(32, 3, 2), dst(32, 6, 4);
  // Red tells the column and green the row, so all six pixels differ and a misplaced one shows.
  for (int16_t y = 0; y < 2; ++y)
    for (int16_t x = 0; x < 3; ++x)
      src.Paint(x, y, RGBColor{static_cast<uint16_t>(x * 0x4000), static_cast<uint16_t>(y * 0x8000), 0x1234});
  Copy(src, dst, srcCopy);
  // Halving the coordinates finds the source pixel: (5, 3) must equal (2, 1).
  for (int16_t y = 0; y < 4; ++y)
    for (int16_t x = 0; x < 6; ++x)
      EXPECT_EQ(GetPixelValue(dst.pm(), x, y), GetPixelValue(src.pm(), x / 2, y / 2)) << x << "," << y;
}

TEST(CopyBitsGeometry, MaskRegionBoundsEveryChangedPixel) {
  PlainPort plain;
  World src(8, 12, 12), dst(32, 12, 12);
  for (int16_t y = 0; y < 12; ++y)
    for (int16_t x = 0; x < 12; ++x) src.Paint(x, y, kBlack);
  ScopedRgn mask;
  Rect oval{2, 1, 10, 11};
  OvalRgn(mask, &oval);
  Copy(src, dst, srcCopy, mask);
  // Equality works both ways: no pixel outside the oval changed, and none inside was missed.
  EXPECT_EQ(InkMask(dst.bits(), Rect{0, 0, 12, 12}), RegionMask(mask, Rect{0, 0, 12, 12}));
}

TEST(CopyBitsGeometry, ThePortsClipAppliesOnlyToItsOwnBits) {
  World src(1, 8, 8), dst(1, 8, 8);
  for (int16_t y = 0; y < 8; ++y)
    for (int16_t x = 0; x < 8; ++x) src.Paint(x, y, kBlack);
  SetGWorld(dst.world, nullptr);
  // Rows 2 and 3, columns 2 to 5.
  Rect clip{2, 2, 4, 6};
  ClipRect(&clip);
  Copy(src, dst, srcCopy);
  EXPECT_EQ(InkMask(dst.bits(), Rect{0, 0, 8, 8}),
            Rows({"........", "........", "..####..", "..####..", "........", "........", "........",
                  "........"}));
  // Another port current: the same destination is no longer clipped.
  PlainPort other;
  // The clip is still set in dst's port, but that port is no longer current, so the whole source
  // arrives.
  Copy(src, dst, srcCopy);
  EXPECT_EQ(InkMask(dst.bits(), Rect{0, 0, 8, 8}), InkMask(src.bits(), Rect{0, 0, 8, 8}));
}

// Overlapping copies within one pixel map read every source pixel before
// it is overwritten, at whole-byte and packed depths alike.
TEST(CopyBitsGeometry, OverlappingCopyWithinOneMap) {
  PlainPort plain;
  for (int16_t depth : {int16_t{1}, int16_t{32}}) {
    World w(depth, 8, 8);
    for (int16_t k = 0; k < 4; ++k) w.Paint(k, k, kBlack);  // a diagonal
    Rect s{0, 0, 4, 4}, d{2, 1, 6, 5};  // one right, two down
    // Pixel (k, k) moves to column k + 1, row k + 2. The white around the diagonal is copied too,
    // so the old pixels (2, 2) and (3, 3) vanish, while (0, 0) and (1, 1) lie outside the target.
    // Copying from the top down in place would read row 2 after it had been overwritten.
    CopyBits(w.bits(), w.bits(), &s, &d, srcCopy, nullptr);
    EXPECT_EQ(InkMask(w.bits(), Rect{0, 0, 8, 8}),
              Rows({"#.......", ".#......", ".#......", "..#.....", "...#....", "....#...", "........",
                    "........"}))
        << depth;
  }
}

TEST(CopyBitsGeometry, SourceOutsideItsBoundsIsNotRead) {
  PlainPort plain;
  World src(8, 4, 4), dst(8, 8, 8);
  for (int16_t y = 0; y < 4; ++y)
    for (int16_t x = 0; x < 4; ++x) src.Paint(x, y, kBlack);
  // Both rectangles are 8 by 8, so nothing is scaled. Source columns and rows 0 to 3 land on 2 to
  // 5, and the rest of the destination keeps its white.
  Rect s{-2, -2, 6, 6}, d{0, 0, 8, 8};
  CopyBits(src.bits(), dst.bits(), &s, &d, srcCopy, nullptr);
  EXPECT_EQ(InkMask(dst.bits(), d),
            Rows({"........", "........", "..####..", "..####..", "..####..", "..####..", "........",
                  "........"}));
}

TEST(CopyBitsGeometry, ReplacedBitsProcedureSeesCopiesToThePort) {
  // Static because a lambda used as a plain function pointer cannot capture a local variable. It
  // is reset below so that a repeated run counts from zero.
  static int calls = 0;
  calls = 0;
  World src(1, 2, 2), dst(1, 2, 2);
  SetGWorld(dst.world, nullptr);
  QDProcs procs;
  // Fills in the standard procedures first, so only the replaced one differs.
  SetStdProcs(&procs);
  procs.bitsProc = [](const BitMap*, const Rect*, const Rect*, int16_t, RgnHandle) { ++calls; };
  dst.world->grafProcs = &procs;
  Copy(src, dst, srcCopy);
  // procs is destroyed before dst, so the port must let go of it before the world is disposed of.
  dst.world->grafProcs = nullptr;
  EXPECT_EQ(calls, 1);
  SetGWorld(nullptr, GetMainDevice());
}

TEST(CopyMaskCalls, OnlyMaskedPixelsChange) {
  PlainPort plain;
  World src(32, 4, 1), mask(1, 4, 1), dst(32, 4, 1);
  for (int16_t x = 0; x < 4; ++x) src.Paint(x, 0, RGBColor{0xFFFF, 0, 0});
  // Black in the mask lets the source through; pixels 0 and 3 stay white in the mask and keep the
  // destination's white.
  mask.Paint(1, 0, kBlack);
  mask.Paint(2, 0, kBlack);
  Rect r{0, 0, 1, 4};
  CopyMask(src.bits(), mask.bits(), dst.bits(), &r, &r, &r);
  EXPECT_EQ(dst.At(0, 0), kWhite);
  EXPECT_EQ(dst.At(1, 0), (RGBColor{0xFFFF, 0, 0}));
  EXPECT_EQ(dst.At(2, 0), (RGBColor{0xFFFF, 0, 0}));
  EXPECT_EQ(dst.At(3, 0), kWhite);
}

}  // namespace
