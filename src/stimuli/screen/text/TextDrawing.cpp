// Drawing and clearing one text in the experiment window or a paste
// board's world, and the type's direct play and clear. The onset is the
// clock read just before the copy that puts the image on the screen.
#include <algorithm>
#include <cstring>

#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/text/TextDrawing.h"
#include "runtime/timer/Timer.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/device/Features.h"
#include "stimuli/screen/window/StimPorts.h"
#include "stimuli/screen/text/TextStimulus.h"
#include "stimuli/screen/drawing/TimedCopy.h"

namespace {

RgnHandle PortClip(const TextAttributes& set) {
  const StimPortType* port = StimPort(set.port);
  return port ? port->clipRgn : nullptr;
}

// Draws a pair that has no image straight into the current port.
void DrawDirect(const TextandAttribsPair& pair, const TextAttributes& set, SInt32* time) {
  RgnHandle clip = PortClip(set);
  RgnHandle saved = NewRgn();
  if (saved) GetClip(saved);
  if (clip) SetClip(clip);
  TextFont(set.font);
  TextSize(set.size);
  TextFace(set.face);
  TextMode(srcCopy);
  const char* text = TextOfPair(pair);
  const char* marker = FindNewLineMarker(text);
  const size_t length = marker ? static_cast<size_t>(marker - text) : std::strlen(text);
  if (length) DrawText(text, 0, static_cast<int16_t>(std::min<size_t>(length, 32767)));
  if (time) *time = static_cast<SInt32>(GetMillisecs());
  if (saved) {
    SetClip(saved);
    DisposeRgn(saved);
  }
  GetPen(&text_end_pos);
}

// The experiment window made current for a play or clear; put back after.
class WindowPort {
 public:
  WindowPort() : saved_(qd.thePort) {
    if (ExperimentWindow.window) SetPort(ExperimentWindow.window);
  }
  ~WindowPort() {
    if (saved_) SetPort(saved_);
  }
  WindowPort(const WindowPort&) = delete;
  WindowPort& operator=(const WindowPort&) = delete;

 private:
  GrafPtr saved_;
};

// A reference number the type never gave out shows nothing, yet the
// run-time still gets a time to go on from.
void StampOnly(SInt32* time) {
  if (time) *time = static_cast<SInt32>(GetMillisecs());
}

}  // namespace

void draw_text_stim_to_bitmap(SInt32 refNum, const BitMap* bit_map, RgnHandle maskRgn, SInt16 row, SInt16 col,
                              SInt32* time) {
  const TextandAttribsPair* found = TextPair(refNum);
  if (!found) return;
  if ((TextSet(found->attribs)->feature & DRAW_MASKED) && found->mask >= 0 && TextPair(found->mask))
    found = TextPair(found->mask);
  const TextandAttribsPair pair = *found;
  const TextAttributes set = *TextSet(pair.attribs);
  MoveTo(col, row);
  if (!pair.bits.baseAddr) {
    DrawDirect(pair, set, time);
    return;
  }
  const BitMap src = BufferAsBitMap(pair.bits);
  const SInt16 width = static_cast<SInt16>(pair.bits.bounds.right - pair.bits.bounds.left);
  const SInt16 height = static_cast<SInt16>(pair.bits.bounds.bottom - pair.bits.bounds.top);
  Rect dst{static_cast<int16_t>(row - pair.text_base), col, 0, static_cast<int16_t>(col + width)};
  dst.bottom = static_cast<int16_t>(dst.top + height);
  const BitMap* dstBits = bit_map ? bit_map : GetPortBitMapForCopyBits(reinterpret_cast<CGrafPtr>(qd.thePort));
  EraseRect(&dst);
  if (time)
    SCopyBits(&src, dstBits, &src.bounds, &dst, set.mode, nullptr, time);
  else
    CopyBits(&src, dstBits, &src.bounds, &dst, set.mode, maskRgn ? maskRgn : PortClip(set));
  text_end_pos = Point{row, static_cast<int16_t>(col + width)};
}

void DrawTextStimulus(SInt32 refNum, GWorldPtr gWorld, RgnHandle, SInt32* act_start, SInt16 clear_stim) {
  UpdateEMStimulus(&refNum);
  const TextandAttribsPair* pair = TextPair(refNum);
  if (!pair) return;
  const RgnHandle clip = PortClip(*TextSet(pair->attribs));
  GWorldSwitch saved;
  PixMapHandle pm = nullptr;
  const BitMap* dest = nullptr;
  if (gWorld && !clear_stim) {
    SetGWorld(gWorld, nullptr);
    pm = GetGWorldPixMap(gWorld);
    LockPixels(pm);
    dest = GetPortBitMapForCopyBits(gWorld);
  } else if (ExperimentWindow.window) {
    SetPort(ExperimentWindow.window);
  }
  SInt16* row = screen_internal::TextRowSlot();
  SInt16* col = screen_internal::TextColSlot();
  setup_text_stimulus(refNum, row, col, clear_stim);
  draw_text_stim_to_bitmap(refNum, dest, clip, *row, *col, act_start);
  if (pm) UnlockPixels(pm);
}

void playTextStim(OPlayParams* params) {
  const TextandAttribsPair* pair = TextPair(params->refNum);
  if (!pair) return StampOnly(params->onset);
  const TextAttributes set = *TextSet(pair->attribs);
  WindowPort window;
  if (ExperimentWindow.flags.stim_port_mode == EVENT_PORTS) DrawStimPort(set.port, nullptr);
  DrawTextStimulus(params->refNum, nullptr, PortClip(set), params->onset, 0);
}

void clearTextStim(OClearParams* params) {
  const TextandAttribsPair* pair = TextPair(params->refNum);
  if (!pair) return StampOnly(params->time);
  const TextAttributes set = *TextSet(pair->attribs);
  const SInt16 mask = pair->mask;
  WindowPort window;
  // Without a mask pair the text is drawn again in the background colour.
  if ((set.feature & CLEAR_MASKED) && mask >= 0)
    DrawTextStimulus(mask, nullptr, PortClip(set), params->time, 0);
  else
    DrawTextStimulus(params->refNum, nullptr, PortClip(set), params->time, 1);
  if (ExperimentWindow.flags.stim_port_mode == EVENT_PORTS) EraseStimPort(set.port);
}
