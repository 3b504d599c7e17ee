// The easter eggs: each starts when the keys are up, shows what it shows,
// answers its keys, and ends with the screen as it was and nothing pending.
#include <cmath>
#include <cstdio>

#include "AboutTestSupport.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/port/Random.h"
#include "platform/graphics/icons/IconResources.h"
#include "platform/resources/Resources.h"
#include "shell/about/EasterEggs.h"
#include "shell/about/RunawayButton.h"

namespace {

constexpr UInt8 kAKey = 0, kEggShiftKey = 56, kOptionKey = 58, kEggReturnKey = 36;
constexpr UInt8 kKeypadPlus = 69, kSpaceKey = 49;
constexpr size_t kBounceFrames = 882;   // 40 ms at 22050

std::vector<short>& hits() {
  static std::vector<short> h;
  return h;
}

std::vector<snd_test::ChannelRecord> Plays() {
  std::vector<snd_test::ChannelRecord> out;
  for (const snd_test::ChannelRecord& r : snd_test::ChannelRecords())
    if (r.cmd == 0) out.push_back(r);
  return out;
}

}  // namespace

class EggTest : public AboutTest {
 protected:
  void SetUp() override {
    AboutTest::SetUp();
    const Rect r{120, 140, 320, 460};
    behind_ = NewCWindow(nullptr, &r, PStr("Behind"), true, documentProc, kFirstWindowOfClass, true, 0);
    SetPort(behind_);
    EraseRect(&behind_->portRect);
    FrameRect(&behind_->portRect);
    before_ = ReadScreenImage();
  }
  void TearDown() override {
    if (behind_) DisposeWindow(behind_);
    AboutTest::TearDown();
  }
  // The show is over: the screen as before once the window underneath has
  // redrawn, and no event left.
  void ExpectScreenRestored() {
    EventRecord e{};
    while (GetNextEvent(updateMask, &e)) {
      auto w = reinterpret_cast<WindowPtr>(e.message);
      SetPort(w);
      BeginUpdate(w);
      EraseRect(&w->portRect);
      FrameRect(&w->portRect);
      EndUpdate(w);
    }
    for (const EventRecord& left : PendingInput()) ADD_FAILURE() << "event " << left.what << " left";
    const ScreenImage after = ReadScreenImage();
    EXPECT_TRUE(after.pixels == before_.pixels) << "the screen differs from before the show";
  }

  // Input events still queued (window events are the window manager's).
  static std::vector<EventRecord> PendingInput() {
    std::vector<EventRecord> out;
    EventRecord e{};
    while (GetNextEvent(everyEvent & ~(updateMask | activMask), &e))
      if (e.what != nullEvent) out.push_back(e);
    return out;
  }

  WindowPtr behind_ = nullptr;
  ScreenImage before_;
};

TEST_F(EggTest, TheLogoFullScreenRunsUntilAModifierAndPutsTheScreenBack) {
  int shownWindows = 0;
  uint32_t centre = 0;
  AtTick look(TickCount() + 10, [&] {
    shownWindows = VisibleWindows();
    centre = ReadScreenImage().At(512, 384 - 50);
    SavePng("egg-logo");
  });
  input.KeyDown(kOptionKey, 0, TickCount() + 20);
  input.KeyUp(kOptionKey, TickCount() + 22);
  DoEasterEgg();
  EXPECT_EQ(shownWindows, 2);
  EXPECT_NE(centre & 0xFFFFFF, 0u);  // the logo, not the black screen
  EXPECT_EQ(animated, nullptr);
  ExpectScreenRestored();
}

// Icons go where ((r + 32768) x (extent + 32)) div 65536 - 32 puts them
// for the seeded generator, once the key that started the show is up.
TEST_F(EggTest, ScatteredIconsStartWhenTheKeysAreUpAndLandWhereTheGeneratorSays) {
  qd.randSeed = 4242;
  std::vector<Rect> boxes;
  for (int i = 0; i < 400; ++i) {
    const short left = static_cast<short>((Random() + 32768) * (1024 + 32) / 65536 - 32);
    const short top = static_cast<short>((Random() + 32768) * (768 + 32) / 65536 - 32);
    boxes.push_back(Rect{top, left, static_cast<short>(top + 32), static_cast<short>(left + 32)});
  }
  qd.randSeed = 4242;
  const UInt32 start = TickCount();
  input.KeyDown(kAKey, 0, start);
  input.KeyUp(kAKey, start + 10);
  bool stillWhileHeld = false;
  ScreenImage during;
  AtTick held(start + 5, [&] { stillWhileHeld = ReadScreenImage().pixels == before_.pixels; });
  AtTick look(start + 14, [&] {
    during = ReadScreenImage();
    SavePng("egg-icons");
  });
  input.KeyDown(kSpaceKey, 0, start + 20);
  input.KeyUp(kSpaceKey, start + 21);
  EasterEgg2();
  EXPECT_TRUE(stillWhileHeld);
  ASSERT_EQ(during.width, 1024);
  // Every pixel the show changed from its white screen lies in a predicted box.
  int coloured = 0;
  for (int v = GetMBarHeight(); v < during.height; ++v)
    for (int h = 0; h < during.width; ++h) {
      if ((during.At(h, v) & 0xFFFFFF) == 0xFFFFFF) continue;
      ++coloured;
      bool inside = false;
      for (const Rect& b : boxes) inside = inside || (h >= b.left && h < b.right && v >= b.top && v < b.bottom);
      ASSERT_TRUE(inside) << h << "," << v;
    }
  EXPECT_GT(coloured, 1000);
  ExpectScreenRestored();
}

// The seed whose third draw lands the logo on its first hard bounce is
// found from the generator itself; the one before it bounces first.
TEST_F(EggTest, TheLogoWaitsForTheKeyBouncesWithAKnockAndLandsWithABloop) {
  SInt32 seed = 1;
  for (;; ++seed) {
    qd.randSeed = seed;
    Random();
    Random();
    const int16_t first = Random();
    const int16_t second = Random();
    if (first >= -32112 && second < -32112) break;
  }
  qd.randSeed = seed;
  const UInt32 start = TickCount();
  input.KeyDown(kAKey, 0, start);
  input.KeyUp(kAKey, start + 30);
  ScreenImage whileHeld, landedA, landedB;
  AtTick held(start + 20, [&] { whileHeld = ReadScreenImage(); });
  AtTick a(start + 700, [&] {
    landedA = ReadScreenImage();
    SavePng("egg-bounce");
  });
  AtTick b(start + 760, [&] { landedB = ReadScreenImage(); });
  input.KeyDown(kSpaceKey, 0, start + 800);
  input.KeyUp(kSpaceKey, start + 801);
  BouncingQor();
  // Waiting: the white screen below the menu bar, no logo yet.
  int notWhite = 0;
  for (size_t k = static_cast<size_t>(GetMBarHeight()) * whileHeld.width; k < whileHeld.pixels.size(); ++k)
    notWhite += (whileHeld.pixels[k] & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_EQ(notWhite, 0);
  const std::vector<snd_test::ChannelRecord> plays = Plays();
  ASSERT_GE(plays.size(), 2u);
  EXPECT_EQ(plays.front().frames, kBounceFrames);
  EXPECT_GE(TicksAtMicroseconds(plays.front().micros), start + 30);
  EXPECT_GT(plays.back().frames, 5 * kBounceFrames);  // the long "bloop"
  for (size_t i = 0; i + 1 < plays.size(); ++i) EXPECT_EQ(plays[i].frames, kBounceFrames);
  // After landing nothing moves.
  EXPECT_TRUE(landedA.pixels == landedB.pixels);
  ExpectScreenRestored();
}

// Gravity shows in when the bounces come: keypad plus held for five frames
// raises it as one press does; two presses raise it twice.
TEST_F(EggTest, KeypadPlusHeldRaisesGravityOnce) {
  auto bounceTimes = [&](std::vector<std::pair<UInt32, UInt32>> presses) {
    snd_test::ClearChannelRecords();
    qd.randSeed = 7;
    const UInt32 start = TickCount();

    for (auto [down, up] : presses) {
      input.KeyDown(kKeypadPlus, 0, start + down);
      input.KeyUp(kKeypadPlus, start + up);
    }
    input.KeyDown(kSpaceKey, 0, start + 600);
    input.KeyUp(kSpaceKey, start + 601);
    BouncingQor();
    std::vector<UInt32> out;
    for (const snd_test::ChannelRecord& r : Plays()) out.push_back(TicksAtMicroseconds(r.micros) - start);
    clock_test::AdvanceTicks(10);
    return out;
  };
  const auto none = bounceTimes({});
  const auto held = bounceTimes({{5, 15}});
  const auto once = bounceTimes({{5, 7}});
  const auto twice = bounceTimes({{5, 7}, {11, 13}});
  ASSERT_GE(none.size(), 3u);
  EXPECT_NE(none, held);
  EXPECT_EQ(held, once);
  EXPECT_NE(once, twice);
}

// Pair k of pass p starts 4 x ((p + 2k) mod 8) - 16 from the left edge; the
// last pass is what shows.
TEST_F(EggTest, TheTiledScreenStartsEachPairOfRowsWhereItsPassPutsIt) {
  Handle icon = GetIcon(2001);
  ASSERT_NE(icon, nullptr);
  auto bit = [&](int h, int v) {
    const auto* rows = reinterpret_cast<const uint8_t*>(*icon);
    return (rows[v * 4 + h / 8] >> (7 - h % 8)) & 1;
  };
  ScreenImage during;
  AtTick look(TickCount() + 5, [&] {
    during = ReadScreenImage();
    SavePng("egg-tiles");
  });
  input.KeyDown(kEggShiftKey, 0, TickCount() + 10);
  input.KeyUp(kEggShiftKey, TickCount() + 12);
  DoAboutEasterEggs();
  ASSERT_EQ(during.width, 1024);
  // The menu bar stays over the first pair.
  for (int k = 1; k < 4; ++k) {
    const int left = 4 * ((7 + 2 * k) % 8) - 16;
    const int top = 64 * k;
    for (int v = 0; v < 32; ++v)
      for (int h = 0; h < 32; ++h) {
        if (left + h < 0) continue;
        const uint32_t want = bit(h, v) ? 0xDD0806u : 0x000000u;
        ASSERT_EQ(during.At(left + h, top + v) & 0xFFFFFF, want) << "pair " << k << " at " << h << "," << v;
      }
  }
  ExpectScreenRestored();
}

// Every button gives Cancel's harmless answer; "No" runs from the pointer;
// nothing is logged.
TEST_F(EggTest, TheMuonFieldQuestionAnswersCancelWhicheverButtonAndItsNoFlees) {
  MsgPrintStartHook = nullptr;  // the real dialog, not the capture
  MsgPrintDebuggingHook = [](DialogPtr, short hit) {
    hits().push_back(hit);
    return hit;
  };
  LogFP = std::tmpfile();
  for (short item : {kMsgItemExit, kMsgItemCancel, kMsgItemExtra}) {
    SCOPED_TRACE(item);
    Rect no{}, yes{};
    ScreenImage atStart, moved;
    hits().clear();
    AtTick look(UInt32(-1), [&] {
      moved = ReadScreenImage();
      SavePng("egg-muon");
    });
    AtTick find(TickCount() + 2, [&] {
      // The dialog is up: the rest is timed from here.
      const UInt32 start = TickCount();
      DialogPtr dial = GetDialogFromWindow(FrontWindow());
      ASSERT_NE(dial, nullptr);
      {
        PortSwitch port(FrontWindow());
        no = ItemBox(dial, kMsgItemOK);
        yes = ItemBox(dial, item);
        LocalToGlobal(reinterpret_cast<Point*>(&no.top));
        LocalToGlobal(reinterpret_cast<Point*>(&no.bottom));
        LocalToGlobal(reinterpret_cast<Point*>(&yes.top));
        LocalToGlobal(reinterpret_cast<Point*>(&yes.bottom));
      }
      atStart = ReadScreenImage();
      const short mid = static_cast<short>((no.top + no.bottom) / 2);
      input.MoveMouse(Point{mid, static_cast<short>(no.left - 6)}, start + 3);
      // Within 2 pixels: the button moves on by the pointer's 5.
      input.MoveMouse(Point{mid, static_cast<short>(no.left - 1)}, start + 5);
      // A click where "No" was hits nothing now.
      input.Click(Point{static_cast<short>(no.top + 3), static_cast<short>(no.right - 3)}, 0, start + 10, 1);
      input.Click(Point{static_cast<short>((yes.top + yes.bottom) / 2), static_cast<short>((yes.left + yes.right) / 2)},
                  0, start + 16, 1);
      look.At(start + 8);
    });
    ShowMuonFieldQuestion();
    ASSERT_GT(no.right, no.left);
    // The button's image is 5 pixels right of its old place.
    int same = 0, total = 0;
    for (int v = no.top + 2; v < no.bottom - 2; ++v)
      for (int h = no.left + 2; h < no.right - 2; ++h, ++total)
        same += moved.At(h + 5, v) == atStart.At(h, v);
    EXPECT_GT(same, total * 9 / 10);
    // The hit the dialog acts on is Cancel's, which does nothing.
    ASSERT_FALSE(hits().empty());
    EXPECT_EQ(hits().back(), kMsgItemCancel);
    clock_test::AdvanceTicks(5);
  }
  std::fflush(LogFP);
  EXPECT_EQ(std::ftell(LogFP), 0L);
  std::fclose(LogFP);
  LogFP = nullptr;
  MsgPrintDebuggingHook = nullptr;
}
