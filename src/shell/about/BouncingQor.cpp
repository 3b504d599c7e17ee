// The logo bouncing over the screen with a knock at every bounce, until it
// lands on a hard fall (about one in a hundred) with a "bloop". The arrows
// push it, C switches the ceiling, keypad plus and minus change gravity;
// any other key ends the show.
#include <cmath>

#include "platform/events/Events.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/port/Random.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/icons/ColorIcon.h"
#include "platform/graphics/icons/IconResources.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/sound/channels/SoundManager.h"
#include "platform/time/Clock.h"
#include "shell/about/EasterEggs.h"
#include "shell/about/EggScreen.h"

namespace {

// Each turn of the loop moves the icon's box by its speed, repaints it, reverses and damps the
// speed at the edges, then reads the keyboard and waits two ticks. The speeds vx and vy are in
// pixels a frame, and gravity g is added to vy on frames without a vertical bounce. Keys change
// only these values, so their effect shows with the next move. A landing freezes the box, but the
// loop runs on until a key ends it. Window, channel and sound are set up before the loop and
// released after it.
constexpr short kLogoIcon = 131;
constexpr short kFlatLogoIcon = 133;
constexpr short kBox = 32;
constexpr UInt8 kLeftArrow = 123, kRightArrow = 124, kDownArrow = 125, kUpArrow = 126;
constexpr UInt8 kCKey = 8, kKeypadPlus = 69, kKeypadMinus = 78;

const unsigned char kBounceSound[] = "\x06" "Bounce";
const unsigned char kLandingSound[] = "\x05" "bloop";

// The handle stays locked because Play starts the sound asynchronously and its samples are read
// after the call returns. Whoever drops it must unlock and release it. A missing resource gives
// null, which Play skips.
Handle LoadSound(const unsigned char* name) {
  Handle sound = GetNamedResource('snd ', name);
  if (sound) HLock(sound);
  return sound;
}

void Play(SndChannelPtr channel, Handle sound) {
  if (!channel || !sound) return;
  // Sent past the queue, this cuts off a knock still sounding, so the new one starts at once.
  SndCommand quiet{quietCmd, 0, 0};
  SndDoImmediate(channel, &quiet);
  SndPlay(channel, sound, true);
}

void Plot(const Rect& box, CIconHandle icon) {
  if (icon) PlotCIcon(&box, icon);
}

// Erases what `from` covers outside `to`.
void EraseUncovered(const Rect& from, const Rect& to) {
  RgnHandle old = NewRgn();
  RgnHandle now = NewRgn();
  if (old && now) {
    RectRgn(old, &from);
    RectRgn(now, &to);
    // The difference is just the strip the move exposed: a step of 4 right and 3 down erases 4
    // columns and 3 rows. Erasing the whole old box would make the icon flicker.
    DiffRgn(old, now, old);
    EraseRgn(old);
  }
  if (old) DisposeRgn(old);
  if (now) DisposeRgn(now);
}

}  // namespace

void BouncingQor() {
  GrafPtr savePort = nullptr;
  // Must come before OpenEggWindow, which changes the current port.
  GetPort(&savePort);
  WindowPtr window = eggs::OpenEggWindow();
  if (!window) return;
  Handle sound = LoadSound(kBounceSound);
  SndChannelPtr channel = nullptr;
  if (SndNewChannel(&channel, sampledSynth, 0, nullptr) != noErr) channel = nullptr;
  eggs::WaitForKeysUp();

  const Rect screen = window->portRect;
  const int width = screen.right - screen.left;
  const int height = screen.bottom - screen.top;
  const int32_t startR = Random();
  // A height of 480 gives 0 to 239, so the icon starts in the upper half.
  const auto top = static_cast<short>((startR + 32768) * (height / 2) / 65536);
  Rect box{top, 0, static_cast<short>(top + kBox), kBox};
  const int32_t speedR = Random();
  double vx = 4;
  // The division is in integers, so the first fall speed is a whole number from 0 to 5.
  double vy = static_cast<double>((6 * speedR + 196608) / 65536);
  double g = 1.25;
  bool ceiling = false;
  bool landed = false;
  bool cWasDown = false, plusWasDown = false, minusWasDown = false;
  CIconHandle logo = GetCIcon(kLogoIcon);

  for (;;) {
    if (!landed) {
      const Rect old = box;
      OffsetRect(&box, static_cast<short>(std::trunc(vx)), static_cast<short>(std::trunc(vy)));
      EraseUncovered(old, box);
      Plot(box, logo);
      // The box is not pulled back inside the edge. Testing the sign of the speed keeps a box
      // still beyond it from turning round again on the next frame.
      if ((box.right >= width && vx > 0) || (box.left <= 0 && vx < 0)) vx *= -0.97;
      if (ceiling && box.top <= 0 && vy < 0) {
        vy *= -0.93;
        vx *= 0.96;
      } else if (box.bottom >= height && vy > 0) {
        // -32768 to -32113 are 656 of 65536 values, about 1 percent, and only falls faster than 20
        // get the chance.
        if (vy > 20 && Random() < -32112) {
          landed = true;
          const Rect was = box;
          box.bottom = static_cast<short>(height);
          box.top = static_cast<short>(height - kBox);
          EraseUncovered(was, box);
          if (sound) {
            HUnlock(sound);
            ReleaseResource(sound);
          }
          sound = LoadSound(kLandingSound);
          Play(channel, sound);
          CIconHandle flat = GetCIcon(kFlatLogoIcon);
          EraseRect(&box);
          Plot(box, flat);
          if (flat) DisposeCIcon(flat);
        } else if (static_cast<int>(vy) != 0) {
          Play(channel, sound);
        }
        // A fall at 10 rebounds at -9.3, but one at 2 only at -1, so small bounces die away
        // quickly.
        vy *= vy < 4 ? -0.5 : -0.93;
        vx *= 0.96;
      } else {
        vy += g;
      }
    }

    KeyMap keys;
    GetKeys(keys);
    const bool cDown = IsKeyDownInMap(keys, kCKey);
    const bool plusDown = IsKeyDownInMap(keys, kKeypadPlus);
    const bool minusDown = IsKeyDownInMap(keys, kKeypadMinus);
    if (eggs::AnyKeyDown()) {
      if (IsKeyDownInMap(keys, kUpArrow)) {
        vy -= 1.25;
      } else if (IsKeyDownInMap(keys, kDownArrow)) {
        vy += 1.25;
      } else if (IsKeyDownInMap(keys, kRightArrow)) {
        vx += 1;
      } else if (IsKeyDownInMap(keys, kLeftArrow)) {
        vx -= 1;
      } else if (cDown || plusDown || minusDown) {
        // Held longer than a frame they do nothing more.
        if (cDown && !cWasDown) ceiling = !ceiling;
        else if (plusDown && !plusWasDown) g += 0.1;
        else if (minusDown && !minusWasDown) g -= 0.1;
      } else {
        // The mouse button also leads here, since AnyKeyDown counts it.
        break;
      }
    }
    cWasDown = cDown;
    plusWasDown = plusDown;
    minusWasDown = minusDown;
    Delay(2, nullptr);
  }

  if (logo) DisposeCIcon(logo);
  // The channel goes first, because an asynchronous play may still be reading the sound released
  // below.
  if (channel) SndDisposeChannel(channel, true);
  if (sound) {
    HUnlock(sound);
    ReleaseResource(sound);
  }
  eggs::CloseEggWindow(window);
  FlushEvents(everyEvent, 0);
  SetPort(savePort);
  eggs::EndShow();
}
