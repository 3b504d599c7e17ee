// Palette switching: showing stimuli on an indexed screen by changing the
// colours of a block of the experiment window's palette instead of
// copying pixels. Each stimulus owns a block of entries; its image is
// drawn in them ahead of time while they hold the background colour, and
// animating the block shows or hides the whole image at once.
//
// Nothing turns the mode on: `palette_switching` stays 0 and the switcher
// has no palette, so stimuli are drawn by copying pixels. The block list,
// the records and the operations are here for a set-up that provides
// them.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/Palette.h"

// A run of palette entries, in a list in entry order.
struct PaletteBlock {
  PaletteBlock* next;
  PaletteBlock* prev;
  SInt16 start;
  SInt16 size;
  UInt8 is_free : 1;
};

// One stimulus's share of the palette.
struct PaletteSwitcherStim {
  PaletteBlock* block;
  CTabHandle colors;  // a multicolour stimulus: its image's table
  RGBColor color;     // a single-colour stimulus: its colour
  UInt8 multicolor : 1;
};

enum : SInt16 { SW_EXISTS = 0, SW_SETUP = 1, SW_INITED = 2, SW_SUSPENDED = 3 };

struct PaletteSwitcherType {
  ZYMList stims;
  PaletteHandle palette;      // the experiment window's, whose entries are switched
  PaletteHandle old_palette;  // whose entries come back when a block is given up
  CTabHandle bg_table;        // background colours that hide a block
  PaletteBlock* blocks;
  PaletteBlock* default_block;  // text's default colour, and its cleared colour after it
  void* drawingStim;
  SInt16 status;
};

extern PaletteSwitcherType switcher;
// Whether stimuli are shown by palette switching; never set.
extern SInt16 palette_switching;

// The first free block of at least `size` entries: taken whole when equal,
// else split, the request taking its last entries. Null when none is large
// enough or memory is short.
PaletteBlock* allocPaletteBlock(SInt16 size);
// Frees the block and merges it with free neighbours.
void freePaletteBlock(PaletteBlock* block);

// Rebuilds the image in `*gWorld` (the port's) with a table of its own
// distinct colours, white among them, at the least depth that holds them.
void prepare_gworld_for_palette_switching(GWorldPtr* gWorld, SInt16 stim_port, SInt16* unique_colors,
                                          SInt16* white_index);
// A block for a stimulus: a multicolour image in `*gWorld` (rebuilt for
// the palette), or without one the single colour `color`. With `animate`
// the block shows the background colour until displayed. Null when no
// free block is large enough.
PaletteSwitcherStim* PaletteSwitcherAlloc(GWorldPtr* gWorld, SInt16 stimPort, const RGBColor* color,
                                          SInt16 animate);
void PaletteSwitcherFree(PaletteSwitcherStim* stim);
// Animate the block to the stimulus's colours, or to the background
// colours, and stamp `*time` with the frame that shows it, as a timed
// copy is stamped (TimedCopy.h).
void DisplaySwitchedStim(PaletteSwitcherStim* stim, SInt32* time);
void ClearSwitchedStim(PaletteSwitcherStim* stim, SInt32* time);

namespace screen_test {
// Frees the block list and leaves the switcher empty.
void ResetPaletteSwitcher();
}  // namespace screen_test
