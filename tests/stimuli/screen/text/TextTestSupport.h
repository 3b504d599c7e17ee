// Shared set-up of the text stimulus tests: an open experiment window on
// the headless screen, the text type's lists, and helpers that make pairs
// as 'Oall' does or straight from an attribute set.
#pragma once

#include <string>
#include <vector>

#include "../ScreenTestSupport.h"
#include "platform/graphics/text/FontMap.h"
#include "runtime/devices/ODEVManager.h"
#include "stimuli/screen/device/Features.h"
#include "stimuli/screen/device/ScreenODEV.h"
#include "stimuli/screen/text/TextStimulus.h"
#include "stimuli/screen/drawing/TimedCopy.h"

class TextTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    screen_test::ResetScreenODEV();
    screen_test::ResetTextState();
    screen_test::ForgetTimedStamps();
    OpenWithoutAttributes();
    TextSwitching(kODEVInit, 0, nullptr, 'TEXT');
    messages.clear();
  }
  void TearDown() override {
    TextSwitching(kODEVFree, 0, nullptr, 'TEXT');
    screen_test::ResetScreenODEV();
    screen_test::ResetTextState();
    ScreenTest::TearDown();
  }

  // 'Oall' for `values` with the attributes of `source`.
  static SInt32 Alloc(FakeSource& source, const std::vector<std::string>& values) {
    ZYMList list = InitZYMList(0, Cstring, 5);
    for (const std::string& v : values) AddToZYMList(list, v.c_str(), 0);
    ODEVparams p{};
    p.alloc = OAllocParams{reinterpret_cast<Ptr>(list), source.AsSource(), static_cast<SInt16>(values.size()), -1};
    TextSwitching(kODEVAlloc, 0, &p, 'TEXT');
    KillList(list);
    return p.alloc.refNum;
  }
  static SInt32 Alloc(FakeSource& source, const std::string& text) { return Alloc(source, std::vector{text}); }

  // The default set in the whole-world port, changed by `edit`.
  template <typename Edit>
  static TextAttributes Set(Edit edit) {
    TextAttributes set;
    Text_SetUpDefaultAttribs(&set);
    set.port = GetDefaultPort();
    edit(set);
    return set;
  }
  static TextAttributes Monaco9(SInt16 feature = 0) {
    return Set([feature](TextAttributes& s) {
      s.font = kFontIDMonaco;
      s.size = 9;
      s.mode = 0;
      s.feature = feature;
    });
  }

  static const TextandAttribsPair& Pair(SInt32 ref) { return *TextPair(ref); }
  static const TextAttributes& SetOf(SInt32 ref) { return *TextSet(TextPair(ref)->attribs); }

  static SInt32 Play(SInt32 ref) {
    SInt32 onset = -1;
    OPlayParams p{ref, &onset, 500, nullptr};
    playTextStim(&p);
    return onset;
  }
  static SInt32 Clear(SInt32 ref) {
    SInt32 at = -1;
    OClearParams p{ref, &at};
    clearTextStim(&p);
    return at;
  }
  static void Load(SInt32 ref) {
    ODEVparams p{};
    p.load.refNum = ref;
    TextSwitching(kODEVLoad, 0, &p, 'TEXT');
  }

  // The window's pixels over `r` (experiment coordinates are global here),
  // as 0x00RRGGBB rows.
  static std::vector<uint32_t> Pixels(const Rect& r) {
    FlushScreenRegion(nullptr);
    const ScreenImage screen = ReadScreenImage();
    std::vector<uint32_t> out;
    for (int v = r.top; v < r.bottom; ++v)
      for (int h = r.left; h < r.right; ++h) out.push_back(screen.At(h, v));
    return out;
  }
  static bool AllWhite(const Rect& r) {
    for (uint32_t p : Pixels(r))
      if (p != kWhite) return false;
    return true;
  }
  // The one-bit image as the window would show it: black letters on white.
  static std::vector<uint32_t> ImageAsPixels(const OffscrBitMap& bm) {
    std::vector<uint32_t> out;
    for (int v = bm.bounds.top; v < bm.bounds.bottom; ++v)
      for (int h = bm.bounds.left; h < bm.bounds.right; ++h) {
        const UInt8 byte = static_cast<UInt8>(bm.baseAddr[v * bm.rowBytes + h / 8]);
        out.push_back(byte & (0x80 >> (h % 8)) ? kBlack : kWhite);
      }
    return out;
  }
  // Where the image of `ref` went: its start point less the baseline.
  static Rect ImageRect(SInt32 ref, Point start) {
    const TextandAttribsPair& p = Pair(ref);
    const SInt16 top = static_cast<SInt16>(start.v - p.text_base);
    return Rect{top, start.h, static_cast<SInt16>(top + p.bits.bounds.bottom),
                static_cast<SInt16>(start.h + p.bits.bounds.right)};
  }
};
