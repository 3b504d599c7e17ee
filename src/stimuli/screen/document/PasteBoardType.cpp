// The paste-board type's switch, with the play and clear the run-time
// calls directly, palette switching at trial start and end, and the part
// messages for a board that is itself a part.
#include <cstdio>

#include "foundations/environment/LogFile.h"
#include "runtime/timer/Timer.h"
#include "stimuli/screen/document/PBoardStim.h"
#include "stimuli/screen/device/ScreenTypeSwitch.h"
#include "stimuli/screen/drawing/PaletteSwitching.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/ScreenColors.h"
#include "stimuli/screen/window/StimPorts.h"

namespace pasteboard {
// The manager reads the first two rows; the end row keeps a reader that
// walks to it in bounds.
CodeFuncPair jumpTable[] = {
    {kODEVPlay, reinterpret_cast<QORXProc>(playPBoardStim)},
    {kODEVClear, reinterpret_cast<QORXProc>(clearPBoardStim)},
    {0, nullptr},
};
}  // namespace pasteboard

namespace {

const StimPortType* PortOf(SInt32 refNum, SInt16* index) {
  const PBoardAttributes* set = PBoardSet(PBoardPair(refNum));
  *index = set ? set->port : SInt16{-1};
  return set ? StimPort(set->port) : nullptr;
}

// Palette switching puts every loaded board on screen at the trial's
// start, invisible until its entries are switched on.
void TrialStart() {
  if (!palette_switching || !PBoardandAttribsPairList) return;
  BlackOnWhite colours;
  for (SInt16 n = static_cast<SInt16>(PBoardandAttribsPairList->count - 1); n >= 0; --n) {
    PBoardandAttribsPair* pair = PBoardPair(n);
    if (!pair || !pair->gWorld || pair->is_substim) continue;
    const PBoardAttributes* set = PBoardSet(pair);
    PaletteSwitcherStim* sw =
        PaletteSwitcherAlloc(&pair->gWorld, set ? set->port : 0, &ExperimentWindow.defaultColor, 1);
    if (PBoardandAttribsPair* again = PBoardPair(n)) again->switcher_stim = sw;
    if (sw)
      DrawPBoardStimulus(n, nullptr, nullptr, nullptr, 0);
    else
      ScreenODEVError("Insufficient palette resources to draw pasteboard with palette switching", 0, 36, nullptr);
  }
}

void TrialEnd() {
  if (!palette_switching || !PBoardandAttribsPairList) return;
  for (SInt16 n = static_cast<SInt16>(PBoardandAttribsPairList->count - 1); n >= 0; --n) {
    PBoardandAttribsPair* pair = PBoardPair(n);
    if (!pair || !pair->switcher_stim) continue;
    PaletteSwitcherFree(pair->switcher_stim);
    pair->switcher_stim = nullptr;
  }
}

}  // namespace

void playPBoardStim(OPlayParams* params) {
  SInt16 index = -1;
  const StimPortType* port = PortOf(params->refNum, &index);
  if (!port) {
    if (params->onset) *params->onset = static_cast<SInt32>(GetMillisecs());
    return;
  }
  if (ExperimentWindow.flags.stim_port_mode == EVENT_PORTS) DrawStimPort(index, nullptr);
  DrawPBoardStimulus(params->refNum, nullptr, StimPort(index)->clipRgn, params->onset, palette_switching ? 2 : 0);
}

void clearPBoardStim(OClearParams* params) {
  SInt16 index = -1;
  const StimPortType* port = PortOf(params->refNum, &index);
  if (!port) {
    if (params->time) *params->time = static_cast<SInt32>(GetMillisecs());
    return;
  }
  DrawPBoardStimulus(params->refNum, nullptr, port->clipRgn, params->time, palette_switching ? 3 : 1);
  if (ExperimentWindow.flags.stim_port_mode == EVENT_PORTS) EraseStimPort(index);
}

namespace {

const ScreenTypeProcs kPasteBoardProcs = {
    [](SInt32) { return pasteboard::jumpTable; },
    [](bool on) { ScreenODEV_status.PasteBoardconnected = on; },
    "0",
    true,
    PBoard_MakeLists,
    PBoard_FreeLists,
    [](SInt32, ODEVparams* odev) { return PBoard_StimAttribAlloc(odev); },
    PBoard_SplitStimRefNum,
    // A board's reference number is always made.
    [](SInt32, ODEVparams* odev) -> SInt16 {
      PBoard_MakeStimRefNum(odev);
      return 1;
    },
    [](SInt32, ODEVparams* odev) { return PBoard_NewStimOldAttribs(odev); },
    LoadPBoardStimulus,
    UnloadPBoardStimulus,
    PBoard_string_to_proc_ref,
    PBoard_get_proc_params,
    TrialStart,
    TrialEnd,
    MarkPart<PBoardPair>,
    PortOfSet<PBoardPair, PBoardSet>,
    DrawPBoardStimulus,
    nullptr,
};

}  // namespace

void PasteBoardSwitching(SInt32 procRef, SInt16, void* params, SInt32 ID) {
  ScreenTypeSwitch(kPasteBoardProcs, procRef, params, ID);
}
