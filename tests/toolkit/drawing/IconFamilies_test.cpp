// Icon family members and colour icons plotted by extended ID: the member
// that suits the screen, the selected and dimmed looks, resources cut
// short, and icons found in a named file or by name.
#include "toolkit/drawing/IconFamilies.h"

#include "IconTestSupport.h"

namespace {

// Plots icons into a window and reads the result back from the screen. OnScreen sets up a screen
// of the wanted depth with a window painted green, so a pixel left alone, one erased to white and
// one plotted can be told apart. The plotting calls then draw into one square, and At or Square
// samples it. Expected colours come from the standard colour tables through Standard, and Kept
// brings them to the precision a 32-bit screen holds.
const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
const RGBColor kBlack{0, 0, 0};
const RGBColor kGreen{0, 0xFFFF, 0};

// A colour as a screen of `depth` keeps it.
RGBColor Kept(RGBColor c, int16_t depth) {
  // Such a screen keeps 8 bits a channel, and reading widens them by repeating the byte: 0x1234 is
  // kept as 0x12 and comes back as 0x1212.
  if (depth == 32) {
    auto q = [](uint16_t x) { return static_cast<uint16_t>((x >> 8) * 0x101); };
    return RGBColor{q(c.red), q(c.green), q(c.blue)};
  }
  return c;
}
RGBColor Standard(int16_t depth, int index) {
  CTabHandle t = GetCTable(depth);
  // The colour is copied out before the table is disposed of.
  const RGBColor c = (**t).ctTable[index].rgb;
  DisposeCTable(t);
  return c;
}
// The plain mean of the channels, enough to order colours by darkness. The sum is taken in 32
// bits, as three full channels reach 0x2FFFD.
uint32_t Luma(const RGBColor& c) { return (uint32_t{c.red} + c.green + c.blue) / 3; }

class IconFamilies : public IconTest {
 protected:
  // A window on a screen of `depth`, its content green so untouched pixels show.
  void OnScreen(int16_t depth) {
    // Changing the screens calls for a new window too. A test may call this again to get a fresh
    // green ground, and the fore colour is left black for the plotting.
    UseScreens({{Rect{0, 0, 768, 1024}, depth}});
    ASSERT_NE(Window(Rect{100, 100, 200, 200}), nullptr);
    RGBForeColor(&kGreen);
    PaintRect(&qd.thePort->portRect);
    ForeColor(blackColor);
  }
  static RGBColor At(short h, short v) {
    // Point takes v first, while this function and GetPixelRGB take h first.
    Point p{v, h};
    LocalToGlobal(&p);
    return GetPixelRGB(&qd.screenBits, p.h, p.v);
  }
  // The 16 x 16 square at (10, 10).
  static std::vector<RGBColor> Square() {
    // Row by row, so the pixel at column h and row v of the square has index v * 16 + h.
    std::vector<RGBColor> out;
    for (short v = 10; v < 26; ++v)
      for (short h = 10; h < 26; ++h) out.push_back(At(h, v));
    return out;
  }
  const Rect dest{10, 10, 26, 26};
};

TEST_F(IconFamilies, TheColourMemberIsPlottedThroughTheMask) {
  OnScreen(32);
  PlotSmallIcon(300, &dest);
  EXPECT_EQ(At(12, 12), Kept(Standard(8, 5), 32)) << "left half";
  EXPECT_EQ(At(20, 12), Kept(Standard(8, 0x23), 32)) << "right half";
  // v 23 is the icon's row 13, below the 12 rows its mask covers, so the green must show through.
  EXPECT_EQ(At(12, 23), Kept(kGreen, 32)) << "outside the mask";
  EXPECT_EQ(qd.thePort->pnMode, patCopy);
}

TEST_F(IconFamilies, MinusOneDimsThePlainIcon) {
  OnScreen(32);
  PlotIconInFamily('s', 300, &dest, 0);
  const std::vector<RGBColor> plain = Square();
  PlotIconInFamily('s', 300, &dest, -1);
  const std::vector<RGBColor> dimmed = Square();
  for (short v = 0; v < 16; ++v) {
    for (short h = 0; h < 16; ++h) {
      const size_t i = static_cast<size_t>(v) * 16 + h;
      // The pattern is aligned to the port, not to the icon, hence the 10 added to both. White
      // falls on every set pattern bit of the square, outside the mask as well; the other pixels
      // stay as they were.
      const RGBColor want = PatternBit(patterns::kGray, 10 + h, 10 + v) ? Kept(kWhite, 32) : plain[i];
      ASSERT_EQ(dimmed[i], want) << h << "," << v;
    }
  }
  EXPECT_EQ(qd.thePort->pnMode, patCopy);
  EXPECT_EQ(qd.thePort->pnPat, patterns::kBlack);
}

TEST_F(IconFamilies, SelectedOnAnEightBitScreenBlendsTheColourMember) {
  OnScreen(8);
  PlotIconInFamily('s', 300, &dest, 0);
  const std::vector<RGBColor> plain = Square();
  PlotIconInFamily('s', 300, &dest, 1);
  const std::vector<RGBColor> selected = Square();
  // The first 192 entries are rows 0 to 11. The rows below lie outside the mask and aren't
  // compared.
  for (size_t i = 0; i < 12 * 16; ++i) {  // the mask's rows
    ASSERT_LT(Luma(selected[i]), Luma(plain[i])) << i;
    ASSERT_NE(selected[i], kBlack) << "blended, not painted over" << i;
  }
}

TEST_F(IconFamilies, ShallowScreensTakeTheOneBitImage) {
  for (short select : {0, 1}) {
    SCOPED_TRACE(select);
    OnScreen(2);
    PlotIconInFamily('s', 300, &dest, select);
    // Plain: the shape cleared, the image black. Selected: the shape
    // black, the image inverted in it.
    EXPECT_EQ(At(12, 12), select ? kWhite : kBlack);
    EXPECT_EQ(At(20, 12), select ? kBlack : kWhite);
  }
  OnScreen(32);
  // On a deep screen, too, the one-bit image serves when there is nothing better. White on the
  // right half, not green, shows that the shape was cleared first.
  PlotSmallIcon(301, &dest);  // no colour member at all
  EXPECT_EQ(At(12, 12), Kept(kBlack, 32));
  EXPECT_EQ(At(20, 12), Kept(kWhite, 32));
}

TEST_F(IconFamilies, AFamilyWithoutAWholeOneBitMemberErasesTheDestination) {
  OnScreen(32);
  struct Case {
    short size;
    SInt32 id;
  };
  // Missing; an 'ics#' cut short; an 'ICN#' cut short.
  for (const Case& c : {Case{'s', 399}, Case{'s', 302}, Case{'l', 311}}) {
    SCOPED_TRACE(c.id);
    // Painted green again for each case, since the case before left the square white and would
    // hide a missing erase.
    RGBForeColor(&kGreen);
    PaintRect(&dest);
    ForeColor(blackColor);
    PlotIconInFamily(c.size, c.id, &dest, 0);
    for (const RGBColor& px : Square()) ASSERT_EQ(px, Kept(kWhite, 32));
  }
}

TEST_F(IconFamilies, AnEightBitMemberCutShortGivesWayToTheFourBitOne) {
  OnScreen(32);
  PlotSmallIcon(303, &dest);
  // Both halves have index 3 of the 4-bit table, which sets this member apart from the
  // two-coloured 8-bit one of icon 300.
  EXPECT_EQ(At(12, 12), Kept(Standard(4, 3), 32));
  EXPECT_EQ(At(20, 12), Kept(Standard(4, 3), 32));
}

TEST_F(IconFamilies, TheLargeFamilyTakesThirtyTwoPixelIcons) {
  OnScreen(32);
  const Rect large{10, 10, 42, 42};
  PlotLargeIcon(310, &large);
  // v 40 is row 30 of the icon, beyond the reach of a 16-pixel one, and the two columns, 10 and
  // 20, lie either side of its middle.
  EXPECT_EQ(At(20, 40), Kept(kBlack, 32));
  EXPECT_EQ(At(30, 40), Kept(kWhite, 32));
}

TEST_F(IconFamilies, AnExtendedIDLooksInItsOwnFileAndGivesTheCurrentFileBack) {
  OnScreen(32);
  UseResFile(appFile_);  // the icons' file is above it, out of reach
  PlotSmallIcon(300, &dest);
  // White and not green: a family that isn't found erases its destination.
  EXPECT_EQ(At(12, 12), Kept(kWhite, 32)) << "not found from the application's file";
  // The file's reference number goes in the upper 16 bits and the resource ID in the lower: file 5
  // and ID 300 would give 0x0005012C.
  PlotSmallIcon((SInt32{iconFile_} << 16) | 300, &dest);
  EXPECT_EQ(At(12, 12), Kept(Standard(8, 5), 32));
  EXPECT_EQ(CurResFile(), appFile_);
}

TEST_F(IconFamilies, AColourIconIsPlottedInColourOrAsItsOneBitImage) {
  const Rect box{10, 10, 42, 42};
  OnScreen(32);
  PlotColorIcon(320, nullptr, &box);
  EXPECT_EQ(At(12, 12), Kept(RGBColor{0xFFFF, 0, 0}, 32));
  EXPECT_EQ(At(30, 20), Kept(RGBColor{0, 0, 0xFFFF}, 32));
  OnScreen(2);
  PlotColorIcon(320, nullptr, &box);
  EXPECT_EQ(At(12, 12), kBlack) << "the one-bit image's left half";
  EXPECT_EQ(At(30, 12), kWhite);
}

TEST_F(IconFamilies, AColourIconByNameOrCutShort) {
  const Rect box{10, 10, 42, 42};
  OnScreen(32);
  PlotColorIcon(0, "Named icon", &box);
  EXPECT_EQ(At(12, 12), Kept(RGBColor{0xFFFF, 0, 0}, 32));

  OnScreen(32);
  // Makes the next check count: if an unknown name fell back to the ID 0 passed with it, this icon
  // would be drawn over the green.
  ASSERT_NE(GetResource('cicn', 0), nullptr) << "the application's icon 0";
  PlotColorIcon(0, "No such icon", &box);
  EXPECT_EQ(At(12, 12), Kept(kGreen, 32)) << "a name that names nothing draws nothing";
  // Unlike a missing family, a missing colour icon leaves the destination untouched.
  PlotColorIcon(321, nullptr, &box);
  EXPECT_EQ(At(12, 12), Kept(kGreen, 32)) << "cut short: missing";
}

}  // namespace
