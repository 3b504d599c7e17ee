// Text styles in the script: five tokens (font, size, face, mode, colour),
// the record the style editor holds one in while it edits it, and reading
// and writing that record. Styles live in an attribute "Style", in the
// edited attribute itself, or one part per attribute ("Font", "Size",
// "Face", "Mode", "Color"); the screen device reads the same form.
//
// The module state (the menus and the record being served) is shared by
// every open style editor; `sty::rec` is pointed at the editor's record at
// each of its entry points.
//
// Files: StyleTokens.cpp (reading and writing), StyleEditor.cpp (the main,
// the dialog and its window), StyleDrawing.cpp (controls, pop-ups, sample).
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/menus/Menu.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "script/read/ChangeRecording.h"

// The part a run edits.
enum : short { setStyle = 1, setFont = 2, setSize = 3, setFace = 4, setMode = 5, setColor = 6 };

// Items of the colour menu.
enum : short {
  defaultItem = 1,
  line1 = 2,
  blackItem = 3,
  whiteItem = 4,
  redItem = 5,
  greenItem = 6,
  blueItem = 7,
  cyanItem = 8,
  magentaItem = 9,
  yellowItem = 10,
  line2 = 11,
  defineItem = 12,
};

// Menus of the style editor; 706 and 707 are shared with the Positions editor.
enum : SInt16 { kModesMenuID = 701, kSizesMenuID = 705, kFontsMenuID = 706, kColorsMenuID = 707 };

struct StimulusStyle {
  short whichFont;  // 1-based item of the font menu
  short font;       // that font's number
  short size;
  short face;       // only the low eight bits mean anything
  short mode;
  short colorItem;
  RGBColor color;
  Str255 sample;  // the sample text
};

struct AttribsRec {
  SInt32 a4;
  short dmode;  // the part; 0 on closing a modeless window means cancelled
  short async;
  short writeAttr;
  short builder;
  short closeID;
  short position;  // token a single-part run edits without "Attrib"
  EntryRef* entry;
  VersionMarker* versions;  // modeless runs only
  ChangesRecord changes;    // modeless runs only
  StimulusStyle style;
};

namespace sty {
extern MenuHandle fonts;
extern MenuHandle sizes;
extern MenuHandle modes;
extern MenuHandle colors;
extern AttribsRec* rec;
// Related-attribute lookup for runs with the `builder` flag: the builder
// core's `LocateRelatedAttrib` (through `attributeHooks`); tests put their
// own in its place.
using RelatedAttribProc = EntryRef* (*)(EntryRef* attribRef, const char* relatedType);
extern RelatedAttribProc relatedAttrib;
}  // namespace sty

// Reads the style of `entry` into `sty::rec`; `all` nonzero is a full read:
// defaults first, the sample text last. Markers of what was read are added
// to `*versions` when it is not null.
void StyReadStyleFromScript(EntryRef* entry, short realReadAttr, short builder, VersionMarker** versions, short all);
// The text of one part (null when missing), copied into `out` (256 bytes).
char* StyReadInfo(EntryRef* ref, short pos, const char* attrib, short readAttr, short id, short builder,
                  VersionMarker** vers, char* out);
// A colour token (null: the defaults only) into `*color` and `*menu`.
void StyReadStyleColor(const char* string, RGBColor* color, short* menu);
// Writes all five parts; `addAttribs` nonzero creates what is missing.
void WriteStyleToScript(EntryRef* entry, short writeAttr, short addAttribs);
void StyleWriteInfo(EntryRef* ref, short which, char* info, const char* attrib, short id, short writeAttr,
                    short addAttrib);
// The face words of `face`, each with its trailing blank; empty for none.
void WriteStyleFace(short face, char* buffer);

// The modules' menus: made at 'INIT' (fonts from the installed fonts),
// released at 'DINI'.
void StyLoadMenus();
void StyReleaseMenus();
