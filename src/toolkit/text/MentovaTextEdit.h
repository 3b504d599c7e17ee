// The toolkit's own text engine: a record shaped like the system's
// text-edit record, with 32-bit positions, lengths, line counts and
// destination rectangle, and a line-start table that grows with the text,
// so the script editor can hold texts of any length.
//
// Every call takes either a text-engine handle (one in the registry `MTEs`)
// or a system text-edit handle, which goes to the system call or record
// field of the same meaning; so a window may hold either kind. Callers
// holding a TEHandle pass it through `MTEHandleOf`.
//
// Owns the record, the registry, the line layout, selection, drawing,
// scrolling, clicks and editing; the files of this folder hold one concern
// each (MTERecord, MTELayout, MTESelection, MTEDraw, MTEClick, MTEEditing).
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/port/TextTypes.h"
#include "platform/textedit/TextEdit.h"

// A character offset.
using MTEPosition = int32_t;

// A rectangle in 32-bit coordinates, in the order of a Rect.
struct MTERect {
  int32_t top;
  int32_t left;
  int32_t bottom;
  int32_t right;
};

// Never consulted: breaks follow `StdWordBreak`. Kept for the record's shape.
using MWordBreakProcPtr = Boolean (*)(Ptr text, int32_t charPos);

struct MTERec {
  MTERect destRect;  // line i's band starts at destRect.top + i * lineHeight
  Rect viewRect;     // drawing erases and clips to it; wrapping takes its width
  int16_t lineHeight;
  int16_t fontAscent;
  Point selPoint;  // not maintained
  int32_t selStart;
  int32_t selEnd;
  int16_t active;  // nonzero: the caret or highlight is shown
  MWordBreakProcPtr wordBreak;
  // Called while a click is followed, with this record's handle (as a
  // TEHandle); zero ends the click.
  TEClickLoopProcPtr clikLoop;
  uint32_t clickTime;  // ticks at the start of the last click
  int32_t clickLoc;    // offset under the mouse during a click
  int32_t caretTime;   // ticks of the last blink
  int16_t caretState;  // nonzero: the caret is drawn now
  int16_t just;        // always left-aligned
  int32_t teLength;
  Handle hText;    // the bytes, followed by one NUL
  int16_t crOnly;  // nonzero: lines break only after CR
  int16_t txFont;
  Style txFace;
  int16_t txMode;
  int16_t txSize;
  GrafPtr inPort;
  ProcPtr highHook;  // never called
  ProcPtr caretHook;
  int32_t selStartLine;  // the line holding selStart
  int32_t selEndLine;    // one more than the line holding selEnd
  MTERect selRect;       // the band of the selected lines
  // A position at the start of a line other than line 0 belongs to that
  // line when nonzero, to the end of the line before when zero.
  int16_t caretAtStart;
  int32_t nLines;  // at least 1
  // The wrapping width (0 for CR-only) and text settings the line table
  // was laid out with, -1 when it is not a whole layout: while they hold,
  // an edit lays out again only the lines it touches.
  int32_t laidWrap;
  int16_t laidFont;
  int16_t laidSize;
  Style laidFace;
  // nLines + 1 entries: lineStarts[0] is 0, lineStarts[nLines] teLength + 1.
  // The record's block is sized to hold them; reach them through
  // `MTELineStartsOf`.
  int32_t lineStarts[1];
};
using MTEPtr = MTERec*;
using MTEHandle = MTERec**;

inline MTEHandle MTEHandleOf(TEHandle te) { return reinterpret_cast<MTEHandle>(te); }
// The line-start table of a record (the block holds nLines + 1 entries).
inline int32_t* MTELineStartsOf(MTERec& rec) { return &rec.lineStarts[0]; }

// The drawing bracket: what `SetUpState` changed, for `RestoreState`.
struct MTEGrafState {
  GrafPtr port;  // current before
  int16_t font;
  int16_t mode;
  int16_t face;
  int16_t size;
  RgnHandle clip;  // the engine port's clip before, or null
};

// The registry: every live text-engine handle in creation order. `last_mte`
// is the handle last confirmed by a fast accessor; any dispose clears it.
extern MTEHandle* MTEs;
extern int16_t MTEcount;
extern MTEHandle last_mte;

// `SizeMTEText` modes.
enum : int16_t { mte_SET_SIZE = 0, mte_EXTEND_SIZE = 1 };

// Record and registry.
short HandleIsMTE(Handle h);
// A record drawing into the current port with its text settings; null when
// memory is short (the memory message has been shown).
MTEHandle MTENew(const Rect* dest, const Rect* view);
void MTEDispose(MTEHandle h);

// Text. `MTESetText` lays the text out and draws nothing; a negative length
// sets an empty text. The selection stays, cut back to the new length.
void MTESetText(const void* text, int32_t length, MTEHandle h);
Handle MTEGetText(MTEHandle h);
int32_t MTELength(MTEHandle h);
void MTECalText(MTEHandle h);

// Lines. `MTELineStarts` answers the nearest entry for a line outside
// 0..nLines. `MTEFindLine` answers the line holding the position, clamped
// to the text.
int32_t MTENLines(MTEHandle h);
int32_t MTELineStarts(MTEHandle h, int32_t line);
int32_t MTEFindLine(MTEHandle h, MTEPosition pos);

int32_t MTESelStart(MTEHandle h);
int32_t MTESelEnd(MTEHandle h);

// Rectangles, text settings, line mode, port; none of them lays out or
// draws.
void MTEGetView(Rect* view, MTEHandle h);
void MTESetView(const Rect* view, MTEHandle h);
void MTEGetDest(MTERect* dest, MTEHandle h);
void MTESetDest(const MTERect* dest, MTEHandle h);
void MTESetTextInfo(int16_t font, int16_t size, int16_t face, int16_t mode, int16_t height,
                    int16_t ascent, MTEHandle h);
short MTEGetNewline(MTEHandle h);
void MTESetNewline(MTEHandle h, short crOnly);
GrafPtr MTEGetPort(MTEHandle h);
void MTESetPort(GrafPtr port, MTEHandle h);
short MTEGetActive(MTEHandle h);
void MTESetClikLoop(TEClickLoopProcPtr clikLoop, MTEHandle h);
// Value 0 places a line-start position at its line's start, nonzero at the
// end of the line before.
void MTESetClikStuff(MTEHandle h, short value);

// Rectangle widths. `LongToShortBox` clamps each side to -32767..32767 and
// answers 0 when the rectangle lies wholly outside the 16-bit plane.
void ShortToLongBox(MTERect* out, const Rect* in);
short LongToShortBox(Rect* out, const MTERect* in);

// Selection and its display. Positions are clamped to the text; the end is
// raised to the start.
void MTESetSelect(int32_t start, int32_t end, MTEHandle h);
void MTEActivate(MTEHandle h);
void MTEDeactivate(MTEHandle h);
// Blinks the caret once the caret time has passed.
void MTEIdle(MTEHandle h);

// A click at a local point: caret, double click (a word), triple click (a
// CR-ended paragraph), a drag while the button is held, `extend` (shift)
// growing the selection.
void MTEClick(Point pt, Boolean extend, MTEHandle h);

// Editing. `MTEKey` inserts one byte; byte 8 deletes backwards. `MTEInsert`
// replaces the selection. When the text store cannot grow the memory
// message is shown and nothing changes.
void MTEKey(int16_t key, MTEHandle h);
void MTEInsert(const void* text, int32_t length, MTEHandle h);
void MTEDelete(MTEHandle h);

// Drawing. `MTEUpdate` draws the part of the view inside the rectangle;
// `MTEScroll` moves the text by pixels (positive right and down).
void MTEUpdate(const Rect* area, MTEHandle h);
void MTEScroll(int32_t dh, int32_t dv, MTEHandle h);
// The bottom of the position's line, at its caret's x.
Point MTEGetPoint(MTEPosition pos, MTEHandle h);
