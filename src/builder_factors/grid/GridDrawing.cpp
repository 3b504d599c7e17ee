// Grid drawing and cell weights (see the header). Everything is laid out in
// 32-bit coordinates and clipped to the grid's area; only what meets the
// area is drawn.
#include "builder_factors/grid/GridDrawing.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "builder_factors/forms/FormTokens.h"
#include "script/values/AttribLocation.h"
#include "builder_factors/grid/GridWindow.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/text/PascalStrings.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/drawing/DrawingHelpers.h"
#include "toolkit/drawing/FittedStrings.h"
#include "toolkit/drawing/WindowRedraw.h"

namespace {

// Ceiling for counts, sizes and weight parts. It is 2^30 - 1, so the sum of two capped values
// still fits a signed 32-bit integer.
constexpr SInt32 kSaturated = 0x3FFFFFFF;
constexpr RGBColor kGrey{0x8000, 0x8000, 0x8000};
constexpr RGBColor kBlack{0, 0, 0};

// With a plain click adding 1 and Command adding 2, a cell at 1 goes to 3 and reads as off, while
// one at 0 goes to 2 and reads as on. Negative counters are never selected.
bool Selected(int counter) { return counter > 0 && counter % 3 != 0; }

// Euclid's algorithm. It answers 1 where the divisor would be 0, so callers can divide by the
// result unchecked.
long long Gcd(long long a, long long b) {
  if (a < 0) a = -a;
  while (b) {
    const long long t = a % b;
    a = b;
    b = t;
  }
  return a ? a : 1;
}

// A fraction from 64-bit parts: reduced when a part leaves 32 bits, and
// never with a zero denominator.
GridWeight MakeWeight(long long num, long long den) {
  if (den == 0) den = 1;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  // A fraction whose parts fit is stored as it came, so 6/4 stays 6/4. 3000000000/6 is too large,
  // is divided by 6 and becomes 500000000/1.
  if (num > kSaturated || den > kSaturated) {
    const long long g = Gcd(num, den);
    num /= g;
    den /= g;
  }
  // Still too large after reduction: both parts are halved together, which roughly keeps the ratio
  // but gives up exactness. The denominator stops at 1 so that it cannot reach zero.
  while (num > kSaturated || den > kSaturated) {
    num /= 2;
    den = std::max<long long>(den / 2, 1);
  }
  return {static_cast<SInt32>(num), static_cast<SInt32>(den)};
}

// The area being drawn; lines are cut to it first, since a line's cost
// follows its length and a table may be many screens wide.
Rect drawArea{-32767, -32767, 32767, 32767};

void Line(SInt32 h1, SInt32 v1, SInt32 h2, SInt32 v2) {
  // The two spare pixels on each side keep a line just outside the area whose pen, up to 2 pixels
  // thick here, still reaches into it.
  const SInt32 top = drawArea.top - 2, left = drawArea.left - 2;
  const SInt32 bottom = drawArea.bottom + 2, right = drawArea.right + 2;
  if (v1 == v2) {
    if (v1 < top || v1 > bottom) return;
    if (h1 > h2) std::swap(h1, h2);
    h1 = std::max(h1, left);
    h2 = std::min(h2, right);
    if (h1 > h2) return;
  } else if (h1 == h2) {
    if (h1 < left || h1 > right) return;
    if (v1 > v2) std::swap(v1, v2);
    v1 = std::max(v1, top);
    v2 = std::min(v2, bottom);
    if (v1 > v2) return;
  }
  // Slanted lines skip the cutting above and go to LineTo with clamped ends.
  if (v1 == v2 || h1 == h2) {
    // An upright line is the pen's rectangle swept along it.
    const Point pen = GetQDGlobalsThePort()->pnSize;
    // The pen hangs below and to the right of its path, hence the added pen size. With a pen 1
    // wide and 2 high, a line from h 10 to 50 at v 20 paints rows 20 to 22 and columns 10 to 51.
    const Rect r{ClampPixel(v1), ClampPixel(h1), ClampPixel(v2 + pen.v), ClampPixel(h2 + pen.h)};
    PaintRect(&r);
    MoveTo(ClampPixel(h2), ClampPixel(v2));
    return;
  }
  MoveTo(ClampPixel(h1), ClampPixel(v1));
  LineTo(ClampPixel(h2), ClampPixel(v2));
}

// Ends with black rather than the colour found on entry, so callers must be drawing in black.
void GreyLine(SInt32 h1, SInt32 v1, SInt32 h2, SInt32 v2) {
  RGBForeColor(&kGrey);
  Line(h1, v1, h2, v2);
  RGBForeColor(&kBlack);
}

// Draws a line of the given colour.
void RuleLine(bool grey, SInt32 h1, SInt32 v1, SInt32 h2, SInt32 v2) {
  if (grey)
    GreyLine(h1, v1, h2, v2);
  else
    Line(h1, v1, h2, v2);
}

// Boxes that merely touch the area count as visible, so a border lying exactly on the edge is
// still drawn.
bool Visible(const GridBox& b, const Rect& area) {
  return !(b.right < area.left || b.left > area.right || b.bottom < area.top || b.top > area.bottom);
}

// The state of one drawing pass.
struct Pass {
  GridRec* wrec;
  GridData* g;
  GridGraph* gr;
  Rect area;
  // Copies of the graph's cell_height, cell_width, cell_down and cell_margin: row height, column
  // width, the drop from a row's top to the text baseline, and the space beside a name.
  SInt32 CH, CW, CD, CM;
  bool reuse;        // the title list of the last drawing is kept
  size_t title = 0;  // titles met so far in drawing order
  bool restoring;
};

// Enters one title in drawing order and answers its counter.
TitleRec& EnterTitle(Pass& p, GridItem* item, SInt32 col, const GridBox& box, bool vert) {
  std::vector<TitleRec>& list = *p.g->boxes;
  std::vector<GridBox>& rects = *p.gr->boxesPos;
  // A kept title is found purely by its position in drawing order. The traversal must therefore
  // meet the titles in the same order each time, hidden ones included, or counters would move to
  // other titles.
  if (p.reuse && p.title < list.size()) {
    if (p.gr->active) rects[p.title] = box;
    return list[p.title++];
  }
  rects.push_back(box);
  TitleRec t;
  t.grid = item;
  t.col = col;
  // A new entry has no counter yet, so the old selection is asked whether this title belonged to
  // it. The list size passed is the title's own index, which is why the push comes afterwards.
  t.selected = ColumnWasInOldSelection(p.wrec, item->columns[static_cast<size_t>(col)].name, box, vert ? 1 : 0,
                                       list.size()) ? 1 : 0;
  list.push_back(t);
  p.title++;
  // The reference lasts only until the next title is appended, since the vector may move. DrawTop
  // and DrawLeft finish with it before they recurse.
  return list.back();
}

// Counts a selected title once per column and drawing, and marks its
// factor; answers whether it is drawn selected.
void CountTitle(Pass& p, GridItem* item, ColumnRec& col) {
  // A level's title repeats under each leaf of the factors before it. The flag lets a level shown
  // three times count once.
  if (!col.flag) {
    col.flag = 1;
    // Must be read before item->flag is set below: the two in-grid counts take only the first
    // selected level of a factor, and none if the factor's own name is selected, because nameBox
    // has then set flag2.
    const bool fresh = !item->flag && !item->flag2;
    if (col.not_here) {
      p.g->non_selected++;
      if (fresh) p.g->noningrid_selected++;
    } else {
      p.g->column_selected++;
      if (fresh) p.g->colingrid_selected++;
    }
  }
  item->flag = 1;
}

void DrawTitleText(Pass& p, const ColumnRec& col, SInt32 left, SInt32 baseline, SInt32 width, bool centre) {
  if (width <= 0) return;
  const short w = ClampPixel(std::min<SInt32>(width, 32767));
  SInt32 x = left;
  if (centre) {
    const SInt32 sw = StringWidth(col.name);
    // Centres text that fits and starts longer text at the left edge. In a width of 100 from x
    // 200, a name 40 wide starts at 230, and one 120 wide would start at 190 but is held at 200.
    x = std::max(left, left + (width - sw) / 2);
  }
  (void)p;
  MoveTo(ClampPixel(x), ClampPixel(baseline));
  DrawWideString(col.name, w, 1);
}

void HighlightTitle(Pass& p, const GridBox& box, short counter, SInt32 marker) {
  if (!p.gr->active) return;
  Rect r = ToRect(box);
  // The counter -2 is a special mark shown as a dotted outline, and it takes precedence over a
  // selected enclosing title. A marker of size 2 highlights nested titles without touching their
  // own counters.
  if (counter == -2)
    DottedOutlineBox(&r);
  else if (Selected(counter) || std::abs(marker) > 1)
    SelectBox(&r);
}

// The marker handed down to a nested structure: its size above 1 when
// an enclosing title is selected, negative inside the nesting of a last
// factor.
SInt32 NestedMarker(SInt32 marker, bool ownSelected, GridItem* item) {
  // A selected title in a last factor hands down -2, an unselected one in a factor with a
  // successor 1. Once negative, the sign stays negative through deeper nesting, and size 2
  // likewise stays 2. Zero is used only outside any nesting.
  SInt32 size = (ownSelected || std::abs(marker) > 1) ? 2 : 1;
  return (!item->tnext || marker < 0) ? -size : size;
}

// Draws one factor's band, then calls itself for the next factor beneath each leaf of this one.
// The end of the chain is one leaf column, whose width and weight are appended, so both lists fill
// from left to right. Nested levels are a chain of their own with separate lists. With no factor
// at the start, the result is a single column of the full width.
void DrawTop(Pass& p, GridItem* item, SInt32 down, SInt32 across, SInt32 width, std::vector<SInt32>* widths,
             std::vector<GridWeight>* weights, SInt32 nested, GridWeight cur) {
  if (!item) {
    widths->push_back(width);
    weights->push_back(cur);
    return;
  }
  const SInt32 bandH = item->depth * p.CH;
  // Visibility only saves drawing. The walk goes on through hidden bands, because their titles and
  // leaf widths are needed for hit tests, scrolling and the cell layout.
  const bool visible = Visible({down, across, down + bandH, across + width}, p.area);
  if (visible) {
    RuleLine(nested != 0, across, down, across + width, down);
    Line(across, down, across, down + bandH);
  }
  // Levels share the width equally by integer division, so any remainder stays unused at the
  // right.
  const SInt32 colW = item->count > 0 ? width / item->count : 0;
  const bool lastHere = !item->tnext && nested <= 0;
  SInt32 x = across;
  for (SInt32 c = 0; c < item->count; c++) {
    ColumnRec& col = item->columns[static_cast<size_t>(c)];
    // A title with nothing beneath it in the last top factor is one row taller, covering the row
    // that holds the left factors' names. With item depth 1 and column depth 0 it is 2 rows high.
    const SInt32 e = (!col.subs && lastHere) ? 1 : 0;
    const GridBox box{down, x, down + (item->depth - col.depth + e) * p.CH, x + colW};
    if (Visible(box, p.area)) DrawTitleText(p, col, x, down + p.CD, colW, true);
    TitleRec& t = EnterTitle(p, item, c, box, false);
    const bool own = t.selected >= 0 && Selected(t.selected);
    if (Visible(box, p.area)) HighlightTitle(p, box, t.selected, nested);
    if (own) CountTitle(p, item, col);
    // The product is formed in 64 bits, as two 32-bit parts can overflow before MakeWeight reduces
    // them.
    const GridWeight colWeight = MakeWeight(static_cast<long long>(cur.num) * col.weight, cur.den);
    std::vector<SInt32> subW;
    std::vector<GridWeight> subWeights;
    if (col.subs) {
      // The nested chain starts from weight 1/1, so its leaves come back with weights relative to
      // each other. CorrectWeights then spreads this level's weight over them.
      DrawTop(p, col.subs, down + (item->depth - col.depth) * p.CH, x, colW, &subW, &subWeights,
              NestedMarker(nested, own, item), GridWeight{1, 1});
      CorrectWeights(&subWeights, colWeight);
    } else {
      subW.push_back(colW);
      subWeights.push_back(colWeight);
    }
    SInt32 sx = x;
    // The following factor is repeated under each nested leaf with that leaf's width. It gets this
    // factor's own marker, since it is not inside the nested structure.
    for (size_t s = 0; s < subW.size(); s++) {
      DrawTop(p, item->tnext, down + bandH, sx, subW[s], widths, weights, nested, subWeights[s]);
      sx += subW[s];
    }
    x += colW;
    if (visible) RuleLine(nested != 0 && c + 1 < item->count, x, down, x, down + bandH);
  }
}

// DrawTop turned on its side: levels divide the height, the next factor stands to the right, and
// the end of the chain appends one row. Returns the y where the last level ends, which PlotGrid
// uses as the table's bottom.
SInt32 DrawLeft(Pass& p, GridItem* item, SInt32 down, SInt32 across, SInt32 width, SInt32 height,
                std::vector<SInt32>* heights, std::vector<GridWeight>* weights, SInt32 nested, GridWeight cur) {
  if (!item) {
    heights->push_back(height);
    weights->push_back(cur);
    return down + height;
  }
  const SInt32 bandW = item->depth * p.CW;
  const bool visible = Visible({down, across, down + height, across + width}, p.area);
  if (visible) Line(across, down, across, down + height);
  const SInt32 rowH = item->count > 0 ? height / item->count : 0;
  const bool lastHere = !item->tnext && nested <= 0;
  SInt32 y = down;
  for (SInt32 c = 0; c < item->count; c++) {
    ColumnRec& col = item->columns[static_cast<size_t>(c)];
    // Titles ending the chain also cover the strip one row height wide that PlotGrid adds to the
    // left part for its slanted corner.
    const SInt32 titleW = (item->depth - col.depth) * p.CW + ((!col.subs && lastHere) ? p.CH : 0);
    const GridBox box{y, across, y + rowH, across + titleW};
    // Centres one text row within the title's height. With a height of 60, a row height of 20 and
    // a baseline drop of 15, the text sits 35 below the title's top.
    if (Visible(box, p.area)) DrawTitleText(p, col, across + p.CM, y + (rowH - p.CH) / 2 + p.CD, titleW - p.CM, false);
    TitleRec& t = EnterTitle(p, item, c, box, true);
    const bool own = t.selected >= 0 && Selected(t.selected);
    if (Visible(box, p.area)) HighlightTitle(p, box, t.selected, nested);
    if (own) CountTitle(p, item, col);
    const GridWeight rowWeight = MakeWeight(static_cast<long long>(cur.num) * col.weight, cur.den);
    std::vector<SInt32> subH;
    std::vector<GridWeight> subWeights;
    if (col.subs) {
      // Nested titles begin where this title's own width ends, and get what is left of the band
      // and the factors after it.
      const SInt32 inset = (item->depth - col.depth) * p.CW;
      DrawLeft(p, col.subs, y, across + inset, width - inset, rowH, &subH, &subWeights,
               NestedMarker(nested, own, item), GridWeight{1, 1});
      CorrectWeights(&subWeights, rowWeight);
    } else {
      subH.push_back(rowH);
      subWeights.push_back(rowWeight);
    }
    SInt32 sy = y;
    for (size_t s = 0; s < subH.size(); s++) {
      DrawLeft(p, item->tnext, sy, across + bandW, width - bandW, subH[s], heights, weights, nested, subWeights[s]);
      sy += subH[s];
    }
    y += rowH;
    if (visible) RuleLine(nested != 0 && item->tnext, across, y, across + width, y);
  }
  return y;
}

// The quotient rounded up, less `base`, held between 0 and the ceiling. A table 1000 high in an
// area of 300 gives 4000/300, rounded up to 14, less 4: 10 scroll steps of a quarter area.
SInt32 DivideAndRound64(long long n, long long d, long long base) {
  if (d <= 0) return 0;
  const long long q = (n + d - 1) / d - base;
  return q < 0 ? 0 : static_cast<SInt32>(std::min<long long>(q, kSaturated));
}

// Counts the leaves that the drawing recursion would reach, without drawing. Three levels, one of
// them nesting 2, followed by a factor of 4 give (1 + 1 + 2) * 4 = 16. The end of a chain counts
// 1, so it leaves the product unchanged.
SInt32 Leaves(GridItem* item) {
  if (!item) return 1;
  long long sum = 0;
  const long long rest = Leaves(item->tnext);
  for (const ColumnRec& c : item->columns) {
    sum += static_cast<long long>(c.subs ? Leaves(c.subs) : 1) * rest;
    // Stopping here keeps each factor of the next product below 2^30, so the 64-bit sum cannot
    // overflow.
    if (sum > kSaturated) return kSaturated;
  }
  return static_cast<SInt32>(std::max<long long>(sum, 1));
}

// Only the message in the area: no factors, or too many cells.
void DrawMessageOnly(GridRec* wrec, const Rect& area, const char* text) {
  GridData* g = wrec->grid;
  GridGraph* gr = wrec->graph;
  // The reset request is left standing, so the next full drawing still works out proper maxima.
  if (wrec->vscroll && gr->scrolls_need_reset) {
    SetControlMaximum(wrec->vscroll, 0);
    SetControlValue(wrec->vscroll, 0);
    SetControlMaximum(wrec->hscroll, 0);
    SetControlValue(wrec->hscroll, 0);
  }
  // The cells and their geometry go together, so no selection or leaf size outlives the table it
  // described. The next full drawing finds the selection empty and makes a fresh one.
  g->grid_size = 0;
  g->selected.clear();
  gr->widths.clear();
  gr->heights.clear();
  Rect below = area;
  below.top = static_cast<short>(below.top + 1);
  EraseRect(&below);
  Str255 p;
  CopyCStringToPascal(text, p);
  MoveTo(static_cast<short>(area.left + 10), ClampPixel(area.top + gr->cell_down + 10));
  DrawString(p);
  GreyLine(area.left, area.top, area.right, area.top);
}

}  // namespace

// Port coordinates are 16 bits wide. A plain cast would wrap 40000 to -25536 and draw on the wrong
// side; clamping keeps it far off to the right or below.
short ClampPixel(SInt32 v) { return static_cast<short>(std::clamp<SInt32>(v, -32767, 32767)); }

Rect ToRect(const GridBox& b) {
  return Rect{ClampPixel(b.top), ClampPixel(b.left), ClampPixel(b.bottom), ClampPixel(b.right)};
}

// Leaf columns times leaf rows, worked out from the factors alone, so it can be asked before any
// layout exists. A missing top part counts as one column.
SInt32 GridLeafCells(GridData* g) {
  GridItem* top = g->top;
  // The top part ends where the left part begins (its tnext was cleared).
  const long long cells = static_cast<long long>(top && top != g->left ? Leaves(top) : 1) * Leaves(g->left);
  return cells > kSaturated ? kSaturated : static_cast<SInt32>(cells);
}

SInt32 DivideAndRound(SInt32 n, SInt32 d, SInt32 base) { return DivideAndRound64(n, d, base); }

// Scales the weights of a nested structure so that together they carry the weight `cur` of the
// enclosing level. Weights 1, 2, 1 under a level of weight 3 sum to 4 and become 3/4, 6/4 and 3/4,
// which add up to 3 again.
void CorrectWeights(std::vector<GridWeight>* weights, GridWeight cur) {
  // The exact sum over a common denominator; its integer part scales.
  long long num = 0, den = 1;
  for (const GridWeight& w : *weights) {
    if (w.den == 1) {
      num += static_cast<long long>(w.num) * den;
    } else {
      num = num * w.den + static_cast<long long>(w.num) * den;
      den *= w.den;
      // Reducing after each step keeps the common denominator from growing with the number of
      // weights.
      const long long g = Gcd(num, den);
      num /= g;
      den /= g;
    }
  }
  // Held at 1 at least, as a sum below 1 has integer part 0 and would give a zero denominator.
  // Weights 1/2 and 1/3 are therefore divided by 1.
  const long long s = std::max<long long>(num / den, 1);
  for (GridWeight& w : *weights)
    w = MakeWeight(static_cast<long long>(w.num) * cur.num, static_cast<long long>(w.den) * s * cur.den);
}

// The cell's weight is row weight times column weight times `base`, shown whole when it divides
// evenly. For 3/4 and 2/1, base 2 gives 12/4 and prints "3", while base 1 gives 6/4 and prints
// "3/2".
std::string CellWeightText(GridWeight h, GridWeight v, short base) {
  long long num = static_cast<long long>(h.num) * v.num * base;
  long long den = static_cast<long long>(h.den) * v.den;
  if (den == 0) den = 1;
  if (num % den == 0) return forms::NumberText(static_cast<long>(num / den));
  const long long g = Gcd(num, den);
  char text[48];
  std::snprintf(text, sizeof text, "%lld/%lld", num / g, den / g);
  return text;
}

void DrawWeightInBox(const GridBox& box, GridWeight hweight, GridWeight vweight, short base) {
  Str255 p;
  CopyCStringToPascal(CellWeightText(hweight, vweight, base).c_str(), p);
  const SInt32 boxW = box.right - box.left;
  // Text wider than the box starts at the box's left edge instead of to the left of it.
  const SInt32 w = std::min<SInt32>(StringWidth(p), boxW);
  MoveTo(ClampPixel(box.left + (boxW - w) / 2), ClampPixel(box.top + (box.bottom - box.top) / 2 + 5));
  DrawString(p);
}

void DottedOutlineBox(const Rect* box) {
  // Exclusive-or mode means a second call on the same box removes the outline. The pen and colour
  // end at copy mode and black, not at what they were before.
  PenMode(patXor);
  PenPat(&qd.gray);
  RGBForeColor(&kGrey);
  FrameRect(box);
  RGBForeColor(&kBlack);
  PenMode(patCopy);
  PenPat(&qd.black);
}

// The union of the selected cells' boxes, or the whole cell area when nothing is selected. It
// reads the leaf sizes and start points of the last drawing, so PlotGrid must have run first.
void EncloseGridSelection(GridBox* box, GridRec* wrec) {
  GridData* g = wrec->grid;
  GridGraph* gr = wrec->graph;
  const SInt32 cols = static_cast<SInt32>(gr->widths.size());
  const SInt32 rows = static_cast<SInt32>(gr->heights.size());
  bool any = false;
  GridBox all{};
  for (SInt32 pos = 0; pos < static_cast<SInt32>(g->selected.size()) && cols > 0; pos++) {
    if (!Selected(g->selected[static_cast<size_t>(pos)])) continue;
    const GridBox b = GridCellBox(wrec, pos);
    if (!any) {
      all = b;
      any = true;
    } else {
      all = {std::min(all.top, b.top), std::min(all.left, b.left), std::max(all.bottom, b.bottom),
             std::max(all.right, b.right)};
    }
  }
  if (!any) {
    all = {gr->v_start, gr->h_start, gr->v_start, gr->h_start};
    for (SInt32 i = 0; i < cols; i++) all.right += gr->widths[static_cast<size_t>(i)];
    for (SInt32 i = 0; i < rows; i++) all.bottom += gr->heights[static_cast<size_t>(i)];
  }
  *box = all;
}

// Lays out and draws the whole table in one pass. The order matters: factor names set marks that
// the titles read, the titles produce the leaf widths and heights, and the cells are placed from
// those. Hit tests and selection code then use the geometry stored here.
void PlotGrid(WindowPtr wind, GridRec* wrec) {
  if (!wind || !wrec || !wrec->grid || !wrec->graph) return;
  PortSwitch port(wind);
  GridData* g = wrec->grid;
  GridGraph* gr = wrec->graph;
  Rect area{};
  GetDItemRect(wind, wrec->ditem, &area);
  GrafPtr here = GetQDGlobalsThePort();
  const int16_t oldFont = here->txFont, oldSize = here->txSize;
  const Style oldFace = here->txFace;
  TextFont(3);
  // A scale of 32 gives size 9 and 64 gives 18. The minimum of 1 matters because a text size of 0
  // means the system's default size.
  TextSize(static_cast<int16_t>(std::max(1, gr->scale * 9 / 32)));
  auto restore = [&] {
    TextFont(oldFont);
    TextSize(oldSize);
    TextFace(oldFace);
  };
  // Counted before any layout, so an oversized table costs only the count and never the title,
  // weight and cell lists.
  const SInt32 cells = g->top ? GridLeafCells(g) : 0;
  if (!g->top || cells > kMaxGridCells) {
    BeginWindowRedraw(&area, 1);
    DrawMessageOnly(wrec, area, g->top ? kTooManyCellsText : kNoFactorsText);
    EndWindowRedraw(1);
    if (wrec->vscroll) CheckGridEnables(wind);
    restore();
    return;
  }

  Pass p{wrec, g, gr, area, gr->cell_height, gr->cell_width, gr->cell_down, gr->cell_margin, false, 0, false};
  // Has to come before the names, since nameBox sets flag2 and CountTitle depends on marks made
  // during this pass.
  ZeroGridFlags(g->top);
  // The extra row height is the strip for the slanted corner beside the left factors' names.
  const SInt32 LW = g->left_depth * p.CW + p.CH;
  const SInt32 TW = static_cast<SInt32>(std::min<long long>(static_cast<long long>(g->top_width) * p.CW, kSaturated));
  gr->factor_width = LW;
  gr->table_width = static_cast<SInt32>(std::min<long long>(static_cast<long long>(LW) + TW + p.CM + 10, kSaturated));
  gr->table_height = static_cast<SInt32>(std::min<long long>(
      static_cast<long long>(p.CH) * (static_cast<long long>(g->top_depth) + g->left_width + 1) + p.CM + 10,
      kSaturated));
  const SInt32 areaW = std::max(1, area.right - area.left), areaH = std::max(1, area.bottom - area.top);

  if (wrec->vscroll && wrec->hscroll && gr->scrolls_need_reset) {
    // A quarter of the area a step; the table's size times 4 may pass 31 bits.
    const SInt32 vmax = std::min<SInt32>(DivideAndRound64(4LL * gr->table_height, areaH, 4), 32767);
    const SInt32 hmax = std::min<SInt32>(DivideAndRound64(4LL * gr->table_width, areaW, 4), 32767);
    SetControlMaximum(wrec->vscroll, static_cast<int16_t>(vmax));
    SetControlMaximum(wrec->hscroll, static_cast<int16_t>(hmax));
    // With old offsets the position is kept and the scroll values follow from it; otherwise the
    // offsets are computed from the scroll values further down. The two formulas are inverses: in
    // an area 400 wide, value 3 puts the table at left + 10 - 300, which turns back into 300 * 4 /
    // 400 = 3.
    if (gr->use_old_offsets) {
      // A table that fits goes back to its 10-pixel margin, as a scroll bar with maximum 0 could
      // not bring it back into view.
      if (vmax == 0) gr->v_offset = area.top + 10;
      if (hmax == 0) gr->h_offset = area.left + 10;
      SetControlValue(wrec->vscroll,
                      ClampPixel(std::clamp<SInt32>((area.top - gr->v_offset + 10) * 4 / areaH, 0, vmax)));
      SetControlValue(wrec->hscroll,
                      ClampPixel(std::clamp<SInt32>((area.left - gr->h_offset + 10) * 4 / areaW, 0, hmax)));
    }
    gr->scrolls_need_reset = 0;
  }
  SInt32 h = 0, v = 0;
  if (gr->use_old_offsets || !wrec->vscroll || !wrec->hscroll) {
    h = gr->h_offset;
    v = gr->v_offset;
  } else {
    h = area.left + 10 - GetControlValue(wrec->hscroll) * areaW / 4;
    v = area.top + 10 - GetControlValue(wrec->vscroll) * areaH / 4;
    gr->h_offset = h;
    gr->v_offset = v;
  }
  gr->hscroll_move = areaW / 4;
  gr->vscroll_move = areaH / 4;
  gr->view = area;

  BeginWindowRedraw(&area, 0);
  // Line cuts to this file-wide area, so it must be set before the first line and widened again at
  // the end. The message-only drawing relies on the wide setting.
  drawArea = area;
  if (wrec->vscroll) GreyLine(area.left, area.top, area.right, area.top);
  if (gr->gridBoxes)
    gr->gridBoxes->clear();
  else
    gr->gridBoxes.emplace();
  g->factor_selected = g->real_factor_selected = 0;
  g->column_selected = g->non_selected = g->noningrid_selected = g->colingrid_selected = 0;

  // Factor names.
  TextFace(bold);
  const bool namesShown = h + LW >= area.left;
  SInt32 y = v;
  auto nameBox = [&](GridItem* item, const GridBox& band, bool right) {
    // An exact entry match turns the name on. The titles are not drawn yet, so flag2 below is set
    // in time for CountTitle.
    if (g->selected_factor && item->ref && ReferenceSameEntry(item->ref, g->selected_factor)) item->on = 1;
    // The item keeps the index of its rectangle. The list is rebuilt on each drawing, and names
    // outside the area are entered too.
    item->boxid = static_cast<SInt32>(gr->gridBoxes->size());
    gr->gridBoxes->push_back(band);
    const bool visible = namesShown && Visible(band, area);
    if (visible) {
      MoveTo(ClampPixel(band.left + p.CM), ClampPixel(band.top + p.CD));
      const SInt32 w = band.right - band.left - 2 * p.CM;
      if (w > 0) DrawWideString(item->name, ClampPixel(w), right ? -1 : 1);
    }
    // Above zero is selected, below zero gets the dotted outline. The selection totals are updated
    // even for a name scrolled out of view; only the highlight depends on visibility.
    const signed char on = item->on;
    if (on > 0) {
      Rect r = ToRect(band);
      if (visible && gr->active) SelectBox(&r);
      g->factor_selected = 1;
      // An external factor counts as a selected factor but not as a real one.
      if (!item->external) g->real_factor_selected = 1;
      item->flag2 = 1;
    } else if (on < 0 && visible) {
      Rect r = ToRect(band);
      DottedOutlineBox(&r);
    }
  };
  GridItem* item = g->top;
  // `next` links the top and left factors in one chain, while `tnext` ends at the last top factor.
  // This loop stops at the first left factor and the following one carries on from there.
  for (; item && item != g->left; item = item->next) {
    nameBox(item, {y, h, y + item->depth * p.CH, h + LW}, true);
    y += item->depth * p.CH;
  }
  // The names of the left factors stand side by side in the row just below the top part.
  const SInt32 namesRow = v + g->top_depth * p.CH;
  SInt32 x = h;
  for (; item; item = item->next) {
    nameBox(item, {namesRow, x, namesRow + p.CH, x + item->depth * p.CW}, false);
    x += item->depth * p.CW;
  }
  GreyLine(x, namesRow, x + p.CH, namesRow + p.CH);
  GreyLine(x + p.CH, namesRow, h, namesRow);
  TextFace(normal);

  // Title lists: kept when they match the last drawing's.
  p.reuse = g->boxes && gr->boxesPos && g->boxes->size() == gr->boxesPos->size() && !g->boxes->empty();
  if (!p.reuse) {
    g->boxes.emplace();
    gr->boxesPos.emplace();
  }
  // The request to select a factor is used up by the names above. Clearing it keeps a later
  // drawing from selecting the factor again.
  if (g->selected_factor) {
    TrashRef(g->selected_factor);
    g->selected_factor = nullptr;
  }

  gr->widths.clear();
  g->hweights.clear();
  // Without top factors the chain starts as null and DrawTop answers one column of width TW.
  DrawTop(p, g->left == g->top ? nullptr : g->top, v, h + LW, TW, &gr->widths, &g->hweights, 0, GridWeight{1, 1});
  Line(h + LW, namesRow, h + LW, namesRow + p.CH);
  PenSize(1, 2);
  Line(h, namesRow + p.CH, h + LW + TW, namesRow + p.CH);
  PenSize(1, 1);
  Line(h + LW + TW, namesRow, h + LW + TW, namesRow + p.CH);
  // Cells begin below the top part and the extra row of left factor names.
  gr->v_start = v + (g->top_depth + 1) * p.CH;
  Line(h, gr->v_start, h + LW, gr->v_start);

  gr->heights.clear();
  g->vweights.clear();
  const SInt32 bottom =
      DrawLeft(p, g->left, gr->v_start, h, LW, g->left_width * p.CH, &gr->heights, &g->vweights, 0, GridWeight{1, 1});
  PenSize(2, 1);
  GreyLine(h + LW, v, h + LW, bottom);
  PenSize(1, 1);
  g->column_arrays.reset();
  gr->h_start = h + LW;

  // Row lines.
  {
    SInt32 ry = gr->v_start;
    for (SInt32 rh : gr->heights) {
      ry += rh;
      if (ry >= area.top && ry <= area.bottom) Line(gr->h_start, ry, gr->h_start + TW, ry);
    }
  }

  // Cells.
  const SInt32 cols = static_cast<SInt32>(gr->widths.size()), rows = static_cast<SInt32>(gr->heights.size());
  // The cell at row r and column c is byte r * cols + c. A changed cell count makes the old bytes
  // meaningless, so they are all cleared.
  if (g->selected.empty() || g->grid_size != cols * rows) {
    g->grid_size = cols * rows;
    g->selected.assign(static_cast<size_t>(g->grid_size), 0);
  }
  p.restoring = g->select_strings && g->select_arrays && !g->select_arrays->empty();
  // One entry more than there are rows, so row r runs from entry r to entry r + 1. Heights 20, 20,
  // 40 from 100 give 100, 120, 140, 180.
  std::vector<SInt32> rowTops(static_cast<size_t>(rows) + 1, gr->v_start);
  for (SInt32 r = 0; r < rows; r++) rowTops[static_cast<size_t>(r) + 1] = rowTops[static_cast<size_t>(r)] + gr->heights[static_cast<size_t>(r)];
  // The rows that meet the area, found once.
  SInt32 firstRow = 0;
  while (firstRow < rows && rowTops[static_cast<size_t>(firstRow) + 1] < area.top) firstRow++;
  // One past the last row in view. With tops 100, 120, 140 and bottom 180, an area from 130 to 170
  // gives firstRow 1 and lastRow 3.
  SInt32 lastRow = firstRow;
  while (lastRow < rows && rowTops[static_cast<size_t>(lastRow)] <= area.bottom) lastRow++;
  std::vector<SInt32> colLefts(static_cast<size_t>(cols) + 1, gr->h_start);
  for (SInt32 c = 0; c < cols; c++) colLefts[static_cast<size_t>(c) + 1] = colLefts[static_cast<size_t>(c)] + gr->widths[static_cast<size_t>(c)];
  // Restoring a saved selection reads every cell, seen or not.
  if (p.restoring) RestoreCellSelection(wrec);
  SInt32 firstCol = 0, lastCol = 0;
  while (firstCol < cols && colLefts[static_cast<size_t>(firstCol) + 1] < area.left) firstCol++;
  lastCol = firstCol;
  while (lastCol < cols && colLefts[static_cast<size_t>(lastCol)] <= area.right) lastCol++;
  for (SInt32 c = firstCol; c < lastCol; c++) {
    const SInt32 right = colLefts[static_cast<size_t>(c) + 1];
    GreyLine(right, namesRow, right, bottom);
  }
  for (SInt32 r = firstRow; r < lastRow; r++) {
    const SInt32 top = rowTops[static_cast<size_t>(r)], rowBottom = rowTops[static_cast<size_t>(r) + 1];
    if (rowBottom < area.top || top > area.bottom) continue;
    // Weights go down before the selection, so the exclusive-or paint inverts the digits with the
    // cell and they stay readable.
    if (gr->show_weights)
      for (SInt32 c = firstCol; c < lastCol; c++)
        DrawWeightInBox({top, colLefts[static_cast<size_t>(c)], rowBottom, colLefts[static_cast<size_t>(c) + 1]},
                        g->hweights[static_cast<size_t>(c)], g->vweights[static_cast<size_t>(r)], g->cellWeight);
    // Selected cells are painted in exclusive-or mode; while active, a run
    // of them in a row is one rectangle (the same pixels as cell by cell).
    PenMode(srcXor);
    if (!gr->active) PenPat(&qd.gray);
    for (SInt32 c = firstCol; c < lastCol; c++) {
      if (!Selected(g->selected[static_cast<size_t>(r * cols + c)])) continue;
      // `end` is one past the run. Selected columns 2, 3 and 4 become one rectangle from the left
      // of 2 to the left of 5. An inactive grid keeps runs of one cell, so that the inset below
      // applies to each.
      SInt32 end = c + 1;
      if (gr->active)
        while (end < lastCol && Selected(g->selected[static_cast<size_t>(r * cols + end)])) end++;
      Rect box = ToRect({top, colLefts[static_cast<size_t>(c)], rowBottom, colLefts[static_cast<size_t>(end)]});
      if (!gr->active) {
        // Leaves the grid lines at the top and left of the cell unpainted.
        box.top = static_cast<short>(box.top + 1);
        box.left = static_cast<short>(box.left + 1);
      }
      PaintRect(&box);
      // The loop's own increment then continues at `end`, so no cell is painted twice; a second
      // exclusive-or would unselect it on screen.
      c = end - 1;
    }
    // Reset after each row, because the next row's weights must be drawn in the normal mode.
    PenPat(&qd.black);
    PenMode(patCopy);
  }
  // The saved selection is used for one drawing only; keeping it would overwrite later changes at
  // the next one.
  g->select_strings.reset();
  g->select_arrays.reset();
  drawArea = Rect{-32767, -32767, 32767, 32767};
  EndWindowRedraw(1);
  if (wrec->vscroll) CheckGridEnables(wind);
  restore();
}

// The window's reference value holds its grid record, and a window without one draws nothing. A
// nonzero `which` also draws the grow icon, shown active when there is no graph to ask.
void DrawGrid(DialogPtr in_Dialog, short which) {
  auto* wrec = reinterpret_cast<GridRec*>(GetWRefCon(in_Dialog));
  if (!wrec) return;
  if (which) StandardGrowIcon(in_Dialog, wrec->graph ? wrec->graph->active : 1);
  PlotGrid(in_Dialog, wrec);
}
