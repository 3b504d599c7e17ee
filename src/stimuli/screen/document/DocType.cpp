// The document, paragraph and key-sequence types' switch, learning the
// type from its ID, with the play and clear the run-time calls directly
// and the paste board's part messages.
#include "runtime/timer/Timer.h"
#include "stimuli/screen/document/DocStim.h"
#include "stimuli/screen/device/ScreenTypeSwitch.h"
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

namespace {

const ScreenTypeProcs kDocProcs = {
    [](SInt32 id) { return id == kKeySequenceType ? keySeqJumpTable : docJumpTable; },
    [](bool on) { ScreenODEV_status.Docconnected = on; },
    "MOUSE[CLICK] KEY[ANY]",
    false,
    Doc_MakeLists,
    Doc_FreeLists,
    Doc_StimAttribAlloc,
    Doc_SplitStimRefNum,
    Doc_MakeStimRefNum,
    Doc_NewStimOldAttribs,
    LoadDocStimulus,
    UnloadDocStimulus,
    Doc_string_to_proc_ref,
    Doc_get_proc_params,
    nullptr,
    nullptr,
    MarkPart<DocPair>,
    PortOfSet<DocPair, DocSet>,
    DrawDocStimulus,
    // The characters a key sequence types.
    [](SInt32 procRef, void* params, SInt32) {
      if (procRef != kSequenceChars) return false;
      if (const auto* chars = static_cast<KeySeqCharParams*>(params)) AddKeySeq(chars->count, chars->chars);
      return true;
    },
};

}  // namespace

void DocSwitching(SInt32 procRef, SInt16, void* params, SInt32 ID) { ScreenTypeSwitch(kDocProcs, procRef, params, ID); }
