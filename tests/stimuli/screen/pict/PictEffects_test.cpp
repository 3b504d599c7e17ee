// What a load does to the picture's pixels: degradation of foreground or
// background, inversion of the port, the world's depth with the picture's
// colours mapped to its table, and flipping.
#include "PictTestSupport.h"

namespace {

// Loads small pictures into a 16 by 8 port with chosen attributes and reads the resulting world,
// without playing them. Loaded does the allocation and load and answers the pair's world; the
// tests then read it as colours or, at depths 1 and 8, as raw bytes. The pictures have the size of
// the port, so a source pixel and a world pixel correspond directly.
class PictEffects : public PictTest {
 protected:
  // Loads `name` in a 16 x 8 port with the attributes; the world.
  GWorldPtr Loaded(const std::string& name, std::vector<std::pair<std::string, std::string>> attributes) {
    FakeSource attrs;
    SetPort(attrs, "20 16 20 8 0");
    for (auto& [k, v] : attributes) attrs.Set(k, {v});
    const SInt32 ref = Alloc(name, attrs);
    EXPECT_GE(ref, 0);
    // Null stands for a failed allocation or load, so callers check it before reading pixels. The
    // world still belongs to the pair and is not theirs to dispose of.
    if (ref < 0 || !Load(ref)) return nullptr;
    return Pair(ref).gWorld;
  }
  // Must use the same port text as Loaded, or the corners read from it would not be those of the
  // world.
  Rect PortRect() { return PortAt(PortFrom("20 16 20 8 0")).rect; }

  // 16 x 8, black on its left half, white on its right.
  void HalfBlack(const std::string& name) {
    Image im = Solid(16, 8, kWhite);
    for (int v = 0; v < 8; ++v)
      for (int h = 0; h < 8; ++h) im.px[static_cast<size_t>(v * 16 + h)] = kBlack;
    MagickPict(im, name);
  }
  // The 16 x 8 one-bit world's rows as bytes.
  static std::vector<uint8_t> Bits(GWorldPtr w) {
    // At one bit a pixel, 16 pixels make two bytes a row: the first is the left half and the
    // second the right. A set bit is black, so an untouched picture reads 0xFF, 0x00.
    std::vector<uint8_t> out;
    for (int row = 0; row < 8; ++row)
      for (int b = 0; b < 2; ++b) out.push_back(WorldByte(w, b, row));
    return out;
  }
};

TEST_F(PictEffects, DegradationTouchesOnlyTheSideItNames) {
  HalfBlack("half.pict");
  struct Case {
    const char* value;  // null: no attribute
    uint8_t left, right;
  };
  // "1" clears the black side, so left goes from 0xFF to 0x00; "-1 1" fills the white side, so
  // right goes from 0x00 to 0xFF. -1 leaves its side alone, so "-1 -1" must equal the case without
  // the attribute.
  const Case cases[] = {
      {nullptr, 0xFF, 0x00},
      {"1", 0x00, 0x00},       // the foreground only
      {"-1 1", 0xFF, 0xFF},    // the background only
      {"-1 -1", 0xFF, 0x00},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> attrs{{"Depth", "1"}};
    if (c.value) attrs.push_back({"Degradation", c.value});
    GWorldPtr w = Loaded("half.pict", attrs);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ((**GetGWorldPixMap(w)).pixelSize, 1);
    const std::vector<uint8_t> bits = Bits(w);
    for (int row = 0; row < 8; ++row) {
      EXPECT_EQ(bits[static_cast<size_t>(row * 2)], c.left) << (c.value ? c.value : "none") << " row " << row;
      EXPECT_EQ(bits[static_cast<size_t>(row * 2 + 1)], c.right) << (c.value ? c.value : "none") << " row " << row;
    }
  }
}

TEST_F(PictEffects, InvertBufInvertsThePortRectangle) {
  HalfBlack("half.pict");
  GWorldPtr w = Loaded("half.pict", {{"Feature", "INVERT_BUF"}});
  ASSERT_NE(w, nullptr);
  const Rect r = PortRect();
  // The top left corner was black and the bottom right one white. Testing opposite corners shows
  // that the inversion reaches across the whole port.
  EXPECT_EQ(WorldPixel(w, r.left, r.top), kWhite);
  EXPECT_EQ(WorldPixel(w, r.left + 15, r.top + 7), kBlack);
}

TEST_F(PictEffects, DepthEightIndexesTheRedOfTheStandardTable) {
  MagickPict(Solid(16, 8, 0xFF0000), "red.pict");
  GWorldPtr w = Loaded("red.pict", {{"Depth", "8"}});
  ASSERT_NE(w, nullptr);
  PixMapHandle pm = GetGWorldPixMap(w);
  ASSERT_EQ((**pm).pixelSize, 8);
  CTabHandle standard = GetCTable(8);
  ASSERT_NE(standard, nullptr);
  // The index is taken from the world and looked up in the standard table, so the test does not
  // depend on where red stands in it.
  const uint8_t index = WorldByte(w, 0, 0);
  const RGBColor c = (**standard).ctTable[index].rgb;
  EXPECT_EQ(c.red, 65535);
  EXPECT_EQ(c.green, 0);
  EXPECT_EQ(c.blue, 0);
  for (int row = 0; row < 8; ++row)
    for (int h = 0; h < 16; ++h) ASSERT_EQ(WorldByte(w, h, row), index);
  // GetCTable answers a table that its caller owns, so it is released at the end.
  DisposeCTable(standard);
}

TEST_F(PictEffects, FlipVerticalAtDepthEightReversesTheRows) {
  Image rows = Solid(16, 8, 0);
  // Each row has its own colour, so a row that ends up in the wrong place can be seen.
  const uint32_t palette[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x000000, 0xFFFFFF};
  for (int v = 0; v < 8; ++v)
    for (int h = 0; h < 16; ++h) rows.px[static_cast<size_t>(v * 16 + h)] = palette[v];
  MagickPict(rows, "rows.pict");
  GWorldPtr plain = Loaded("rows.pict", {{"Depth", "8"}});
  // The flip makes a different attribute set and so a second pair with its own world. The plain
  // world stays loaded for the comparison.
  GWorldPtr flipped = Loaded("rows.pict", {{"Depth", "8"}, {"Flip", "vertical"}});
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(flipped, nullptr);
  ASSERT_NE(plain, flipped);
  // Row 0 of the flipped world must equal row 7 of the plain one, row 1 must equal row 6, and so
  // on.
  for (int row = 0; row < 8; ++row)
    for (int h = 0; h < 16; ++h) ASSERT_EQ(WorldByte(flipped, h, row), WorldByte(plain, h, 7 - row)) << row;
  // Had the colours all been mapped to one index, the comparison above would pass without any
  // flip; different first and last rows rule that out.
  EXPECT_NE(WorldByte(plain, 0, 0), WorldByte(plain, 0, 7));
}

}  // namespace
