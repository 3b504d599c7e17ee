// Damaged and hostile pictures are refused with an error, drawn no
// further than their data, and never read past their end: every picture
// here sits in a handle of its exact size, so an over-read shows under
// the sanitizers.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "PictTestSupport.h"
#include "platform/graphics/pixels/TransferModes.h"

namespace {

std::vector<std::vector<uint8_t>> AllFixtures() {
  return {FixturePicture("v1_shapes.pict", false), FixturePicture("ppmtopict_10x4.pict", true),
          FixturePicture("imagemagick_5x3.pict", true)};
}

OSErr Draw(const std::vector<uint8_t>& data) {
  ScopedPicture pic(data);
  if (!pic.pic) return memFullErr;
  Rect dst{0, 0, 16, 32};
  DrawPicture(pic.pic, &dst);
  return PictureError();
}

TEST(PictureDamage, EveryTruncationIsRefused) {
  Canvas canvas(32, 16);
  for (const std::vector<uint8_t>& whole : AllFixtures()) {
    ASSERT_EQ(Draw(whole), noErr);
    for (size_t n = 0; n < whole.size(); ++n) {
      std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
      if (n == 0) cut.push_back(0);  // a handle needs a byte; one byte is still too short
      EXPECT_NE(Draw(cut), noErr) << "cut at " << n << " of " << whole.size();
    }
  }
}

struct Damage {
  const char* name;
  std::function<void(PictBuilder&)> ops;
  OSErr err;
};

// A direct pixel record of width x height at 32 bits, unpacked rows.
void DirectHeader(PictBuilder& p, int rowBytes, Rect bounds, int pixelSize = 32, int packType = 1,
                  int cmpCount = 3) {
  p.Op(0x9A).L(0xFF).W(0x8000 | rowBytes).R(bounds);
  p.W(0).W(packType).L(0).L(0x480000).L(0x480000);
  p.W(16).W(pixelSize).W(cmpCount).W(8).L(0).L(0).L(0);
  p.R(bounds).R(bounds).W(srcCopy);
}

TEST(PictureDamage, HostileRecordsAreRefused) {
  const std::vector<Damage> table = {
      {"odd region size", [](PictBuilder& p) { p.Op(0x01).W(11).R(Rect{0, 0, 4, 4}).B(0); },
       pictureDataErr},
      {"region smaller than its header", [](PictBuilder& p) { p.Op(0x01).W(4).R(Rect{}); },
       pictureDataErr},
      {"region left open",
       [](PictBuilder& p) {
         p.Op(0x81).W(18).R(Rect{0, 0, 4, 4}).W(0).W(0).W(4).W(0x7FFF);
       },
       pictureDataErr},
      {"region scan lines going up",
       [](PictBuilder& p) {
         p.Op(0x81).W(34).R(Rect{0, 0, 4, 4});
         p.W(3).W(0).W(4).W(0x7FFF).W(1).W(0).W(4).W(0x7FFF).W(0x7FFF);
       },
       pictureDataErr},
      {"polygon size between points",
       [](PictBuilder& p) { p.Op(0x70).W(13).R(Rect{}).Bytes({0, 0, 0}); }, pictureDataErr},
      {"polygon longer than the picture",
       [](PictBuilder& p) { p.Op(0x71).W(0xFFFE).R(Rect{0, 0, 4, 4}); }, pictureDataErr},
      {"row bytes too few for the width",
       [](PictBuilder& p) {
         DirectHeader(p, 8, Rect{0, 0, 1, 4});
         for (int k = 0; k < 8; ++k) p.B(0);
       },
       pictureDataErr},
      {"pixel size 3",
       [](PictBuilder& p) { DirectHeader(p, 16, Rect{0, 0, 1, 4}, 3); }, pictureDataErr},
      {"inverted bounds", [](PictBuilder& p) { DirectHeader(p, 16, Rect{0, 4, 1, 0}); },
       pictureDataErr},
      {"image larger than allowed",
       [](PictBuilder& p) { DirectHeader(p, 0x3FFC, Rect{0, 0, 32000, 4095}); }, memFullErr},
      {"packed row that overflows",
       [](PictBuilder& p) {
         DirectHeader(p, 16, Rect{0, 0, 1, 4}, 32, 4);
         p.B(2).B(0x81).B(0);  // a run of 128 into a row of 12
       },
       pictureDataErr},
      {"packed row that falls short",
       [](PictBuilder& p) {
         DirectHeader(p, 16, Rect{0, 0, 1, 4}, 32, 4);
         p.B(2).B(0xFE).B(0);  // 3 of 12 bytes
       },
       pictureDataErr},
      {"two component planes",
       [](PictBuilder& p) { DirectHeader(p, 16, Rect{0, 0, 1, 4}, 32, 4, 2); }, pictureDataErr},
      {"colour table of 300 entries",
       [](PictBuilder& p) {
         p.Op(0x98).W(0x8008).R(Rect{0, 0, 1, 8}).W(0).W(0).L(0).L(0x480000).L(0x480000);
         p.W(0).W(8).W(1).W(8).L(0).L(0).L(0);
         p.L(0).W(0).W(299);
       },
       pictureDataErr},
      {"long comment longer than the picture",
       [](PictBuilder& p) { p.Op(0xA1).W(1).W(0x7000).Bytes({1, 2, 3}); }, pictureDataErr},
      {"reserved opcode with a 4 GB length",
       [](PictBuilder& p) { p.Op(0x8100).L(0xFFFFFFF0u); }, pictureDataErr},
      {"font name longer than its record",
       [](PictBuilder& p) { p.Op(0x2C).W(4).W(3).B(9).Bytes({'G', 'e', 'n'}); }, pictureDataErr},
      {"unknown pattern type",
       [](PictBuilder& p) { p.Op(0x13).W(7).Bytes({0, 0, 0, 0, 0, 0, 0, 0}); }, pictureDataErr},
      {"text longer than the picture", [](PictBuilder& p) { p.Op(0x28).P(5, 5).B(200).B('x'); },
       pictureDataErr},
  };
  for (const Damage& d : table) {
    PictBuilder p(Rect{0, 0, 16, 32});
    p.Op(0x31).R(Rect{0, 0, 2, 2});
    d.ops(p);
    // A closing rect that must not be reached.
    p.Op(0x31).R(Rect{8, 8, 12, 12});
    std::vector<uint8_t> data = p.Finish();
    // The hostile lengths point past the end: cut the tail so they do.
    Canvas canvas(32, 16);
    EXPECT_EQ(Draw(data), d.err) << d.name;
    EXPECT_EQ(canvas.At(1, 1), (RGBColor{0, 0, 0})) << d.name << ": drawing before the damage stays";
    EXPECT_EQ(canvas.At(9, 9), (RGBColor{0xFFFF, 0xFFFF, 0xFFFF})) << d.name;
  }
}

TEST(PictureDamage, BadHeadersAreRefused) {
  Canvas canvas(32, 16);
  std::vector<uint8_t> good = FixturePicture("v1_shapes.pict", false);
  struct Case {
    const char* name;
    size_t at;
    uint8_t value;
  };
  for (const Case& c : {Case{"version byte", 11, 0x02}, Case{"version opcode", 10, 0x12},
                        Case{"frame without width", 9, 0x00}}) {
    std::vector<uint8_t> bad = good;
    bad[c.at] = c.value;
    EXPECT_EQ(Draw(bad), pictureDataErr) << c.name;
  }
  DrawPicture(nullptr, &canvas.bounds);
  EXPECT_EQ(PictureError(), nilHandleErr);
}

// Past the end of its file a client's reading procedure leaves zeros:
// no-ops without end. The renderer gives up instead of spinning.
void ZeroGetPic(void*, int16_t) {}

TEST(PictureDamage, StreamThatRunsDryIsRefused) {
  Canvas canvas(32, 16);
  std::vector<uint8_t> head(FixturePicture("v1_shapes.pict", false));
  head.resize(kPictHeaderSize);
  ScopedPicture pic(head);
  QDProcs procs;
  SetStdCProcs(&procs);
  procs.getPicProc = ZeroGetPic;
  canvas.world->grafProcs = &procs;
  Rect dst{0, 0, 16, 32};
  DrawPicture(pic.pic, &dst);
  canvas.world->grafProcs = nullptr;
  EXPECT_EQ(PictureError(), pictureDataErr);
}

// A client's reading procedure over picture data after its 10-byte
// header, zeros past its end, counting what it was asked for.
struct Served {
  std::vector<uint8_t> data;
  size_t pos = kPictHeaderSize;
  uint64_t asked = 0;
};
Served* g_served = nullptr;

void ServeGetPic(void* dataPtr, int16_t byteCount) {
  auto* out = static_cast<uint8_t*>(dataPtr);
  g_served->asked += static_cast<uint64_t>(byteCount);
  for (int16_t k = 0; k < byteCount; ++k)
    out[k] = g_served->pos < g_served->data.size() ? g_served->data[g_served->pos++] : 0;
}

// Draws `data` through ServeGetPic, only its header in the handle.
OSErr DrawStreamed(const std::vector<uint8_t>& data, Served* served) {
  Canvas canvas(32, 16);
  served->data = data;
  g_served = served;
  ScopedPicture head(std::vector<uint8_t>(data.begin(), data.begin() + kPictHeaderSize));
  QDProcs procs;
  SetStdCProcs(&procs);
  procs.getPicProc = ServeGetPic;
  canvas.world->grafProcs = &procs;
  Rect dst{0, 0, 16, 32};
  DrawPicture(head.pic, &dst);
  canvas.world->grafProcs = nullptr;
  g_served = nullptr;
  return PictureError();
}

TEST(PictureDamage, StreamedSkipsEndAtThePicturesOwnSize) {
  struct Case {
    const char* name;
    int version;
    std::function<void(PictBuilder&)> ops;
    OSErr err;
  };
  const std::vector<Case> table = {
      {"reserved opcode with a 4 GB length", 2, [](PictBuilder& p) { p.Op(0x8100).L(0xFFFFFFFFu); },
       pictureDataErr},
      {"reserved short opcode with a 4 GB length", 2, [](PictBuilder& p) { p.Op(0xD0).L(0xFFFFFFF0u); },
       pictureDataErr},
      {"reserved opcode with 200 KB", 2, [](PictBuilder& p) { p.Op(0x8100).L(200000); }, pictureDataErr},
      // A version 1 picture's size word is its exact size.
      {"version 1 comment past the end", 1, [](PictBuilder& p) { p.B(0xA1).W(1).W(1000); }, pictureDataErr},
      {"version 1 comment inside", 1, [](PictBuilder& p) { p.B(0xA1).W(1).W(3).Bytes({1, 2, 3}); }, noErr},
      {"version 2 comment inside", 2, [](PictBuilder& p) { p.Op(0xA1).W(1).W(3).Bytes({1, 2, 3}); }, noErr},
      // Over 64 KB the size word holds only the low 16 bits of the size.
      // Reserved opcodes are skipped with their 16- and 32-bit lengths.
      {"version 2 of 120 KB",
       2,
       [](PictBuilder& p) {
         for (int k = 0; k < 4; ++k) {
           if (k % 2) p.Op(0xA2).W(30000);
           else p.Op(0x8100).L(30000);
           p.b.resize(p.b.size() + 30000, 0x5A);
         }
       },
       noErr},
  };
  for (const Case& c : table) {
    PictBuilder p(Rect{0, 0, 16, 32}, c.version);
    c.ops(p);
    const std::vector<uint8_t> data = p.Finish();
    Served served;
    EXPECT_EQ(DrawStreamed(data, &served), c.err) << c.name;
    if (c.err == noErr) {
      EXPECT_EQ(served.pos, data.size()) << c.name << ": read to its end";
    } else {
      EXPECT_LT(served.asked, 1000u) << c.name << ": refused before skipping";
    }
  }
}

// Light stand-ins for the shape and text procedures: they read what they
// are handed (so a bad handle shows under the sanitizers) and draw
// nothing. Painting a huge damaged shape is the drawing core's cost, not
// the reader's, and would make the fuzzing slow.
volatile uint32_t g_sink = 0;
void Touch(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  for (size_t k = 0; k < n; ++k) g_sink = g_sink + b[k];
}
void TouchRect(GrafVerb, const Rect* r) { Touch(r, sizeof *r); }
void TouchRRect(GrafVerb, const Rect* r, int16_t, int16_t) { Touch(r, sizeof *r); }
void TouchArc(GrafVerb, const Rect* r, int16_t, int16_t) { Touch(r, sizeof *r); }
void TouchPoly(GrafVerb, PolyHandle poly) {
  Touch(*poly, static_cast<size_t>(GetHandleSize(reinterpret_cast<Handle>(poly))));
}
void TouchRgn(GrafVerb, RgnHandle rgn) {
  Touch(*rgn, static_cast<size_t>(GetHandleSize(reinterpret_cast<Handle>(rgn))));
}
void TouchText(int16_t count, const void* text, Point, Point) {
  Touch(text, static_cast<size_t>(count));
}
void TouchLine(Point p) { Touch(&p, sizeof p); }

// Damages a fixture at random: flipped bits, overwritten, inserted and
// removed bytes, a cut tail. The 10-byte header is kept so that the
// opcodes get exercised.
std::vector<uint8_t> Mutate(std::mt19937& rng, std::vector<uint8_t> data) {
  const int edits = 1 + static_cast<int>(rng() % 6);
  for (int e = 0; e < edits && data.size() > kPictHeaderSize; ++e) {
    const size_t at = kPictHeaderSize + rng() % (data.size() - kPictHeaderSize);
    switch (rng() % 5) {
      case 0: data[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
      case 1: data[at] = static_cast<uint8_t>(rng()); break;
      case 2: data.insert(data.begin() + static_cast<long>(at), static_cast<uint8_t>(rng())); break;
      case 3: data.erase(data.begin() + static_cast<long>(at)); break;
      case 4: data.resize(at); break;
    }
  }
  if (data.size() <= kPictHeaderSize) data.resize(kPictHeaderSize + 1, 0);
  return data;
}

struct FuzzCounts {
  int drawn = 0;
  int refused = 0;
};

FuzzCounts Fuzz(uint32_t seed, int iterations) {
  std::mt19937 rng(seed);
  const std::vector<std::vector<uint8_t>> fixtures = AllFixtures();
  FuzzCounts counts;
  for (int it = 0; it < iterations; ++it) {
    const OSErr err = Draw(Mutate(rng, fixtures[rng() % fixtures.size()]));
    if (err == noErr) ++counts.drawn;
    else ++counts.refused;
    EXPECT_TRUE(err == noErr || err == pictureDataErr || err == memFullErr) << err;
  }
  return counts;
}

// Whatever the damage, the result must be reached cleanly. Bit and pixel
// copies go to the real copy code; shapes and text to the stand-ins.
TEST(PictureDamage, FuzzedFixturesDrawOrFailCleanly) {
  Canvas canvas(32, 16);
  QDProcs procs;
  SetStdCProcs(&procs);
  procs.rectProc = TouchRect;
  procs.rRectProc = TouchRRect;
  procs.ovalProc = TouchRect;
  procs.arcProc = TouchArc;
  procs.polyProc = TouchPoly;
  procs.rgnProc = TouchRgn;
  procs.textProc = TouchText;
  procs.lineProc = TouchLine;
  canvas.world->grafProcs = &procs;
  constexpr int kIterations = 3000;
  const FuzzCounts counts = Fuzz(20240611, kIterations);
  canvas.world->grafProcs = nullptr;
  // Both outcomes occur, so the damage reaches past the first checks.
  EXPECT_GT(counts.refused, kIterations / 10);
  EXPECT_GT(counts.drawn, kIterations / 100);
}

// A shorter run through the standard procedures, drawing for real.
TEST(PictureDamage, FuzzedFixturesDrawForReal) {
  Canvas canvas(32, 16);
  const FuzzCounts counts = Fuzz(7, 150);
  EXPECT_GT(counts.refused, 0);
}

}  // namespace
