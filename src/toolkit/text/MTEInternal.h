// What the text engine's files share: the registry test for the calls that
// pass system handles on, the text store, the drawing bracket, the line
// table helpers, measuring and drawing in chunks, and the drawing and
// selection steps that editing and clicks reuse. Internal to
// toolkit/text/.
#pragma once

#include <cstdint>

#include "toolkit/text/MentovaTextEdit.h"

// The text calls take 16-bit counts and answer 16-bit widths, so a line is
// measured and drawn in pieces of at most this many bytes, whose width
// stays well inside 16 bits.
constexpr int32_t kMTEChunk = 256;

// The record of a handle when it is a text-engine handle (a registry
// search), else null. `MTEOfFast` tries `last_mte` first and remembers a
// handle the search confirms.
MTEPtr MTEOf(MTEHandle h);
MTEPtr MTEOfFast(MTEHandle h);
inline TEHandle SystemTE(MTEHandle h) { return reinterpret_cast<TEHandle>(h); }

// Grows the text store to hold length + 1 bytes (teLength is added first
// with mte_EXTEND_SIZE); exactly that size, never smaller. False, with the
// memory message shown, when it cannot.
bool SizeMTEText(int32_t length, int16_t how, MTEHandle h);
// Shows the message of a store or line table that could not grow.
void MTEMemoryMessage();
// Sizes the record's block for `entries` line starts; false when it
// cannot grow (the block stays as it was). `MTELineTableRoom` is how many
// the block holds.
bool MTESizeLineTable(MTEHandle h, int32_t entries);
int32_t MTELineTableRoom(MTEHandle h);

// The bracket around every measuring or drawing step: makes inPort current
// with the record's text settings; with an area, its clip also meets it.
void SetUpState(MTEGrafState* state, MTEHandle h, const Rect* area);
void RestoreState(MTEGrafState* state);

// Layout helpers.
bool StdWordBreak(const char* text, int32_t offset);
void QuickMTERecalc(MTEHandle h, int32_t start, int32_t added);
// What an edit's layout changed: the lines from `first` up to `until` (-1:
// to the end of the text); with `sameLines` the lines after them keep
// their places in the view.
struct MTERelaid {
  int32_t first;
  int32_t until;
  bool sameLines;
};
// Brings the line table up to date after the bytes [at, at + removed) of
// the text it was laid out for became `inserted` bytes (the text already
// changed): the lines the edit can reach are laid out again until their
// breaks meet the old ones, with the result of a whole layout; a table
// laid out with other settings, or not whole, is laid out whole.
MTERelaid MTERelayout(MTEHandle h, int32_t at, int32_t removed, int32_t inserted);
void ResetSelectionRect(MTEHandle h);
// The line holding pos by the caretAtStart rule (the selection's lines).
int32_t MTELineOfPosition(const MTERec& rec, int32_t pos);

// Width and drawing of `count` bytes at `text` in the current port, in
// chunks the 16-bit calls can take.
int32_t MTETextWidth(const char* text, int32_t count);
// Draws with the first byte at x (32-bit) on baseline v, only what can fall
// between `leftLimit` and `rightLimit`, so the pen never leaves the 16-bit
// plane however long the line.
void MTEDrawText(const char* text, int32_t count, int32_t x, int32_t v, int32_t leftLimit, int32_t rightLimit);
// The pixel width of the bytes of line `line` before `pos`, in the current
// port.
int32_t MTEWidthBefore(MTERec& rec, int32_t line, int32_t pos);

// Clamps a 32-bit coordinate into the 16-bit plane.
int16_t MTEPin(int32_t v);

// Selection display and drawing, shared by editing and clicks.
void DrawCaretOrHiliteText(const Rect* area, MTEHandle h, short invertCaret);
void MTEDraw(const Rect* area, MTEHandle h, short offscreen);
// Redraws the caret's band (the selection's lines within the view) when
// any of it shows.
void MTEDrawSelectionBand(MTEHandle h);
// The whole view.
void MTEDrawView(MTEHandle h);
// The part of the view an edit's layout changed.
void MTEDrawRelaid(MTEHandle h, const MTERelaid& relaid);
void DoMTEActivate(MTEHandle h, short active);
// Removes the selection's bytes: 0 for a caret, -1 when a CR went, else the
// count. With `redraw` the lines and the screen are brought up to date.
int32_t DoMTEDelete(MTEHandle h, short redraw);

// The click state shared by all records.
struct MTEClickState {
  uint32_t lastTime;     // ticks of the previous click
  bool lastDoubleClick;  // it came within the double-click time of the one before
  bool tripleClick;      // the present click is the third or later of a quick series
};
extern MTEClickState mteClickState;
