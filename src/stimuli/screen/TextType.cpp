// The text stimulus type: its lists, play and clear, and its switch.
#include "runtime/devices/ODEVManager.h"
#include "runtime/timer/Timer.h"
#include "stimuli/screen/ScreenTypes.h"

ZYMList Text_StimulusList = nullptr, Text_AttributesList = nullptr, TextandAttribsPairList = nullptr;

namespace {

// Early form: the stimulus's onset and end are the clock at the call.
void TextPlay(OPlayParams* params) {
  if (params->onset) *params->onset = static_cast<SInt32>(GetMillisecs());
}
void TextClear(OClearParams* params) {
  if (params->time) *params->time = static_cast<SInt32>(GetMillisecs());
}

CodeFuncPair directTable[] = {
    {kODEVPlay, reinterpret_cast<QORXProc>(TextPlay)},
    {kODEVClear, reinterpret_cast<QORXProc>(TextClear)},
    {0, nullptr},
};

void SetConnected(bool on) { ScreenODEV_status.Textconnected = on ? 1 : 0; }

const screen_internal::ScreenTypeInfo kType{
    directTable,
    nullptr,
    "500",
    &Text_StimulusList,
    {&Text_AttributesList, &TextandAttribsPairList},
    {sizeof(TextAttributes), sizeof(TextandAttribsPair)},
    SetConnected,
};

}  // namespace

void TextSwitching(SInt32 procRef, SInt16, void* params, SInt32) {
  screen_internal::ScreenTypeSwitch(kType, procRef, params);
}
