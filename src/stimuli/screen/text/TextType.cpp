// The text stimulus type's switch: its answers to the output-device
// messages, its own script procedures, and the paste board's part
// messages.
#include <cstdio>

#include "foundations/environment/LogFile.h"
#include "runtime/devices/ODEVManager.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/device/Features.h"
#include "stimuli/screen/device/ScreenTypes.h"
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

constexpr SInt32 kSubStimMark = 'sIss';
constexpr SInt32 kPortToBoard = 'dp2b';
constexpr SInt32 kStimToBoard = 'ds2b';
constexpr SInt32 kGetTextImage = 'gtst';

CodeFuncPair directTable[] = {
    {kODEVPlay, reinterpret_cast<QORXProc>(playTextStim)},
    {kODEVClear, reinterpret_cast<QORXProc>(clearTextStim)},
    {0, nullptr},
};

void GetTextImage(ScreenStimParams* params) {
  const TextandAttribsPair* pair = TextPair(params->refNum);
  if (!pair) return;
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
    params->return_params = nullptr;
    return 0;
  }
  return screen_type_get_proc_params(Text_func_table, params);
}

void TextSwitching(SInt32 procRef, SInt16, void* params, SInt32) {
  auto* odev = static_cast<ODEVparams*>(params);
  switch (procRef) {
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = directTable;
      return;
    case kODEVConnect:
      ScreenODEV_status.Textconnected = 1;
      odev->connect.default_dur = const_cast<char*>("500");
      return;
    case kODEVDisconnect:
      ScreenODEV_status.Textconnected = 0;
      return;
    case kODEVInit:
      Text_MakeLists();
      if (screen_debug && LogFP) std::fprintf(LogFP, "\t\t\t--- Screen ODEV v%s initialized ---\r", "11.0");
      return;
    case kODEVAlloc:
      Text_MakeLists();
      retVal = Text_StimAttribAlloc(&odev->alloc);
      return;
    case kODEVLoad:
      LoadTextStimulus(odev->load.refNum);
      return;
    case kODEVUnload:
      UnloadTextStimulus(odev->unload.refNum);
      return;
    case kODEVFree:
      Text_FreeLists();
      return;
    case kODEVSplitStimRefNum:
      Text_SplitStimRefNum(&odev->splitStimRefNum);
      return;
    case kODEVMakeStimRefNum:
      Text_MakeStimRefNum(&odev->makeStimRefNum);
      return;
    case kODEVNewStimOldAttribs:
      Text_NewStimOldAttribs(&odev->newStimOldAttribs);
      return;
    case kQORXStringMessage:
      retVal = Text_string_to_proc_ref(static_cast<GetMsgCodeStruct*>(params));
      return;
    case kQORXParseParams:
      retVal = Text_get_proc_params(static_cast<GetQORXActionParamParams*>(params));
      return;
    case kSubStimMark:
      if (TextandAttribsPair* pair = TextPair(static_cast<ScreenSubStimParams*>(params)->refNum))
        pair->is_substim = 1;
      return;
    case kPortToBoard: {
      const auto* p = static_cast<ScreenSubStimParams*>(params);
      if (const TextandAttribsPair* pair = TextPair(p->refNum))
        DrawStimPortToGWorld(TextSet(pair->attribs)->port, p->gWorld);
      return;
    }
    case kStimToBoard: {
      const auto* p = static_cast<ScreenSubStimParams*>(params);
      DrawTextStimulus(p->refNum, p->gWorld, p->clipRgn, p->time, static_cast<SInt16>(p->flags & 0xFFFF));
      return;
    }
    case kGetTextImage:
      GetTextImage(static_cast<ScreenStimParams*>(params));
      return;
    case kODEVResume:
    case kODEVSuspend:
    case kODEVClose:
    case kODEVTrialStart:
    case kODEVTrialEnd:
    case kODEVQuickToDisk:
    case kODEVQuickFromDisk:
      return;
    default:
      retVal = 0;
      return;
  }
}
