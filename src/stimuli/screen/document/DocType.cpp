// The document, paragraph and key-sequence types: their lists (the
// attribute sets are the text type's), play and clear, and their switch.
#include "runtime/devices/ODEVManager.h"
#include "runtime/timer/Timer.h"
#include "stimuli/screen/device/ScreenTypes.h"

ZYMList Doc_StimulusList = nullptr, DocandAttribsPairList = nullptr;

namespace {

// Early form: the stimulus's onset and end are the clock at the call.
void DocPlay(OPlayParams* params) {
  if (params->onset) *params->onset = static_cast<SInt32>(GetMillisecs());
}
void DocClear(OClearParams* params) {
  if (params->time) *params->time = static_cast<SInt32>(GetMillisecs());
}

CodeFuncPair directTable[] = {
    {kODEVPlay, reinterpret_cast<QORXProc>(DocPlay)},
    {kODEVClear, reinterpret_cast<QORXProc>(DocClear)},
    {0, nullptr},
};

void SetConnected(bool on) { ScreenODEV_status.Docconnected = on ? 1 : 0; }

const screen_internal::ScreenTypeInfo kType{
    directTable,
    nullptr,
    "MOUSE[CLICK] KEY[ANY]",
    &Doc_StimulusList,
    {&Text_AttributesList, &DocandAttribsPairList},
    {sizeof(TextAttributes), sizeof(DocandAttribsPair)},
    SetConnected,
};

}  // namespace

void DocSwitching(SInt32 procRef, SInt16, void* params, SInt32) {
  screen_internal::ScreenTypeSwitch(kType, procRef, params);
}

void ShowDoc(char*) {}
