// The text stimulus type: its attribute sets, pairs and lists, the
// answers to the output-device messages, its script procedures, and the
// building, placing and drawing of one line of text.
//
// Files: TextType.cpp (the switch, the procedures, split and renew of
// reference numbers), TextPairs.cpp (lists, pairs, defaults), TextAttribReading.cpp
// (reading a set from the script), TextImage.cpp (the one-bit image and
// the mask), TextPlacement.cpp (start points and running text),
// TextDrawing.cpp (drawing, play and clear), TextUpdate.cpp (rebuilding a
// text whose value follows a variable).
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/shapes/Region.h"
#include "runtime/devices/ODEVManager.h"
#include "stimuli/screen/device/ScreenTypes.h"

enum : SInt16 { NOT_FLIPPED = 0 };

// The type's own script procedures; they do nothing when carried out.
enum : SInt32 { kTextSetFont = 'osf ', kTextFastWrite = 'ofw ' };
extern const CustomProcType Text_func_table[];

// ---- Lists and pairs ----
void Text_MakeLists();
// Frees every pair's image and kills the three lists.
void Text_FreeLists();
SInt16 compare_text_attribs(const void* item, const void* stored);
SInt16 compare_text_pairs(const void* item, const void* stored);
TextandAttribsPair* TextPair(SInt32 refNum);
TextAttributes* TextSet(SInt16 index);
const char* TextOfPair(const TextandAttribsPair& pair);

void Text_SetUpDefaultAttribs(TextAttributes* attrib_set);
// Reads the event's attributes over `attribs`; the index of the labelled
// set it took whole, or -1.
SInt16 Text_AttribAlloc(Ptr attribList, TextAttributes* attribs);
void ReadStyleFromScript(const char* style, TextAttributes* attribs);
// The pair of `stimulus` with `attrib_set`, found or made: its index.
SInt32 CheckForMatch(const char* stimulus, const TextAttributes* attrib_set);
// 'Oall'; 1.
SInt16 Text_StimAttribAlloc(OAllocParams* params);
void Text_SplitStimRefNum(OSplitStimRefNumParams* params);
void Text_MakeStimRefNum(OMakeStimRefNumParams* params);
void Text_NewStimOldAttribs(ONewStimOldAttribsParams* params);
SInt16 Text_string_to_proc_ref(GetMsgCodeStruct* params);
SInt16 Text_get_proc_params(GetQORXActionParamParams* params);

// ---- Images ----
// The two characters that end a line of running text.
inline constexpr char kTextNewLineMarker[] = "\\n";
// Where the first new-line marker of `stim` begins, or null.
const char* FindNewLineMarker(const char* stim);
// Builds the one-bit image of `stim` with the set's font, size, face,
// degradation and flip; an empty text gets none.
void make_text_bitmap(OffscrBitMap* bit_map, TextAttributes* attribs, SInt16* text_base, const char* stim);
// The mask text of `stim` in a buffer the next call overwrites; at most
// 255 characters.
char* make_mask_str(const char* stim, char mask_char);
void LoadTextStimulus(SInt32 refNum);
void UnloadTextStimulus(SInt32 refNum);

// ---- Placement ----
extern Point text_end_pos;
extern SInt16 g_bFollowNextLine;
extern SInt16 g_resetposition;
void set_text_stim_coordinates(const TextAttributes* attrib_set, SInt16* x, SInt16* y);
void setup_text_stimulus(SInt32 refNum, SInt16* row, SInt16* col, SInt16 clear_stim);
void ResetTextPos();
// The start point the last draw or clear used.
Point TextLastStart();

// ---- Drawing ----
void DrawTextStimulus(SInt32 refNum, GWorldPtr gWorld, RgnHandle clipRgn, SInt32* act_start, SInt16 clear_stim);
void draw_text_stim_to_bitmap(SInt32 refNum, const BitMap* bit_map, RgnHandle maskRgn, SInt16 row, SInt16 col,
                              SInt32* time);
void playTextStim(OPlayParams* params);
void clearTextStim(OClearParams* params);

// ---- Rebuilding after variable changes ----
// The running event is the one whose stimulus the run-time shows
// (`g_EventNum`).
void UpdateEMStimulus(SInt32* in_plrefNum);

namespace screen_internal {
// The start point that DrawTextStimulus keeps between its calls.
SInt16* TextRowSlot();
SInt16* TextColSlot();
}  // namespace screen_internal

namespace screen_test {
// Running text back to its start.
void ResetTextState();
}  // namespace screen_test
