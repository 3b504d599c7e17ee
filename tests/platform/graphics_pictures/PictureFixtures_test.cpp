// Pictures made by independent tools and by hand draw the pixels their
// sources hold, at their own size, scaled, and streamed in portions.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "PictTestSupport.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include <cstdio>
#include <unistd.h>

namespace {

const std::string kV1Expected =
    "................................\n"
    "................................\n"
    "..########......................\n"
    "..########......................\n"
    "..########......................\n"
    "..########......................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "................................\n"
    "################################\n"
    "................................\n"
    "................####........####\n"
    "................#.#.#.#..#.#.#.#\n"
    "########........########........\n"
    "................................";

TEST(PictureFixtures, VersionOneDrawsShapesLinesAndBits) {
  Canvas canvas(32, 16);
  ScopedPicture pic(FixturePicture("v1_shapes.pict", false));
  Rect dst{0, 0, 16, 32};
  DrawPicture(pic.pic, &dst);
  EXPECT_EQ(PictureError(), noErr);
  EXPECT_EQ(canvas.Mask(), kV1Expected);
}

// A fuzz finding: a clip region and a painted region 32,512 lines tall in a
// 133-byte picture with a 16 x 16 frame. Mapping them once cost a row per
// line they cover (seconds for this picture); it follows their bands now.
TEST(PictureFixtures, ATallClipRegionDrawsAtOnce) {
  const std::vector<uint8_t> bytes = FixturePicture("tall_clip.pict", false);
  ASSERT_EQ(bytes.size(), 133u);
  std::string expected;
  for (int v = 0; v < 16; ++v) expected += (v ? "\n" : "") + std::string(8, '.') + std::string(8, '#');
  // The thread's processor time, which a loaded machine does not stretch.
  const auto cpuNow = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  };
  auto best = std::chrono::nanoseconds::max();
  for (int round = 0; round < 5; ++round) {
    Canvas canvas(16, 16);
    ScopedPicture pic(bytes);
    Rect dst{0, 0, 16, 16};
    const auto start = cpuNow();
    DrawPicture(pic.pic, &dst);
    best = std::min(best, cpuNow() - start);
    ASSERT_EQ(PictureError(), noErr);
    ASSERT_EQ(canvas.Mask(), expected);
  }
  std::printf("the 133-byte picture with a 32,512-line clip region draws in %.3f ms\n",
              std::chrono::duration<double, std::milli>(best).count());
  EXPECT_LT(best, std::chrono::milliseconds(10));
}

TEST(PictureFixtures, VersionOneScaledTwiceDoublesEveryPixel) {
  Canvas small(32, 16);
  ScopedPicture pic(FixturePicture("v1_shapes.pict", false));
  Rect one{0, 0, 16, 32};
  DrawPicture(pic.pic, &one);
  const std::string base = small.Mask();

  Canvas big(64, 32);
  Rect two{0, 0, 32, 64};
  DrawPicture(pic.pic, &two);
  ASSERT_EQ(PictureError(), noErr);
  std::string expected;
  for (int v = 0; v < 32; ++v) {
    if (v) expected += '\n';
    for (int h = 0; h < 64; ++h) expected += base[static_cast<size_t>((v / 2) * 33 + h / 2)];
  }
  EXPECT_EQ(big.Mask(), expected);
}

TEST(PictureFixtures, DrawsAtAnOffsetDestination) {
  Canvas canvas(40, 20);
  ScopedPicture pic(FixturePicture("v1_shapes.pict", false));
  Rect dst{3, 5, 19, 37};
  DrawPicture(pic.pic, &dst);
  ASSERT_EQ(PictureError(), noErr);
  const std::string mask = canvas.Mask();
  for (int v = 0; v < 20; ++v)
    for (int h = 0; h < 40; ++h) {
      const bool inside = v >= 3 && v < 19 && h >= 5 && h < 37;
      const char want = inside ? kV1Expected[static_cast<size_t>((v - 3) * 33 + (h - 5))] : '.';
      ASSERT_EQ(mask[static_cast<size_t>(v * 41 + h)], want) << "at " << h << "," << v;
    }
}

struct ToolFixture {
  const char* picture;
  const char* source;
  const char* madeBy;
};

class ToolPictures : public ::testing::TestWithParam<ToolFixture> {};

// Version 2 pictures by netpbm (8-bit indexed, packed rows) and ImageMagick
// (32-bit direct, packed component planes, extended header) give back the
// PPM they were made from.
TEST_P(ToolPictures, DrawTheirSourcePixels) {
  const ToolFixture& f = GetParam();
  Ppm ppm(f.source);
  ASSERT_GT(ppm.width, 0);
  ScopedPicture pic(FixturePicture(f.picture, true));
  Rect frame;
  ASSERT_TRUE(QDGetPictureBounds(pic.pic, &frame));
  EXPECT_EQ(frame.right - frame.left, ppm.width);
  EXPECT_EQ(frame.bottom - frame.top, ppm.height);
  Canvas canvas(static_cast<int16_t>(ppm.width), static_cast<int16_t>(ppm.height));
  Rect dst{0, 0, static_cast<int16_t>(ppm.height), static_cast<int16_t>(ppm.width)};
  DrawPicture(pic.pic, &dst);
  ASSERT_EQ(PictureError(), noErr) << f.madeBy;
  for (int v = 0; v < ppm.height; ++v)
    for (int h = 0; h < ppm.width; ++h) {
      RGBColor got = canvas.At(h, v), want = ppm.At(h, v);
      EXPECT_EQ(got.red >> 8, want.red >> 8) << f.madeBy << " at " << h << "," << v;
      EXPECT_EQ(got.green >> 8, want.green >> 8) << f.madeBy << " at " << h << "," << v;
      EXPECT_EQ(got.blue >> 8, want.blue >> 8) << f.madeBy << " at " << h << "," << v;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolPictures,
    ::testing::Values(ToolFixture{"ppmtopict_10x4.pict", "stripes_10x4.ppm", "ppmtopict"},
                      ToolFixture{"imagemagick_5x3.pict", "tiny_5x3.ppm", "ImageMagick"}));

// The file helper skips the 512-byte header.
TEST(PictureFixtures, PictureFileLoadsByPath) {
  PicHandle pic = nullptr;
  const std::string path = std::string(MENTOVA_TEST_FIXTURES) + "/ppmtopict_10x4.pict";
  ASSERT_EQ(ReadPictureFile(path.c_str(), &pic), noErr);
  Rect frame;
  ASSERT_TRUE(QDGetPictureBounds(pic, &frame));
  EXPECT_EQ(frame, (Rect{0, 0, 4, 10}));
  KillPicture(pic);
  EXPECT_EQ(ReadPictureFile("/nonexistent/picture.pict", &pic), fnfErr);
  EXPECT_EQ(pic, nullptr);
}

// A picture from a 'PICT' resource draws like the file; KillPicture on it
// releases it from its map instead of freeing what the map still holds.
TEST(PictureFixtures, PictureResourceDrawsAndIsReleased) {
  const std::string path =
      std::string(MENTOVA_BUILD_DIR) + "/pict_test_" + std::to_string(::getpid()) + ".rsrc";
  std::remove(path.c_str());
  CreateResFilePath(path.c_str());
  SInt16 ref = OpenResFilePath(path.c_str(), fsRdWrPerm);
  ASSERT_GE(ref, 0) << ResError();
  std::vector<uint8_t> data = FixturePicture("v1_shapes.pict", false);
  Handle h = nullptr;
  ASSERT_EQ(PtrToHand(data.data(), &h, static_cast<Size>(data.size())), noErr);
  AddResource(h, 'PICT', 128, reinterpret_cast<ConstStr255Param>("\x04logo"));
  ASSERT_EQ(ResError(), noErr);
  CloseResFile(ref);
  ref = OpenResFilePath(path.c_str(), fsRdPerm);
  ASSERT_GE(ref, 0);

  PicHandle pic = GetPicture(128);
  ASSERT_NE(pic, nullptr);
  Canvas canvas(32, 16);
  Rect dst{0, 0, 16, 32};
  DrawPicture(pic, &dst);
  EXPECT_EQ(PictureError(), noErr);
  EXPECT_EQ(canvas.Mask(), kV1Expected);
  KillPicture(pic);
  EXPECT_EQ(GetPicture(129), nullptr);
  CloseResFile(ref);  // would touch a freed handle had KillPicture disposed of it
  std::remove(path.c_str());
}

// A client streams the picture: the handle holds only size and frame and
// the client's reading procedure supplies the rest in portions.
struct Stream {
  std::vector<uint8_t> data;
  size_t pos = 0;
  std::vector<int16_t> requests;
};
Stream* g_stream = nullptr;

void StreamGetPic(void* dataPtr, int16_t byteCount) {
  g_stream->requests.push_back(byteCount);
  auto* out = static_cast<uint8_t*>(dataPtr);
  for (int16_t k = 0; k < byteCount && g_stream->pos < g_stream->data.size(); ++k)
    out[k] = g_stream->data[g_stream->pos++];
}

TEST(PictureFixtures, ClientProcedureStreamsThePicture) {
  for (const char* name : {"v1_shapes.pict", "ppmtopict_10x4.pict"}) {
    const bool fileHeader = std::string(name) != "v1_shapes.pict";
    std::vector<uint8_t> whole = FixturePicture(name, fileHeader);
    ScopedPicture full(whole);
    ScopedPicture head(std::vector<uint8_t>(whole.begin(), whole.begin() + kPictHeaderSize));
    Rect frame;
    ASSERT_TRUE(QDGetPictureBounds(head.pic, &frame));

    Canvas reference(frame.right, frame.bottom);
    DrawPicture(full.pic, &frame);
    ASSERT_EQ(PictureError(), noErr);
    const std::string expected = reference.Mask();

    Canvas streamed(frame.right, frame.bottom);
    Stream stream;
    stream.data.assign(whole.begin() + kPictHeaderSize, whole.end());
    g_stream = &stream;
    QDProcs procs;
    SetStdCProcs(&procs);
    procs.getPicProc = StreamGetPic;
    streamed.world->grafProcs = &procs;
    DrawPicture(head.pic, &frame);
    streamed.world->grafProcs = nullptr;
    g_stream = nullptr;
    EXPECT_EQ(PictureError(), noErr) << name;
    EXPECT_EQ(streamed.Mask(), expected) << name;
    EXPECT_GT(stream.requests.size(), 3u) << name;  // read in portions, not at once
    EXPECT_EQ(stream.pos, stream.data.size()) << name;
  }
}

struct CommentLog {
  std::vector<std::pair<int16_t, std::string>> seen;
};
CommentLog* g_comments = nullptr;

void LogComment(int16_t kind, int16_t dataSize, Handle dataHandle) {
  std::string data;
  if (dataHandle) data.assign(*dataHandle, static_cast<size_t>(dataSize));
  g_comments->seen.emplace_back(kind, data);
}

TEST(PictureFixtures, CommentsReachTheCommentProcedure) {
  Canvas canvas(32, 16);
  CommentLog log;
  g_comments = &log;
  QDProcs procs;
  SetStdCProcs(&procs);
  procs.commentProc = LogComment;
  canvas.world->grafProcs = &procs;
  ScopedPicture pic(FixturePicture("v1_shapes.pict", false));
  Rect dst{0, 0, 16, 32};
  DrawPicture(pic.pic, &dst);
  canvas.world->grafProcs = nullptr;
  g_comments = nullptr;
  ASSERT_EQ(log.seen.size(), 2u);
  EXPECT_EQ(log.seen[0], (std::pair<int16_t, std::string>{100, ""}));
  EXPECT_EQ(log.seen[1], (std::pair<int16_t, std::string>{200, "abc"}));
}

// The picture's own clip and pen leave the port as it was; the caller's
// clip still limits the drawing, and the picture draws in the port's
// colours until it sets its own.
TEST(PictureFixtures, PortStateIsRestoredAndCallersClipHolds) {
  Canvas canvas(32, 16);
  Rect clip{0, 0, 8, 32};
  ClipRect(&clip);
  PenSize(3, 4);
  PenMode(patXor);
  RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  TextSize(18);
  ScopedPicture pic(FixturePicture("v1_shapes.pict", false));
  Rect dst{0, 0, 16, 32};
  DrawPicture(pic.pic, &dst);
  ASSERT_EQ(PictureError(), noErr);

  GrafPtr port = qd.thePort;
  EXPECT_EQ(port->pnSize, (Point{4, 3}));
  EXPECT_EQ(port->pnMode, patXor);
  EXPECT_EQ(port->rgbFgColor, red);
  EXPECT_EQ(port->txSize, 18);
  EXPECT_EQ((**port->clipRgn).rgnBBox, clip);
  const std::string mask = canvas.Mask();
  // Rows 0-7 as the picture draws them, in red; nothing below.
  std::string top = kV1Expected.substr(0, 8 * 33);
  std::replace(top.begin(), top.end(), '#', '?');
  EXPECT_EQ(mask.substr(0, 8 * 33), top);
  EXPECT_EQ(canvas.At(2, 2), red);
  EXPECT_EQ(mask.find('#', 8 * 33), std::string::npos);
}

}  // namespace
