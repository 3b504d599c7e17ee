// Where a text starts: by its position attributes when its pair is made,
// by alignment when it is drawn, one after another as running text
// (FOLLOW), or where the previous text started (STAY_PUT); and the colour
// it is drawn or cleared in.
#include <algorithm>
#include <cstring>

#include "platform/graphics/port/Port.h"
#include "platform/graphics/text/TextDrawing.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/device/Features.h"
#include "stimuli/screen/drawing/PaletteSwitching.h"
#include "stimuli/screen/window/ScreenColors.h"
#include "stimuli/screen/window/StimPorts.h"
#include "stimuli/screen/text/TextStimulus.h"

Point text_end_pos{0, 0};
SInt16 g_bFollowNextLine = 0;
SInt16 g_resetposition = 0;

namespace {

// The start point of the previous draw or clear: a baseline and a column.
SInt16 lastRow = 0, lastCol = 0;

SInt16 Width(const Rect& r) { return static_cast<SInt16>(r.right - r.left); }
SInt16 Height(const Rect& r) { return static_cast<SInt16>(r.bottom - r.top); }

SInt32 Place(UInt8 code, SInt32 extent, SInt16 in) {
  switch (code) {
    case 1: return 0;
    case 2: return extent;
    case 3: return extent / 2;
    case 4: return extent * in / 100;
    default: return in;
  }
}

// The width the text covers: its image's, else measured as it is drawn.
SInt16 TextStimWidth(const TextandAttribsPair& pair, const TextAttributes& set) {
  if (pair.bits.baseAddr) return Width(pair.bits.bounds);
  const char* text = TextOfPair(pair);
  const char* marker = FindNewLineMarker(text);
  const size_t length = marker ? static_cast<size_t>(marker - text) : std::strlen(text);
  TextFont(set.font);
  TextSize(set.size);
  TextFace(set.face);
  TextMode(set.mode);
  return TextWidth(text, 0, static_cast<int16_t>(length > 32767 ? 32767 : length));
}

void SetColour(const TextandAttribsPair& pair, const TextAttributes& set, SInt16 clear_stim) {
  if (pair.switcher_stim && switcher.palette && switcher.default_block) {
    // Palette entries: the stimulus's block, or the default block and the
    // cleared colour after it.
    SInt16 entry = switcher.default_block->start;
    if (clear_stim)
      ++entry;
    else if (set.default_color != 1 && Qor_colorDepth != 1 && pair.switcher_stim->block)
      entry = pair.switcher_stim->block->start;
    RGBColor c;
    GetEntryColor(switcher.palette, entry, &c);
    MyRGBForeColor(&c);
    return;
  }
  if (clear_stim)
    MyRGBForeColor(&ExperimentWindow.backColor);
  else if (set.default_color == 1 || Qor_colorDepth == 1)
    MyRGBForeColor(&ExperimentWindow.defaultColor);
  else
    MyRGBForeColor(&set.color);
}

void StoreStart(SInt32 refNum, SInt16 col, SInt16 row) {
  TextandAttribsPair* pair = TextPair(refNum);
  if (!pair) return;
  pair->x = col;
  pair->y = row;
  if (TextandAttribsPair* mask = TextPair(pair->mask)) {
    mask->x = col;
    mask->y = row;
  }
}

}  // namespace

void set_text_stim_coordinates(const TextAttributes* attrib_set, SInt16* x, SInt16* y) {
  const PositionRecord& pos = attrib_set->pos;
  if (attrib_set->feature & (FOLLOW | STAY_PUT)) {
    *x = pos.inX;
    *y = pos.inY;
    return;
  }
  const StimPortType* port = StimPort(attrib_set->port);
  const Rect& world = ExperimentWindow.rect;
  SInt32 hOrigin = 0, hExtent = Width(world), vOrigin = 0, vExtent = Height(world);
  if (pos.h_rel == 1 && port) {
    hOrigin = port->rect.left;
    hExtent = Width(port->rect);
  }
  if (pos.v_rel == 1 && port) {
    vOrigin = port->rect.top;
    vExtent = Height(port->rect);
  }
  *x = static_cast<SInt16>(hOrigin + Place(pos.h_pos, hExtent, pos.inX));
  *y = static_cast<SInt16>(vOrigin + Place(pos.v_pos, vExtent, pos.inY));
}

void setup_text_stimulus(SInt32 refNum, SInt16* row, SInt16* col, SInt16 clear_stim) {
  const TextandAttribsPair* found = TextPair(refNum);
  if (!found) return;
  const TextandAttribsPair pair = *found;
  const TextAttributes* setp = TextSet(pair.attribs);
  if (!setp) return;
  const TextAttributes set = *setp;
  const SInt16 width = TextStimWidth(pair, set);
  SetColour(pair, set, clear_stim);

  const bool follow = (set.feature & FOLLOW) != 0, stay = (set.feature & STAY_PUT) != 0;
  if (!follow && !stay) {
    const SInt16 h_align = set.pos.h_align, v_align = set.pos.v_align;
    *col = static_cast<SInt16>(h_align == 3 ? pair.x - width / 2 : h_align == 2 ? pair.x - width : pair.x);
    *row = static_cast<SInt16>(v_align == 3 ? pair.y + set.size / 2 : v_align == 1 ? pair.y + set.size : pair.y);
  } else if (clear_stim) {
    *col = pair.x;
    *row = pair.y;
  } else if (follow && !stay) {
    const StimPortType* port = StimPort(set.port);
    const Rect area = port ? port->rect : ExperimentWindow.localCoords;
    const bool newLine = set.newline == 1 && g_resetposition > 0;
    if (!newLine) {
      // The end is where the last text's pen stopped, in the window's
      // coordinates: it already holds the port's left. Only the start of
      // running text (the end still at the origin, or left of this port)
      // begins at the port's left.
      *col = std::max<SInt16>(text_end_pos.h, area.left);
      *row = static_cast<SInt16>(text_end_pos.v + set.pos.inY);
    }
    if (*col + width >= area.right || newLine) {
      *col = area.left;
      *row = static_cast<SInt16>(*row + set.size);
    }
    ++g_resetposition;
    StoreStart(refNum, *col, *row);
  } else {
    StoreStart(refNum, *col, *row);
  }
}

void ResetTextPos() {
  text_end_pos = Point{0, 0};
  g_resetposition = 0;
}

Point TextLastStart() { return Point{lastRow, lastCol}; }

namespace screen_internal {
// The start point DrawTextStimulus keeps between its calls.
SInt16* TextRowSlot() { return &lastRow; }
SInt16* TextColSlot() { return &lastCol; }
}  // namespace screen_internal

namespace screen_test {
void ResetTextState() {
  ResetTextPos();
  g_bFollowNextLine = 0;
  lastRow = lastCol = 0;
}
}  // namespace screen_test
