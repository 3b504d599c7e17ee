// The picture stimulus type: its lists, play and clear, and its switch.
#include "runtime/devices/ODEVManager.h"
#include "runtime/timer/Timer.h"
#include "stimuli/screen/ScreenTypes.h"

ZYMList PICT_StimulusList = nullptr, PICT_AttributesList = nullptr, PICTandAttribsPairList = nullptr;

namespace {

// Early form: the stimulus's onset and end are the clock at the call.
void PICTPlay(OPlayParams* params) {
  if (params->onset) *params->onset = static_cast<SInt32>(GetMillisecs());
}
void PICTClear(OClearParams* params) {
  if (params->time) *params->time = static_cast<SInt32>(GetMillisecs());
}

CodeFuncPair directTable[] = {
    {kODEVPlay, reinterpret_cast<QORXProc>(PICTPlay)},
    {kODEVClear, reinterpret_cast<QORXProc>(PICTClear)},
    {0, nullptr},
};

void SetConnected(bool on) { ScreenODEV_status.PICTconnected = on ? 1 : 0; }

const screen_internal::ScreenTypeInfo kType{
    directTable,
    nullptr,
    "0",
    &PICT_StimulusList,
    {&PICT_AttributesList, &PICTandAttribsPairList},
    {sizeof(PICTAttributes), sizeof(PICTandAttribsPair)},
    SetConnected,
};

}  // namespace

void PICTSwitching(SInt32 procRef, SInt16, void* params, SInt32) {
  screen_internal::ScreenTypeSwitch(kType, procRef, params);
}
