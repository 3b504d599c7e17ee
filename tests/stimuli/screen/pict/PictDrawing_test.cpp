// Pictures written by an independent tool are shown pixel for pixel,
// streamed and kept; placement at actual size and scaled to the port.
#include "PictTestSupport.h"

namespace {

// Writes known images as picture files with the Magick helper, loads them as events, and compares
// pixels of the world or the window with the source image. ExpectShownExactly runs a whole
// allocate, load, play and unload round at actual size; the other tests stop at the world for most
// checks, because placement and scaling are settled at load. Expected positions are computed from
// the port rectangle, so a test confirms that rectangle or reads it back first.
class PictDrawing : public PictTest {
 protected:
  // Shows picture `name` at actual size in a port of the image's size at
  // 32 bits and compares the window with the source.
  void ExpectShownExactly(const Image& src, const std::string& name, const char* features) {
    // The port text gives left, width, top and height. With the image's own size there is nothing
    // to centre, cut or scale, so pixels must match one to one.
    const SInt16 port = PortFrom(("40 " + std::to_string(src.width) + " 60 " + std::to_string(src.height) + " 0").c_str());
    const Rect r = PortAt(port).rect;
    ASSERT_EQ(r.right - r.left, src.width);
    ASSERT_EQ(r.bottom - r.top, src.height);
    FakeSource attrs;
    SetPort(attrs, ("40 " + std::to_string(src.width) + " 60 " + std::to_string(src.height) + " 0"));
    attrs.Set("Feature", {features});
    attrs.Set("Depth", {"32"});
    const SInt32 ref = Alloc(name, attrs);
    ASSERT_GE(ref, 0);
    ASSERT_TRUE(Load(ref));
    ASSERT_NE(Pair(ref).gWorld, nullptr);
    Play(ref);
    const ScreenImage shown = WindowImage();
    // The port is in window coordinates and the captured image in screen coordinates, so the
    // window's origin is added to each point.
    const Point o = ExperimentWindow.origin;
    for (int v = 0; v < src.height; ++v)
      for (int h = 0; h < src.width; ++h)
        ASSERT_EQ(shown.At(r.left + h + o.h, r.top + v + o.v), src.At(h, v)) << name << " " << features << " at " << h << "," << v;
    // Unloading ends the round, so the next one with the same name has to load the picture again.
    Unload(ref);
  }
};

TEST_F(PictDrawing, ToolPicturesEqualTheirSourcesStreamedAndKept) {
  const Image two = TwoColours(), many = ManyColours();
  MagickPict(two, "two.pict");
  MagickPict(many, "many.pict");
  // The tool's choice of opcode is what these fixtures exercise.
  EXPECT_EQ(ReadBack("two.pict").substr(512 + 0x34, 2), std::string("\x00\x98", 2)) << "PackBitsRect";
  // The opcode is read at 0x34 after the 512-byte header. If the tool chose another one, the
  // comparisons below would no longer cover both kinds of pixel data.
  EXPECT_EQ(ReadBack("many.pict").substr(512 + 0x34, 2), std::string("\x00\x9A", 2)) << "DirectBitsRect";
  for (const char* features : {"PICT_ACTUAL_SIZE", "PICT_ACTUAL_SIZE KEEP_PICT"}) {
    ExpectShownExactly(two, "two.pict", features);
    ExpectShownExactly(many, "many.pict", features);
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(PictDrawing, ActualSizeIsCentredOnThePortAndCutAtItsEdges) {
  MagickPict(TwoColours(), "two.pict");
  FakeSource attrs;
  SetPort(attrs, "100 200 100 100 0");
  attrs.Set("Feature", {"PICT_ACTUAL_SIZE"});
  const SInt32 ref = Alloc("two.pict", attrs);
  // A negative port number gives an empty rectangle, so the next check fails plainly and no port
  // is looked up with a bad index.
  const Rect port = Set(ref).port >= 0 ? PortAt(Set(ref).port).rect : Rect{};
  ASSERT_EQ(port, (Rect{100, 100, 200, 300}));
  ASSERT_TRUE(Load(ref));
  GWorldPtr w = Pair(ref).gWorld;
  ASSERT_NE(w, nullptr);
  const Image two = TwoColours();
  // (100 - 0) + 200 / 2 - 17 / 2 = 192; (100 - 0) + 100 / 2 - 5 / 2 = 148.
  EXPECT_EQ(WorldPixel(w, 192, 148), two.At(0, 0));
  EXPECT_EQ(WorldPixel(w, 192 + 16, 148 + 4), two.At(16, 4));
  // The picture covers columns 192 to 208 and rows 148 to 152. The points just left, above and
  // right of it must still be white.
  EXPECT_EQ(WorldPixel(w, 191, 148), kWhite);
  EXPECT_EQ(WorldPixel(w, 192, 147), kWhite);
  EXPECT_EQ(WorldPixel(w, 192 + 17, 148), kWhite);

  // A picture larger than its port: centred, and only the port's part kept.
  Image big = ManyColours();
  MagickPict(big, "many.pict");
  FakeSource small;
  SetPort(small, "300 10 300 6 0");
  small.Set("Feature", {"PICT_ACTUAL_SIZE"});
  const SInt32 cut = Alloc("many.pict", small);
  ASSERT_TRUE(Load(cut));
  const Rect sp = PortAt(Set(cut).port).rect;
  ASSERT_EQ(sp.right - sp.left, 10);
  GWorldPtr cw = Pair(cut).gWorld;
  PixMapHandle pm = GetGWorldPixMap(cw);
  // The part of the picture outside the port is dropped at load: the world is 10 by 6 although the
  // picture is 20 wide.
  EXPECT_EQ((**pm).bounds, sp) << "the world is only as large as the port";
  // Frame moved by port - 0 + 10/2 - 20/2: the port shows source columns 5..14, rows 7..12.
  for (int v = 0; v < 6; ++v)
    for (int h = 0; h < 10; ++h) ASSERT_EQ(WorldPixel(cw, sp.left + h, sp.top + v), big.At(h + 5, v + 7));
  // The window is checked as well as the world, since the copy made at play could also reach past
  // the port.
  Play(cut);
  EXPECT_EQ(WindowPixel(sp.left - 1, sp.top), kWhite) << "nothing outside the port";
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(PictDrawing, WithoutActualSizeThePictureIsScaledToThePort) {
  const Image src = Solid(8, 4, 0xFF0000);
  Image halves = src;
  // Columns 0 to 3 stay red and 4 to 7 become blue. The port is 32 by 16, four times the 8 by 4
  // source in each direction, so the border at column 4 lands exactly on column 16.
  for (int v = 0; v < 4; ++v)
    for (int h = 4; h < 8; ++h) halves.px[static_cast<size_t>(v * 8 + h)] = 0x0000FF;
  MagickPict(halves, "halves.pict");
  FakeSource attrs;
  SetPort(attrs, "50 32 50 16 0");
  const SInt32 ref = Alloc("halves.pict", attrs);
  ASSERT_TRUE(Load(ref));
  const Rect r = PortAt(Set(ref).port).rect;
  GWorldPtr w = Pair(ref).gWorld;
  for (int v = 0; v < 16; ++v)
    for (int h = 0; h < 32; ++h)
      ASSERT_EQ(WorldPixel(w, r.left + h, r.top + v), h < 16 ? 0xFF0000u : 0x0000FFu) << h << "," << v;
}

}  // namespace
