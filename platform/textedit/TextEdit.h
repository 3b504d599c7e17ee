// Text editing: the edit record used by dialogs' edit fields, documents and
// help windows; plain or styled text wrapped to a destination rectangle and
// shown through a view rectangle, with selection, key input, clicks and
// drags, the private text-edit scrap, scrolling and the text box call.
//
// Positions, lengths and line starts are 16-bit, as in the original record:
// a record holds at most kTEMaxLength bytes; inserts beyond that are cut.
// The text is Mac Roman bytes with CR line ends. Rectangles and points are
// local to the record's port (inPort), which is the current port when the
// record is made.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/port/TextTypes.h"

struct TERec;
using TEPtr = TERec*;
using TEHandle = TERec**;
using CharsHandle = Handle;

// Called again and again while TEClick follows a drag; returning false ends
// the drag. Called with the record's port current.
using TEClickLoopProcPtr = Boolean (*)(TEHandle te);
// Whether the byte at `charPos` of `text` breaks words.
using WordBreakProcPtr = Boolean (*)(Ptr text, int16_t charPos);

// The style data of a styled record; reached only through the calls below.
struct TEStyleRec;

constexpr int16_t kTEMaxLength = 32767;
constexpr int kTEMaxLines = 16000;

struct TERec {
  Rect destRect;  // the text wraps to this rectangle's width
  Rect viewRect;  // what shows; drawing is clipped to it
  Rect selRect;
  int16_t lineHeight;  // -1 in a styled record: each line has its own
  int16_t fontAscent;  // -1 in a styled record
  Point selPoint;
  int16_t selStart;
  int16_t selEnd;
  int16_t active;
  WordBreakProcPtr wordBreak;
  TEClickLoopProcPtr clickLoop;
  int32_t clickTime;  // ticks of the last click, for double clicks
  int16_t clickLoc;   // offset of the last click
  int32_t caretTime;  // ticks of the last caret blink
  int16_t caretState; // nonzero while the caret shows
  int16_t just;
  int16_t teLength;
  Handle hText;  // the bytes; may be larger than teLength
  int16_t recalBack;
  int16_t recalLines;
  int16_t clikStuff;  // nonzero: the last click was after a line's end
  int16_t crOnly;     // nonzero: break lines only at CR, never wrap
  int16_t txFont;     // the text settings of a plain record
  Style txFace;
  int16_t txMode;
  int16_t txSize;     // -1 in a styled record
  GrafPtr inPort;
  ProcPtr highHook;
  ProcPtr caretHook;
  TEStyleRec* styles;  // null in a plain record
  int16_t features;    // teFAutoScroll and friends, one bit each
  int16_t nLines;
  // lineStarts[i] is the offset of line i's first byte; lineStarts[nLines]
  // is teLength.
  int16_t lineStarts[kTEMaxLines + 1];
};

// Justification.
enum : int16_t { teFlushDefault = 0, teCenter = 1, teFlushRight = -1, teFlushLeft = -2 };
enum : int16_t { teJustLeft = 0, teJustCenter = 1, teJustRight = -1, teForceLeft = -2 };

// A style as callers set and read it.
struct TextStyle {
  int16_t tsFont = 0;
  Style tsFace = normal;
  int16_t tsSize = 0;
  RGBColor tsColor{0, 0, 0};
};

// Which parts of a TextStyle TESetStyle and friends apply.
enum : int16_t {
  doFont = 1,
  doFace = 2,
  doSize = 4,
  doColor = 8,
  doAll = 15,
  addSize = 16,
  doToggle = 32,
};

// Features switched by TEFeatureFlag.
enum : int16_t { teFAutoScroll = 0, teFTextBuffering = 1, teFOutlineHilite = 2, teFInlineInput = 3,
                 teFUseTextServices = 4 };
enum : int16_t { teBitClear = 0, teBitSet = 1, teBitTest = -1 };

// One element of a style scrap: a run's start and its style.
struct ScrpSTElement {
  int32_t scrpStartChar = 0;
  int16_t scrpHeight = 0;
  int16_t scrpAscent = 0;
  int16_t scrpFont = 0;
  Style scrpFace = normal;
  int16_t scrpSize = 0;
  RGBColor scrpColor{0, 0, 0};
};

// A style scrap is a handle holding the 'styl' bytes as the clipboard
// stores them: a big-endian count, then 20 bytes per element (start 4,
// height 2, ascent 2, font 2, face 1, filler 1, size 2, colour 6). Read and
// build it with the calls below.
using StScrpHandle = Handle;
constexpr int kScrpSTElementBytes = 20;
StScrpHandle NewStScrpHandle(const ScrpSTElement* elements, int16_t count);
// The element count, or -1 when the bytes are damaged (too short for the
// count they claim).
int16_t CountStScrpElements(StScrpHandle h);
Boolean GetStScrpElement(StScrpHandle h, int16_t index, ScrpSTElement* element);

// Life.
void TEInit();
TEHandle TENew(const Rect* destRect, const Rect* viewRect);
TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect);
TEHandle TEStylNew(const Rect* destRect, const Rect* viewRect);
void TEDispose(TEHandle te);

// Text. TESetText copies the bytes, lays them out and draws nothing; the
// selection becomes a caret at the end. TEGetText answers hText itself.
void TESetText(const void* text, int32_t length, TEHandle te);
CharsHandle TEGetText(TEHandle te);
// Lays the lines out again after the rectangles or settings changed.
void TECalText(TEHandle te);

// Selection and activity.
void TESetSelect(int32_t selStart, int32_t selEnd, TEHandle te);
void TEActivate(TEHandle te);
void TEDeactivate(TEHandle te);
// Blinks the caret of an active record.
void TEIdle(TEHandle te);

// Input. TEClick takes a point local to the record's port: a click places
// the caret, a double click selects a word, `extend` (shift) extends the
// selection, and holding the button selects by drag (through the events
// service's StillDown and GetMouse). TEKey inserts a byte, deletes with
// backspace (8) and moves the caret with the arrows (28 to 31).
void TEClick(Point pt, Boolean extend, TEHandle te);
void TEKey(int16_t key, TEHandle te);

// Editing. TECut and TECopy put the selection in the private text-edit
// scrap, with its styles from a styled record, which then also goes to the
// clipboard ('TEXT' and 'styl'). TEPaste replaces the selection with the
// private scrap, keeping its styles in a styled record. TEToScrap and
// TEFromScrap move the private scrap to and from the clipboard. TEInsert
// inserts before the selection and leaves the selection on the same text.
void TECut(TEHandle te);
void TECopy(TEHandle te);
void TEPaste(TEHandle te);
void TEDelete(TEHandle te);
void TEInsert(const void* text, int32_t length, TEHandle te);

// Drawing and scrolling. TEScroll moves the text by dh, dv pixels (positive
// is right and down).
void TEUpdate(const Rect* rUpdate, TEHandle te);
void TEScroll(int16_t dh, int16_t dv, TEHandle te);
// The same, keeping the last line from scrolling above the view's bottom
// and the first below its top.
void TEPinScroll(int16_t dh, int16_t dv, TEHandle te);
// Scrolls the selection into view when automatic scrolling is on.
void TESelView(TEHandle te);
void TEAutoView(Boolean fAuto, TEHandle te);
int16_t TEFeatureFlag(int16_t feature, int16_t action, TEHandle te);
void TESetAlignment(int16_t just, TEHandle te);
void TESetJust(int16_t just, TEHandle te);

// Draws text wrapped in a box with the current port's text settings,
// erasing the box first.
void TETextBox(const void* text, int32_t length, const Rect* box, int16_t just);
void TextBox(const void* text, int32_t length, const Rect* box, int16_t just);

// Geometry.
int16_t TEGetOffset(Point pt, TEHandle te);
// Where the position's caret stands: h its left edge, v the bottom of its
// line.
Point TEGetPoint(int16_t offset, TEHandle te);
// Total height of lines startLine to endLine, counted from 1 as the
// original call did.
int32_t TEGetHeight(int32_t endLine, int32_t startLine, TEHandle te);

// Hooks.
void TESetClickLoop(TEClickLoopProcPtr clickLoop, TEHandle te);
void TESetWordBreak(WordBreakProcPtr wordBreak, TEHandle te);

// The private scrap.
OSErr TEFromScrap();
OSErr TEToScrap();
Handle TEScrapHandle();
int32_t TEGetScrapLength();
void TESetScrapLength(int32_t length);

// Styles. In a plain record the style calls read the record's settings and
// change nothing. With a caret, TESetStyle sets the style the next typed
// byte will take.
void TEGetStyle(int16_t offset, TextStyle* theStyle, int16_t* lineHeight, int16_t* fontAscent,
                TEHandle te);
void TESetStyle(int16_t mode, const TextStyle* newStyle, Boolean fRedraw, TEHandle te);
void TEReplaceStyle(int16_t mode, const TextStyle* oldStyle, const TextStyle* newStyle,
                    Boolean fRedraw, TEHandle te);
// Whether the selection has one value of the parts in *mode; clears the
// bits of the parts that vary and fills *aStyle, its face holding the
// face bits every run shares.
Boolean TEContinuousStyle(int16_t* mode, TextStyle* aStyle, TEHandle te);
int32_t TENumStyles(int32_t rangeStart, int32_t rangeEnd, TEHandle te);
void TEStyleInsert(const void* text, int32_t length, StScrpHandle hST, TEHandle te);
// A new style scrap of the selection; the caller disposes it.
StScrpHandle TEGetStyleScrapHandle(TEHandle te);
StScrpHandle GetStylScrap(TEHandle te);
// Applies a style scrap to the range start..end.
void TEUseStyleScrap(int32_t rangeStart, int32_t rangeEnd, StScrpHandle newStyles,
                     Boolean fRedraw, TEHandle te);
// Pastes the clipboard's 'TEXT' with its 'styl' when there is one.
void TEStylePaste(TEHandle te);
