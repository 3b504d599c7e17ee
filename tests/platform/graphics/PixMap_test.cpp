// Pixel layouts at each depth, row bytes, colour tables and off-screen worlds.
#include <gtest/gtest.h>

#include <vector>

#include "GraphicsTestSupport.h"
#include "platform/graphics/pixels/AnimatedPixels.h"
#include "platform/graphics/pictures/Picture.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/memory/Memory.h"

namespace {

// Paints a few pixels through the current port and compares the exact bytes left in memory, then
// puts colour tables and off-screen worlds through bad sizes, failed allocations and drawing that
// stops half-way. A ScopedWorld makes its world current, so it must exist before PaintPixel or
// RGBForeColor is called; results are read back through Row or GetPixelValue. Row steps by
// RowBytesOf because the raw rowBytes field also carries flag bits. The allocation-failure
// counter, the memory error and the new-world hook are shared state, so a test that sets one
// resets it before it goes on.
const uint8_t* Row(PixMapHandle pm, int v) {
  return reinterpret_cast<const uint8_t*>((**pm).baseAddr) + v * RowBytesOf((**pm).rowBytes);
}

// A Rect lists top, left, bottom, right and leaves out its bottom and right edges, so one pixel is
// a box from (v, h) to (v + 1, h + 1).
void PaintPixel(int16_t h, int16_t v) {
  Rect r{v, h, static_cast<int16_t>(v + 1), static_cast<int16_t>(h + 1)};
  PaintRect(&r);
}

TEST(PixelLayout, OneBitRowsAreMostSignificantBitFirst) {
  ScopedWorld w(1, 20, 2);
  ASSERT_EQ(w.err, noErr);
  PaintPixel(0, 0);
  // Column 9 falls in byte 1 at bit 9 - 8 = 1 from the left, and 0x80 >> 1 is 0x40. Column 15 is
  // the last bit of that byte, 0x01.
  PaintPixel(9, 0);
  PaintPixel(15, 1);
  EXPECT_EQ(Row(w.pm(), 0)[0], 0x80);
  EXPECT_EQ(Row(w.pm(), 0)[1], 0x40);
  EXPECT_EQ(Row(w.pm(), 1)[0], 0x00);
  EXPECT_EQ(Row(w.pm(), 1)[1], 0x01);
}

TEST(PixelLayout, DirectPixelsAreBigEndian) {
  // Each channel has different high and low bytes, so the test sees that a 32-bit pixel keeps the
  // high ones: 0x1234 becomes 0x12.
  const RGBColor colour{0x1234, 0x5678, 0x9ABC};
  {
    ScopedWorld w(32, 4, 1);
    RGBForeColor(&colour);
    PaintPixel(1, 0);
    // Pixel 1 starts 4 bytes in. The first byte of a pixel is unused and stays 0, followed by red,
    // green and blue.
    const uint8_t* p = Row(w.pm(), 0) + 4;
    EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{0x00, 0x12, 0x56, 0x9A}));
    EXPECT_EQ(GetPixelValue(w.pm(), 0, 0), 0x00FFFFFFu) << "a new world is white";
  }
  {
    ScopedWorld w(16, 4, 1);
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    PaintPixel(2, 0);
    // Pixel 2 at two bytes each also starts 4 bytes in. Channels have five bits, so full red is 31
    // << 10 = 0x7C00, stored high byte first; white is 0x7FFF with the top bit clear.
    const uint8_t* p = Row(w.pm(), 0) + 4;
    EXPECT_EQ(p[0], 0x7C);
    EXPECT_EQ(p[1], 0x00);
    EXPECT_EQ(GetPixelValue(w.pm(), 0, 0), 0x7FFFu);
  }
}

TEST(PixelLayout, IndexedDepthsPackPixelsFromTheLeft) {
  struct Case {
    int16_t depth;
    uint8_t firstByte;  // pixel 0 black, pixel 1 white
  };
  // Black is the last index, all ones, and white is index 0. At depth 2 the first byte is
  // therefore 11 00 00 00 in binary, or 0xC0, with pixel 0 in the high bits.
  for (Case c : {Case{2, 0xC0}, Case{4, 0xF0}, Case{8, 0xFF}}) {
    ScopedWorld w(c.depth, 8, 1);
    PaintPixel(0, 0);
    EXPECT_EQ(Row(w.pm(), 0)[0], c.firstByte) << "depth " << c.depth;
  }
}

// The caller's buffer with its own row bytes: one byte more than the pixels
// need, raised to a multiple of 4.
TEST(PixelLayout, DrawingFollowsTheCallersRowBytes) {
  ScopedWorld w(8, 4, 4);
  const int16_t width = 10, height = 3, rowBytes = 12;
  std::vector<uint8_t> pixels(rowBytes * height, 0);
  PixMapHandle pm = NewPixMap();
  ASSERT_NE(pm, nullptr);
  ASSERT_EQ(SetPixMapDepth(pm, 8), noErr);
  (**pm).baseAddr = reinterpret_cast<Ptr>(pixels.data());
  (**pm).rowBytes = static_cast<int16_t>(rowBytes | 0x8000);
  (**pm).bounds = Rect{0, 0, height, width};
  // The world's own pixel map is remembered so that it can go back into the port before the
  // ScopedWorld ends; the test's map is disposed separately.
  PixMapHandle own = GetGWorldPixMap(w.world);
  SetPortPix(pm);
  // The world is only 4 by 4, so portRect and visRgn must grow with the new map; otherwise column
  // 9 would be clipped away.
  w.world->portRect = (**pm).bounds;
  RectRgn(w.world->visRgn, &w.world->portRect);
  // Column 9 is the last inside the bounds. Bytes 10 and 11 of each row are padding, and the loop
  // below expects them to stay 0.
  Rect column{0, 9, 3, 10};
  PaintRect(&column);
  SetPortPix(own);
  for (int v = 0; v < height; ++v) {
    for (int b = 0; b < rowBytes; ++b)
      EXPECT_EQ(pixels[v * rowBytes + b], b == 9 ? 0xFF : 0x00) << "row " << v << " byte " << b;
  }
  (**pm).baseAddr = nullptr;
  // The pixels belong to the vector, so the map has let go of their address before it is disposed.
  DisposePixMap(pm);
}

TEST(PixelLayout, OneBitBitMapOfTheCaller) {
  GrafPort port;
  OpenPort(&port);
  uint8_t bits[3 * 4] = {};
  BitMap bm{reinterpret_cast<Ptr>(bits), 4, Rect{0, 0, 3, 10}};
  SetPortBits(&bm);
  port.portRect = bm.bounds;
  RectRgn(port.visRgn, &port.portRect);
  // Row 1, columns 2 to 9. Row 1 starts at byte 4: columns 2 to 7 fill its low six bits (0x3F),
  // and columns 8 and 9 the top two bits of byte 5 (0xC0).
  Rect r{1, 2, 2, 10};
  PaintRect(&r);
  EXPECT_EQ(bits[4], 0x3F);
  EXPECT_EQ(bits[5], 0xC0);
  EXPECT_EQ(bits[6], 0x00) << "the padding past the bounds is left alone";
  EXPECT_EQ(bits[0] | bits[8], 0);
  ClosePort(&port);
}

TEST(ColourTables, StandardTablesHaveTheirSizesAndEnds) {
  for (int16_t id : {1, 2, 4, 8}) {
    CTabHandle t = GetCTable(id);
    ASSERT_NE(t, nullptr);
    // ctSize holds the last index, not the count: 255 for the 256 entries of the 8-bit table.
    EXPECT_EQ((**t).ctSize + 1, 1 << id);
    EXPECT_EQ((**t).ctSeed, id);
    EXPECT_EQ((**t).ctTable[0].rgb, (RGBColor{0xFFFF, 0xFFFF, 0xFFFF})) << "index 0 is white";
    EXPECT_EQ((**t).ctTable[(**t).ctSize].rgb, (RGBColor{0, 0, 0})) << "the last is black";
    DisposeCTable(t);
  }
  EXPECT_EQ(GetCTable(3), nullptr);
  // Each call gives a new seed, well above the 1, 2, 4 and 8 of the standard tables, so a caller's
  // own table is not taken for one of them.
  int32_t a = GetCTSeed(), b = GetCTSeed();
  EXPECT_NE(a, b);
  EXPECT_GT(a, 1023);
}

TEST(ColourTables, EightBitTableIsTheCubeThenRamps) {
  CTabHandle t = GetCTable(8);
  ASSERT_NE(t, nullptr);
  const ColorSpec* e = (**t).ctTable;
  // In the cube blue changes fastest, then green, then red, in steps of 0x3333 down from white.
  // With levels 0 to 5 the index is (5 - r) * 36 + (5 - g) * 6 + (5 - b): pure red gives 0 + 30 +
  // 5 = 35, and the darkest blue 180 + 30 + 4 = 214.
  EXPECT_EQ(e[1].rgb, (RGBColor{0xFFFF, 0xFFFF, 0xCCCC}));
  EXPECT_EQ(e[35].rgb, (RGBColor{0xFFFF, 0, 0}));
  EXPECT_EQ(e[214].rgb, (RGBColor{0, 0, 0x3333}));
  // The ramps begin right after the cube with the brightest red and end at 254 with the darkest
  // grey, which leaves 255 for black.
  EXPECT_EQ(e[215].rgb, (RGBColor{0xEEEE, 0, 0}));
  EXPECT_EQ(e[254].rgb, (RGBColor{0x1111, 0x1111, 0x1111}));
  DisposeCTable(t);
}

TEST(ColourTables, LookupsStayInsideTheTablesBlock) {
  const RGBColor red{0xFFFF, 0, 0};
  struct Case {
    const char* what;
    int16_t ctSize;   // what the table claims
    int16_t flags;
    uint32_t value;
    RGBColor expected;
    int32_t entries;
  } cases[] = {
      // A block of the standard 2-bit table (4 entries: white, two greys, black).
      {"honest", 3, 0, 3, RGBColor{0, 0, 0}, 4},
      {"count beyond the block", 255, 0, 200, RGBColor{}, 4},
      {"count beyond the block, device", 255, kDeviceColorTableFlag, 200, RGBColor{}, 4},
      // Entry 0 is made red: an empty table must not hand it out.
      {"empty", -1, 0, 0, RGBColor{}, 0},
      {"empty, device", -1, kDeviceColorTableFlag, 0, RGBColor{}, 0},
      {"empty, a value past its block", -1, kDeviceColorTableFlag, 5, RGBColor{}, 0},
      {"negative", -30000, 0, 1, RGBColor{}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTabHandle t = GetCTable(2);
    ASSERT_NE(t, nullptr);
    (**t).ctTable[0].rgb = red;
    (**t).ctSize = c.ctSize;
    (**t).ctFlags = c.flags;
    // The count is ctSize + 1 held between 0 and what the block can hold: a claim of 256 comes
    // down to 4, and -1 or -30000 gives 0.
    EXPECT_EQ(ColorTableEntries(t), c.entries);
    PixelTarget target;
    target.depth = 8;
    target.table = t;
    EXPECT_EQ(PixelValueToRGB(target, c.value), c.expected);
    // Black is entry 3 of the four. With no entries the search answers 0, so a result of 0 does
    // not prove that entry 0 exists.
    EXPECT_EQ(NearestColorIndex(t, RGBColor{0, 0, 0}), c.entries == 4 ? 3 : 0) << "black, or nothing to pick";
    DisposeCTable(t);
  }
  EXPECT_EQ(ColorTableEntries(nullptr), 0);
  // The block's size is asked without changing the caller's memory error.
  CTabHandle t = GetCTable(1);
  // An error is planted beforehand so that a size query that reset or replaced it would show.
  LMSetMemErr(memFullErr);
  EXPECT_EQ(ColorTableEntries(t), 2);
  EXPECT_EQ(LMGetMemErr(), memFullErr);
  LMSetMemErr(noErr);
  DisposeCTable(t);
}

TEST(OffscreenWorld, BadArgumentsAreRefused) {
  InitGraf(&qd.thePort);
  // The pointer starts out non-null, so the null check after the first refusal proves that
  // NewGWorld cleared it.
  GWorldPtr w = reinterpret_cast<GWorldPtr>(1);
  // At 32 bits, 5000 pixels need 20000 bytes a row, more than the 0x3FFF that fits under the two
  // flag bits of rowBytes.
  Rect empty{0, 0, 0, 10}, ok{0, 0, 10, 10}, tooWide{0, 0, 1, 5000};
  EXPECT_EQ(NewGWorld(&w, 8, &empty, nullptr, nullptr, 0), paramErr);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(NewGWorld(&w, 3, &ok, nullptr, nullptr, 0), paramErr);
  EXPECT_EQ(NewGWorld(&w, 32, &tooWide, nullptr, nullptr, 0), paramErr);
}

// Every allocation of a world in turn fails: each time -108, no world, no
// leak and the current port untouched.
TEST(OffscreenWorld, EachFailedAllocationReportsMemFull) {
  InitGraf(&qd.thePort);
  CGrafPtr port;
  GDHandle device;
  GetGWorld(&port, &device);
  Rect r{0, 0, 16, 16};
  // Round n makes the n-th allocation fail. Once n is larger than the number of allocations a
  // world needs, the call succeeds and the loop ends through the break.
  for (int n = 1;; ++n) {
    long before = memory_test::LiveBlocks();
    GWorldPtr w = nullptr;
    memory_test::FailNthAllocation(n);
    QDErr err = NewGWorld(&w, 8, &r, nullptr, nullptr, 0);
    // Switched off straight away, so that later allocations in the round do not fail.
    memory_test::FailNthAllocation(0);
    if (err == noErr) {
      ASSERT_NE(w, nullptr);
      DisposeGWorld(w);
      EXPECT_EQ(memory_test::LiveBlocks(), before);
      EXPECT_GT(n, 3) << "a world takes several blocks";
      break;
    }
    EXPECT_EQ(err, memFullErr) << "failure " << n;
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(memory_test::LiveBlocks(), before) << "failure " << n;
    CGrafPtr nowPort;
    GDHandle nowDevice;
    GetGWorld(&nowPort, &nowDevice);
    EXPECT_EQ(nowPort, port);
    EXPECT_EQ(nowDevice, device);
    // Stops the loop should NewGWorld go on failing whatever n is.
    ASSERT_LT(n, 100);
  }
}

TEST(OffscreenWorld, SetGWorldBringsTheWorldsDevice) {
  ScopedWorld w(4, 8, 8);
  CGrafPtr port;
  GDHandle gd;
  GetGWorld(&port, &gd);
  EXPECT_EQ(port, w.world);
  EXPECT_EQ(gd, GetGWorldDevice(w.world));
  EXPECT_EQ(GetDeviceDepth(gd), 4);
  // The colour is matched in the table of the current device, so index 6 shows that the 4-bit
  // world's device came along with its port.
  const RGBColor blue{0, 0, 0xD400};
  EXPECT_EQ(Color2Index(&blue), 6) << "colours map through the world's table";
  EXPECT_TRUE(LockPixels(w.pm()));
  EXPECT_TRUE(IsColorPort(w.world));
  // In a colour port this field has its two top bits set, which is how it is told from an
  // old-style port holding real row bytes there.
  EXPECT_EQ(w.world->portBits.rowBytes & 0xC000, 0xC000);
}

// What a cancel does to a draw: an exception out of the port's drawing.
struct DrawingStopped {};

TEST(OffscreenWorld, APixelsLockPutsBackTheStateItFoundOnReturnAndOnUnwinding) {
  ScopedWorld w(8, 8, 8);
  // Both starting states matter: a lock that simply unlocked at its end would pass from the
  // unlocked state and fail from the locked one.
  for (const GWorldFlags state : {GWorldFlags{0}, GWorldFlags{pixelsLocked}})
    for (const bool unwind : {false, true}) {
      SCOPED_TRACE(testing::Message() << (state ? "locked" : "unlocked") << (unwind ? ", unwound" : ", returned"));
      SetPixelsState(w.pm(), state);
      try {
        PixelsLock locked(w.pm());
        EXPECT_EQ(GetPixelsState(w.pm()) & pixelsLocked, GWorldFlags{pixelsLocked});
        // Leaving the try block by the throw destroys the PixelsLock before the handler runs, so
        // the state checked below is the one its destructor left.
        if (unwind) throw DrawingStopped{};
      } catch (const DrawingStopped&) {
      }
      EXPECT_EQ(GetPixelsState(w.pm()) & pixelsLocked, state);
    }
}

// A picture drawn through a colour hook is first drawn into worlds of its
// own: one whose drawing stops half-way goes all the same, and the
// caller's port is current again.
TEST(OffscreenWorld, AColourHookPictureStoppedInTheMiddleKeepsNoWorld) {
  ScopedWorld w(32, 8, 8);
  // A version 1 picture of an 8 by 8 frame with nothing but its end.
  const uint8_t bytes[] = {0x00, 0x0D, 0, 0, 0, 0, 0, 8, 0, 8, 0x11, 0x01, 0xFF};
  OSErr err = noErr;
  PicHandle pic = NewPictureFromData(bytes, sizeof bytes, &err);
  ASSERT_NE(pic, nullptr) << err;
  // Static so that the hook below, a lambda without captures, can name it, and so that it outlives
  // any port that still points to it.
  static QDProcs stopping;
  SetStdProcs(&stopping);
  stopping.rectProc = [](GrafVerb, const Rect*) { throw DrawingStopped{}; };
  // Counted after the test's own world exists, so any rise is a world the stopped picture left
  // behind.
  const size_t worlds = gworld_test::LiveGWorlds();
  gworld_test::SetNewGWorldHook([](GWorldPtr world) { world->grafProcs = &stopping; });
  const Rect dst{0, 0, 8, 8};
  // The hook changes no colour; passing one is enough to send the picture through worlds of its
  // own.
  const PictColorHook anyColour = [](RGBColor*, SInt32*) -> Boolean { return false; };
  EXPECT_THROW(DrawPictureWithColorHook(pic, &dst, anyColour), DrawingStopped);
  // Removed before anything else makes a world, which would otherwise get the throwing procs too.
  gworld_test::SetNewGWorldHook(nullptr);
  EXPECT_EQ(gworld_test::LiveGWorlds(), worlds);
  EXPECT_EQ(qd.thePort, w.world);
  KillPicture(pic);
}

TEST(OffscreenWorld, UpdateKeepsThePictureWhenClipping) {
  ScopedWorld w(8, 8, 8);
  Rect dot{2, 3, 3, 4};
  PaintRect(&dot);
  Rect bigger{0, 0, 10, 12};
  // UpdateGWorld takes the pointer by address and may replace the world, so the result is handed
  // back to the ScopedWorld, which must end up with the live one.
  GWorldPtr world = w.world;
  EXPECT_NE(UpdateGWorld(&world, 32, &bigger, nullptr, nullptr, clipPix) & clipPix, 0u);
  w.world = world;
  EXPECT_EQ(qd.thePort, world);
  EXPECT_EQ((**GetGWorldPixMap(world)).pixelSize, 32);
  // The dot at column 3, row 2 is still black after going from 8 to 32 bits, where black is 0 and
  // no longer an index. Column 11, row 9 lies outside the old 8 by 8 area and comes out white.
  EXPECT_EQ(GetPixelValue(GetGWorldPixMap(world), 3, 2), 0u);
  EXPECT_EQ(GetPixelValue(GetGWorldPixMap(world), 4, 2), 0x00FFFFFFu);
  EXPECT_EQ(GetPixelValue(GetGWorldPixMap(world), 11, 9), 0x00FFFFFFu);
}

}  // namespace
