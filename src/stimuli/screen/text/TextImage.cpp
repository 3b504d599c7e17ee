// The one-bit image of a text, built once before it is shown so that
// showing it costs a single copy; its mask (a run of the mask character
// as wide as the text); loading and unloading a pair's images.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundations/messages/Messages.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/PixMap.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/system/Beep.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/device/Features.h"
#include "stimuli/screen/drawing/ImageEffects.h"
#include "stimuli/screen/drawing/PaletteSwitching.h"
#include "stimuli/screen/text/TextStimulus.h"

namespace {

// Renders a text into an offscreen one-bit world and copies the rows into a block that the pair
// owns from loading until unloading. Loading builds the text's image first, then, when the set
// asks for a mask, a second pair holding a run of mask characters, and last the pair's palette
// switcher. Each image build hands a flag to the next through g_bFollowNextLine, so the order in
// which texts are loaded matters. Measuring changes the current port's text settings, which are
// put back afterwards.
constexpr unsigned short kCancelOnly = ALLOW_CANCEL + CANCEL_DEFAULT;
constexpr size_t kMaskMax = 255;

// The port's text settings, put back when the measuring is done.
class TextSettings {
 public:
  TextSettings() : port_(qd.thePort) {
    if (!port_) return;
    font_ = port_->txFont;
    face_ = port_->txFace;
    mode_ = port_->txMode;
    size_ = port_->txSize;
  }
  ~TextSettings() {
    // Restored only while the same port is current, because the calls below act on the current
    // port and would otherwise change a different one.
    if (!port_ || qd.thePort != port_) return;
    TextFont(font_);
    TextFace(face_);
    TextMode(mode_);
    TextSize(size_);
  }
  TextSettings(const TextSettings&) = delete;
  TextSettings& operator=(const TextSettings&) = delete;

 private:
  GrafPtr port_;
  int16_t font_ = 0, mode_ = 0, size_ = 0;
  Style face_ = 0;
};

void UseSetText(const TextAttributes& set, int16_t mode) {
  TextFont(set.font);
  TextSize(set.size);
  TextFace(set.face);
  TextMode(mode);
}

// The number of characters to draw: up to the new-line marker, or the whole text without one. The
// limit of 32767 keeps the count within the 16-bit length that DrawText and TextWidth take.
int16_t VisibleLength(const char* stim) {
  const char* marker = FindNewLineMarker(stim);
  const size_t length = marker ? static_cast<size_t>(marker - stim) : std::strlen(stim);
  return static_cast<int16_t>(std::min<size_t>(length, 32767));
}

// Draws into a fresh one-bit world and keeps a copy of its rows; false
// when the world or the copy cannot be made.
bool RenderOneBit(OffscrBitMap* bit_map, const TextAttributes& set, SInt16 text_base, const char* stim,
                  int16_t length, SInt16 width, SInt16 height) {
  const Rect bounds{0, 0, height, width};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 1, &bounds, nullptr, nullptr, 0) != noErr || !world) return false;
  Ptr block = nullptr;
  {
    // The caller's port comes back before the world goes.
    GWorldSwitch into(world);
    PixMapHandle pm = GetGWorldPixMap(world);
    LockPixels(pm);
    // Black on white makes the drawn pixels the set bits of the one-bit image; the stimulus's own
    // colour is chosen later, when it is drawn.
    ForeColor(blackColor);
    BackColor(whiteColor);
    EraseRect(&bounds);
    UseSetText(set, srcCopy);
    MoveTo(0, text_base);
    DrawText(stim, 0, length);

    // The high bits of a pixel map's row bytes are flags, so they are masked off before the value
    // serves as a stride.
    const SInt32 rowBytes = GetPixRowBytes(pm) & kRowBytesMask;
    // A negative degradation means none. If just one of the two is set, the other is raised to 0
    // before the call. This has to come before the copy below, which takes the finished rows.
    if (set.degradation[0] >= 0 || set.degradation[1] >= 0)
      DegradeBits(std::max(set.degradation[0], 0.0f), std::max(set.degradation[1], 0.0f), GetPixBaseAddr(pm),
                  rowBytes, &bounds, 1);
    block = NewPtr(static_cast<Size>(rowBytes) * height);
    if (block) {
      // The copy outlives the world, which is disposed of below. The descriptor is filled in only
      // once the block exists, so a failure leaves bit_map as it was.
      std::memcpy(block, GetPixBaseAddr(pm), static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
      bit_map->baseAddr = block;
      bit_map->rowBytes = rowBytes;
      bit_map->bounds = bounds;
      bit_map->kind = OffscrKind::kBitMap;
    }
    UnlockPixels(pm);
  }
  DisposeGWorld(world);
  return block != nullptr;
}

}  // namespace

// Starts at the second character because each candidate looks back at p[-1]. In ab\ncd the marker
// is found at index 2, so two characters are visible; a backslash before the marker's own
// backslash keeps it from counting.
const char* FindNewLineMarker(const char* stim) {
  if (!stim || !stim[0]) return nullptr;
  for (const char* p = stim + 1; p[0] && p[1]; ++p)
    if (p[0] == '\\' && p[1] == 'n' && p[-1] != '\\') return p;
  return nullptr;
}

void make_text_bitmap(OffscrBitMap* bit_map, TextAttributes* attribs, SInt16* text_base, const char* stim) {
  if (!stim) stim = "";
  // Takes over the flag left by the previously built text, then sets it for the next one. Swapping
  // these two lines would make a text follow its own marker. The set is changed in place.
  attribs->newline = g_bFollowNextLine ? 1 : 0;
  g_bFollowNextLine = FindNewLineMarker(stim) ? 1 : 0;
  const int16_t length = VisibleLength(stim);

  GrafPtr savedPort = qd.thePort;
  if (ExperimentWindow.window) SetPort(ExperimentWindow.window);
  FontInfo info{};
  SInt16 width = 0;
  {
    TextSettings keep;
    UseSetText(*attribs, srcCopy);
    GetFontInfo(&info);
    width = TextWidth(stim, 0, length);
  }
  if (savedPort) SetPort(savedPort);
  *text_base = static_cast<SInt16>(info.ascent + info.leading);
  // With ascent 9, leading 1 and descent 3 the baseline lies at row 10 and the image is 13 rows
  // high.
  const SInt16 height = static_cast<SInt16>(info.ascent + info.leading + info.descent);
  // An empty text has no width and leaves here without an image or a beep.
  if (width <= 0 || height <= 0) return;
  // Without an image the pair is drawn directly, as an empty text is.
  if (!RenderOneBit(bit_map, *attribs, *text_base, stim, length, width, height)) {
    SysBeep(30);
    return;
  }
  if (attribs->flip > 0) FlipBits(bit_map, attribs->flip);
}

char* make_mask_str(const char* stim, char mask_char) {
  static char mask[kMaskMax + 1];
  mask[0] = 0;
  if (!stim) return mask;
  const int16_t length = VisibleLength(stim);
  int16_t width = 0;
  if (GrafPtr port = qd.thePort) {
    // Extra space per blank is switched off for the measurement and then restored, so that it does
    // not lengthen the mask.
    const Fixed extra = port->spExtra;
    SpaceExtra(0);
    width = TextWidth(stim, 0, length);
    SpaceExtra(extra);
  }
  const int16_t charWidth = CharWidth(static_cast<unsigned char>(mask_char));
  // Rounds up so that the mask covers the whole text: a width of 50 with a mask character 8 wide
  // gives (50 + 7) / 8 = 7 characters. A character without width falls back to one per visible
  // character.
  size_t count = charWidth > 0 ? static_cast<size_t>((width + charWidth - 1) / charWidth)
                               : static_cast<size_t>(length);
  count = std::min(count, kMaskMax);
  std::memset(mask, mask_char, count);
  mask[count] = 0;
  return mask;
}

void LoadTextStimulus(SInt32 refNum) {
  TextandAttribsPair* pair = TextPair(refNum);
  // A pair that already has its image is left alone, so loading it again neither leaks the block
  // nor makes another mask.
  if (!pair || pair->bits.baseAddr) return;
  // Adding the mask may move the lists: work from copies and indexes.
  const std::string text = TextOfPair(*pair);
  const SInt16 setIndex = pair->attribs;
  make_text_bitmap(&pair->bits, TextSet(setIndex), &pair->text_base, text.c_str());

  const TextAttributes set = *TextSet(setIndex);
  if (set.mask) {
    GrafPtr savedPort = qd.thePort;
    if (ExperimentWindow.window) SetPort(ExperimentWindow.window);
    std::string maskText;
    {
      TextSettings keep;
      UseSetText(set, srcCopy);
      // Copied into a string at once, since the returned buffer is static.
      maskText = make_mask_str(text.c_str(), static_cast<char>(set.mask));
    }
    if (savedPort) SetPort(savedPort);
    TextAttributes maskSet = set;
    maskSet.mode = srcCopy;
    // Running text moves on with each draw. The mask must not advance it again, so it stays where
    // the previous text started.
    if (maskSet.feature & FOLLOW) maskSet.feature = static_cast<SInt16>((maskSet.feature & ~FOLLOW) | STAY_PUT);
    TextandAttribsPair maskPair{};
    maskPair.stim = AddToZYMList(Text_StimulusList, maskText.c_str(), 1);
    maskPair.attribs = AddToZYMList(Text_AttributesList, &maskSet, 1);
    maskPair.mask = -1;
    maskPair.x = TextPair(refNum)->x;
    maskPair.y = TextPair(refNum)->y;
    const SInt16 maskIndex = AddToZYMList(TextandAttribsPairList, &maskPair, 1);
    // Looked up by index again because the add may have moved the pair list. An equal mask pair
    // may already have its image, which is then kept.
    TextandAttribsPair* made = TextPair(maskIndex);
    if (made && !made->bits.baseAddr)
      make_text_bitmap(&made->bits, TextSet(setIndex), &made->text_base, maskText.c_str());
    TextPair(refNum)->mask = maskIndex;
  }

  pair = TextPair(refNum);
  if (palette_switching && switcher.palette && !pair->is_substim) {
    pair->switcher_stim = PaletteSwitcherAlloc(nullptr, set.port, &set.color, 0);
    if (!pair->switcher_stim) {
      char msg[512];
      // The text is cut to 400 characters so that the closing words of the message still fit in
      // the buffer.
      std::snprintf(msg, sizeof msg,
                    "Insufficient palette resources to draw text stimulus \"%.400s\" with palette switching",
                    text.c_str());
      ScreenODEVError(msg, 0, kCancelOnly, nullptr);
    }
  }
}

void UnloadTextStimulus(SInt32 refNum) {
  if (!TextandAttribsPairList) return;
  TextandAttribsPair* pair = TextPair(refNum);
  if (!pair) return;
  if (pair->bits.baseAddr) DisposePtr(pair->bits.baseAddr);
  // Clearing the descriptor lets a later load rebuild the image and keeps a second unload from
  // freeing the block twice. The mask pair is not touched; it is unloaded under its own reference
  // number.
  pair->bits = OffscrBitMap{};
  if (pair->switcher_stim) PaletteSwitcherFree(pair->switcher_stim);
  pair->switcher_stim = nullptr;
}
