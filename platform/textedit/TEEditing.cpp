// Changing a record's text: the one replace step every edit goes through,
// key input, insert, delete, cut, copy and paste, and the private scrap
// with its way to and from the clipboard.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/clipboard/Scrap.h"
#include "platform/memory/Memory.h"
#include "platform/textedit/TEInternal.h"

using namespace te_detail;

namespace {

// The private scrap: its bytes, and their styles when they came from a
// styled record or the clipboard had some.
struct TEScrap {
  Handle text = nullptr;
  // The number of valid bytes in `text`; the block can be larger, as TESetScrapLength changes only
  // this count.
  int32_t length = 0;
  StScrpHandle styles = nullptr;
};

TEScrap& Scrap() {
  static TEScrap s;
  // A failed allocation is tried again on the next call, so callers have to test `text` for null
  // each time.
  if (!s.text) s.text = NewHandle(0);
  return s;
}

void DropScrapStyles() {
  TEScrap& s = Scrap();
  if (s.styles) DisposeHandle(s.styles);
  s.styles = nullptr;
}

// Copies a flavor of the clipboard; false when absent or memory is short.
bool ReadFlavor(ResType type, std::string* out) {
  // The first call only asks for the size, with a negative result meaning there is nothing to
  // read; the second fetches the bytes.
  int32_t len = GetScrap(nullptr, type, nullptr);
  if (len < 0) return false;
  Handle h = NewHandle(len);
  if (!h) return false;
  int32_t got = GetScrap(h, type, nullptr);
  if (got >= 0) out->assign(*h, static_cast<size_t>(got));
  DisposeHandle(h);
  return got >= 0;
}

enum : int16_t { kBackspace = 8, kLeft = 28, kRight = 29, kUp = 30, kDown = 31, kForwardDelete = 127 };

// The offset one line above or below the caret, keeping its h.
int32_t VerticalMove(TERec& te, int key) {
  PortScope scope(te);
  int line = LineOf(te, te.selStart, te.clikStuff != 0);
  int target = key == kUp ? line - 1 : line + 1;
  // Up from the first line goes to the start of the text, and down from the last line to its end.
  if (target < 0) return 0;
  if (target >= te.nLines) return te.teLength;
  Point pt;
  pt.h = static_cast<int16_t>(CaretH(te, te.selStart, line));
  pt.v = static_cast<int16_t>(LineTop(te, target));
  bool afterEnd = false;
  int16_t pos = OffsetOfPoint(te, pt, &afterEnd);
  te.clikStuff = afterEnd;
  return pos;
}

void Insert(TERec& te, const char* text, int32_t len, const std::vector<TERun>& pieces) {
  ReplaceText(te, te.selStart, te.selStart, text, len, pieces, SelectionAfter::kShifted);
}

void PasteWith(TEHandle te, const std::string& text, StScrpHandle styles) {
  TERec& r = **te;
  // Left empty for an unstyled record or a scrap without styles. ReplaceText then gives a styled
  // record's new text the insertion style.
  std::vector<TERun> pieces;
  if (r.styles && CountStScrpElements(styles) > 0)
    pieces = RunsFromStScrp(styles, static_cast<int32_t>(text.size()),
                            InsertionStyle(r, r.selStart, r.selEnd));
  ReplaceText(r, r.selStart, r.selEnd, text.data(), static_cast<int32_t>(text.size()), pieces,
              SelectionAfter::kCaretAfter);
  TESelView(te);
}

}  // namespace

TextStyle te_detail::InsertionStyle(const TERec& te, int32_t a, int32_t b) {
  if (!te.styles) return TextStyle{te.txFont, te.txFace, te.txSize, {}};
  // A pending style set for the next typing comes first. Otherwise a range takes the style of its
  // first byte and a caret that of the byte before it: at offset 5 that is byte 4, at offset 0
  // byte 0.
  if (te.styles->haveNullStyle) return te.styles->nullStyle;
  if (a < b || a == 0) return StyleAt(te, a);
  return StyleAt(te, a - 1);
}

int32_t te_detail::ReplaceText(TERec& te, int32_t a, int32_t b, const char* text, int32_t len,
                               const std::vector<TERun>& pieces, SelectionAfter after) {
  a = std::clamp<int32_t>(a, 0, te.teLength);
  b = std::clamp<int32_t>(b, a, te.teLength);
  // Room is counted after the removal, so replacing 10 of 100 bytes leaves the limit minus 90.
  // Text beyond that is cut off.
  int32_t room = kTEMaxLength - (te.teLength - (b - a));
  len = std::clamp<int32_t>(len, 0, room);
  if (!text) len = 0;
  if (len == 0 && a == b) return 0;
  // The bytes may lie in this record's text or in a scrap that the resize
  // below moves.
  std::string bytes(text ? text : "", static_cast<size_t>(len));
  int32_t newLength = te.teLength - (b - a) + len;
  // The block only grows here, so teLength and not the handle size tells how long the text is.
  // This comes before any change to the record, so a return of -1 leaves the text, styles and
  // selection as they were.
  if (GetHandleSize(te.hText) < newLength) {
    SetHandleSize(te.hText, newLength);
    if (MemError() != noErr) return -1;
  }
  std::vector<TERun> styles = pieces;
  // The style is looked up now, while the old runs and the pending style still exist; both are
  // changed further down.
  if (te.styles && styles.empty() && len > 0) styles.push_back(TERun{0, InsertionStyle(te, a, b)});

  int redrawLine = std::max(0, LineOf(te, a) - 1);
  int32_t oldStart = te.selStart, oldEnd = te.selEnd;
  // The highlight is removed while text, layout and selection still match what is on screen.
  HideSelection(te);
  // Dereferenced only after the resize, which may have moved the block.
  char* p = *te.hText;
  // The tail moves first, to open or close the gap: replacing 2 to 4 of "abcdef" with one byte
  // moves "ef" from 4 to 3, and the new length is 5.
  std::memmove(p + a + len, p + b, static_cast<size_t>(te.teLength - b));
  if (len) std::memcpy(p + a, bytes.data(), bytes.size());
  te.teLength = static_cast<int16_t>(newLength);
  if (te.styles) {
    ReplaceRuns(te, a, b, len, styles);
    te.styles->haveNullStyle = false;
  }
  if (after == SelectionAfter::kShifted) {
    // Both ends move by the inserted length alone, which fits only an insertion at or before
    // selStart that removes nothing.
    te.selStart = static_cast<int16_t>(oldStart + len);
    te.selEnd = static_cast<int16_t>(oldEnd + len);
  } else {
    te.selStart = te.selEnd = static_cast<int16_t>(a + len);
  }
  te.clikStuff = 0;
  // The new line starts are needed by both the redraw and the highlight, and the highlight comes
  // last because the redraw erases what lies under it.
  Layout(te);
  RedrawFromLine(te, redrawLine);
  ShowSelection(te);
  return len;
}

void TEKey(int16_t key, TEHandle te) {
  if (!te) return;
  TERec& r = **te;
  const int c = key & 0xFF;
  const bool range = r.selStart != r.selEnd;
  switch (c) {
    case kBackspace:
    case kForwardDelete: {
      int32_t a = r.selStart, b = r.selEnd;
      // Without a range the key takes in one neighbouring byte. At the start or end of the text
      // there is none, so a equals b and nothing is replaced.
      if (!range) {
        if (c == kBackspace && a > 0) --a;
        if (c == kForwardDelete && b < r.teLength) ++b;
      }
      if (a < b) ReplaceText(r, a, b, nullptr, 0, {}, SelectionAfter::kCaretAfter);
      break;
    }
    case kLeft:
      r.clikStuff = 0;
      SetSelection(r, range ? r.selStart : r.selStart - 1, range ? r.selStart : r.selStart - 1);
      break;
    case kRight:
      r.clikStuff = 0;
      SetSelection(r, range ? r.selEnd : r.selEnd + 1, range ? r.selEnd : r.selEnd + 1);
      break;
    case kUp:
    case kDown: {
      // clikStuff is not cleared here as for left and right, because VerticalMove has just set it
      // for the line the caret lands on.
      int32_t pos = VerticalMove(r, c);
      SetSelection(r, pos, pos);
      break;
    }
    default: {
      char ch = static_cast<char>(c);
      ReplaceText(r, r.selStart, r.selEnd, &ch, 1, {}, SelectionAfter::kCaretAfter);
      break;
    }
  }
  if (AutoScrolls(r)) ScrollToShow(r, r.selStart, r.clikStuff != 0);
}

void TEInsert(const void* text, int32_t length, TEHandle te) {
  if (!te || length <= 0) return;
  Insert(**te, static_cast<const char*>(text), length, {});
}

void TEStyleInsert(const void* text, int32_t length, StScrpHandle hST, TEHandle te) {
  if (!te || length <= 0) return;
  TERec& r = **te;
  std::vector<TERun> pieces;
  if (r.styles && CountStScrpElements(hST) > 0)
    pieces = RunsFromStScrp(hST, length, InsertionStyle(r, r.selStart, r.selStart));
  Insert(r, static_cast<const char*>(text), length, pieces);
}

void TEDelete(TEHandle te) {
  if (!te || (**te).selStart == (**te).selEnd) return;
  ReplaceText(**te, (**te).selStart, (**te).selEnd, nullptr, 0, {}, SelectionAfter::kCaretAfter);
}

void TECopy(TEHandle te) {
  if (!te) return;
  TERec& r = **te;
  TEScrap& s = Scrap();
  if (!s.text) return;
  // An empty selection is copied as well: it leaves the scrap empty, and for a styled record the
  // clipboard text too.
  int32_t len = r.selEnd - r.selStart;
  SetHandleSize(s.text, len);
  if (MemError() != noErr) return;
  if (len) std::memcpy(*s.text, *r.hText + r.selStart, static_cast<size_t>(len));
  s.length = len;
  DropScrapStyles();
  // An unstyled record's copy stays in the private scrap until TEToScrap is called.
  if (!r.styles) return;
  {
    PortScope scope(r);
    s.styles = StScrpFromRuns(RunsOf(r, r.selStart, r.selEnd));
  }
  // A styled record's copy goes to the clipboard too, with its styles.
  TEToScrap();
}

void TECut(TEHandle te) {
  if (!te) return;
  TECopy(te);
  TEDelete(te);
}

void TEPaste(TEHandle te) {
  if (!te) return;
  TEScrap& s = Scrap();
  if (!s.text) return;
  std::string text(*s.text, static_cast<size_t>(s.length));
  PasteWith(te, text, s.styles);
}

void TEStylePaste(TEHandle te) {
  if (!te) return;
  std::string text, styl;
  // This paste reads the clipboard directly and leaves the private scrap alone; without text
  // there, the selection is kept.
  if (!ReadFlavor('TEXT', &text)) return;
  StScrpHandle styles = nullptr;
  if ((**te).styles && ReadFlavor('styl', &styl)) {
    PtrToHand(styl.data(), &styles, static_cast<Size>(styl.size()));
  }
  PasteWith(te, text, styles);
  if (styles) DisposeHandle(styles);
}

OSErr TEFromScrap() {
  TEScrap& s = Scrap();
  if (!s.text) return memFullErr;
  int32_t len = GetScrap(s.text, 'TEXT', nullptr);
  // A negative result is passed on as the error, before the scrap's length and styles are changed.
  if (len < 0) return static_cast<OSErr>(len);
  s.length = len;
  DropScrapStyles();
  std::string styl;
  if (ReadFlavor('styl', &styl)) PtrToHand(styl.data(), &s.styles, static_cast<Size>(styl.size()));
  return noErr;
}

OSErr TEToScrap() {
  TEScrap& s = Scrap();
  if (!s.text) return memFullErr;
  // A fresh clipboard, so no flavor of an older copy is left beside this
  // text.
  ZeroScrap();
  OSErr err = PutScrap(s.length, 'TEXT', *s.text);
  // Styles follow only when the text was stored, so they are not put there without it.
  if (err == noErr && s.styles)
    err = PutScrap(GetHandleSize(s.styles), 'styl', *s.styles);
  return err;
}

Handle TEScrapHandle() { return Scrap().text; }

int32_t TEGetScrapLength() { return Scrap().length; }

void TESetScrapLength(int32_t length) {
  TEScrap& s = Scrap();
  // The handle's size is the upper limit, so a later paste cannot read past the block.
  length = std::clamp<int32_t>(length, 0, s.text ? GetHandleSize(s.text) : 0);
  // The styles belong to the old length and are dropped when it changes; setting the same length
  // again keeps them.
  if (length != s.length) DropScrapStyles();
  s.length = length;
}
