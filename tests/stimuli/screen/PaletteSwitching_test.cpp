// Palette switching: the block allocator's splits and merges, images
// rebuilt with white among their colours, and a stimulus's block shown and
// hidden by animation on an 8-bit screen, each change stamped with the
// frame that shows it. The mode itself stays off.
#include "stimuli/screen/drawing/PaletteSwitching.h"

#include "ScreenTestSupport.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/Palette.h"
#include "stimuli/screen/drawing/TimedCopy.h"
#include "stimuli/screen/window/OffscreenBuffers.h"

namespace {

// Drives the palette switcher through its global state, first as a bare list of entry blocks and
// then on an 8-bit screen. The base fixture seeds one free block of entries 16 to 115, so the
// expected starts and sizes below follow from that range. The derived fixture opens the window and
// a port, which the image and stimulus tests draw on. The stimulus test must install a palette and
// a background table before it allocates, and teardown removes whichever of these a test left
// behind.
class PaletteSwitchingTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The switcher is global, so it is reset before its list and first block are put in; a reset
    // afterwards could undo them.
    screen_test::ResetPaletteSwitcher();
    switcher.stims = InitZYMList(sizeof(PaletteSwitcherStim*), structure, 4);
    auto* first = reinterpret_cast<PaletteBlock*>(Malloc(sizeof(PaletteBlock)));
    *first = PaletteBlock{nullptr, nullptr, 16, 100, 1};
    switcher.blocks = first;
  }
  void TearDown() override {
    if (switcher.palette) {
      // The window lets go of the palette before it is disposed, or it would be left holding a
      // dead one.
      SetPalette(ExperimentWindow.window, nullptr, false);
      DisposePalette(switcher.palette);
    }
    if (switcher.bg_table) DisposeCTable(switcher.bg_table);
    KillList(switcher.stims);
    screen_test::ResetPaletteSwitcher();
    palette_test::ForgetPalettes();
    ScreenTest::TearDown();
  }

  // The blocks as (start, size, free).
  static std::vector<std::tuple<int, int, bool>> Blocks() {
    std::vector<std::tuple<int, int, bool>> out;
    for (PaletteBlock* b = switcher.blocks; b; b = b->next) {
      // Also checks the back links while walking forward, since a split or merge that mends only
      // one direction would still give the right list here.
      if (b->next) {
        EXPECT_EQ(b->next->prev, b);
      }
      out.emplace_back(b->start, b->size, b->is_free != 0);
    }
    return out;
  }
};

// Allocation cuts from the high end of a free block: 10 entries out of 16..115 start at 116 - 10 =
// 106, the next 20 at 86, the next 10 at 76, which leaves 60 free from 16.
TEST_F(PaletteSwitchingTest, BlocksSplitFromTheEndAndMergeWhenFreed) {
  EXPECT_EQ(palette_switching, 0) << "the mode is never on";
  PaletteBlock* a = allocPaletteBlock(10);
  PaletteBlock* b = allocPaletteBlock(20);
  PaletteBlock* c = allocPaletteBlock(10);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->start, 106);
  EXPECT_EQ(b->start, 86);
  EXPECT_EQ(c->start, 76);
  EXPECT_EQ(Blocks(), (std::vector<std::tuple<int, int, bool>>{
                          {16, 60, true}, {76, 10, false}, {86, 20, false}, {106, 10, false}}));
  EXPECT_EQ(allocPaletteBlock(61), nullptr) << "no free block large enough";

  // At this point both neighbours of b are in use, so it stays a block of its own. Freeing c then
  // joins three blocks into one of 60 + 10 + 20 = 90 entries.
  freePaletteBlock(b);
  freePaletteBlock(c);
  EXPECT_EQ(Blocks(), (std::vector<std::tuple<int, int, bool>>{{16, 90, true}, {106, 10, false}}));
  PaletteBlock* whole = allocPaletteBlock(90);
  EXPECT_EQ(whole, switcher.blocks) << "an equal block is taken whole";
  // The block before a is in use again, so a is marked free without merging.
  freePaletteBlock(a);
  EXPECT_EQ(Blocks(), (std::vector<std::tuple<int, int, bool>>{{16, 90, false}, {106, 10, true}}));
}

class PaletteOnScreen : public PaletteSwitchingTest {
 protected:
  void SetUp() override {
    PaletteSwitchingTest::SetUp();
    UseScreens({{Rect{0, 0, 200, 300}, 8}});
    FakeSource none;
    Open(none);
    port = PortFrom("10 40 10 20 0");
  }
  SInt16 PortFrom(const char* text) {
    FakeSource s;
    s.Set("Port", {text});
    return Port(s);
  }
  // A world over the port in red and blue, white too when asked.
  GWorldPtr Image(bool withWhite) {
    GWorldPtr gw = nullptr;
    AllocOffscrGWorld(port, &gw, nullptr, 8, 0, nullptr);
    EXPECT_NE(gw, nullptr);
    // Drawing goes to the current world, so the caller's world and device are kept and put back
    // before returning.
    CGrafPtr saved;
    GDHandle device;
    GetGWorld(&saved, &device);
    SetGWorld(gw, nullptr);
    Rect r = (**GetGWorldPixMap(gw)).bounds;
    const RGBColor red{65535, 0, 0}, blue{0, 0, 65535};
    RGBForeColor(&red);
    PaintRect(&r);
    Rect half = r;
    half.right = static_cast<SInt16>((r.left + r.right) / 2);
    RGBForeColor(&blue);
    PaintRect(&half);
    if (withWhite) {
      // The white patch covers the first two rows and columns, over the blue left half. Checks of
      // blue must therefore look beyond it.
      Rect corner{r.top, r.left, static_cast<SInt16>(r.top + 2), static_cast<SInt16>(r.left + 2)};
      EraseRect(&corner);
    }
    SetGWorld(saved, device);
    return gw;
  }
  SInt16 port = -1;
};

TEST_F(PaletteOnScreen, ImagesAreRebuiltWithWhiteAmongTheirColours) {
  struct Case {
    bool withWhite;
    SInt16 unique;
    SInt16 white;
  };
  // Both cases count three colours. White painted in the top left corner is expected at index 0;
  // white missing from the image is added after red and blue, at index 2.
  for (const Case& c : {Case{true, 3, 0}, Case{false, 3, 2}}) {
    GWorldPtr gw = Image(c.withWhite);
    SInt16 unique = 0, white = -1;
    // The world is passed by address, so the one inspected and disposed of below is whichever the
    // call leaves in gw.
    prepare_gworld_for_palette_switching(&gw, port, &unique, &white);
    EXPECT_EQ(unique, c.unique) << c.withWhite;
    EXPECT_EQ(white, c.white) << c.withWhite;
    PixMapHandle pm = GetGWorldPixMap(gw);
    // One bit holds only two colours and two bits hold four, which leaves entry 3 unused.
    EXPECT_EQ((**pm).pixelSize, 2) << "the least depth for three colours";
    const Rect r = (**pm).bounds;
    EXPECT_EQ(GetPixelRGB(pm, static_cast<SInt16>(r.right - 1), static_cast<SInt16>(r.bottom - 1)),
              (RGBColor{65535, 0, 0}));
    EXPECT_EQ(GetPixelRGB(pm, static_cast<SInt16>(r.left + 3), static_cast<SInt16>(r.bottom - 1)),
              (RGBColor{0, 0, 65535}));
    EXPECT_EQ((**(**pm).pmTable).ctTable[3].rgb, (RGBColor{65535, 65535, 65535})) << "unused entries are white";
    DisposeGWorld(gw);
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(PaletteOnScreen, AStimulusBlockIsShownAndHiddenByAnimation) {
  switcher.palette = NewPalette(256, nullptr, pmCourteous, 0);
  SetPalette(ExperimentWindow.window, switcher.palette, true);
  switcher.bg_table = GetCTable(8);
  // The background table supplies the colours of a hidden stimulus, so filling it with the
  // window's back colour makes hidden mean invisible.
  for (SInt32 i = 0; i < ColorTableEntries(switcher.bg_table); ++i)
    (**switcher.bg_table).ctTable[i].rgb = ExperimentWindow.backColor;
  const RGBColor green{0, 65535, 0};
  PaletteSwitcherStim* stim = PaletteSwitcherAlloc(nullptr, port, &green, 1);
  ASSERT_NE(stim, nullptr);
  const SInt16 entry = stim->block->start;
  // One entry from the end of 16..115.
  EXPECT_EQ(entry, 115);
  SInt16 usage = 0, tolerance = 1;
  GetEntryUsage(switcher.palette, entry, &usage, &tolerance);
  EXPECT_EQ(usage, 12);
  RGBColor now;
  GetEntryColor(switcher.palette, entry, &now);
  EXPECT_EQ(now, ExperimentWindow.backColor) << "hidden until displayed";

  SInt32 shown = -1, cleared = -1;
  clock_test::UseVirtualClock();
  // The coming frame is read before the display call, because that is the frame the change is
  // expected to be stamped with once the clock gets there.
  const UInt64 frame = NextRetraceMicros();
  DisplaySwitchedStim(stim, &shown);
  GetEntryColor(switcher.palette, entry, &now);
  EXPECT_EQ(now, green);
  AdvanceTo(frame);
  // The presentation time is looked up by the address of the onset variable, so shown and cleared
  // must be separate variables that stay in place.
  EXPECT_EQ(StimPresentationMicros(&shown), frame) << "stamped with the frame showing the colours";
  clock_test::AdvanceMicroseconds(5000);
  const UInt64 clearFrame = NextRetraceMicros();
  ClearSwitchedStim(stim, &cleared);
  GetEntryColor(switcher.palette, entry, &now);
  EXPECT_EQ(now, ExperimentWindow.backColor);
  AdvanceTo(clearFrame);
  EXPECT_EQ(StimPresentationMicros(&cleared), clearFrame);
  EXPECT_GT(cleared, shown);
  clock_test::UseRealClock();

  PaletteSwitcherFree(stim);
  EXPECT_EQ(Blocks(), (std::vector<std::tuple<int, int, bool>>{{16, 100, true}}));
  PaletteSwitcherStim* again = PaletteSwitcherAlloc(nullptr, port, &green, 0);
  ASSERT_NE(again, nullptr);
  GetEntryColor(switcher.palette, again->block->start, &now);
  EXPECT_EQ(now, green) << "without animation the colour is set at once";
  // The stimulus holds one of the 100 entries, so a block of 99 uses up the rest and the next
  // allocation has to fail.
  EXPECT_NE(allocPaletteBlock(99), nullptr);
  EXPECT_EQ(PaletteSwitcherAlloc(nullptr, port, &green, 0), nullptr) << "no entry left";
  PaletteSwitcherFree(again);
}

}  // namespace
