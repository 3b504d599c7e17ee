// The picture stimulus type's own records and procedures, shared by its
// files: the switch and play/clear (PictType.cpp), attribute sets,
// allocation and reference numbers (PictAlloc.cpp), loading, drawing and
// unloading (PictLoad.cpp).
//
// A picture is drawn once at load into an off-screen world over its port;
// showing is one timed copy of that world, clearing one timed erase.
#pragma once

#include <cstdio>

#include "platform/base/Types.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/pictures/Picture.h"
#include "runtime/devices/ODEVManager.h"
#include "stimuli/screen/device/ScreenODEV.h"
#include "stimuli/screen/device/ScreenTypes.h"

// One picture: its name and, with KEEP_PICT, its data between loads.
struct PICTStim {
  SInt16 label;  // index in Screen_StringList
  PicHandle pict;
};

// {'Oply', 'Oclr'} and an end row.
extern CodeFuncPair jumpTable[];
extern const CustomProcType PICT_func_table[];

// The picture file being drawn from, else null.
extern FILE* PICTfile;

// The graphics world current before a load, put back when it ends.
struct lp_cancel_params_t {
  CGrafPtr grafPtr;
  GDHandle gDevice;
  UInt8 saved : 1;
};
extern lp_cancel_params_t lp_cancel_params;

// Lists grow ten records at a time; made when missing.
void PICT_MakeLists();
SInt16 PICTcompare(const void* p1, const void* p2);

void PICT_SetUpDefaultAttribs(PICTStim* stim, PICTAttributes* attrib_set);
// Reads the event's attribute set into `attribs`; the index of the
// labelled set reused, else -1.
SInt16 PICT_AttribAlloc(Ptr attribList, PICTAttributes* attribs);
SInt16 PICT_StimAttribAlloc(ODEVparams* params);
SInt16 PICT_AddStimAndAttribs(const PICTStim* stimulus, const PICTAttributes* attrib_set);
SInt16 PICT_SplitStimRefNum(ODEVparams* params);
SInt16 PICT_MakeStimRefNum(ODEVparams* params);
SInt16 PICT_NewStimOldAttribs(ODEVparams* params);

// The records of a reference number; null for one that names nothing.
PICTandAttribsPair* PICTPair(SInt32 refNum);
PICTAttributes* PICTSet(const PICTandAttribsPair* pair);
PICTStim* PICTStimOf(const PICTandAttribsPair* pair);
// The picture's name, or null.
const char* PICTName(const PICTStim* stim);

// Shows (flags bit 0 clear) or clears (bit 0 set) a loaded picture in
// `gWorld` (null: the experiment window); bit 1 asks for palette switching.
// A pair without a world is loaded first; nothing is copied from none.
void DrawPICTStimulus(SInt32 refNum, GWorldPtr gWorld, RgnHandle clipRgn, SInt32* actualTime, SInt16 flags);
void LoadPICTStimulus(SInt32 refNum);
void UnloadPICTStimulus(SInt32 refNum);
void load_pict_to_bitmap(GWorldPtr* gWorld, PicHandle* pict, const char* label, SInt16 stimPort, SInt16 pict_depth,
                         SInt16 feature, float fore_degradation, float back_degradation, SInt16 flip);
// The picture-reading procedure of a streamed load: the next bytes of
// `PICTfile`, never past its end (zeros and a failed load instead).
void GetPICTDataFromDisk(void* dataPtr, SInt16 byteCount);
void load_pict_to_bitmap_cancelproc();

void playPICTStim(OPlayParams* params);
void clearPICTStim(OClearParams* params);

namespace pict_test {
// Pictures read from resources or files since the last reset.
int PictureReads();
void ResetPictureReads();
// Bytes the picture-reading procedure took from files since the reset.
SInt64 StreamedBytes();
}  // namespace pict_test
