// Showing and clearing pictures: the onset is the clock at the copy, the
// clear a timed erase of the port; pairs made without 'Olod' are loaded at
// play; connecting, the LOG line at initialisation, and paste-board parts.
#include "PictTestSupport.h"
#include "platform/graphics/pixels/GWorld.h"
#include "shell/startup/ShellGlobals.h"

namespace {

class PictPlay : public PictTest {
 protected:
  // Writes a solid red picture of 16 x 8 and allocates an event for it in `port`, without loading
  // it; -1 when refused. The tests here ask for ports of the same 16 by 8, so the red should fill
  // them edge to edge.
  SInt32 RedIn(const char* port) {
    MagickPict(Solid(16, 8, 0xFF0000), "red.pict");
    FakeSource attrs;
    SetPort(attrs, port);
    return Alloc("red.pict", attrs);
  }
};

TEST_F(PictPlay, ConnectingGivesDurationZero) {
  // Zeroed, so a duration that is not null afterwards was put there by 'Ocon'.
  ODEVparams p{};
  EXPECT_EQ(Send('Ocon', &p), 1);
  ASSERT_NE(p.connect.default_dur, nullptr);
  EXPECT_STREQ(p.connect.default_dur, "0");
  EXPECT_TRUE(ScreenODEV_status.PICTconnected);
  EXPECT_EQ(Send('Odcn', &p), 1);
  EXPECT_FALSE(ScreenODEV_status.PICTconnected);
  EXPECT_EQ(Send('Ordt', &p), 0) << "a message it does not serve";
}

TEST_F(PictPlay, TheOnsetIsTheCopysFrameAndClearErasesThePortTimed) {
  const SInt32 ref = RedIn("200 16 200 8 0");
  const Rect r = PortAt(Set(ref).port).rect;
  ASSERT_TRUE(Load(ref));
  EXPECT_EQ(WindowPixel(r.left, r.top), kWhite);
  // The next retrace is noted before the play because the onset returned is the time of that
  // coming frame, not of the call. The clock must then be moved to the frame before its
  // milliseconds can be compared.
  SetMillisecs(7000);
  clock_test::AdvanceMicroseconds(250);
  const UInt64 shown = NextRetraceMicros();
  const SInt32 onset = Play(ref);
  AdvanceTo(shown);
  EXPECT_EQ(onset, static_cast<SInt32>(GetMillisecs())) << "the clock as its frame shows";
  EXPECT_EQ(WindowPixel(r.left, r.top), kRed);
  EXPECT_EQ(WindowPixel(r.right - 1, r.bottom - 1), kRed);
  EXPECT_EQ(WindowPixel(r.right, r.bottom), kWhite);

  // 40 ms later the clear falls on another frame with a greater millisecond, so its time can't be
  // mistaken for the onset.
  clock_test::AdvanceMicroseconds(40000);
  const UInt64 gone = NextRetraceMicros();
  const SInt32 cleared = Clear(ref);
  AdvanceTo(gone);
  EXPECT_EQ(cleared, static_cast<SInt32>(GetMillisecs()));
  EXPECT_GT(cleared, onset);
  EXPECT_EQ(WindowPixel(r.left, r.top), kWhite);
}

TEST_F(PictPlay, APairMadeWithoutLoadingIsLoadedAtPlay) {
  const SInt32 first = RedIn("300 16 300 8 0");
  // Blue, because the new pair takes over the first one's port: red there would mean the wrong
  // picture was drawn.
  MagickPict(Solid(16, 8, 0x0000FF), "blue.pict");
  ASSERT_TRUE(Load(first));
  ZYMList content = InitZYMList(0, Cstring, 2);
  AddToZYMList(content, "blue.pict", 0);
  ODEVparams nsa{};
  // The reference number goes in as the pair whose attributes are reused and comes out as the new
  // pair's, so it is read back after the call.
  nsa.newStimOldAttribs = {first, content};
  ASSERT_EQ(Send('Onsa', &nsa), 1);
  // Killed before the play, so the late load has to find the file name without this list.
  KillList(content);
  const SInt32 made = nsa.newStimOldAttribs.refNum;
  ASSERT_NE(made, first);
  EXPECT_EQ(Pair(made).attribs, Pair(first).attribs);
  ASSERT_EQ(Pair(made).gWorld, nullptr);
  const Rect r = PortAt(Set(made).port).rect;
  Play(made);
  EXPECT_EQ(WindowPixel(r.left + 3, r.top + 3), 0x0000FFu);
  EXPECT_NE(Pair(made).gWorld, nullptr);

  // A missing picture played unloaded copies nothing.
  FakeSource attrs;
  SetPort(attrs, "500 16 500 8 0");
  const SInt32 gone = Alloc("gone.pict", attrs);
  const Rect g = PortAt(Set(gone).port).rect;
  messages.clear();
  Play(gone);
  EXPECT_EQ(messages.count(), 1u);
  EXPECT_EQ(WindowPixel(g.left, g.top), kWhite);
  EXPECT_EQ(Pair(gone).gWorld, nullptr);
}

// The load at play cancels the run for a missing picture: whatever was
// current before the draw is current after it, drawn into a world or onto
// the window.
TEST_F(PictPlay, ACancelledLoadAtPlayLeavesTheCallersPortCurrent) {
  FakeSource attrs;
  SetPort(attrs, "500 16 500 8 0");
  const SInt32 gone = Alloc("gone.pict", attrs);
  const Rect bounds{0, 0, 8, 8};
  GWorldPtr callers = nullptr, target = nullptr;
  ASSERT_EQ(NewGWorld(&callers, 32, &bounds, nullptr, nullptr, 0), noErr);
  ASSERT_EQ(NewGWorld(&target, 32, &bounds, nullptr, nullptr, 0), noErr);
  // Kept so that neither world is the current port when both are disposed of at the end.
  GrafPtr before = nullptr;
  GetPort(&before);
  for (GWorldPtr into : {target, static_cast<GWorldPtr>(nullptr)}) {
    // The caller's world is neither the target nor the window, so a port left behind by either
    // draw would show. The failed load leaves the pair unloaded, which is why the second pass
    // fails afresh with its own message.
    SetGWorld(callers, nullptr);
    messages.clear();
    EXPECT_FALSE(Completes([&] { DrawPICTStimulus(gone, into, nullptr, nullptr, 0); }));
    EXPECT_EQ(messages.count(), 1u);
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    EXPECT_EQ(port, callers) << (into ? "into a world" : "onto the window");
    EXPECT_EQ(device, GetGWorldDevice(callers)) << (into ? "into a world" : "onto the window");
  }
  ::SetPort(before);
  DisposeGWorld(target);
  DisposeGWorld(callers);
}

TEST_F(PictPlay, InitialisationWritesItsLineToTheLogInDebugMode) {
  char* text = nullptr;
  size_t size = 0;
  // The stream allocates the buffer. `text` and `size` are up to date only after a flush or close,
  // and the buffer is freed by hand once the stream is closed.
  FILE* log = open_memstream(&text, &size);
  FILE* saved = LogFP;
  LogFP = log;
  Send('Oini');
  // Set for the second initialisation only: one line is expected from two, so the first must write
  // nothing.
  screen_debug = 1;
  Send('Oini');
  screen_debug = 0;
  std::fflush(log);
  LogFP = saved;
  std::fclose(log);
  EXPECT_EQ(std::string(text, size), "\t\t\t--- Screen ODEV v11.0 initialized ---\r");
  std::free(text);
}

TEST_F(PictPlay, PasteBoardPartsAreMarkedAndDrawnIntoTheBoard) {
  const SInt32 ref = RedIn("100 16 100 8 0");
  const Rect r = PortAt(Set(ref).port).rect;
  GWorldPtr board = nullptr;
  // The board takes the port's rectangle as its bounds, so the same coordinates address the board
  // and the window.
  ASSERT_EQ(NewGWorld(&board, 32, &r, nullptr, nullptr, 0), noErr);
  ScreenSubStimParams block{ref, board, nullptr, nullptr, 0};
  EXPECT_EQ(ScreenODEVmain('sIss', 0, &block, 'PICT'), 1);
  EXPECT_TRUE(Pair(ref).is_substim);
  SInt32 time = -1;
  block.time = &time;
  SetMillisecs(1234);
  EXPECT_EQ(ScreenODEVmain('ds2b', 0, &block, 'PICT'), 1);
  EXPECT_EQ(time, 1234);
  EXPECT_NE(Pair(ref).gWorld, nullptr) << "loaded for the board";
  EXPECT_EQ(WorldPixel(board, r.left, r.top), kRed);
  EXPECT_EQ(WindowPixel(r.left, r.top), kWhite) << "the window is left alone";
  DisposeGWorld(board);
}

}  // namespace
