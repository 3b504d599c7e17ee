// The picture stimulus type ("Pict", 'PICT'): its switch, its lists' life
// and the play and clear the run-time calls directly.
#include <cstdio>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Messages.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/timer/Timer.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/drawing/PaletteSwitching.h"
#include "stimuli/screen/picture/PictStim.h"
#include "stimuli/screen/window/ScreenColors.h"
#include "stimuli/screen/device/ScreenTypes.h"
#include "stimuli/screen/device/ScreenTypeSwitch.h"
#include "stimuli/screen/window/StimPorts.h"

// Binds pictures to the screen device: PICTSwitching passes a request to ScreenTypeSwitch with
// kPictProcs, whose entries lead to the lists, loading, drawing and trial hooks, while jumpTable
// gives the play and clear procedures directly. A reference number is an index in
// PICTandAttribsPairList, and its pair leads on to the attribute set and the stimulus. With
// palette switching on, TrialStart gives loaded pairs the switcher that play and clear then use,
// and TrialEnd takes it back.
ZYMList PICT_StimulusList = nullptr, PICT_AttributesList = nullptr, PICTandAttribsPairList = nullptr;

// Pictures add no procedures of their own.
const CustomProcType PICT_func_table[] = {{"", 0, 0, 0, ""}};

// The manager reads the first two rows; the end row keeps a reader that
// walks to it in bounds.
CodeFuncPair jumpTable[] = {
    {kODEVPlay, reinterpret_cast<QORXProc>(playPICTStim)},
    {kODEVClear, reinterpret_cast<QORXProc>(clearPICTStim)},
    {0, nullptr},
};

namespace {

// Leaves the list pointers null, so a second call does nothing and PICT_MakeLists can make the
// lists anew.
void FreeLists() {
  if (PICT_AttributesList) KillList(PICT_AttributesList);
  PICT_AttributesList = nullptr;
  if (PICT_StimulusList) {
    for (SInt16 i = static_cast<SInt16>(PICT_StimulusList->count - 1); i >= 0; --i) {
      auto* stim = static_cast<PICTStim*>(GetFromList(PICT_StimulusList, i));
      // A picture kept between loads belongs to its stimulus record, so it goes before KillList
      // drops the record holding its handle.
      if (stim->pict) KillPicture(stim->pict);
      stim->pict = nullptr;
    }
    KillList(PICT_StimulusList);
    PICT_StimulusList = nullptr;
  }
  if (PICTandAttribsPairList) {
    // UnloadPICTStimulus finds a pair by its index, so the worlds are disposed while the pair list
    // still exists.
    for (SInt16 i = 0; i < PICTandAttribsPairList->count; ++i) UnloadPICTStimulus(i);
    KillList(PICTandAttribsPairList);
    PICTandAttribsPairList = nullptr;
  }
}

// Palette switching puts every loaded picture on screen at the trial's
// start, invisible until its entries are switched on.
void TrialStart() {
  if (!palette_switching || !PICTandAttribsPairList) return;
  BlackOnWhite colours;
  for (SInt16 n = static_cast<SInt16>(PICTandAttribsPairList->count - 1); n >= 0; --n) {
    PICTandAttribsPair* pair = PICTPair(n);
    if (!pair || !pair->gWorld || pair->is_substim) continue;
    const PICTAttributes* set = PICTSet(pair);
    PaletteSwitcherStim* sw =
        PaletteSwitcherAlloc(&pair->gWorld, set ? set->port : 0, &ExperimentWindow.defaultColor, 1);
    // The pair is looked up again rather than reached through a pointer held across the
    // allocation. A failed allocation stores null, which TrialEnd skips.
    if (PICTandAttribsPair* again = PICTPair(n)) again->switcher_stim = sw;
    if (sw) {
      // Flags 0 make this the ordinary copy into the experiment window, even though palette
      // switching is on; no time is wanted.
      DrawPICTStimulus(n, nullptr, nullptr, nullptr, 0);
    } else {
      std::snprintf(err_msg, sizeof err_msg, "Insufficient palette resources to draw PICT %s with palette switching",
                    PICTName(PICTStimOf(PICTPair(n))) ? PICTName(PICTStimOf(PICTPair(n))) : "");
      ScreenODEVError(err_msg, 0, 36, nullptr);
    }
  }
}

void TrialEnd() {
  if (!palette_switching || !PICTandAttribsPairList) return;
  for (SInt16 n = static_cast<SInt16>(PICTandAttribsPairList->count - 1); n >= 0; --n) {
    PICTandAttribsPair* pair = PICTPair(n);
    if (!pair || !pair->switcher_stim) continue;
    PaletteSwitcherFree(pair->switcher_stim);
    // The null matters after the trial too: with palette switching on, UnloadPICTStimulus first
    // erases a picture whose pair still has a switcher.
    pair->switcher_stim = nullptr;
  }
}

}  // namespace

void playPICTStim(OPlayParams* params) {
  PICTandAttribsPair* pair = PICTPair(params->refNum);
  const PICTAttributes* set = PICTSet(pair);
  const StimPortType* port = set ? StimPort(set->port) : nullptr;
  if (!port) {
    // Nothing to show; the onset is still the call's time.
    if (params->onset) *params->onset = static_cast<SInt32>(GetMillisecs());
    return;
  }
  // The port is drawn first so that the picture lands on top of it.
  if (ExperimentWindow.flags.stim_port_mode == EVENT_PORTS) DrawStimPort(set->port, nullptr);
  // Bit 1 picks the route: 2 shows the picture through its switcher, 0 copies its world, loading
  // it first when the pair has none.
  DrawPICTStimulus(params->refNum, nullptr, port->clipRgn, params->onset, palette_switching ? 2 : 0);
}

void clearPICTStim(OClearParams* params) {
  PICTandAttribsPair* pair = PICTPair(params->refNum);
  const PICTAttributes* set = PICTSet(pair);
  const StimPortType* port = set ? StimPort(set->port) : nullptr;
  if (!port) {
    if (params->time) *params->time = static_cast<SInt32>(GetMillisecs());
    return;
  }
  // Copied now because set points into a list record, and the index is needed after the drawing
  // call.
  const SInt16 portIndex = set->port;
  // Bit 0 asks for clearing: 3 is 2 + 1 and clears through the switcher, 1 erases the port's
  // rectangle.
  DrawPICTStimulus(params->refNum, nullptr, port->clipRgn, params->time, palette_switching ? 3 : 1);
  if (ExperimentWindow.flags.stim_port_mode == EVENT_PORTS) EraseStimPort(portIndex);
}

namespace {

// The entries are matched by position, so their order must follow the fields of ScreenTypeProcs;
// LoadPICTStimulus and UnloadPICTStimulus have the same signature and could be swapped without a
// compile error.
const ScreenTypeProcs kPictProcs = {
    [](SInt32) { return jumpTable; },
    [](bool on) { ScreenODEV_status.PICTconnected = on; },
    "0",
    true,
    PICT_MakeLists,
    FreeLists,
    [](SInt32, ODEVparams* odev) { return PICT_StimAttribAlloc(odev); },
    PICT_SplitStimRefNum,
    [](SInt32, ODEVparams* odev) { return PICT_MakeStimRefNum(odev); },
    [](SInt32, ODEVparams* odev) { return PICT_NewStimOldAttribs(odev); },
    LoadPICTStimulus,
    UnloadPICTStimulus,
    [](GetMsgCodeStruct* params) { return screen_type_string_to_proc_ref(PICT_func_table, params); },
    [](GetQORXActionParamParams* params) { return screen_type_get_proc_params(PICT_func_table, params); },
    TrialStart,
    TrialEnd,
    MarkPart<PICTPair>,
    PortOfSet<PICTPair, PICTSet>,
    DrawPICTStimulus,
    nullptr,
};

}  // namespace

void PICTSwitching(SInt32 procRef, SInt16, void* params, SInt32 ID) { ScreenTypeSwitch(kPictProcs, procRef, params, ID); }
