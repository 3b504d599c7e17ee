// The text stimulus type's switch: its answers to the output-device
// messages, its own script procedures, and the paste board's part
// messages.
#include <cstdio>

#include "foundations/environment/LogFile.h"
#include "runtime/devices/ODEVManager.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/device/Features.h"
#include "stimuli/screen/device/ScreenTypes.h"
#include "stimuli/screen/device/ScreenTypeSwitch.h"
#include "stimuli/screen/window/StimPorts.h"
#include "stimuli/screen/text/TextStimulus.h"

// Known by name and prepared like any procedure; carrying them out does
// nothing.
const CustomProcType Text_func_table[] = {
    {"SetFont", kTextSetFont, 0, 1, "s"},
    {"FastWrite", kTextFastWrite, 0, 1, "s"},
    {"", 0, 0, 0, ""},
};

namespace {

// The one message the text type answers beyond the common steps; the last procedure of kTextProcs
// recognises it and passes it to GetTextImage.
constexpr SInt32 kGetTextImage = 'gtst';

// Ends with a zero entry. The casts drop the parameter types, so a caller must pass OPlayParams
// for play and OClearParams for clear.
CodeFuncPair directTable[] = {
    {kODEVPlay, reinterpret_cast<QORXProc>(playTextStim)},
    {kODEVClear, reinterpret_cast<QORXProc>(clearTextStim)},
    {0, nullptr},
};

void GetTextImage(ScreenStimParams* params) {
  const TextandAttribsPair* pair = TextPair(params->refNum);
  if (!pair) return;
  // A stimulus drawn masked shows its mask pair, so that pair's image is handed out. Before the
  // mask has been made, the text's own image is used instead.
  if ((TextSet(pair->attribs)->feature & DRAW_MASKED) && TextPair(pair->mask)) pair = TextPair(pair->mask);
  params->bit_map = BufferAsBitMap(pair->bits);
}

}  // namespace

SInt16 Text_string_to_proc_ref(GetMsgCodeStruct* params) {
  return screen_type_string_to_proc_ref(Text_func_table, params);
}

SInt16 Text_get_proc_params(GetQORXActionParamParams* params) {
  const CustomProcType* proc = find_custom_proc_by_num(Text_func_table, params->proc);
  if (!proc) {
    // An unknown procedure yields no parameters and the answer 0; clearing the pointer keeps the
    // caller from reading an old one.
    params->return_params = nullptr;
    return 0;
  }
  return screen_type_get_proc_params(Text_func_table, params);
}

namespace {

// The text type's steps cannot fail: a refused count is reported and
// the step answers as done.
const ScreenTypeProcs kTextProcs = {
    [](SInt32) { return directTable; },
    [](bool on) { ScreenODEV_status.Textconnected = on; },
    "500",
    true,
    Text_MakeLists,
    Text_FreeLists,
    [](SInt32, ODEVparams* odev) { return Text_StimAttribAlloc(&odev->alloc); },
    [](ODEVparams* odev) -> SInt16 {
      // Returns nothing, so the step answers 1 even when the reference number names no pair and
      // the outputs stay untouched.
      Text_SplitStimRefNum(&odev->splitStimRefNum);
      return 1;
    },
    [](SInt32, ODEVparams* odev) -> SInt16 {
      // With no usable attribute index, refNum keeps its former value.
      Text_MakeStimRefNum(&odev->makeStimRefNum);
      return 1;
    },
    [](SInt32, ODEVparams* odev) -> SInt16 {
      // On success refNum is replaced by the new pair's number; otherwise it still names the old
      // pair.
      Text_NewStimOldAttribs(&odev->newStimOldAttribs);
      return 1;
    },
    LoadTextStimulus,
    UnloadTextStimulus,
    Text_string_to_proc_ref,
    Text_get_proc_params,
    nullptr,
    nullptr,
    MarkPart<TextPair>,
    [](SInt32 refNum, SInt16* port) {
      const TextandAttribsPair* pair = TextPair(refNum);
      // The port is written only when the pair exists, and the result tells the caller whether it
      // was.
      if (pair) *port = TextSet(pair->attribs)->port;
      return pair != nullptr;
    },
    DrawTextStimulus,
    [](SInt32 procRef, void* params, SInt32) {
      // False marks the message as not handled here, and params is cast only after the code has
      // matched, since its type depends on the message.
      if (procRef != kGetTextImage) return false;
      GetTextImage(static_cast<ScreenStimParams*>(params));
      return true;
    },
};

}  // namespace

// Entry point for the type's messages: the shared switch does the dispatching and reaches the text
// code through kTextProcs. The second argument is not used.
void TextSwitching(SInt32 procRef, SInt16, void* params, SInt32 ID) { ScreenTypeSwitch(kTextProcs, procRef, params, ID); }
