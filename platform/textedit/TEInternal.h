// What the text-edit files share: the style runs of a styled record, the
// port settings saved around drawing, line geometry and the selection's
// highlight. Internal to platform/textedit/.
#pragma once

#include <string>
#include <vector>

#include "platform/textedit/TextEdit.h"

// One run: the bytes from `start` up to the next run's start share a style.
struct TERun {
  int16_t start;
  TextStyle style{};
};

struct TEStyleRec {
  // Never empty; runs[0].start is 0 and starts rise; every start is below
  // teLength except the single run of an empty text.
  std::vector<TERun> runs;
  // The style the next inserted byte takes at a caret, set by TESetStyle
  // and dropped when the selection moves.
  bool haveNullStyle = false;
  TextStyle nullStyle{};
  // Per line, from the last layout.
  std::vector<int16_t> lineHeights;
  std::vector<int16_t> lineAscents;
  std::vector<int32_t> lineTops;  // relative to destRect.top; one more than the lines
  int32_t teRefCon = 0;
};

namespace te_detail {

bool SameStyle(const TextStyle& a, const TextStyle& b);

// Sets the current port's text settings to a style, and its colour too
// when `withColor` (styled records only: a plain record draws in the
// port's colour).
void UseStyle(const TextStyle& style, bool withColor);
// The plain record's settings as a style (colour: the port's foreground).
TextStyle RecordStyle(TERec& te);
// Height and ascent of a style, measured in the current port.
void StyleMetrics(const TextStyle& style, int16_t* height, int16_t* ascent);

// Saves the current port, makes the record's port current and clipped to
// `clip` (local; null: no change), and restores all of it on leaving.
class PortScope {
 public:
  explicit PortScope(TERec& te, const Rect* clip = nullptr);
  ~PortScope();
  PortScope(const PortScope&) = delete;
  PortScope& operator=(const PortScope&) = delete;

 private:
  GrafPtr savedPort_;
  int16_t font_;
  Style face_;
  int16_t size_;
  int16_t mode_;
  RGBColor fore_;
  RgnHandle savedClip_ = nullptr;
};

// Runs. The style of the byte at pos (clamped to the text).
const TextStyle& StyleAt(const TERec& te, int32_t pos);
int RunIndexAt(const TEStyleRec& s, int32_t pos);
// Calls fn(start, end, style) for each stretch of one style in [a, b).
template <typename Fn>
void ForEachStyleSpan(const TERec& te, int32_t a, int32_t b, Fn fn);
// Applies an edit to the runs: [a, b) removed, then `len` bytes inserted at
// a; `pieces` (relative starts, first at 0) give their styles. Run after
// teLength is updated.
void ReplaceRuns(TERec& te, int32_t a, int32_t b, int32_t len, const std::vector<TERun>& pieces);
// Sets the parts named by mode of the styles in [a, b).
void ApplyStyle(TERec& te, int32_t a, int32_t b, int16_t mode, const TextStyle& style);
// The runs of [a, b) with starts relative to a.
std::vector<TERun> RunsOf(const TERec& te, int32_t a, int32_t b);
// Merges equal neighbours and drops runs past the text.
void NormalizeRuns(TERec& te);

// A style scrap as runs for `length` bytes; starts out of order or beyond
// the text are dropped, and bytes before the first element take `first`.
std::vector<TERun> RunsFromStScrp(StScrpHandle h, int32_t length, const TextStyle& first);
StScrpHandle StScrpFromRuns(const std::vector<TERun>& runs);

// Layout and geometry.
void Layout(TERec& te);
int16_t LineHeightOf(const TERec& te, int line);
int16_t LineAscentOf(const TERec& te, int line);
int32_t LineTop(const TERec& te, int line);  // local v
int32_t TextHeight(const TERec& te);
// The line holding pos; at the start of a wrapped line, the line before it
// when `atEnd` (the caret after a click beyond that line's end).
int LineOf(const TERec& te, int32_t pos, bool atEnd = false);
// Width of bytes [a, b) of one line in their styles (current port).
int32_t MeasureSpan(TERec& te, int32_t a, int32_t b);
// The local h where the line's text starts, after justification.
int32_t LineLeft(TERec& te, int line);
int32_t CaretH(TERec& te, int32_t pos, int line);
// The offset a local point falls on; *afterEnd is set when it lies beyond
// a wrapped line's end.
int16_t OffsetOfPoint(TERec& te, Point pt, bool* afterEnd);

// The selection's highlight (or caret) is on the screen exactly when
// HighlightShown says so; Hide and Show keep that so.
bool HighlightShown(const TERec& te);
void InvertSelection(TERec& te);  // in the current port, clipped as it is
void HideSelection(TERec& te);
void ShowSelection(TERec& te);
// Redraws the text within r (local, cut to the view); with `withHighlight`
// the highlight is drawn too when it is shown.
void Redraw(TERec& te, const Rect& r, bool withHighlight);
// Redraws from line `line` to the bottom of the view, without highlight.
void RedrawFromLine(TERec& te, int line);

// Where the selection goes after ReplaceText: a caret after the new
// bytes, or the old selection moved by them (an insert before it).
enum class SelectionAfter { kCaretAfter, kShifted };
// Replaces [a, b) with text; styled pieces as for ReplaceRuns (empty: the
// style the edit point takes). Text beyond kTEMaxLength is cut. Redraws
// and places the selection. Answers the bytes inserted, or -1 with nothing
// changed when memory is short.
int32_t ReplaceText(TERec& te, int32_t a, int32_t b, const char* text, int32_t len,
                    const std::vector<TERun>& pieces, SelectionAfter after);
// The style new bytes take when [a, b) is replaced.
TextStyle InsertionStyle(const TERec& te, int32_t a, int32_t b);

// Sets the selection (clamped, in order), moving the highlight.
void SetSelection(TERec& te, int32_t a, int32_t b);
// Scrolls so the position's line and caret show in the view.
void ScrollToShow(TERec& te, int32_t pos, bool atEnd);
void ScrollBy(TERec& te, int32_t dh, int32_t dv);
bool AutoScrolls(const TERec& te);

bool IsWordByte(const TERec& te, int32_t pos);

}  // namespace te_detail

template <typename Fn>
void te_detail::ForEachStyleSpan(const TERec& te, int32_t a, int32_t b, Fn fn) {
  if (a >= b) return;
  if (!te.styles) {
    fn(a, b, TextStyle{te.txFont, te.txFace, te.txSize, {}});
    return;
  }
  const auto& runs = te.styles->runs;
  for (int i = RunIndexAt(*te.styles, a); i < static_cast<int>(runs.size()); ++i) {
    int32_t s = runs[i].start;
    int32_t e = i + 1 < static_cast<int>(runs.size()) ? runs[i + 1].start : b;
    if (s >= b) break;
    int32_t from = s > a ? s : a;
    int32_t to = e < b ? e : b;
    if (from < to) fn(from, to, runs[i].style);
  }
}
