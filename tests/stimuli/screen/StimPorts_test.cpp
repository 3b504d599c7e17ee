// Stimulus ports: reading them from the script's attributes and from a
// port text, their geometry, the reports of impossible sizes, the sharing
// of equal definitions, drawing, erasing and emptying, and the off-screen
// buffers made over them.
#include "stimuli/screen/window/StimPorts.h"

#include "ScreenTestSupport.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/screen/GoldenImage.h"
#include "runtime/devices/SharedTokenizer.h"

namespace {

// Every test starts with an open experiment window that was given no attributes, on the single
// default screen. Ports are made through PortOf and then looked up by index.
class StimPorts : public ScreenTest {
 protected:
  void SetUp() override {
    // The base set-up must come first: it resets the window state and binds the fake builder,
    // through which opening the window reads its attributes.
    ScreenTest::SetUp();
    FakeSource none;
    Open(none);
  }

  // Puts the values under the name Port, with the sub-attributes in a source of their own, and
  // returns the port's index. The source dies on return, so tests keep the index and read the port
  // from the list.
  SInt16 PortOf(std::vector<std::string> values, std::map<std::string, std::string> sub = {}) {
    FakeSource s;
    s.Set("Port", std::move(values), std::move(sub));
    return Port(s);
  }
};

TEST_F(StimPorts, GeometryOnA1024By768World) {
  struct Case {
    std::vector<std::string> values;
    // The values are horizontal position, width, vertical position, height and border width. For
    // 10% 100 90% 20 the centre is at 102 and 691, each cut to a whole number, which gives 52 to
    // 152 across and 681 to 701 down. With Left, a border of 1 moves the rectangle in by 1; with
    // no values it covers the whole window.
    Rect rect;
  } cases[] = {
      {{"Center", "50%", "Center", "50%", "1"}, {192, 256, 576, 768}},
      {{"Left", "200", "Top", "100", "1"}, {1, 1, 101, 201}},
      {{"Right", "200", "Bottom", "100", "1"}, {667, 823, 767, 1023}},
      {{"10%", "100", "90%", "20"}, {681, 52, 701, 152}},
      {{"300", "40", "200", "30", "0"}, {185, 280, 215, 320}},
      {{}, {0, 0, 768, 1024}},
  };
  for (const Case& c : cases) {
    const SInt16 index = PortOf(c.values);
    EXPECT_EQ(PortAt(index).rect, c.rect) << ::testing::PrintToString(c.values);
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(StimPorts, SubAttributesAlignShapeFrameAndFill) {
  const SInt16 aligned = PortOf({"100", "40", "100", "20"}, {{"AlignmentPoint", "left top"}});
  EXPECT_EQ(PortAt(aligned).rect, (Rect{101, 101, 121, 141})) << "the border's outer corner on the position";
  const SInt16 pointed = PortOf({"100", "40", "100", "20"}, {{"AlignmentPoint", "50% 10"}});
  // The point is measured within the port: 50% of the width 40 is 20, so left is 100 - 20 = 80,
  // and 10 down gives top 90.
  EXPECT_EQ(PortAt(pointed).rect, (Rect{90, 80, 110, 120}));

  // The word rect decides even when round stands before it, and an unknown shape falls back to the
  // rectangle.
  const std::pair<const char*, SInt16> shapes[] = {
      {"round rect", RECT}, {"Rounded", ROUNDED}, {"OVAL", OVAL}, {"star", RECT}};
  for (auto [text, shape] : shapes) EXPECT_EQ(PortAt(PortOf({"1"}, {{"Shape", text}})).shape, shape) << text;

  const SInt16 framed = PortOf({"Left", "200", "Top", "100"}, {{"BorderWidth", "3"}});
  EXPECT_EQ(PortAt(framed).line_width, 3);
  EXPECT_EQ(PortAt(framed).rect, (Rect{3, 3, 103, 203})) << "the border's outer edge lies on the position";

  const SInt16 pictured = PortOf({"2"}, {{"BackGroundPict", "Clouds"}});
  const SInt16 again = PortOf({"3"}, {{"BackGroundPict", "Clouds"}});
  // The port holds an index into the string list, not the name itself. Equal names share one
  // entry, and -1 stands for no picture.
  EXPECT_EQ(PortAt(pictured).bg_pict_name, PortAt(again).bg_pict_name);
  EXPECT_STREQ(static_cast<char*>(GetFromList(Screen_StringList, PortAt(pictured).bg_pict_name)), "Clouds");
  EXPECT_EQ(PortAt(PortOf({"4"})).bg_pict_name, -1);
  // Each value list and sub-attribute source handed out during the readings must be given back
  // exactly once, so the counts have to match.
  EXPECT_EQ(fake_builder::counts().valueListsMade, fake_builder::counts().valueListsDone);
  EXPECT_EQ(fake_builder::counts().sourcesMade, fake_builder::counts().sourcesDone);
}

TEST_F(StimPorts, EqualDefinitionsShareOneEntryAndRegion) {
  const SInt16 count = StimPortList->count;
  const SInt16 first = PortOf({"Center", "30%", "Center", "20%"});
  RgnHandle region = PortAt(first).clipRgn;
  const SInt16 second = PortOf({"Center", "30%", "Center", "20%"});
  EXPECT_EQ(second, first);
  EXPECT_EQ(StimPortList->count, count + 1);
  EXPECT_EQ(PortAt(first).clipRgn, region);
  // This definition takes the next free entry, which is why the oval below is expected at first +
  // 2; the two lines must keep their order.
  EXPECT_NE(PortOf({"Center", "30%", "Center", "21%"}), first);
  EXPECT_EQ(PortOf({"Center", "30%", "Center", "20%"}, {{"Shape", "oval"}}), first + 2) << "the shape counts";
  // The border width of 1 is written out here, while the first definition left it to the default.
  // The two are equal, so the text finds the existing entry.
  char text[] = "Center 30% Center 20% 1";
  EXPECT_EQ(ReadStimPortString(text), first);
  char none[] = "";
  EXPECT_EQ(ReadStimPortString(none), GetDefaultPort());
  EXPECT_EQ(ReadStimPortString(nullptr), GetDefaultPort());
  FakeSource absent;
  EXPECT_EQ(Port(absent), GetDefaultPort());
}

TEST_F(StimPorts, APortTextIsReadWithTheSharedTokenizer) {
  char four[] = "100 50 100 50";
  const SInt16 index = ReadStimPortString(four);
  EXPECT_EQ(PortAt(index).rect, (Rect{75, 75, 125, 125}));
  EXPECT_EQ(PortAt(index).line_width, 1);
  EXPECT_EQ(PortAt(index).shape, RECT);

  // Inside a condition under way the position is left after the fifth value.
  char condition[] = "Down 100,50\t100 50 2 Inside";
  EXPECT_STREQ(SharedToken(condition, " "), "Down");
  // The first token was cut at the blank, so the port text begins 5 characters in. Commas, tabs
  // and blanks all separate its values; after the border width 2 the shared position stands before
  // Inside, and the caller can read on from there.
  const SInt16 framed = ReadStimPortString(condition + 5);
  EXPECT_EQ(PortAt(framed).line_width, 2);
  EXPECT_EQ(PortAt(framed).rect, (Rect{75, 75, 125, 125}));
  EXPECT_STREQ(SharedToken(nullptr, " "), "Inside");
  // Left puts the centre of the port on the window's left edge, so a width of 50 reaches from -25
  // to 25, and the border does not move it.
  char aligned[] = "Left 50 Top 50 2";
  EXPECT_EQ(PortAt(ReadStimPortString(aligned)).rect, (Rect{-25, -25, 25, 25}))
      << "a port text is always aligned by its centre";
}

TEST_F(StimPorts, ImpossibleSizesAreReportedWithTheRectangle) {
  const SInt16 count = StimPortList->count;
  // A width of 1200 about the centre 512 runs from 512 - 600 = -88 to 1112, and a height of 100
  // about 384 from 334 to 434; the message names these edges.
  const SInt16 wide = PortOf({"Center", "1200", "Center", "100", "1"});
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text,
            "Stimulus port is wider than the screen\r(top 334, bottom 434, left -88, right 1112)");
  EXPECT_EQ(messages.last().header, "Screen Error");
  EXPECT_EQ(messages.last().icon, 0);
  EXPECT_EQ(StimPortList->count, count + 1) << "without a cancel procedure the port is still added";
  EXPECT_EQ(PortAt(wide).rect.right, 1112);

  struct Case {
    std::vector<std::string> values;
    const char* start;
  } cases[] = {
      {{"Center", "0", "Center", "100"}, "Stimulus port width is \xB2 0\r("},
      {{"Center", "100", "Center", "0"}, "Stimulus port height is \xB2 0\r("},
      {{"Center", "100", "Center", "800"}, "Stimulus port is taller than the screen\r("},
  };
  for (const Case& c : cases) {
    messages.clear();
    PortOf(c.values);
    ASSERT_EQ(messages.count(), 1u) << c.start;
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning and leaves the rectangle's numbers out.
    EXPECT_EQ(messages.last().text.rfind(c.start, 0), 0u) << messages.last().text;
  }

  // Cancel only: during a run the report ends the reading, and the lists
  // the reading held are given back.
  messages.clear();
  fake_builder::counts() = {};
  const SInt16 before = StimPortList->count;
  EXPECT_FALSE(Completes([&] {
    // The procedure itself does nothing; having one in place is enough to make the report end the
    // reading. The call therefore never comes back to the pop below it, and no port is added.
    PushCancelProc([](LogicalAddress) {}, nullptr);
    PortOf({"Center", "2000", "Center", "100"});
    PopCancelProc();
  }));
  EXPECT_EQ(StimPortList->count, before);
  EXPECT_EQ(fake_builder::counts().valueListsDone, 1);
}

TEST_F(StimPorts, OperationsOnANegativeIndexDrawNothing) {
  // Pending drawing is brought to the screen first, so a difference between the two images could
  // come only from the calls in between.
  FlushScreenRegion(nullptr);
  const ScreenImage before = ReadScreenImage();
  OffscrBitMap bm;
  DrawStimPort(-1, nullptr);
  DrawStimPort(-1, &bm);
  DrawStimPortToGWorld(-1, nullptr);
  EraseStimPort(-1);
  EmptyStimPort(-1);
  AllocOffscrBuf(-1, &bm, 32, 1, nullptr);
  GWorldPtr gw = nullptr;
  AllocOffscrGWorld(-1, &gw, nullptr, 32, 1, nullptr);
  HTrackMouse(-1);
  EXPECT_EQ(bm.baseAddr, nullptr);
  EXPECT_EQ(gw, nullptr);
  EXPECT_EQ(ReadScreenImage().pixels, before.pixels);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(StimPorts, DrawingErasingAndEmptying) {
  const SInt16 index = PortOf({"Center", "100", "Center", "60", "2"});
  const Rect r = PortAt(index).rect;  // {354, 462, 414, 562}
  // The status decides, not the pixels: a port that is not marked as drawn is skipped by the
  // erase.
  EraseStimPort(index);
  EXPECT_EQ(ScreenPixel(r.left - 1, r.top - 1), kWhite) << "a port never drawn is not erased";

  ExperimentWindow.defaultColor = RGBColor{65535, 0, 0};
  DrawStimPort(index, nullptr);
  EXPECT_EQ(PortAt(index).status, STIM_PORT_PRESENT);
  EXPECT_EQ(ScreenPixel(r.left - 1, r.top - 1), kRed);
  EXPECT_EQ(ScreenPixel(r.left - 2, (r.top + r.bottom) / 2), kRed);
  EXPECT_EQ(ScreenPixel(r.left - 3, (r.top + r.bottom) / 2), kWhite) << "two pixels wide";
  EXPECT_EQ(ScreenPixel(r.left, r.top), kWhite) << "outside the shape";

  EraseStimPort(index);
  EXPECT_EQ(PortAt(index).status, STIM_PORT_ABSENT);
  EXPECT_EQ(ScreenPixel(r.left - 1, r.top - 1), kWhite);

  ExperimentWindow.backColor = RGBColor{0, 0, 65535};
  const RGBColor blue{0, 0, 65535};
  // The window record and the current port each hold a background colour, so the test changes both
  // to keep them in step.
  RGBBackColor(&blue);
  EmptyStimPort(index);
  EXPECT_EQ(PortAt(index).status, STIM_PORT_EMPTY);
  EXPECT_EQ(ScreenPixel(r.left, r.top), 0x0000FFu);
  // The right and bottom edges are exclusive: the last pixel emptied is at right - 1, bottom - 1,
  // and the one at right, bottom stays white.
  EXPECT_EQ(ScreenPixel(r.right - 1, r.bottom - 1), 0x0000FFu);
  EXPECT_EQ(ScreenPixel(r.right, r.bottom), kWhite);

  ClearExpWindow();
  EXPECT_EQ(PortAt(index).status, STIM_PORT_ABSENT);
  EXPECT_EQ(ScreenPixel(r.right, r.bottom), 0x0000FFu) << "cleared with the background colour";
}

// Rectangle, rounded and oval ports with 3-pixel borders, pixel for pixel.
TEST_F(StimPorts, ShapesWithBordersMatchTheGoldenImage) {
  const SInt16 rect = PortOf({"Left", "60", "Top", "40", "3"}, {{"Shape", "rect"}});
  const SInt16 rounded = PortOf({"80", "60", "10", "40", "3"}, {{"Shape", "round"}, {"AlignmentPoint", "left top"}});
  const SInt16 oval = PortOf({"160", "60", "10", "40", "3"}, {{"Shape", "oval"}, {"AlignmentPoint", "left top"}});
  for (SInt16 p : {rect, rounded, oval}) DrawStimPort(p, nullptr);
  FlushScreenRegion(nullptr);
  // The area holds all three ports with their borders. The outer edges run from 0 to 66, 80 to 146
  // and 160 to 226 across, and down to 46, 56 and 56, inside 240 by 60.
  ExpectGolden(ScreenArea(Rect{0, 0, 60, 240}), std::string(MENTOVA_TEST_FIXTURES) + "/ports.png");
}

TEST_F(StimPorts, BuffersCoverThePortInWindowCoordinates) {
  const SInt16 index = PortOf({"Left", "30", "Top", "20", "0"});
  const Rect r = PortAt(index).rect;
  struct Case {
    SInt16 depth;
    OffscrKind kind;
    SInt32 rowBytes;
  } cases[] = {{1, OffscrKind::kBitMap, 4}, {8, OffscrKind::kPixMap, 32}, {32, OffscrKind::kPixMap, 122}};
  ExperimentWindow.backColor = RGBColor{65535, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    OffscrBitMap bm;
    AllocOffscrBuf(index, &bm, c.depth, 1, nullptr);
    ASSERT_NE(bm.baseAddr, nullptr);
    EXPECT_EQ(bm.kind, c.kind);
    EXPECT_EQ(bm.rowBytes, c.rowBytes);
    EXPECT_EQ(bm.bounds, r);
    EXPECT_EQ(IsPixMapBuffer(bm), c.depth != 1);
    if (c.depth == 32) {
      EXPECT_EQ(GetPixelRGB(BufferPixMap(bm), 5, 5), (RGBColor{65535, 0, 0})) << "erased with the background";
    }
    FreeOffscrBuf(&bm);
    EXPECT_EQ(bm.baseAddr, nullptr);
    // Freeing an emptied buffer again must do nothing; the null base address marks it as already
    // freed.
    FreeOffscrBuf(&bm);
  }
  EXPECT_EQ(screen_test::WorkPortStatus(), PORTS_OPEN);

  OffscrBitMap flat;
  const SInt16 none = PortOf({"Left", "30", "Top", "0", "0"});
  // Reading a port of height 0 makes a report of its own, so the messages are cleared to leave
  // just the one from the buffer call.
  messages.clear();
  AllocOffscrBuf(none, &flat, 8, 0, nullptr);
  EXPECT_EQ(flat.baseAddr, nullptr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Stimulus port is too small.");

  GWorldPtr gw = nullptr;
  AllocOffscrGWorld(index, &gw, nullptr, 32, 1, nullptr);
  ASSERT_NE(gw, nullptr);
  EXPECT_EQ(gw->portRect, r);
  EXPECT_EQ(GetPixelRGB(GetGWorldPixMap(gw), 5, 5), (RGBColor{65535, 0, 0}));
  GWorldPtr kept = gw;
  AllocOffscrGWorld(index, &gw, nullptr, 32, 1, nullptr);
  EXPECT_EQ(gw, kept) << "a world already made is kept";
  ExperimentWindow.defaultColor = RGBColor{0, 0, 65535};
  // The rectangle starts at 2, 2 and its border covers rows and columns 0 and 1. The pixel at 1, 1
  // therefore turns from the erased red to blue.
  const SInt16 framed = PortOf({"Left", "20", "Top", "10", "2"});
  DrawStimPortToGWorld(framed, gw);
  EXPECT_EQ(PortAt(framed).status, STIM_PORT_ABSENT) << "drawing elsewhere leaves the screen's status";
  EXPECT_EQ(GetPixelRGB(GetGWorldPixMap(gw), 1, 1), (RGBColor{0, 0, 65535}));
  DisposeGWorld(gw);
}

// Over 4,095 pixels at 32 bits the row bytes pass 16,383: the buffer is
// still a pixel map with its true row length, drawn and freed cleanly.
TEST_F(StimPorts, AWideBufferKeepsItsRowLength) {
  // The window opened by the set-up belongs to the single default screen, so it is closed and shut
  // down before the screens are replaced.
  CloseExpWindow();
  ShutDownExpWindow();
  std::vector<VirtualScreen> five;
  for (int k = 0; k < 5; ++k)
    five.push_back({Rect{0, static_cast<int16_t>(1024 * k), 100, static_cast<int16_t>(1024 * (k + 1))}, 32});
  UseScreens(five);
  FakeSource none;
  Open(none);
  ASSERT_EQ(ExperimentWindow.rect, (Rect{0, 0, 100, 5120}));
  const SInt16 index = PortOf({"Left", "5110", "Top", "90", "0"});
  OffscrBitMap bm;
  AllocOffscrBuf(index, &bm, 32, 0, nullptr);
  ASSERT_NE(bm.baseAddr, nullptr);
  EXPECT_TRUE(IsPixMapBuffer(bm));
  // This comes to 20442 bytes, well over 16,383.
  EXPECT_EQ(bm.rowBytes, 32 * 5110 / 8 + 2);
  EXPECT_EQ(GetPixRowBytes(BufferPixMap(bm)), bm.rowBytes);
  ExperimentWindow.defaultColor = RGBColor{65535, 0, 0};
  // The rectangle runs from 3 to 5103 across and 3 to 83 down, with the border outside it. Columns
  // 0 to 2 and 5103 to 5105 and rows 0 to 2 and 83 to 85 are drawn, so 5104 is in the right border
  // and row 88 is clear of the bottom one.
  const SInt16 frame = PortOf({"Left", "5100", "Top", "80", "3"});
  DrawStimPort(frame, &bm);
  PixMapHandle pm = BufferPixMap(bm);
  EXPECT_EQ(GetPixelRGB(pm, 1, 40), (RGBColor{65535, 0, 0})) << "the left border";
  EXPECT_EQ(GetPixelRGB(pm, 5104, 40), (RGBColor{65535, 0, 0})) << "the right border, far along the row";
  EXPECT_EQ(GetPixelRGB(pm, 2000, 40), (RGBColor{65535, 65535, 65535}));
  EXPECT_EQ(GetPixelRGB(pm, 2000, 1), (RGBColor{65535, 0, 0})) << "the top border";
  EXPECT_EQ(GetPixelRGB(pm, 2000, 88), (RGBColor{65535, 65535, 65535})) << "below the bottom border";
  FreeOffscrBuf(&bm);
  EXPECT_EQ(bm.baseAddr, nullptr);
}

}  // namespace
