// The four screen type switches and their lists. Each type keeps a list
// of stimuli, one of attribute sets and one of pairs (stimulus, attribute
// set); the reference number the run-time keeps is the pair's index.
// Every attribute set begins with its label (an index in
// `Screen_StringList`, -1 for none) and holds its port.
//
// A switch answers FUNC with its 'Oply'/'Oclr' table, 'Ocon'/'Odcn' with
// its connected bit and default duration, 'Oini'/'Ofre' by making and
// killing its lists, SMSG and PGPP through its own procedure table and
// then the screen's; other output-device messages leave `retVal` 1 and
// anything it does not serve sets it 0.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/textedit/TextEdit.h"
#include "runtime/extensions/QORX.h"
#include "stimuli/screen/window/OffscreenBuffers.h"
#include "stimuli/screen/device/ScreenParsers.h"
#include "stimuli/screen/device/ScreenODEV.h"

// One text attribute set; two sets are equal when every field is. `port`
// stays second, where every type's set keeps it, so the port of any set
// is read at one place.
struct TextAttributes {
  SInt16 label;
  SInt16 port;
  PositionRecord pos{};
  SInt16 font = 0;   // 0: the system font
  SInt16 size = 0;   // points; 16 bits, so 144 stays 144
  UInt8 face = 0;
  UInt8 mode = 0;  // transfer mode of the copy to the screen
  UInt8 mask = 0;  // mask character, 0 for none
  SInt16 feature = 0;
  float degradation[2]{};  // fore, back; negative is off
  UInt16 default_color = 0;  // 1: the window's default colour, 0: `color`
  RGBColor color{};
  SInt16 flip = 0;     // NOT_FLIPPED, FLIP_VERTICAL, FLIP_HORIZONTAL or both
  SInt16 newline = 0;  // the text built before this set's ended with a new line
};
struct PaletteSwitcherStim;
struct TextandAttribsPair {
  SInt16 stim;
  SInt16 attribs;
  SInt16 text_base;  // image top to baseline
  SInt16 mask;       // the pair drawing the mask characters, -1 for none
  SInt16 x, y;       // start point, experiment coordinates
  OffscrBitMap bits;  // the one-bit image, loaded when it has a buffer
  PaletteSwitcherStim* switcher_stim;  // null unless palette switching is on
  UInt8 is_substim : 1;
};

// Sets and pairs are compared byte for byte: make them cleared.
struct PICTAttributes {
  SInt16 label;
  SInt16 port;  // where every screen type keeps it
  SInt8 mode;   // transfer mode of the copy to the window
  SInt16 feature;
  SInt16 depth;
  SInt16 flip;
  struct {
    float fore, back;  // negative: none
  } degradation;
};
struct PaletteSwitcherStim;
struct PICTandAttribsPair {
  SInt16 stim;
  SInt16 attribs;
  GWorldPtr gWorld;  // loaded when present
  PaletteSwitcherStim* switcher_stim;  // only while palette switching holds it
  UInt8 is_substim : 1;
};

// Documents, key sequences and paragraphs share the text attribute sets.
struct DocandAttribsPair {
  SInt16 stim;
  SInt16 attribs;  // index in Text_AttributesList
  TEHandle te;     // loaded when present
  UInt8 is_substim : 1;
};

// Paste-board sets are compared byte for byte: make them cleared.
struct PBoardAttributes {
  SInt16 label;
  SInt16 port;  // where every screen type keeps it
  struct {
    float fore, back;  // negative: none
  } degradation;
  SInt16 depth;  // of the composed world
  SInt16 flip;
  SInt8 mode;  // transfer mode of the copy to the window
};
struct PBoardandAttribsPair {
  SInt16 stim;
  SInt16 attribs;
  GWorldPtr gWorld;  // the composition, present while loaded
  PaletteSwitcherStim* switcher_stim;  // only while palette switching holds it
  UInt8 is_substim : 1;
};

extern ZYMList Text_StimulusList, Text_AttributesList, TextandAttribsPairList;
extern ZYMList PICT_StimulusList, PICT_AttributesList, PICTandAttribsPairList;
extern ZYMList Doc_StimulusList, DocandAttribsPairList;
extern ZYMList PBoard_StimulusList, PBoard_AttributesList, PBoardandAttribsPairList;

// Each is called with the main's arguments and leaves its answer in `retVal`.
void TextSwitching(SInt32 procRef, SInt16 paramc, void* params, SInt32 ID);
void PICTSwitching(SInt32 procRef, SInt16 paramc, void* params, SInt32 ID);
void DocSwitching(SInt32 procRef, SInt16 paramc, void* params, SInt32 ID);
void PasteBoardSwitching(SInt32 procRef, SInt16 paramc, void* params, SInt32 ID);

// The script procedure "ShowDoc": writes a text file into the window.
void ShowDoc(char* text);

// 'gtst': the image of the pair `refNum` (its mask's when drawn masked).
struct ScreenStimParams {
  SInt32 refNum;
  BitMap bit_map;  // out
};

// 'sIss', 'dp2b' and 'ds2b' from a paste board: the part `refNum` drawn
// into `gWorld` (pointers at the host's size); a null `clipRgn` is the
// part's port's, a null `time` takes no time; the low 16 bits of `flags`
// are the part type's drawing flags.
struct ScreenSubStimParams {
  SInt32 refNum;
  GWorldPtr gWorld;
  RgnHandle clipRgn;
  SInt32* time;
  SInt32 flags;
};
