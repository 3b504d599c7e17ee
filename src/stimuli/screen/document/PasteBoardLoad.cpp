// Composing, showing, clearing and unloading paste boards. Every part is
// drawn into the board's world by its own type at load, so showing is one
// copy; the parts that were loaded stay loaded until the board unloads.
#include "foundations/messages/ErrorRecovery.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/port/Port.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/timer/Timer.h"
#include "stimuli/screen/document/PBoardStim.h"
#include "stimuli/screen/drawing/ImageEffects.h"
#include "stimuli/screen/drawing/PaletteSwitching.h"
#include "stimuli/screen/drawing/TimedCopy.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/OffscreenBuffers.h"
#include "stimuli/screen/window/ScreenColors.h"
#include "stimuli/screen/window/StimPorts.h"
#include "stimuli/screen/window/WorkPorts.h"

namespace {

// A composition abandoned by a part's cancel leaves no world behind.
void CompositionAbandoned(LogicalAddress world) {
  // Pushed once the world exists and popped when the composition ends, so it runs only for a world
  // that no pair refers to yet.
  if (world) DisposeGWorld(static_cast<GWorldPtr>(world));
}

}  // namespace

void SendToSubStim(const PBoardSubStimSpec& spec, SInt32 msg, ScreenSubStimParams* block) {
  const SInt32 ID = ODEVtypeToQORX(static_cast<SInt16>(spec.type));
  // A type without an extension ID gives 0, and the message is then dropped without a report.
  if (ID) SendQORXInGroup(ID, 0, 1, msg, 0, block);
}

// Composes the board in an offscreen world and hands that world to the pair at the end. On an
// early return the pair has no world, and showing the board later tries again.
void LoadPBoardStimulus(SInt32 refNum) {
  const PBoardandAttribsPair* pair = PBoardPair(refNum);
  const PBoardAttributes* found = PBoardSet(pair);
  const PBoardStim* foundStim = PBoardStimOf(pair);
  // A board that already has its world is left alone, so loading twice neither leaks a world nor
  // loads the parts again.
  if (!pair || pair->gWorld || !found || !foundStim) return;
  // Copies, because loading a part runs other types' code, which may change the lists these
  // pointers lead into.
  const PBoardAttributes set = *found;
  const PBoardStim board = *foundStim;
  const StimPortType* port = StimPort(set.port);
  if (!port) return;
  const Rect rect = port->rect;

  GWorldPtr world = nullptr;
  AllocOffscrGWorld(set.port, &world, nullptr, set.depth, 1, nullptr);
  if (!world) return;
  PushCancelProc(CompositionAbandoned, world);
  PixMapHandle pm = GetGWorldPixMap(world);
  // The pixel address used by the degrading and flipping below is good only while the pixels are
  // locked.
  LockPixels(pm);
  ScreenSubStimParams block{0, world, port->clipRgn, nullptr, 0};
  SInt32 duration = 1;
  for (SInt16 i = 0; i < board.numSubStims; ++i) {
    const PBoardSubStimSpec spec = board.subStims[i];
    block.refNum = spec.refNum;
    // The part is told it belongs to a board before it is loaded, so its type can already take
    // that into account.
    SendToSubStim(spec, kSetIsSubstim, &block);
    // Texts draw straight from their attributes; the others need their
    // own loaded form.
    if (ODEVtypeToQORX(static_cast<SInt16>(spec.type)) != 'TEXT') LoadODEVitem(spec.refNum, spec.type, &duration, 0);
    // The part's port goes in before its stimulus, which would otherwise be covered. Parts are
    // drawn in list order, so a later one lies over an earlier one.
    SendToSubStim(spec, kDrawPortToBoard, &block);
    SendToSubStim(spec, kDrawStimToBoard, &block);
  }
  // One value is enough: with "0.5" alone the fore is 0.5 and the back stays -1, which DegradeBits
  // treats as never filling the background.
  if (set.degradation.fore >= 0 || set.degradation.back >= 0)
    DegradeBits(set.degradation.fore, set.degradation.back, GetPixBaseAddr(pm), GetPixRowBytes(pm), &rect,
                set.depth);
  // The flip mirrors the finished picture as a whole, so the parts change places as well as being
  // mirrored themselves.
  if (set.flip > 0) FlipPix(pm, GetPixBaseAddr(pm), set.flip);
  UnlockPixels(pm);
  PopCancelProc();
  // The pair is looked up afresh after the parts' code has run, and the world is disposed of if
  // the pair is gone.
  if (PBoardandAttribsPair* again = PBoardPair(refNum))
    again->gWorld = world;
  else
    DisposeGWorld(world);
}

void UnloadPBoardStimulus(SInt32 refNum) {
  const PBoardandAttribsPair* pair = PBoardPair(refNum);
  if (!pair || !pair->gWorld) return;
  // A board with a switcher was drawn on the screen at the trial's start, so its area is erased
  // while its attributes and port can still be looked up.
  if (palette_switching && pair->switcher_stim) {
    const PBoardAttributes* set = PBoardSet(pair);
    const StimPortType* port = set ? StimPort(set->port) : nullptr;
    DrawPBoardStimulus(refNum, nullptr, port ? port->clipRgn : nullptr, nullptr, 1);
  }
  // The parts must not erase anything on screen as they go.
  const SInt16 switching = palette_switching;
  palette_switching = 0;
  if (const PBoardStim* found = PBoardStimOf(PBoardPair(refNum))) {
    const PBoardStim board = *found;
    for (SInt16 i = 0; i < board.numSubStims; ++i) UnloadODEVitem(board.subStims[i].refNum, board.subStims[i].type);
  }
  palette_switching = switching;
  PBoardandAttribsPair* again = PBoardPair(refNum);
  DisposeGWorld(again->gWorld);
  // A null world marks the board as not loaded, so a later load or draw composes it again.
  again->gWorld = nullptr;
}

// Bit 1 of `flags` clears instead of showing, and bit 2 works through the palette switcher: 0
// copies the board, 1 erases its area, 2 switches it on and 3 switches it off. A null `gWorld`
// means the experiment window.
void DrawPBoardStimulus(SInt32 refNum, GWorldPtr gWorld, RgnHandle, SInt32* actualTime, SInt16 flags) {
  const PBoardandAttribsPair* pair = PBoardPair(refNum);
  const PBoardAttributes* found = PBoardSet(pair);
  const StimPortType* port = found ? StimPort(found->port) : nullptr;
  if (!port) {
    // With no port there is nothing to draw, but a caller that asked for a time still gets one.
    if (actualTime) *actualTime = static_cast<SInt32>(GetMillisecs());
    return;
  }
  if (flags & 2) {
    if (flags & 1)
      ClearSwitchedStim(pair->switcher_stim, actualTime);
    else
      DisplaySwitchedStim(pair->switcher_stim, actualTime);
    return;
  }
  // Copied before the load below, which can change the lists and leave `found` out of date.
  const PBoardAttributes set = *found;
  const Rect rect = port->rect;
  const RgnHandle clip = port->clipRgn;
  // Shown before 'Olod' (a board made by 'Onsa', a nested part): composed now.
  if (!(flags & 1) && !pair->gWorld) {
    LoadPBoardStimulus(refNum);
    // Looked up again to see the new world. If composing failed it is still null, and the last
    // branch then only reports the time.
    pair = PBoardPair(refNum);
  }

  GWorldSwitch saved;
  if (gWorld)
    SetGWorld(gWorld, nullptr);
  else
    SetPort(ExperimentWindow.window);
  if (flags & 1) {
    // Keeps the erase inside the port's clip region; the matching call with null below ends that.
    SwapClipRgn(clip);
    // A clear on the screen is dated by the frame that shows it.
    if (!gWorld && actualTime) {
      SEraseRect(&rect, actualTime);
    } else {
      EraseRect(&rect);
      if (!gWorld) RefreshPort();
      if (actualTime) *actualTime = static_cast<SInt32>(GetMillisecs());
    }
    SwapClipRgn(nullptr);
  } else if (pair && pair->gWorld) {
    PixMapHandle pm = GetGWorldPixMap(pair->gWorld);
    LockPixels(pm);
    const BitMap* dst = GetPortBitMapForCopyBits(gWorld ? gWorld : reinterpret_cast<CGrafPtr>(qd.thePort));
    const BitMap* src = GetPortBitMapForCopyBits(pair->gWorld);
    // Widened through an unsigned byte so that a mode above 127 does not turn negative.
    const SInt16 mode = static_cast<SInt16>(static_cast<UInt8>(set.mode));
    // CopyBits tints the image with the port's foreground and background colours, so they are set
    // to black and white for the copy to keep the board's own colours.
    FrontBackBlackWhite(1);
    if (actualTime) {
      SCopyBits(src, dst, &rect, &rect, mode, nullptr, actualTime);
    } else {
      CopyBits(src, dst, &rect, &rect, mode, nullptr);
      if (!gWorld) RefreshPort();
    }
    FrontBackBlackWhite(0);
    UnlockPixels(pm);
  } else if (actualTime) {
    *actualTime = static_cast<SInt32>(GetMillisecs());
  }
}
