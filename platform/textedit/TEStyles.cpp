// Style runs of styled records, the style scrap in its stored byte form,
// and the style calls.
#include <algorithm>
#include <cstring>

#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/textedit/TEInternal.h"

using namespace te_detail;

namespace {

// Writes the high byte first whatever the machine's own order, so the scrap's bytes are the same
// everywhere.
void PutBE16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}
void PutBE32(unsigned char* p, uint32_t v) {
  PutBE16(p, static_cast<uint16_t>(v >> 16));
  PutBE16(p + 2, static_cast<uint16_t>(v));
}
uint16_t GetBE16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t GetBE32(const unsigned char* p) {
  return (static_cast<uint32_t>(GetBE16(p)) << 16) | GetBE16(p + 2);
}

// Makes a run start at pos (inside the text).
void SplitAt(TEStyleRec& s, int32_t pos, int32_t length) {
  // Run 0 already starts at 0, and a run starting at the text's end would be empty.
  if (pos <= 0 || pos >= length) return;
  int i = RunIndexAt(s, pos);
  if (s.runs[i].start == pos) return;
  // Runs starting at 0 and 10, split at 4, become 0, 4 and 10, the first two with the same style.
  // Such equal neighbours last until NormalizeRuns joins them.
  s.runs.insert(s.runs.begin() + i + 1, TERun{static_cast<int16_t>(pos), s.runs[i].style});
}

TextStyle Merge(const TextStyle& old, int16_t mode, const TextStyle& in, bool toggleOff) {
  TextStyle out = old;
  if (mode & doFont) out.tsFont = in.tsFont;
  if (mode & doFace) {
    // Toggling adds the given face bits or clears them, as the caller decided for the whole range;
    // without it the face is replaced.
    if (mode & doToggle)
      out.tsFace = toggleOff ? static_cast<Style>(old.tsFace & ~in.tsFace)
                             : static_cast<Style>(old.tsFace | in.tsFace);
    else
      out.tsFace = in.tsFace;
  }
  // The size given is a difference here and takes precedence over doSize. The result stays within
  // 1 to 127: 12 with -20 gives 1.
  if (mode & addSize)
    out.tsSize = static_cast<int16_t>(std::clamp(old.tsSize + in.tsSize, 1, 127));
  else if (mode & doSize)
    out.tsSize = in.tsSize;
  if (mode & doColor) out.tsColor = in.tsColor;
  return out;
}

bool Matches(const TextStyle& a, int16_t mode, const TextStyle& b) {
  // Only the parts named by mode are compared, so a mode naming none of them matches every style.
  if ((mode & doFont) && a.tsFont != b.tsFont) return false;
  if ((mode & doFace) && a.tsFace != b.tsFace) return false;
  if ((mode & doSize) && a.tsSize != b.tsSize) return false;
  if ((mode & doColor) && !(a.tsColor == b.tsColor)) return false;
  return true;
}

// The style a caret's next byte takes.
TextStyle CaretStyle(const TERec& te) {
  // The pending style comes first, then the style of the byte before the caret, or of the text's
  // start. Without a pending style the record must be a styled one, since StyleAt reads its runs.
  if (te.styles && te.styles->haveNullStyle) return te.styles->nullStyle;
  return StyleAt(te, te.selStart > 0 ? te.selStart - 1 : 0);
}

void RelayoutAndDraw(TERec& te, Boolean redraw) {
  // The order matters: the highlight is taken off with the old geometry, then the lines are laid
  // out and drawn, and the highlight returns in its new place. The layout is renewed even when no
  // redraw is asked for.
  HideSelection(te);
  Layout(te);
  if (redraw) Redraw(te, te.viewRect, false);
  ShowSelection(te);
}

}  // namespace

bool te_detail::SameStyle(const TextStyle& a, const TextStyle& b) {
  return a.tsFont == b.tsFont && a.tsFace == b.tsFace && a.tsSize == b.tsSize &&
         a.tsColor == b.tsColor;
}

int te_detail::RunIndexAt(const TEStyleRec& s, int32_t pos) {
  // Finds the first run starting after pos and steps back one. With starts 0, 5 and 9, position 4
  // gives run 0, position 5 run 1, and anything from 9 on the last.
  auto it = std::upper_bound(s.runs.begin(), s.runs.end(), pos,
                             [](int32_t p, const TERun& r) { return p < r.start; });
  return it == s.runs.begin() ? 0 : static_cast<int>(it - s.runs.begin()) - 1;
}

const TextStyle& te_detail::StyleAt(const TERec& te, int32_t pos) {
  const TEStyleRec& s = *te.styles;
  // The end of the text takes the last byte's style, and an empty text uses run 0. The reference
  // points into the runs, so it holds only until they change.
  if (pos >= te.teLength) pos = te.teLength - 1;
  if (pos < 0) pos = 0;
  return s.runs[RunIndexAt(s, pos)].style;
}

void te_detail::NormalizeRuns(TERec& te) {
  auto& runs = te.styles->runs;
  std::vector<TERun> out;
  out.reserve(runs.size());
  // Keeps the last of several runs at one start, drops those past the text and joins equal
  // neighbours. The result satisfies what RunIndexAt and StyleAt expect: at least one run, the
  // first at 0.
  for (size_t i = 0; i < runs.size(); ++i) {
    const TERun& r = runs[i];
    // A run followed by one at the same start is empty.
    if (i + 1 < runs.size() && runs[i + 1].start <= r.start) continue;
    // The first run kept is exempt, so an empty text still has its one run.
    if (!out.empty() && (r.start >= te.teLength)) continue;
    if (!out.empty() && SameStyle(out.back().style, r.style)) continue;
    out.push_back(r);
  }
  if (out.empty()) out.push_back(runs.empty() ? TERun{0, TextStyle{}} : runs.back());
  // When the bytes before the first kept run have no run of their own, that run is stretched back
  // over them.
  out[0].start = 0;
  runs = std::move(out);
}

void te_detail::ReplaceRuns(TERec& te, int32_t a, int32_t b, int32_t len,
                            const std::vector<TERun>& pieces) {
  TEStyleRec& s = *te.styles;
  // teLength is already the new length, so the old one is worked out again: replacing [2, 5) by 4
  // bytes in a text of 10 gives 11, and 11 - 4 + 3 is 10.
  int32_t oldLength = te.teLength - len + (b - a);
  // With runs starting at a and b, the runs before a, the new pieces and
  // the runs from b on (moved) make the new list in order.
  SplitAt(s, a, oldLength);
  SplitAt(s, b, oldLength);
  // Taken before the list is rebuilt, because deleting the whole text leaves no run to take a
  // style from.
  TextStyle fallback = s.runs[RunIndexAt(s, a)].style;
  std::vector<TERun> out;
  for (const TERun& r : s.runs)
    if (r.start < a) out.push_back(r);
  // With no pieces the new bytes join the run before them, or at the text's start the run that
  // follows.
  for (const TERun& p : pieces)
    if (p.start >= 0 && p.start < len) out.push_back(TERun{static_cast<int16_t>(a + p.start), p.style});
  // Runs behind the edit move by the change in length: with 3 bytes replaced by 4, a start of 7
  // becomes 8.
  for (const TERun& r : s.runs)
    if (r.start >= b && r.start < oldLength)
      out.push_back(TERun{static_cast<int16_t>(r.start - (b - a) + len), r.style});
  if (out.empty()) out.push_back(TERun{0, pieces.empty() ? fallback : pieces.front().style});
  s.runs = std::move(out);
  NormalizeRuns(te);
}

void te_detail::ApplyStyle(TERec& te, int32_t a, int32_t b, int16_t mode, const TextStyle& style) {
  if (!te.styles || a >= b) return;
  TEStyleRec& s = *te.styles;
  bool toggleOff = false;
  if ((mode & doToggle) && (mode & doFace)) {
    // Toggling clears the face bits when the whole range has them all.
    toggleOff = true;
    // The whole range is looked at before any run changes, so all of it toggles the same way; one
    // run lacking a bit is enough to add the bits everywhere.
    ForEachStyleSpan(te, a, b, [&](int32_t, int32_t, const TextStyle& st) {
      if ((st.tsFace & style.tsFace) != style.tsFace) toggleOff = false;
    });
  }
  // Splitting at both ends keeps the change inside the range. No layout is done here, so a caller
  // can apply several styles and lay out once.
  SplitAt(s, a, te.teLength);
  SplitAt(s, b, te.teLength);
  for (TERun& r : s.runs)
    if (r.start >= a && r.start < b) r.style = Merge(r.style, mode, style, toggleOff);
  NormalizeRuns(te);
}

std::vector<TERun> te_detail::RunsOf(const TERec& te, int32_t a, int32_t b) {
  std::vector<TERun> out;
  if (!te.styles) return out;
  // An empty range still answers one run, the style at a.
  if (a >= b) {
    out.push_back(TERun{0, StyleAt(te, a)});
    return out;
  }
  // The first span is cut to a, so its relative start is 0 even when its run begins earlier.
  ForEachStyleSpan(te, a, b, [&](int32_t from, int32_t, const TextStyle& st) {
    out.push_back(TERun{static_cast<int16_t>(from - a), st});
  });
  return out;
}

std::vector<TERun> te_detail::RunsFromStScrp(StScrpHandle h, int32_t length,
                                             const TextStyle& first) {
  std::vector<TERun> out;
  out.push_back(TERun{0, first});
  // An unusable scrap counts as -1, so the loop does not run and `first` covers all the bytes.
  int16_t n = CountStScrpElements(h);
  int32_t last = -1;
  for (int16_t i = 0; i < n; ++i) {
    ScrpSTElement e;
    GetStScrpElement(h, i, &e);
    // For a length of 10, starts 0, 4, 4 and 12 leave 0 and the first 4; the rising order is what
    // the run lookup needs.
    if (e.scrpStartChar < 0 || e.scrpStartChar >= length || e.scrpStartChar <= last) continue;
    last = e.scrpStartChar;
    TERun r{static_cast<int16_t>(e.scrpStartChar),
            TextStyle{e.scrpFont, e.scrpFace, e.scrpSize, e.scrpColor}};
    // An element at 0 takes the place of `first`, so there are never two runs at the start.
    if (r.start == 0)
      out[0] = r;
    else
      out.push_back(r);
  }
  return out;
}

StScrpHandle te_detail::StScrpFromRuns(const std::vector<TERun>& runs) {
  std::vector<ScrpSTElement> elems;
  for (const TERun& r : runs) {
    ScrpSTElement e;
    e.scrpStartChar = r.start;
    // The stored height and ascent are measured in the current port and are 0 when there is none.
    StyleMetrics(r.style, &e.scrpHeight, &e.scrpAscent);
    e.scrpFont = r.style.tsFont;
    e.scrpFace = r.style.tsFace;
    e.scrpSize = r.style.tsSize;
    e.scrpColor = r.style.tsColor;
    elems.push_back(e);
  }
  return NewStScrpHandle(elems.data(), static_cast<int16_t>(elems.size()));
}

StScrpHandle NewStScrpHandle(const ScrpSTElement* elements, int16_t count) {
  if (count < 0) count = 0;
  // The scrap is a count of 2 bytes followed by elements of fixed size. GetStScrpElement reads the
  // same offsets, so the two must change together.
  Handle h = NewHandle(2 + count * kScrpSTElementBytes);
  if (!h) return nullptr;
  auto* p = reinterpret_cast<unsigned char*>(*h);
  PutBE16(p, static_cast<uint16_t>(count));
  p += 2;
  for (int16_t i = 0; i < count; ++i, p += kScrpSTElementBytes) {
    const ScrpSTElement& e = elements[i];
    PutBE32(p, static_cast<uint32_t>(e.scrpStartChar));
    PutBE16(p + 4, static_cast<uint16_t>(e.scrpHeight));
    PutBE16(p + 6, static_cast<uint16_t>(e.scrpAscent));
    PutBE16(p + 8, static_cast<uint16_t>(e.scrpFont));
    p[10] = e.scrpFace;
    // A filler byte keeps the size at an even offset.
    p[11] = 0;
    PutBE16(p + 12, static_cast<uint16_t>(e.scrpSize));
    PutBE16(p + 14, e.scrpColor.red);
    PutBE16(p + 16, e.scrpColor.green);
    PutBE16(p + 18, e.scrpColor.blue);
  }
  return h;
}

int16_t CountStScrpElements(StScrpHandle h) {
  // -1 marks a scrap that cannot be read, as distinct from 0 for one without elements.
  if (!h || !*h) return -1;
  Size size = GetHandleSize(h);
  if (size < 2) return -1;
  auto n = static_cast<int16_t>(GetBE16(reinterpret_cast<unsigned char*>(*h)));
  // The stored count must fit the handle's real size; GetStScrpElement relies on this to stay
  // inside the block.
  if (n < 0 || 2 + static_cast<int32_t>(n) * kScrpSTElementBytes > size) return -1;
  return n;
}

Boolean GetStScrpElement(StScrpHandle h, int16_t index, ScrpSTElement* element) {
  int16_t n = CountStScrpElements(h);
  // A scrap that cannot be read has n = -1, so this test refuses every index.
  if (!element || index < 0 || index >= n) return false;
  const auto* p = reinterpret_cast<unsigned char*>(*h) + 2 + index * kScrpSTElementBytes;
  element->scrpStartChar = static_cast<int32_t>(GetBE32(p));
  element->scrpHeight = static_cast<int16_t>(GetBE16(p + 4));
  element->scrpAscent = static_cast<int16_t>(GetBE16(p + 6));
  element->scrpFont = static_cast<int16_t>(GetBE16(p + 8));
  element->scrpFace = p[10];
  element->scrpSize = static_cast<int16_t>(GetBE16(p + 12));
  element->scrpColor = RGBColor{GetBE16(p + 14), GetBE16(p + 16), GetBE16(p + 18)};
  return true;
}

void TEGetStyle(int16_t offset, TextStyle* theStyle, int16_t* lineHeight, int16_t* fontAscent,
                TEHandle te) {
  if (!te) return;
  TERec& r = **te;
  int32_t pos = std::clamp<int32_t>(offset, 0, r.teLength);
  // At a wrapped line's start the metrics are those of the line that begins there, not the one
  // that ends. Each result pointer may be null.
  int line = LineOf(r, pos);
  if (theStyle) *theStyle = r.styles ? StyleAt(r, pos) : RecordStyle(r);
  if (lineHeight) *lineHeight = LineHeightOf(r, line);
  if (fontAscent) *fontAscent = LineAscentOf(r, line);
}

void TESetStyle(int16_t mode, const TextStyle* newStyle, Boolean fRedraw, TEHandle te) {
  if (!te || !newStyle || !(**te).styles) return;
  TERec& r = **te;
  // At a caret no run changes and nothing is drawn; the style waits for the next insertion.
  // Repeated calls build on each other, because CaretStyle answers the pending style first.
  if (r.selStart == r.selEnd) {
    TextStyle base = CaretStyle(r);
    // The bits are cleared only when the caret's style has all of them, the same rule ApplyStyle
    // uses for a range.
    bool off = (mode & doToggle) && (base.tsFace & newStyle->tsFace) == newStyle->tsFace;
    r.styles->nullStyle = Merge(base, mode, *newStyle, off);
    r.styles->haveNullStyle = true;
    return;
  }
  ApplyStyle(r, r.selStart, r.selEnd, mode, *newStyle);
  RelayoutAndDraw(r, fRedraw);
}

void TEReplaceStyle(int16_t mode, const TextStyle* oldStyle, const TextStyle* newStyle,
                    Boolean fRedraw, TEHandle te) {
  if (!te || !oldStyle || !newStyle || !(**te).styles) return;
  TERec& r = **te;
  TEStyleRec& s = *r.styles;
  // Splitting first lets a run that reaches past the selection change only inside it.
  SplitAt(s, r.selStart, r.teLength);
  SplitAt(s, r.selEnd, r.teLength);
  // Toggling and size adding are masked out, so matching runs take the new style's values as they
  // are.
  for (TERun& run : s.runs)
    if (run.start >= r.selStart && run.start < r.selEnd && Matches(run.style, mode, *oldStyle))
      run.style = Merge(run.style, mode & ~(doToggle | addSize), *newStyle, false);
  NormalizeRuns(r);
  RelayoutAndDraw(r, fRedraw);
}

Boolean TEContinuousStyle(int16_t* mode, TextStyle* aStyle, TEHandle te) {
  if (!te || !mode || !aStyle) return false;
  TERec& r = **te;
  if (!r.styles) {
    *aStyle = RecordStyle(r);
    return true;
  }
  if (r.selStart == r.selEnd) {
    *aStyle = CaretStyle(r);
    return true;
  }
  TextStyle firstStyle = StyleAt(r, r.selStart);
  // A part's flag is cleared when some run differs from the first; the value answered for font,
  // size or colour is then the first run's.
  int16_t same = *mode;
  Style commonFace = firstStyle.tsFace;
  ForEachStyleSpan(r, r.selStart, r.selEnd, [&](int32_t, int32_t, const TextStyle& st) {
    if (st.tsFont != firstStyle.tsFont) same &= ~doFont;
    if (st.tsSize != firstStyle.tsSize) same &= ~doSize;
    if (!(st.tsColor == firstStyle.tsColor)) same &= ~doColor;
    if (st.tsFace != firstStyle.tsFace) same &= ~doFace;
    // Bold italic next to bold clears doFace, yet the face answered is bold, the part they share.
    commonFace &= st.tsFace;
  });
  // The face answered holds the bits every run has.
  firstStyle.tsFace = commonFace;
  *aStyle = firstStyle;
  // True only when no flag asked for was cleared.
  bool all = same == *mode;
  *mode = same;
  return all;
}

int32_t TENumStyles(int32_t rangeStart, int32_t rangeEnd, TEHandle te) {
  if (!te || !(**te).styles) return 1;
  TERec& r = **te;
  int32_t a = std::clamp<int32_t>(std::min(rangeStart, rangeEnd), 0, r.teLength);
  int32_t b = std::clamp<int32_t>(std::max(rangeStart, rangeEnd), 0, r.teLength);
  // An empty range counts as one style.
  if (a == b) return 1;
  int32_t n = 0;
  // Counts stretches, not distinct styles: a range going from one style to another and back gives
  // 3.
  ForEachStyleSpan(r, a, b, [&](int32_t, int32_t, const TextStyle&) { ++n; });
  return n;
}

StScrpHandle TEGetStyleScrapHandle(TEHandle te) {
  if (!te || !(**te).styles) return nullptr;
  TERec& r = **te;
  return StScrpFromRuns(RunsOf(r, r.selStart, r.selEnd));
}

StScrpHandle GetStylScrap(TEHandle te) { return TEGetStyleScrapHandle(te); }

void TEUseStyleScrap(int32_t rangeStart, int32_t rangeEnd, StScrpHandle newStyles,
                     Boolean fRedraw, TEHandle te) {
  // Refuses an empty scrap as well as one that cannot be read, so neither changes the text's
  // styles.
  if (!te || !(**te).styles || CountStScrpElements(newStyles) <= 0) return;
  TERec& r = **te;
  int32_t a = std::clamp<int32_t>(std::min(rangeStart, rangeEnd), 0, r.teLength);
  int32_t b = std::clamp<int32_t>(std::max(rangeStart, rangeEnd), 0, r.teLength);
  if (a == b) return;
  // Bytes before the scrap's first element keep to the style at a.
  std::vector<TERun> pieces = RunsFromStScrp(newStyles, b - a, StyleAt(r, a));
  for (size_t i = 0; i < pieces.size(); ++i) {
    int32_t from = a + pieces[i].start;
    // Each piece reaches to the next one's start and the last to the range's end: starts 0 and 4
    // over [10, 20) give [10, 14) and [14, 20).
    int32_t to = i + 1 < pieces.size() ? a + pieces[i + 1].start : b;
    ApplyStyle(r, from, to, doAll, pieces[i].style);
  }
  RelayoutAndDraw(r, fRedraw);
}
