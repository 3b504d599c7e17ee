// The paste-board type ('PBRD') and its own records and procedures, shared
// by its files: the switch, play and clear (PasteBoardType.cpp), attribute
// sets, allocation and names (PasteBoardAlloc.cpp), composition, showing
// and unloading (PasteBoardLoad.cpp).
//
// A board is composed once at load: each part, through its own type, is
// marked, loaded and drawn with its port into the board's world. Showing
// is one timed copy of that world, whatever the number of parts.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/shapes/Region.h"
#include "runtime/devices/ODEVManager.h"
#include "stimuli/screen/device/ScreenODEV.h"
#include "stimuli/screen/device/ScreenTypes.h"

// One part: its reference number in its own type, and that type's index.
struct PBoardSubStimSpec {
  SInt32 refNum;
  SInt32 type;
};

// One board: its parts in the order of the event's values, in the
// compiled experiment's zone.
struct PBoardStim {
  SInt16 numSubStims;
  PBoardSubStimSpec* subStims;
};

// The messages a board sends its parts' types with a ScreenSubStimParams.
enum : SInt32 { kSetIsSubstim = 'sIss', kDrawPortToBoard = 'dp2b', kDrawStimToBoard = 'ds2b' };

extern const CustomProcType PBoard_func_table[];
// Made during one allocation and killed at its end.
extern ZYMList subStimSpecList;

namespace pasteboard {
// {'Oply', 'Oclr'} and an end row.
extern CodeFuncPair jumpTable[];
}  // namespace pasteboard

// ---- Lists and allocation ----
void PBoard_MakeLists();
// Unloads every pair, kills the lists and frees the part arrays.
void PBoard_FreeLists();
SInt16 compare_PBoards(const void* pb1, const void* pb2);
SInt16 compare_PBoard_pairs(const void* pair1, const void* pair2);
PBoardandAttribsPair* PBoardPair(SInt32 refNum);
PBoardAttributes* PBoardSet(const PBoardandAttribsPair* pair);
PBoardStim* PBoardStimOf(const PBoardandAttribsPair* pair);

void PBoard_SetUpDefaultAttribs(PBoardStim* stim, PBoardAttributes* attrib_set);
// Reads the board's own attributes; the index of the labelled set
// reused, else -1.
SInt16 PBoard_AttribAlloc(Ptr attribList, PBoardAttributes* attribs);
// 'Oall': every value becomes a part allocated by its own type; 1.
SInt16 PBoard_StimAttribAlloc(ODEVparams* param);
SInt16 PBoard_AddStimAndAttribs(const PBoardStim* stimulus, const PBoardAttributes* attrib_set);
SInt16 PBoard_SplitStimRefNum(ODEVparams* param);
// Makes nothing: the caller's reference number stays.
SInt16 PBoard_MakeStimRefNum(ODEVparams* param);
SInt16 PBoard_NewStimOldAttribs(ODEVparams* param);
SInt16 PBoard_string_to_proc_ref(GetMsgCodeStruct* params);
SInt16 PBoard_get_proc_params(GetQORXActionParamParams* params);

// ---- Composition and showing ----
// Sends `msg` with `block` to the type of `spec`.
void SendToSubStim(const PBoardSubStimSpec& spec, SInt32 msg, ScreenSubStimParams* block);
void LoadPBoardStimulus(SInt32 refNum);
void UnloadPBoardStimulus(SInt32 refNum);
// Shows (flags bit 0 clear) or clears (bit 0 set) a board in `gWorld`
// (null: the experiment window); bit 1 asks for palette switching. A
// board without a world is composed first.
void DrawPBoardStimulus(SInt32 refNum, GWorldPtr gWorld, RgnHandle clipRgn, SInt32* actualTime, SInt16 flags);

void playPBoardStim(OPlayParams* params);
void clearPBoardStim(OClearParams* params);
