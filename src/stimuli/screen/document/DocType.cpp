// The document, paragraph and key-sequence types' switch, learning the
// type from its ID, with the play and clear the run-time calls directly
// and the paste board's part messages.
#include "runtime/timer/Timer.h"
#include "stimuli/screen/document/DocStim.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/StimPorts.h"

// The manager reads the first two rows; the end row keeps a reader that
// walks to it in bounds.
CodeFuncPair docJumpTable[] = {
    {kODEVPlay, reinterpret_cast<QORXProc>(playDocStim)},
    {kODEVClear, reinterpret_cast<QORXProc>(clearDocStim)},
    {0, nullptr},
};
CodeFuncPair keySeqJumpTable[] = {
    {kODEVPlay, reinterpret_cast<QORXProc>(playKeySeqStim)},
    {kODEVClear, reinterpret_cast<QORXProc>(clearKeySeqStim)},
    {0, nullptr},
};

namespace {

constexpr SInt32 kSetIsSubstim = 'sIss', kDrawPortToBoard = 'dp2b', kDrawStimToBoard = 'ds2b';
constexpr SInt32 kSequenceChars = 'sqch';

// The pair's port, or -1 for a reference number that names nothing.
SInt16 PortOf(SInt32 refNum) {
  const TextAttributes* set = DocSet(DocPair(refNum));
  return set && StimPort(set->port) ? set->port : SInt16{-1};
}

// Play of a pair without a port still stamps the call's time.
bool Play(OPlayParams* params) {
  const SInt16 port = PortOf(params->refNum);
  if (port < 0) {
    if (params->onset) *params->onset = static_cast<SInt32>(GetMillisecs());
    return false;
  }
  if (ExperimentWindow.flags.stim_port_mode == EVENT_PORTS) DrawStimPort(port, nullptr);
  DrawDocStimulus(params->refNum, nullptr, nullptr, params->onset, 0);
  return true;
}

// Empties the port and stamps the time; the port, or -1.
SInt16 Clear(OClearParams* params) {
  const SInt16 port = PortOf(params->refNum);
  if (port >= 0) EmptyStimPort(port);
  if (params->time) *params->time = static_cast<SInt32>(GetMillisecs());
  return port;
}

void EraseInEventMode(SInt16 port) {
  if (port >= 0 && ExperimentWindow.flags.stim_port_mode == EVENT_PORTS) EraseStimPort(port);
}

}  // namespace

void playDocStim(OPlayParams* params) { Play(params); }

void playKeySeqStim(OPlayParams* params) {
  if (Play(params)) KeySeqStart(params->refNum);
}

void clearDocStim(OClearParams* params) { EraseInEventMode(Clear(params)); }

void clearKeySeqStim(OClearParams* params) {
  const SInt16 port = Clear(params);
  // Only a sequence that started is ended.
  if (port >= 0) KeySeqEnd(params->refNum);
  EraseInEventMode(port);
}

void DocSwitching(SInt32 procRef, SInt16, void* params, SInt32 ID) {
  auto* odev = static_cast<ODEVparams*>(params);
  switch (procRef) {
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = ID == kKeySequenceType ? keySeqJumpTable : docJumpTable;
      return;
    case kODEVConnect:
      ScreenODEV_status.Docconnected = 1;
      odev->connect.default_dur = const_cast<char*>("MOUSE[CLICK] KEY[ANY]");
      return;
    case kODEVDisconnect:
      ScreenODEV_status.Docconnected = 0;
      return;
    case kODEVInit:
      Doc_MakeLists();
      return;
    case kODEVAlloc:
      Doc_MakeLists();
      if (!Doc_StimAttribAlloc(ID, odev)) retVal = 0;
      return;
    case kODEVLoad:
      LoadDocStimulus(odev->load.refNum);
      return;
    case kODEVUnload:
      UnloadDocStimulus(odev->unload.refNum);
      return;
    case kODEVSplitStimRefNum:
      if (!Doc_SplitStimRefNum(odev)) retVal = 0;
      return;
    case kODEVMakeStimRefNum:
      if (!Doc_MakeStimRefNum(ID, odev)) retVal = 0;
      return;
    case kODEVNewStimOldAttribs:
      if (!Doc_NewStimOldAttribs(ID, odev)) retVal = 0;
      return;
    case kQORXStringMessage:
      retVal = Doc_string_to_proc_ref(static_cast<GetMsgCodeStruct*>(params));
      return;
    case kQORXParseParams:
      retVal = Doc_get_proc_params(static_cast<GetQORXActionParamParams*>(params));
      return;
    case kODEVFree:
      Doc_FreeLists();
      return;
    case kSetIsSubstim:
      if (DocandAttribsPair* pair = DocPair(static_cast<ScreenSubStimParams*>(params)->refNum)) pair->is_substim = 1;
      return;
    case kDrawPortToBoard: {
      const auto* block = static_cast<ScreenSubStimParams*>(params);
      if (const TextAttributes* set = DocSet(DocPair(block->refNum))) DrawStimPortToGWorld(set->port, block->gWorld);
      return;
    }
    case kDrawStimToBoard: {
      const auto* block = static_cast<ScreenSubStimParams*>(params);
      DrawDocStimulus(block->refNum, block->gWorld, block->clipRgn, block->time,
                      static_cast<SInt16>(block->flags & 0xFFFF));
      return;
    }
    case kSequenceChars: {
      const auto* chars = static_cast<KeySeqCharParams*>(params);
      if (chars) AddKeySeq(chars->count, chars->chars);
      return;
    }
    case kODEVTrialStart:
    case kODEVTrialEnd:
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
