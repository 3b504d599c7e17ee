// The paste-board type: its lists, play and clear, and its switch.
#include "runtime/devices/ODEVManager.h"
#include "runtime/timer/Timer.h"
#include "stimuli/screen/device/ScreenTypes.h"

ZYMList PBoard_StimulusList = nullptr, PBoard_AttributesList = nullptr, PBoardandAttribsPairList = nullptr;

namespace {

// Early form: the stimulus's onset and end are the clock at the call.
void PasteBoardPlay(OPlayParams* params) {
  if (params->onset) *params->onset = static_cast<SInt32>(GetMillisecs());
}
void PasteBoardClear(OClearParams* params) {
  if (params->time) *params->time = static_cast<SInt32>(GetMillisecs());
}

CodeFuncPair directTable[] = {
    {kODEVPlay, reinterpret_cast<QORXProc>(PasteBoardPlay)},
    {kODEVClear, reinterpret_cast<QORXProc>(PasteBoardClear)},
    {0, nullptr},
};

void SetConnected(bool on) { ScreenODEV_status.PasteBoardconnected = on ? 1 : 0; }

const screen_internal::ScreenTypeInfo kType{
    directTable,
    nullptr,
    "0",
    &PBoard_StimulusList,
    {&PBoard_AttributesList, &PBoardandAttribsPairList},
    {sizeof(PBoardAttributes), sizeof(PBoardandAttribsPair)},
    SetConnected,
};

}  // namespace

void PasteBoardSwitching(SInt32 procRef, SInt16, void* params, SInt32) {
  screen_internal::ScreenTypeSwitch(kType, procRef, params);
}
