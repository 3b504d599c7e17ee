// The screen stimulus types' shared switch.
#include "stimuli/screen/device/ScreenTypeSwitch.h"

#include <cstdio>

#include "foundations/environment/LogFile.h"
#include "stimuli/screen/device/ScreenODEV.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/StimPorts.h"

namespace {

// Routes an output-device message to the matching procedure in one stimulus type's table. The
// message code decides what `params` points to, so each case must cast it to the block that
// belongs to its code. The answer travels in the shared `retVal`, which the main has set to 1
// beforehand: a case that leaves it alone reports success.
constexpr SInt32 kSetIsSubstim = 'sIss', kDrawPortToBoard = 'dp2b', kDrawStimToBoard = 'ds2b';

// Lowers the answer but never raises it, so an earlier 0 stands.
void FailIfZero(SInt16 answer) {
  if (!answer) retVal = 0;
}

}  // namespace

void ScreenTypeSwitch(const ScreenTypeProcs& procs, SInt32 procRef, void* params, SInt32 id) {
  // Meant for the 'O' messages that carry this block; the other cases cast `params` afresh, so
  // nothing may be read through `odev` before the switch.
  auto* odev = static_cast<ODEVparams*>(params);
  switch (procRef) {
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = procs.jumpTable(id);
      return;
    case kODEVConnect:
      procs.setConnected(true);
      // The caller gets a pointer to the type's own text, not a copy, and must not write to it.
      odev->connect.default_dur = const_cast<char*>(procs.defaultDuration);
      return;
    case kODEVDisconnect:
      procs.setConnected(false);
      return;
    case kODEVInit:
      procs.makeLists();
      if (procs.logsInit && screen_debug && LogFP)
        std::fprintf(LogFP, "\t\t\t--- Screen ODEV v%s initialized ---\r", "11.0");
      return;
    case kODEVAlloc:
      // Also done at init, so `makeLists` has to bear being called again while its lists exist.
      procs.makeLists();
      FailIfZero(procs.alloc(id, odev));
      return;
    case kODEVLoad:
      procs.load(odev->load.refNum);
      return;
    case kODEVUnload:
      procs.unload(odev->unload.refNum);
      return;
    case kODEVSplitStimRefNum:
      FailIfZero(procs.splitRefNum(odev));
      return;
    case kODEVMakeStimRefNum:
      FailIfZero(procs.makeRefNum(id, odev));
      return;
    case kODEVNewStimOldAttribs:
      FailIfZero(procs.newStimOldAttribs(id, odev));
      return;
    case kQORXStringMessage:
      // Overwrites the answer: 0 tells the caller that neither table has the name.
      retVal = procs.stringToProc(static_cast<GetMsgCodeStruct*>(params));
      return;
    case kQORXParseParams:
      retVal = procs.procParams(static_cast<GetQORXActionParamParams*>(params));
      return;
    case kODEVTrialStart:
      if (procs.trialStart) procs.trialStart();
      return;
    case kODEVTrialEnd:
      if (procs.trialEnd) procs.trialEnd();
      return;
    case kODEVFree:
      procs.freeLists();
      return;
    case kSetIsSubstim:
      procs.markSubstim(static_cast<ScreenSubStimParams*>(params)->refNum);
      return;
    case kDrawPortToBoard: {
      const auto* block = static_cast<ScreenSubStimParams*>(params);
      SInt16 port = -1;
      // The port counts only when `portOf` answers true; otherwise nothing is drawn and `retVal`
      // stays 1.
      if (procs.portOf(block->refNum, &port)) DrawStimPortToGWorld(port, block->gWorld);
      return;
    }
    case kDrawStimToBoard: {
      const auto* block = static_cast<ScreenSubStimParams*>(params);
      // Drops the high half of the flags: 0x12345 reaches the type as 0x2345.
      procs.draw(block->refNum, block->gWorld, block->clipRgn, block->time, static_cast<SInt16>(block->flags & 0xFFFF));
      return;
    }
    // Listed so that they count as served; in the default case a type that does not know them
    // would turn the answer to 0.
    case kODEVClose:
    case kODEVSuspend:
    case kODEVResume:
    case kODEVQuickToDisk:
    case kODEVQuickFromDisk:
      return;
    default:
      if (!procs.own || !procs.own(procRef, params, id)) retVal = 0;
      return;
  }
}
