// Positions, faces, transfer modes, colours and depths from attribute texts.
#include "stimuli/screen/device/ScreenParsers.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/devices/SharedTokenizer.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/device/ScreenKeywords.h"
#include "stimuli/screen/window/StimPorts.h"

using screen_internal::HasKeyword;
using screen_internal::Keyword;
using screen_internal::ScreenMessage;
using screen_internal::StartsWithKeyword;

namespace {

// Turns attribute texts into numbers, bit masks and colours for the screen stimuli. `ReadPosition`
// takes its words from the shared tokenizer and hands them to the small classifiers here, so the
// tokenizer's place in the text is state that carries over from one call to the next. Faces, modes
// and colour names are matched against string slots whose numeric order is part of the result.
// Unrecognised text ends in a default, and `SetDepthVar` alone puts up a message.
constexpr const char* kPositionSeparators = " ";

// The reference-area word of a position: 1 the port, 2 the parent, else 0.
UInt8 ReferenceWord(const char* token) {
  if (!token) return 0;
  // Prefix matches, with the port words tried first: a token that fits both kinds counts as the
  // port.
  if (StartsWithKeyword(token, SUPRTS) || StartsWithKeyword(token, SUBXS)) return 1;
  if (StartsWithKeyword(token, SUPRS)) return 2;
  return 0;
}

// With no place for a number, a token such as "50%" falls back to POS_CENTER, so an alignment has
// to be a word.
SInt16 Kind(const char* token) {
  SInt16 kind = POS_CENTER;
  ScreenFigureNumberOrPos(token, nullptr, &kind, 0, POS_CENTER);
  return kind;
}

// Reads the number at `text` as a component, 0 to 65535; false when there is none.
bool ReadComponent(const char** text, UInt16* component) {
  char* end = nullptr;
  // strtol skips leading white space but not commas. Out-of-range values are clamped: 70000 gives
  // 65535 and -5 gives 0.
  const long value = std::strtol(*text, &end, 10);
  if (end == *text) return false;
  *text = end;
  *component = static_cast<UInt16>(value < 0 ? 0 : value > 65535 ? 65535 : value);
  return true;
}

}  // namespace

void ScreenFigureNumberOrPos(const char* string, SInt16* where, SInt16* pos, SInt16 defWhere, SInt16 defPos) {
  if (!string || !*string) {
    if (pos) *pos = defPos;
    if (where) *where = defWhere;
    return;
  }
  // A word such as "Left" leaves the number at 0.
  if (where) *where = 0;
  SInt16 kind = defPos;
  // The first letter alone decides, so "Right" and "bottom" both give POS_TRAILING.
  switch (string[0]) {
    case 'B': case 'b': case 'R': case 'r': kind = POS_TRAILING; break;
    case 'C': case 'c': kind = POS_CENTER; break;
    case 'L': case 'l': case 'T': case 't': kind = POS_LEADING; break;
    default:
      if (where) {
        // "25%" gives 25 with POS_PERCENT, "40" gives 40 with POS_PIXELS.
        std::sscanf(string, "%hd", where);
        kind = std::strchr(string, '%') ? POS_PERCENT : POS_PIXELS;
      }
      break;
  }
  if (pos) *pos = kind;
}

void ReadPosition(char* loc_str, PositionRecord* pos, SInt16 ta_num, SInt16 axis) {
  if (axis != 0 && axis != 1) return;
  // Each axis uses up three tokens in order: position, reference, alignment. With `ta_num` zero
  // the vertical call must directly follow the horizontal one, as it starts at the fourth token.
  char* first = (axis == 0 || ta_num) ? SharedToken(loc_str, kPositionSeparators)
                                      : SharedToken(nullptr, kPositionSeparators);
  SInt16 value = 0, kind = POS_CENTER;
  ScreenFigureNumberOrPos(first, &value, &kind, 0, POS_CENTER);
  const UInt8 rel = ReferenceWord(SharedToken(nullptr, kPositionSeparators));
  const UInt8 align = static_cast<UInt8>(Kind(SharedToken(nullptr, kPositionSeparators)));
  if (axis == 0) {
    pos->inX = value;
    // These fields are three bits wide, so a kind code above 7 would lose its high bits.
    pos->h_pos = static_cast<UInt8>(kind);
    pos->h_rel = rel;
    pos->h_align = align;
  } else {
    pos->inY = value;
    pos->v_pos = static_cast<UInt8>(kind);
    pos->v_rel = rel;
    pos->v_align = align;
  }
}

void ReadStyleFace(const char* temp, UInt8* face) {
  *face = 0;
  if (!temp) return;
  // A leading digit makes the text the whole mask; face words after it are not looked at.
  if (std::isdigit(static_cast<unsigned char>(temp[0]))) {
    SInt16 n = 0;
    std::sscanf(temp, "%hd", &n);
    *face = static_cast<UInt8>(n);
    return;
  }
  // Indexed by the slot's distance from SUBSS, so the slots must keep this order. The fourth word
  // sets 3, the bits of the first two together, and several words in one text add up.
  static constexpr UInt8 kBits[8] = {1, 2, 4, 3, 8, 0x10, 0x20, 0x40};
  for (SInt16 slot = SUBSS; slot <= SUES; ++slot)
    if (HasKeyword(temp, slot)) *face = static_cast<UInt8>(*face | kBits[slot - SUBSS]);
}

void ReadStyleMode(const char* temp, UInt8* mode) {
  *mode = 0;
  if (!temp) return;
  if (std::isdigit(static_cast<unsigned char>(temp[0]))) {
    SInt16 n = 0;
    std::sscanf(temp, "%hd", &n);
    *mode = static_cast<UInt8>(n);
    return;
  }
  for (SInt16 slot = SUCPS; slot <= SUIES; ++slot) {
    const char* word = Keyword(slot);
    // The whole text must match, and the mode is the slot's distance from SUCPS. That first word
    // therefore gives 0, the same as no match.
    if (*word && stricmp_2(temp, word) == 0) {
      *mode = static_cast<UInt8>(slot - SUCPS);
      return;
    }
  }
}

SInt16 ReadStyleColor(const char* string, RGBColor* color) {
  *color = RGBColor{0, 0, 0};
  if (!string) return 1;
  // Full intensity is 65535, so components are read unsigned; a partial
  // list keeps what it read, as the result tells the caller to ignore it.
  const char* p = string;
  // Reading stops at the first missing component; text after the third is ignored.
  if (ReadComponent(&p, &color->red) && ReadComponent(&p, &color->green) && ReadComponent(&p, &color->blue))
    return 0;
  struct Word {
    SInt16 slot;
    bool r, g, b;
  };
  static constexpr Word kWords[] = {{SURS, true, false, false},  {SUBCS, false, false, true},
                                    {SUGS, false, true, false},  {SUCYS, false, true, true},
                                    {SUMS, true, false, true},   {SUYS, true, true, false},
                                    {SUWS, true, true, true}};
  for (const Word& w : kWords) {
    const char* word = Keyword(w.slot);
    if (!*word || stricmp_2(string, word) != 0) continue;
    *color = RGBColor{0, 0, 0};
    if (w.r) color->red = 65535;
    if (w.g) color->green = 65535;
    if (w.b) color->blue = 65535;
    return 0;
  }
  return 1;
}

void SetDepthVar(SInt16* depth, const char* str) {
  // Null or non-numeric text leaves the caller's value in place, and that value is then checked
  // like one read here.
  if (str) std::sscanf(str, "%hd", depth);
  const SInt16 d = *depth;
  const bool known = d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 24 || d == 32;
  // On a 16-bit screen 8 passes, while 12 (no known depth) and 24 (too deep) are reported.
  if (known && d <= Qor_colorDepth) return;
  std::snprintf(err_msg, sizeof err_msg, ScreenMessage(SUNAVDM), static_cast<int>(d),
                static_cast<int>(Qor_colorDepth));
  MsgPrint(ScreenMessage(SUSW), 2, err_msg, ALLOW_OK + ALLOW_CANCEL + OK_DEFAULT, LogFP);
  *depth = Qor_colorDepth;
}

SInt16 MinDepth(SInt32 n) {
  if (n <= 1) return 1;
  SInt32 bits = 0;
  // The highest index is n - 1, so its bits are counted and rounded up to a power of two: 17
  // colours need 5 bits and get depth 8, 256 need 8 and get 8.
  for (UInt32 v = static_cast<UInt32>(n - 1); v; v >>= 1) ++bits;
  SInt16 depth = 1;
  while (depth < bits) depth = static_cast<SInt16>(depth * 2);
  return depth;
}
