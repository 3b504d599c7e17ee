// The opcode loop of DrawPicture: picture state, coordinate mapping from
// the picture's frame to the destination, and one case per opcode. Every
// opcode not drawn is skipped by the size its range defines.
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/pictures/PictPixels.h"
#include "platform/graphics/pictures/PictShapes.h"
#include "platform/graphics/pictures/Picture.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/memory/Memory.h"

namespace {

// Plays a picture's opcodes into the current port and keeps the outcome for PictureError.
// DrawPicture checks its arguments, picks a memory or a streamed reader and hands it to a
// Renderer, whose Run saves the port, sets the starting state and reads the version before looping
// over opcodes. Step draws or applies an opcode and passes what it doesn't handle to SkipData, so
// the reader stands at the next opcode either way. Positions and shapes remembered between opcodes
// stay in picture coordinates and are mapped from frame_ to dst_ only when drawn. Failures are
// latched in the shared reader, which stops the loop.
OSErr g_pictureError = noErr;

// A stream of zeros is what a client's reading procedure leaves past the
// end of its file; that many no-ops in a row mean the data ran out.
constexpr int kMaxNopRun = 4096;

// The owned pointer type is Region*, so the unique_ptr holds a Region**, which is the handle
// itself; get() can go straight to the region calls.
struct RgnDeleter {
  void operator()(Region** rgn) const {
    if (rgn) DisposeRgn(rgn);
  }
};
using RgnOwner = std::unique_ptr<Region*, RgnDeleter>;

struct PolyDeleter {
  void operator()(Polygon** poly) const {
    if (poly) KillPoly(poly);
  }
};
using PolyOwner = std::unique_ptr<Polygon*, PolyDeleter>;

// Yields an empty owner when NewRgn fails, so callers test the result before using it.
RgnOwner MakeRgn() { return RgnOwner(NewRgn()); }

// What DrawPicture changes in the port, put back when it is done.
struct SavedPortState {
  // The constructor only copies, so a failed clip allocation can be reported by Run before
  // anything in the port has changed.
  explicit SavedPortState(GrafPtr p) : port(p), clip(MakeRgn()) {
    pnLoc = p->pnLoc;
    pnSize = p->pnSize;
    pnMode = p->pnMode;
    pnPat = p->pnPat;
    fillPat = p->fillPat;
    bkPat = p->bkPat;
    txFont = p->txFont;
    txFace = p->txFace;
    txMode = p->txMode;
    txSize = p->txSize;
    spExtra = p->spExtra;
    chExtra = p->chExtra;
    pnLocHFrac = p->pnLocHFrac;
    fgColor = p->fgColor;
    bkColor = p->bkColor;
    rgbFg = p->rgbFgColor;
    rgbBk = p->rgbBkColor;
    rgbOp = p->rgbOpColor;
    rgbHilite = p->rgbHiliteColor;
    // The clip needs a copy of its contents, not of its handle, because SetClipFromPicture
    // rewrites the port's region in place.
    if (clip && p->clipRgn) CopyRgn(p->clipRgn, clip.get());
  }
  // A cancel procedure may dispose of the port (a load's world) while the
  // drawing unwinds: such a port has nothing left to put back.
  ~SavedPortState() {
    if (!IsPortOpen(port)) return;
    port->pnLoc = pnLoc;
    port->pnSize = pnSize;
    port->pnMode = pnMode;
    port->pnPat = pnPat;
    port->fillPat = fillPat;
    port->bkPat = bkPat;
    port->txFont = txFont;
    port->txFace = txFace;
    port->txMode = txMode;
    port->txSize = txSize;
    port->spExtra = spExtra;
    port->chExtra = chExtra;
    port->pnLocHFrac = pnLocHFrac;
    port->fgColor = fgColor;
    port->bkColor = bkColor;
    port->rgbFgColor = rgbFg;
    port->rgbBkColor = rgbBk;
    port->rgbOpColor = rgbOp;
    port->rgbHiliteColor = rgbHilite;
    // The contents go back into the region the port already holds, so the port's clip handle
    // itself is not replaced.
    if (clip && port->clipRgn) CopyRgn(clip.get(), port->clipRgn);
  }
  SavedPortState(const SavedPortState&) = delete;
  SavedPortState& operator=(const SavedPortState&) = delete;

  GrafPtr port;
  RgnOwner clip;
  Point pnLoc, pnSize;
  int16_t pnMode;
  Pattern pnPat, fillPat, bkPat;
  int16_t txFont;
  Style txFace;
  int16_t txMode, txSize;
  Fixed spExtra;
  int16_t chExtra, pnLocHFrac;
  int32_t fgColor, bkColor;
  RGBColor rgbFg, rgbBk, rgbOp, rgbHilite;
};

// Modes come straight from picture data, so a value outside the known pattern, arithmetic and
// hilite modes becomes patCopy instead of reaching the port.
int16_t SanitizePenMode(int16_t mode) {
  if ((mode >= srcCopy && mode <= notPatBic) || (mode >= blend && mode <= adMin) ||
      mode == grayishTextOr || mode == hilite)
    return mode;
  return patCopy;
}

// The dither flag is removed before the range test; left in, it would push a valid mode such as
// srcCopy + ditherCopy out of range.
int16_t SanitizeCopyMode(int16_t mode) {
  mode = static_cast<int16_t>(mode & ~ditherCopy);
  if ((mode >= srcCopy && mode <= notSrcBic) || (mode >= blend && mode <= adMin) || mode == hilite)
    return mode;
  return srcCopy;
}

// The range is symmetric: -32768 is never returned, so negating a result cannot overflow 16 bits.
int16_t Clamp16(int64_t v) {
  return static_cast<int16_t>(v < -32767 ? -32767 : v > 32767 ? 32767 : v);
}

class Renderer {
 public:
  Renderer(GrafPtr port, PictReader& r, const Rect& frame, const Rect& dst)
      : port_(port), r_(r), frame_(frame), dst_(dst), userClip_(port->clipRgn) {}

  OSErr Run();

 private:
  bool ReadVersion();
  bool Step(uint16_t op);
  bool SkipData(uint16_t op);

  Point MapP(Point p) const {
    MapPt(&p, &frame_, &dst_);
    return p;
  }
  Rect MapR(Rect rc) const {
    MapRect(&rc, &frame_, &dst_);
    return rc;
  }
  // Scales a width and height by the ratio of destination to frame, each axis on its own. A
  // positive size never shrinks to nothing: 1 in a frame 100 wide drawn 200 wide gives 2, while
  // drawn 25 wide it gives 0 by division and is raised to 1. Zero stays zero, so an invisible pen
  // stays invisible.
  Point ScaleSize(Point s) const {
    const int32_t fw = frame_.right - frame_.left, fh = frame_.bottom - frame_.top;
    const int32_t dw = dst_.right - dst_.left, dh = dst_.bottom - dst_.top;
    auto scale = [](int32_t v, int32_t num, int32_t den) -> int16_t {
      if (den <= 0 || num == den) return static_cast<int16_t>(v);
      // The product is taken in 64 bits because two 16-bit-range factors, one of them a difference
      // of up to 65535, can exceed 32 bits.
      int64_t out = int64_t{v} * num / den;
      if (v > 0 && out < 1) out = 1;
      return Clamp16(out);
    };
    return Point{scale(s.v, dh, fh), scale(s.h, dw, fw)};
  }

  void SetClipFromPicture(RgnHandle pictRgn);
  void DrawLine(Point from, Point to);
  void DrawText(Point loc);
  void DrawRect(int verb, const Rect& rc);
  void DrawRRect(int verb, const Rect& rc);
  void DrawOval(int verb, const Rect& rc);
  void DrawArc(int verb, const Rect& rc, int16_t start, int16_t arc);
  void DrawPoly(int verb, PolyHandle poly);
  void DrawRgn(int verb, RgnHandle rgn);
  bool DoBits(uint16_t op);
  bool DoPixPat(uint16_t op);
  bool DoLongComment();
  bool DoFontName();
  void TextNumerDenom(Point* numer, Point* denom) const;

  GrafPtr port_;
  // Shared with the picture region, polygon and pixel readers, so a failure in any of them is seen
  // by the loop in Run.
  PictReader& r_;
  Rect frame_;
  Rect dst_;
  // The port's live clip region, not a copy; writing to it changes the clipping of whatever is
  // drawn next.
  RgnHandle userClip_;
  RgnOwner savedClip_;
  int version_ = 1;
  // Where the last line ended, in picture coordinates, for the line opcodes that give no starting
  // point.
  Point penLoc_{0, 0};
  Point textLoc_{0, 0};
  Point ovalSize_{0, 0};
  // The last rectangle in picture coordinates, shared by the rectangle, round rectangle, oval and
  // arc groups, so a "same" opcode of one group can reuse a rectangle another group read.
  Rect lastRect_{};
  RgnOwner lastRgn_;
  PolyOwner lastPoly_;
  Point txNumer_{1, 1}, txDenom_{1, 1};
  // Font numbers recorded in the picture, mapped to local ones by DoFontName and looked up when
  // opcode 0x03 selects a font.
  std::map<int16_t, int16_t> fontIds_;
  int nopRun_ = 0;
  bool ended_ = false;
};

// Accepts the bytes 11 01 for version 1 or 00 11 02 FF for version 2; anything else is a data
// error. Version 2's marker is itself a two-byte opcode and its operand, which is why it starts
// with a zero byte.
bool Renderer::ReadVersion() {
  const uint8_t b0 = r_.U8();
  if (b0 == 0x11) {
    if (r_.U8() == 0x01) {
      version_ = 1;
      r_.SetSizeWordExact(true);
      return !r_.Failed();
    }
  } else if (b0 == 0x00) {
    if (r_.U8() == 0x11 && r_.U16() == 0x02FF) {
      version_ = 2;
      return !r_.Failed();
    }
  }
  r_.Fail(pictureDataErr);
  return false;
}

OSErr Renderer::Run() {
  // Declared first so that it is destroyed last and the port is restored on every return below,
  // errors included.
  SavedPortState saved(port_);
  if (!saved.clip) return memFullErr;
  savedClip_ = MakeRgn();
  if (!savedClip_) return memFullErr;
  // This second copy stays unchanged during drawing and is the limit for each clip the picture
  // sets.
  CopyRgn(saved.clip.get(), savedClip_.get());
  // The state a picture starts from; the port's colours stay until the
  // picture sets its own. The pen scales with the picture, so a picture
  // drawn twice its size draws lines twice as thick.
  PenNormal();
  const Point pen = ScaleSize(Point{1, 1});
  PenSize(pen.h, pen.v);
  port_->fillPat = patterns::kBlack;
  port_->bkPat = patterns::kWhite;
  TextFont(systemFont);
  TextFace(normal);
  TextMode(srcOr);
  TextSize(0);
  SpaceExtra(0);
  port_->chExtra = 0;
  port_->pnLocHFrac = 0x8000;

  // A failed ReadVersion has always latched an error, so this never returns noErr.
  if (!ReadVersion()) return r_.Error();
  while (!ended_ && !r_.Failed()) {
    // Version 2 opcodes start on even positions, so data of odd length, such as a text string, is
    // followed by a pad byte that must go before the opcode is read.
    if (version_ == 2) r_.AlignWord();
    const uint16_t op = version_ == 2 ? r_.U16() : r_.U8();
    // A failed read yields zero, which would otherwise be counted as a no-op.
    if (r_.Failed()) break;
    if (op == 0x0000) {
      // The count is raised before the test, so 4096 no-ops in a row pass and the next one fails;
      // any other opcode starts the count again.
      if (++nopRun_ > kMaxNopRun) r_.Fail(pictureDataErr);
      continue;
    }
    nopRun_ = 0;
    if (!Step(op)) break;
  }
  // Step also returns false to stop, so the latched error and not its result decides what is
  // reported.
  return r_.Failed() ? r_.Error() : OSErr{noErr};
}

// Maps pictRgn in place, so the caller must pass a region it no longer needs. Intersecting with
// savedClip_ and not with the current clip lets a later clip opcode widen an earlier one, but
// never beyond the clip the port had when drawing began.
void Renderer::SetClipFromPicture(RgnHandle pictRgn) {
  MapRgn(pictRgn, &frame_, &dst_);
  if (!userClip_) return;
  SectRgn(pictRgn, savedClip_.get(), userClip_);
}

// The unmapped end point is remembered, so relative lines add their offsets in picture units and
// rounding from the mapping does not build up along a chain.
void Renderer::DrawLine(Point from, Point to) {
  penLoc_ = to;
  Point a = MapP(from), b = MapP(to);
  MoveTo(a.h, a.v);
  LineTo(b.h, b.v);
}

// Text is scaled by the text procedure from these ratios, not by changing the port's text size.
// With a frame 100 high drawn 200 high and a recorded ratio of 1 to 1, the vertical result is 200
// over 100.
void Renderer::TextNumerDenom(Point* numer, Point* denom) const {
  // The frame's scale times the recorded text ratio, kept within 16 bits.
  const int64_t fw = frame_.right - frame_.left, fh = frame_.bottom - frame_.top;
  const int64_t dw = dst_.right - dst_.left, dh = dst_.bottom - dst_.top;
  auto ratio = [](int64_t a, int64_t b, int16_t* num, int16_t* den) {
    // An empty or inverted destination gives a product of zero or less; that axis then falls back
    // to 1 to 1, so no denominator is zero.
    if (a <= 0 || b <= 0) {
      *num = *den = 1;
      return;
    }
    // Both terms are halved together to keep their ratio: 40000 over 20000 becomes 20000 over
    // 10000. Rounding up keeps the smaller term from reaching zero.
    while (a > 32767 || b > 32767) {
      a = (a + 1) / 2;
      b = (b + 1) / 2;
    }
    *num = static_cast<int16_t>(a < 1 ? 1 : a);
    *den = static_cast<int16_t>(b < 1 ? 1 : b);
  };
  ratio(dh * txNumer_.v, fh * txDenom_.v, &numer->v, &denom->v);
  ratio(dw * txNumer_.h, fw * txDenom_.h, &numer->h, &denom->h);
}

// The start of the string is kept, unmapped, as the base for the next relative text opcode; the
// width of the text drawn does not move it.
void Renderer::DrawText(Point loc) {
  textLoc_ = loc;
  const uint8_t count = r_.U8();
  // The count is a single byte, at most 255, so the string always fits.
  uint8_t text[256];
  if (!r_.Read(text, count)) return;
  Point at = MapP(loc);
  MoveTo(at.h, at.v);
  Point numer, denom;
  TextNumerDenom(&numer, &denom);
  // A client's text procedure takes the place of StdText and gets the same unscaled text with its
  // ratios.
  if (port_->grafProcs && port_->grafProcs->textProc)
    port_->grafProcs->textProc(count, text, numer, denom);
  else
    StdText(count, text, numer, denom);
}

// The unmapped rectangle is stored for the "same" opcodes, which map it again at their own turn
// and so follow a frame changed in between. A verb other than the four named ones fills with the
// port's fill pattern.
void Renderer::DrawRect(int verb, const Rect& rc) {
  lastRect_ = rc;
  Rect m = MapR(rc);
  switch (verb) {
    case kFrame: FrameRect(&m); break;
    case kPaint: PaintRect(&m); break;
    case kErase: EraseRect(&m); break;
    case kInvert: InvertRect(&m); break;
    default: FillRect(&m, &port_->fillPat); break;
  }
}

void Renderer::DrawRRect(int verb, const Rect& rc) {
  lastRect_ = rc;
  Rect m = MapR(rc);
  // The corner size is scaled here and not when opcode 0x0B reads it, so it uses the frame in
  // force at drawing time.
  Point ov = ScaleSize(ovalSize_);
  switch (verb) {
    case kFrame: FrameRoundRect(&m, ov.h, ov.v); break;
    case kPaint: PaintRoundRect(&m, ov.h, ov.v); break;
    case kErase: EraseRoundRect(&m, ov.h, ov.v); break;
    case kInvert: InvertRoundRect(&m, ov.h, ov.v); break;
    default: FillRoundRect(&m, ov.h, ov.v, &port_->fillPat); break;
  }
}

void Renderer::DrawOval(int verb, const Rect& rc) {
  lastRect_ = rc;
  Rect m = MapR(rc);
  switch (verb) {
    case kFrame: FrameOval(&m); break;
    case kPaint: PaintOval(&m); break;
    case kErase: EraseOval(&m); break;
    case kInvert: InvertOval(&m); break;
    default: FillOval(&m, &port_->fillPat); break;
  }
}

// Only the rectangle is mapped; the angles are passed on as recorded.
void Renderer::DrawArc(int verb, const Rect& rc, int16_t start, int16_t arc) {
  lastRect_ = rc;
  Rect m = MapR(rc);
  switch (verb) {
    case kFrame: FrameArc(&m, start, arc); break;
    case kPaint: PaintArc(&m, start, arc); break;
    case kErase: EraseArc(&m, start, arc); break;
    case kInvert: InvertArc(&m, start, arc); break;
    default: FillArc(&m, start, arc, &port_->fillPat); break;
  }
}

void Renderer::DrawPoly(int verb, PolyHandle poly) {
  // Draw a mapped copy; the picture's own stays for the "same" opcodes.
  Handle copy = reinterpret_cast<Handle>(poly);
  // HandToHand replaces copy with a new handle to duplicated data, so mapping the points below
  // leaves lastPoly_ in picture coordinates.
  if (HandToHand(&copy) != noErr) {
    r_.Fail(memFullErr);
    return;
  }
  PolyOwner mapped(reinterpret_cast<PolyHandle>(copy));
  const int32_t n = PolyPointCount(mapped.get());
  for (int32_t k = 0; k < n; ++k) (**mapped).polyPoints[k] = MapP((**mapped).polyPoints[k]);
  (**mapped).polyBBox = MapR((**mapped).polyBBox);
  switch (verb) {
    case kFrame: FramePoly(mapped.get()); break;
    case kPaint: PaintPoly(mapped.get()); break;
    case kErase: ErasePoly(mapped.get()); break;
    case kInvert: InvertPoly(mapped.get()); break;
    default: FillPoly(mapped.get(), &port_->fillPat); break;
  }
}

// MapRgn works in place, so a temporary copy is mapped and the region kept for the "same" opcodes
// is left as it was read.
void Renderer::DrawRgn(int verb, RgnHandle rgn) {
  RgnOwner mapped = MakeRgn();
  if (!mapped) {
    r_.Fail(memFullErr);
    return;
  }
  CopyRgn(rgn, mapped.get());
  MapRgn(mapped.get(), &frame_, &dst_);
  switch (verb) {
    case kFrame: FrameRgn(mapped.get()); break;
    case kPaint: PaintRgn(mapped.get()); break;
    case kErase: EraseRgn(mapped.get()); break;
    case kInvert: InvertRgn(mapped.get()); break;
    default: FillRgn(mapped.get(), &port_->fillPat); break;
  }
}

// The opcode itself tells the layout: an odd one carries a mask region, 0x98 and up are packed,
// and 0x9A and 0x9B hold direct pixels. So 0x99 is packed, masked and not direct. The parts must
// be read in stream order: header, colour table, rectangles, mode, mask, rows.
bool Renderer::DoBits(uint16_t op) {
  const bool direct = op == 0x9A || op == 0x9B;
  const bool withRgn = op & 1;
  const bool packed = op >= 0x98;
  PictImage image;
  if (!ReadPictImageHeader(r_, direct, image)) return false;
  if (!direct && image.format.pixMap && !ReadPictColorTable(r_, image)) return false;
  Rect srcRect = r_.ReadRect();
  Rect dstRect = r_.ReadRect();
  const int16_t mode = SanitizeCopyMode(r_.S16());
  RgnOwner mask;
  if (withRgn) {
    mask = MakeRgn();
    if (!mask) {
      r_.Fail(memFullErr);
      return false;
    }
    if (!ReadPictRegion(r_, mask.get())) return false;
    MapRgn(mask.get(), &frame_, &dst_);
  }
  if (!ReadPictImageRows(r_, packed, image)) return false;
  const BitMap* bits = image.Bits();
  // With no pixels to show there is nothing to draw, but the opcode's data has been consumed, so
  // the picture goes on.
  if (!bits->baseAddr) return true;
  // Only the destination is mapped; the source rectangle refers to the image's own coordinates.
  Rect to = MapR(dstRect);
  if (port_->grafProcs && port_->grafProcs->bitsProc)
    port_->grafProcs->bitsProc(bits, &srcRect, &to, mode, mask.get());
  else
    StdBits(bits, &srcRect, &to, mode, mask.get());
  return true;
}

// Reads a colour pattern but uses only its 8-byte one-bit form. The rest still has to be parsed,
// since its length is known only from its contents and the next opcode follows it.
bool Renderer::DoPixPat(uint16_t op) {
  const uint16_t patType = r_.U16();
  Pattern pat;
  r_.Read(pat.pat, sizeof pat.pat);
  if (r_.Failed()) return false;
  if (patType == 1) {
    PictImage image;
    if (!ReadPictImageHeader(r_, false, image) || !image.format.pixMap) {
      r_.Fail(pictureDataErr);
      return false;
    }
    if (!ReadPictColorTable(r_, image) || !ReadPictImageRows(r_, true, image)) return false;
  } else if (patType == 2) {
    r_.Skip(6);  // the RGB colour a dither pattern stands for
  } else {
    r_.Fail(pictureDataErr);
    return false;
  }
  if (r_.Failed()) return false;
  // The one-bit form stands in for the colour pattern.
  if (op == 0x12) BackPat(&pat);
  else if (op == 0x13) PenPat(&pat);
  else port_->fillPat = pat;
  return true;
}

// Passes a comment's data to the client's procedure, or skips it when there is none. A size above
// 0x7FFF is skipped too, as the procedure takes a signed 16-bit size.
bool Renderer::DoLongComment() {
  const int16_t kind = r_.S16();
  const uint16_t size = r_.U16();
  if (r_.Failed()) return false;
  QDProcs* procs = port_->grafProcs;
  if (!procs || !procs->commentProc || size > 0x7FFF) return r_.Skip(size);
  // Checked before allocating, so a size larger than the data left is refused early. For a
  // streamed picture of unknown length Remaining is the maximum and the read itself has to find
  // the end.
  if (size > r_.Remaining()) {
    r_.Fail(pictureDataErr);
    return false;
  }
  Handle data = NewHandle(static_cast<Size>(size));
  if (!data) {
    r_.Fail(memFullErr);
    return false;
  }
  // Read gets a raw pointer into the block and may run a client's procedure, so the block must not
  // move meanwhile.
  HLock(data);
  bool ok = r_.Read(*data, size);
  HUnlock(data);
  if (ok) procs->commentProc(kind, static_cast<int16_t>(size), data);
  // The handle lasts only for the call; a comment procedure that needs the data later must copy
  // it.
  DisposeHandle(data);
  return ok;
}

bool Renderer::DoFontName() {
  const uint16_t length = r_.U16();
  const int16_t oldId = r_.S16();
  const uint8_t nameLength = r_.U8();
  if (r_.Failed()) return false;
  // The length covers the 2-byte font number, the name's length byte and the name, hence 3 more
  // than the name. A 6-letter name needs at least 9; with a length of 10 the extra byte is skipped
  // below.
  if (length < 3u + nameLength) {
    r_.Fail(pictureDataErr);
    return false;
  }
  Str255 name;
  name[0] = nameLength;
  if (!r_.Read(name + 1, nameLength) || !r_.Skip(length - 3u - nameLength)) return false;
  int16_t local = 0;
  GetFNum(name, &local);
  // An unknown name keeps the recorded number, as a missing font did.
  fontIds_[oldId] = local != 0 || oldId == 0 ? local : oldId;
  return true;
}

// The tests run from the highest range down, so each one relies on those above it having returned.
// Opcodes from 0x0100 up occur only in version 2, as version 1 opcodes are one byte.
bool Renderer::SkipData(uint16_t op) {
  if (op >= 0x8100) return r_.Skip(r_.U32());
  if (op >= 0x8000) return true;
  // The high byte counts words of data: 0x0200 is followed by 4 bytes and 0x7FFF by 254.
  if (op >= 0x0100) return r_.Skip(static_cast<uint64_t>(op >> 8) * 2);
  if (op >= 0xD0) return r_.Skip(r_.U32());
  if (op >= 0xB0) return true;
  if (op >= 0xA2) return r_.Skip(r_.U16());
  switch (op) {
    case 0x17:
    case 0x18:
    case 0x19:
    case 0x1C:
    case 0x1E: return true;
    case 0x24:
    case 0x25:
    case 0x26:
    case 0x27:
    case 0x2D:
    case 0x2E:
    case 0x2F: return r_.Skip(r_.U16());
    default: break;
  }
  if (op >= 0x92 && op <= 0x97) return r_.Skip(r_.U16());
  if (op >= 0x9C && op <= 0x9F) return r_.Skip(r_.U16());
  // The reserved rows of the shape groups follow their group's sizes.
  const int row = op & 0x0F;
  if (op >= 0x30 && op < 0x70) {
    const int group = (op >> 4) & 0x0F;  // 3 rect, 4 rrect, 5 oval, 6 arc
    // Rows below 8 carry a rectangle of 8 bytes, and arcs add two 2-byte angles. The upper rows
    // reuse the last rectangle, so only the arcs' 4 bytes remain: 0x35 skips 8 and 0x6D skips 4.
    if (row < 8) return r_.Skip(group == 6 ? 12 : 8);
    return r_.Skip(group == 6 ? 4 : 0);
  }
  if (op >= 0x70 && op < 0x90) return row < 8 ? SkipPictSized(r_) : true;
  r_.Fail(pictureDataErr);
  return false;
}

// Each case must consume exactly its opcode's data, or the loop would take leftover operands for
// opcodes. The result is false once reading has failed.
bool Renderer::Step(uint16_t op) {
  switch (op) {
    case 0x01: {
      RgnOwner rgn = MakeRgn();
      if (!rgn) {
        r_.Fail(memFullErr);
        return false;
      }
      if (!ReadPictRegion(r_, rgn.get())) return false;
      SetClipFromPicture(rgn.get());
      return true;
    }
    case 0x02: {
      Pattern p;
      if (r_.Read(p.pat, 8)) BackPat(&p);
      return !r_.Failed();
    }
    // The mapping applies only to fonts already named by opcode 0x2C; a number not in the map is
    // used as it is.
    case 0x03: {
      const int16_t id = r_.S16();
      auto it = fontIds_.find(id);
      TextFont(it == fontIds_.end() ? id : it->second);
      return !r_.Failed();
    }
    // A failed read still sets the face, to zero, before the loop stops; the saved state replaces
    // it when Run returns.
    case 0x04: TextFace(r_.U8()); return !r_.Failed();
    case 0x05: TextMode(SanitizePenMode(r_.S16())); return !r_.Failed();
    case 0x06: SpaceExtra(r_.S32()); return !r_.Failed();
    case 0x07: {
      Point s = ScaleSize(r_.ReadPoint());
      PenSize(s.h, s.v);
      return !r_.Failed();
    }
    case 0x08: PenMode(SanitizePenMode(r_.S16())); return !r_.Failed();
    case 0x09:
    case 0x0A: {
      Pattern p;
      if (!r_.Read(p.pat, 8)) return false;
      if (op == 0x09) PenPat(&p);
      else port_->fillPat = p;
      return true;
    }
    case 0x0B: ovalSize_ = r_.ReadPoint(); return !r_.Failed();
    case 0x0C: {
      // Declarators are evaluated left to right, so the horizontal offset is read first, the
      // reverse of a point's order.
      const int16_t dh = r_.S16(), dv = r_.S16();
      // Moving the frame moves the origin for everything mapped later: after an offset of 10, a
      // frame from 0 to 100 runs from 10 to 110 and x = 10 lands on the destination's left edge.
      OffsetRect(&frame_, dh, dv);
      return !r_.Failed();
    }
    case 0x0D: TextSize(r_.S16()); return !r_.Failed();
    case 0x0E: ForeColor(r_.S32()); return !r_.Failed();
    case 0x0F: BackColor(r_.S32()); return !r_.Failed();
    case 0x10: {
      Point n = r_.ReadPoint(), d = r_.ReadPoint();
      if (r_.Failed()) return false;
      // A ratio with a zero or negative term is ignored without an error and the previous one
      // stays in force.
      if (n.h > 0 && n.v > 0 && d.h > 0 && d.v > 0) {
        txNumer_ = n;
        txDenom_ = d;
      }
      return true;
    }
    // A version opcode met inside the picture is only stepped over; the version found by
    // ReadVersion stays.
    case 0x11:
      if (version_ == 2) r_.U16();
      else r_.U8();
      return !r_.Failed();
    case 0x12:
    case 0x13:
    case 0x14: return DoPixPat(op);
    case 0x15: port_->pnLocHFrac = static_cast<int16_t>(r_.U16()); return !r_.Failed();
    case 0x16: port_->chExtra = r_.S16(); return !r_.Failed();
    case 0x1A:
    case 0x1B:
    case 0x1D:
    case 0x1F: {
      RGBColor c;
      c.red = r_.U16();
      c.green = r_.U16();
      c.blue = r_.U16();
      // Checked before any colour is set, so a half-read colour never reaches the port.
      if (r_.Failed()) return false;
      if (op == 0x1A) RGBForeColor(&c);
      else if (op == 0x1B) RGBBackColor(&c);
      else if (op == 0x1D) HiliteColor(&c);
      else OpColor(&c);
      return true;
    }
    case 0x1E: {
      RGBColor c;
      LMGetHiliteRGB(&c);
      HiliteColor(&c);
      return true;
    }
    case 0x20: {
      Point from = r_.ReadPoint(), to = r_.ReadPoint();
      if (!r_.Failed()) DrawLine(from, to);
      return !r_.Failed();
    }
    case 0x21: {
      Point to = r_.ReadPoint();
      if (!r_.Failed()) DrawLine(penLoc_, to);
      return !r_.Failed();
    }
    case 0x22: {
      Point from = r_.ReadPoint();
      // The offsets are signed bytes, so the line can go up to 128 back or 127 forward on each
      // axis. Clamping stops a sum such as 32760 + 100 from wrapping to a negative coordinate.
      const int8_t dh = r_.S8(), dv = r_.S8();
      if (!r_.Failed())
        DrawLine(from, Point{Clamp16(int32_t{from.v} + dv), Clamp16(int32_t{from.h} + dh)});
      return !r_.Failed();
    }
    case 0x23: {
      const int8_t dh = r_.S8(), dv = r_.S8();
      if (!r_.Failed())
        DrawLine(penLoc_, Point{Clamp16(int32_t{penLoc_.v} + dv), Clamp16(int32_t{penLoc_.h} + dh)});
      return !r_.Failed();
    }
    case 0x28: {
      Point loc = r_.ReadPoint();
      if (!r_.Failed()) DrawText(loc);
      return !r_.Failed();
    }
    case 0x29:
    case 0x2A: {
      // Unlike the short line offsets these are unsigned, so text moves only right or down, by 0
      // to 255.
      const uint8_t d = r_.U8();
      Point loc = textLoc_;
      if (op == 0x29) loc.h = Clamp16(int32_t{loc.h} + d);
      else loc.v = Clamp16(int32_t{loc.v} + d);
      if (!r_.Failed()) DrawText(loc);
      return !r_.Failed();
    }
    case 0x2B: {
      const uint8_t dh = r_.U8(), dv = r_.U8();
      Point loc{Clamp16(int32_t{textLoc_.v} + dv), Clamp16(int32_t{textLoc_.h} + dh)};
      if (!r_.Failed()) DrawText(loc);
      return !r_.Failed();
    }
    case 0x2C: return DoFontName();
    case 0x90:
    case 0x91:
    case 0x98:
    case 0x99:
    case 0x9A:
    case 0x9B: return DoBits(op);
    case 0xA0: {
      const int16_t kind = r_.S16();
      if (r_.Failed()) return false;
      if (port_->grafProcs && port_->grafProcs->commentProc)
        port_->grafProcs->commentProc(kind, 0, nullptr);
      return true;
    }
    case 0xA1: return DoLongComment();
    // Ends the loop without an error; bytes after this opcode are not read.
    case 0xFF: ended_ = true; return true;
    case 0x0C00: {
      const int16_t headerVersion = r_.S16();
      if (headerVersion == -2) {
        r_.S16();  // reserved
        r_.S32();  // horizontal resolution
        r_.S32();  // vertical resolution
        // The coordinates of an extended picture are at its own resolution;
        // this rectangle is its frame there.
        Rect src = r_.ReadRect();
        r_.S32();
        if (!r_.Failed() && src.right > src.left && src.bottom > src.top) frame_ = src;
        return !r_.Failed();
      }
      // The header holds 24 bytes and 2 are taken, so 22 remain. The extended branch reads the
      // same number: 2 + 4 + 4 + 8 + 4.
      return r_.Skip(22);
    }
    default: break;
  }
  // In the shape groups the high digit selects the shape, bit 3 reuses the last one and the low
  // three bits are the verb. 0x3A is verb 2 on the last rectangle. Verbs 5 to 7 are reserved and
  // go to SkipData.
  if (op >= 0x30 && op < 0x90 && (op & 0x0F) <= 0x0C && (op & 0x07) <= 4) {
    const int verb = op & 0x07;
    const bool same = (op & 0x08) != 0;
    switch (op >> 4) {
      case 3:
      case 4:
      case 5: {
        Rect rc = same ? lastRect_ : r_.ReadRect();
        if (r_.Failed()) return false;
        if ((op >> 4) == 3) DrawRect(verb, rc);
        else if ((op >> 4) == 4) DrawRRect(verb, rc);
        else DrawOval(verb, rc);
        return true;
      }
      case 6: {
        Rect rc = same ? lastRect_ : r_.ReadRect();
        // The angles follow in the "same" form too; only the rectangle is left out.
        const int16_t start = r_.S16(), arc = r_.S16();
        if (r_.Failed()) return false;
        DrawArc(verb, rc, start, arc);
        return true;
      }
      case 7: {
        if (!same) {
          PolyHandle poly = ReadPictPolygon(r_);
          if (!poly) return false;
          lastPoly_.reset(poly);
        }
        // A "same" opcode before any polygon draws nothing and is not an error.
        if (lastPoly_) DrawPoly(verb, lastPoly_.get());
        return !r_.Failed();
      }
      case 8: {
        if (!same) {
          RgnOwner rgn = MakeRgn();
          if (!rgn) {
            r_.Fail(memFullErr);
            return false;
          }
          if (!ReadPictRegion(r_, rgn.get())) return false;
          // The new region replaces the old one only after it has been read completely.
          lastRgn_ = std::move(rgn);
        }
        if (lastRgn_) DrawRgn(verb, lastRgn_.get());
        return !r_.Failed();
      }
      default: break;
    }
  }
  return SkipData(op);
}

}  // namespace

// Each path records its result, so a success clears the error of an earlier picture.
void DrawPicture(PicHandle myPicture, const Rect* dstRect) {
  GrafPtr port = qd.thePort;
  if (!myPicture || !*myPicture) {
    g_pictureError = nilHandleErr;
    return;
  }
  if (!port || !dstRect) {
    g_pictureError = paramErr;
    return;
  }
  Handle h = reinterpret_cast<Handle>(myPicture);
  const Size size = GetHandleSize(h);
  Rect frame;
  // A frame without area gives no mapping to draw through.
  if (size < static_cast<Size>(kPictHeaderSize) || !QDGetPictureBounds(myPicture, &frame) ||
      frame.right <= frame.left || frame.bottom <= frame.top) {
    g_pictureError = pictureDataErr;
    return;
  }
  // The handle's state is put back afterwards, since the caller may have locked it already.
  const SignedByte state = HGetState(h);
  // The memory reader keeps a raw pointer into the picture while drawing calls run that can move
  // memory.
  HLock(h);
  QDProcs* procs = port->grafProcs;
  const bool streamed = procs && procs->getPicProc && procs->getPicProc != StdGetPic;
  OSErr err;
  if (streamed) {
    const auto* head = reinterpret_cast<const uint8_t*>(*h);
    // The 10 header bytes come from the handle and not through the procedure, so the reader starts
    // at that position. The size word is the header's first two bytes, high byte first.
    PictReader reader(procs->getPicProc, kPictHeaderSize, static_cast<uint16_t>((head[0] << 8) | head[1]));
    err = Renderer(port, reader, frame, *dstRect).Run();
  } else {
    PictReader reader(reinterpret_cast<const uint8_t*>(*h), static_cast<size_t>(size));
    reader.Skip(kPictHeaderSize);
    err = Renderer(port, reader, frame, *dstRect).Run();
  }
  HSetState(h, state);
  g_pictureError = err;
}

// Reading the error does not clear it; it stays until the next DrawPicture.
OSErr PictureError() { return g_pictureError; }
