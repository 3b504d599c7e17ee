// The paste-board type's switch, with the play and clear the run-time
// calls directly, palette switching at trial start and end, and the part
// messages for a board that is itself a part.
#include <cstdio>

#include "foundations/environment/LogFile.h"
#include "runtime/timer/Timer.h"
#include "stimuli/screen/document/PBoardStim.h"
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
  FrontBackBlackWhite(1);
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
  FrontBackBlackWhite(0);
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

void PasteBoardSwitching(SInt32 procRef, SInt16, void* params, SInt32) {
  auto* odev = static_cast<ODEVparams*>(params);
  switch (procRef) {
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = pasteboard::jumpTable;
      return;
    case kODEVConnect:
      ScreenODEV_status.PasteBoardconnected = 1;
      odev->connect.default_dur = const_cast<char*>("0");
      return;
    case kODEVDisconnect:
      ScreenODEV_status.PasteBoardconnected = 0;
      return;
    case kODEVInit:
      PBoard_MakeLists();
      if (screen_debug && LogFP) std::fprintf(LogFP, "\t\t\t--- Screen ODEV v%s initialized ---\r", "11.0");
      return;
    case kODEVAlloc:
      PBoard_MakeLists();
      if (!PBoard_StimAttribAlloc(odev)) retVal = 0;
      return;
    case kODEVLoad:
      LoadPBoardStimulus(odev->load.refNum);
      return;
    case kODEVUnload:
      UnloadPBoardStimulus(odev->unload.refNum);
      return;
    case kODEVSplitStimRefNum:
      if (!PBoard_SplitStimRefNum(odev)) retVal = 0;
      return;
    case kODEVMakeStimRefNum:
      PBoard_MakeStimRefNum(odev);
      return;
    case kODEVNewStimOldAttribs:
      if (!PBoard_NewStimOldAttribs(odev)) retVal = 0;
      return;
    case kQORXStringMessage:
      retVal = PBoard_string_to_proc_ref(static_cast<GetMsgCodeStruct*>(params));
      return;
    case kQORXParseParams:
      retVal = PBoard_get_proc_params(static_cast<GetQORXActionParamParams*>(params));
      return;
    case kODEVTrialStart:
      TrialStart();
      return;
    case kODEVTrialEnd:
      TrialEnd();
      return;
    case kODEVFree:
      PBoard_FreeLists();
      return;
    case kSetIsSubstim:
      if (PBoardandAttribsPair* pair = PBoardPair(static_cast<ScreenSubStimParams*>(params)->refNum))
        pair->is_substim = 1;
      return;
    case kDrawPortToBoard: {
      const auto* block = static_cast<ScreenSubStimParams*>(params);
      if (const PBoardAttributes* set = PBoardSet(PBoardPair(block->refNum)))
        DrawStimPortToGWorld(set->port, block->gWorld);
      return;
    }
    case kDrawStimToBoard: {
      const auto* block = static_cast<ScreenSubStimParams*>(params);
      DrawPBoardStimulus(block->refNum, block->gWorld, block->clipRgn, block->time,
                         static_cast<SInt16>(block->flags & 0xFFFF));
      return;
    }
    case kODEVClose:
    case kODEVSuspend:
    case kODEVResume:
    case kODEVQuickToDisk:
    case kODEVQuickFromDisk:
      return;
    default:
      retVal = 0;
      return;
  }
}
