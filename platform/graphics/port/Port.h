// Graphics ports: the drawing environment (bits, port rectangle, clip and
// visible regions, pen, text settings, colours, replaceable procedures) and
// the current-port state.
//
// One record serves black-and-white and colour ports; a colour port has
// portVersion 0xC000, portPixMap set, and portBits holding the pixel map
// handle in baseAddr with rowBytes 0xC000, so a `&port->portBits` passed to
// CopyBits names the port's pixel map as it did on the original machine.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/shapes/Pattern.h"
#include "platform/graphics/pixels/PixMap.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/port/TextTypes.h"

struct Polygon;
using PolyHandle = Polygon**;

using GrafVerb = int16_t;
enum : GrafVerb { kFrame = 0, kPaint = 1, kErase = 2, kInvert = 3, kFill = 4 };
// The original names of the verbs.
enum : GrafVerb { frame = 0, paint = 1, erase = 2, invert = 3, fill = 4 };

// Replaceable drawing procedures. A null member means the standard one.
struct QDProcs {
  void (*textProc)(int16_t byteCount, const void* textBuf, Point numer, Point denom);
  void (*lineProc)(Point newPt);
  void (*rectProc)(GrafVerb verb, const Rect* r);
  void (*rRectProc)(GrafVerb verb, const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
  void (*ovalProc)(GrafVerb verb, const Rect* r);
  void (*arcProc)(GrafVerb verb, const Rect* r, int16_t startAngle, int16_t arcAngle);
  void (*polyProc)(GrafVerb verb, PolyHandle poly);
  void (*rgnProc)(GrafVerb verb, RgnHandle rgn);
  void (*bitsProc)(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
                   RgnHandle maskRgn);
  void (*commentProc)(int16_t kind, int16_t dataSize, Handle dataHandle);
  int16_t (*txMeasProc)(int16_t byteCount, const void* textAddr, Point* numer, Point* denom,
                        FontInfo* info);
  void (*getPicProc)(void* dataPtr, int16_t byteCount);
  void (*putPicProc)(const void* dataPtr, int16_t byteCount);
};
using QDProcsPtr = QDProcs*;
using CQDProcs = QDProcs;
using CQDProcsPtr = QDProcs*;

struct GrafPort {
  int16_t device;
  BitMap portBits;
  PixMapHandle portPixMap;  // colour ports only
  int16_t portVersion;      // 0xC000 for colour ports, 0 otherwise
  Handle grafVars;
  int16_t chExtra;
  int16_t pnLocHFrac;
  Rect portRect;
  RgnHandle visRgn;
  RgnHandle clipRgn;
  Pattern bkPat;
  Pattern fillPat;
  Point pnLoc;
  Point pnSize;
  int16_t pnMode;
  Pattern pnPat;
  int16_t pnVis;  // 0 visible, negative hidden
  int16_t txFont;
  Style txFace;
  int16_t txMode;
  int16_t txSize;
  Fixed spExtra;
  int32_t fgColor;  // old-style colour (black-and-white ports) or index
  int32_t bkColor;
  int16_t colrBit;
  int16_t patStretch;
  RGBColor rgbFgColor;  // the port's colours; kept for every port
  RGBColor rgbBkColor;
  RGBColor rgbOpColor;  // weight of blend, pin of addPin and subPin
  RGBColor rgbHiliteColor;
  Handle picSave;
  Handle rgnSave;   // non-null while a region is being recorded
  Handle polySave;  // non-null while a polygon is being recorded
  QDProcsPtr grafProcs;
};
using GrafPtr = GrafPort*;
using CGrafPort = GrafPort;
using CGrafPtr = GrafPort*;
using GWorldPtr = CGrafPtr;
using WindowPtr = GrafPtr;

constexpr int16_t kColorPortVersion = static_cast<int16_t>(0xC000);
inline bool IsColorPort(const GrafPort* port) {
  return port && (port->portVersion & kColorPortVersion) == kColorPortVersion;
}
// Whether the port draws into its pixel map (a colour port whose bits were
// not replaced by a plain bit map).
inline bool DrawsIntoPixMap(const GrafPort* port) {
  return IsColorPort(port) && port->portPixMap &&
         (port->portBits.rowBytes & kColorPortVersion) == kColorPortVersion;
}

// The globals of the drawing service.
struct QDGlobals {
  GrafPtr thePort;
  Pattern white;
  Pattern black;
  Pattern gray;
  Pattern ltGray;
  Pattern dkGray;
  BitMap screenBits;  // the main screen (a PixMapHandle, flags 0xC000)
  int32_t randSeed;
};
extern QDGlobals qd;

// Sets up the globals and the screens; safe to call again.
void InitGraf(void* globalPtr);

// Port life.
void OpenPort(GrafPtr port);   // black-and-white port on the main screen
void InitPort(GrafPtr port);
void ClosePort(GrafPtr port);
void OpenCPort(CGrafPtr port);  // colour port on the current device
void InitCPort(CGrafPtr port);
void CloseCPort(CGrafPtr port);

void SetPort(GrafPtr port);
void GetPort(GrafPtr* port);
// Whether `port` was opened (or initialised) and not closed since: a port
// saved before a call that may close it is put back only while open.
bool IsPortOpen(GrafPtr port);

// Makes `port` current for a scope (a null port leaves the current one)
// and puts the caller's back at its end; a caller's port closed meanwhile
// is not made current again: no port is.
class PortSwitch {
 public:
  // Only saves: for a scope that opens and closes windows of its own.
  PortSwitch() : PortSwitch(nullptr) {}
  explicit PortSwitch(GrafPtr port) {
    GetPort(&saved_);
    if (port) SetPort(port);
  }
  ~PortSwitch() { SetPort(!saved_ || IsPortOpen(saved_) ? saved_ : nullptr); }
  PortSwitch(const PortSwitch&) = delete;
  PortSwitch& operator=(const PortSwitch&) = delete;

 private:
  GrafPtr saved_ = nullptr;
};
GrafPtr GetQDGlobalsThePort();

// Coordinates.
void SetOrigin(int16_t h, int16_t v);
void PortSize(int16_t width, int16_t height);
void MovePortTo(int16_t leftGlobal, int16_t topGlobal);
void LocalToGlobal(Point* pt);
void GlobalToLocal(Point* pt);
void SetPortBits(const BitMap* bm);
void SetPortPix(PixMapHandle pm);

// Clipping.
void ClipRect(const Rect* r);
void SetClip(RgnHandle rgn);
void GetClip(RgnHandle rgn);

// Pen.
void GetPen(Point* pt);
void GetPenState(struct PenState* state);
void SetPenState(const struct PenState* state);
void PenSize(int16_t width, int16_t height);
void PenMode(int16_t mode);
void PenPat(const Pattern* pat);
void PenNormal();
void HidePen();
void ShowPen();
void BackPat(const Pattern* pat);

struct PenState {
  Point pnLoc;
  Point pnSize;
  int16_t pnMode;
  Pattern pnPat;
};

// Text settings; measuring and drawing text are in platform/graphics/text/.
void TextFont(int16_t font);
void TextFace(StyleParameter face);
void TextMode(int16_t mode);
void TextSize(int16_t size);
void SpaceExtra(Fixed extra);

// Colours.
void ForeColor(int32_t color);
void BackColor(int32_t color);
void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
void GetBackColor(RGBColor* color);
void OpColor(const RGBColor* color);
void HiliteColor(const RGBColor* color);

// Accessors.
Rect* GetPortBounds(CGrafPtr port, Rect* r);
RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn);
RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn);
PixMapHandle GetPortPixMap(CGrafPtr port);
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
Boolean IsPortColor(CGrafPtr port);
// The pixel target of a port's bits, and its effective colours.
RGBColor PortForeRGB(const GrafPort* port);
RGBColor PortBackRGB(const GrafPort* port);

// The standard procedures; a port's grafProcs member replaces one of them.
void SetStdProcs(QDProcs* procs);
void SetStdCProcs(CQDProcs* procs);
void StdText(int16_t byteCount, const void* textBuf, Point numer, Point denom);  // text/
int16_t StdTxMeas(int16_t byteCount, const void* textAddr, Point* numer, Point* denom,
                  FontInfo* info);  // text/
void StdLine(Point newPt);
void StdRect(GrafVerb verb, const Rect* r);
void StdRRect(GrafVerb verb, const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void StdOval(GrafVerb verb, const Rect* r);
void StdArc(GrafVerb verb, const Rect* r, int16_t startAngle, int16_t arcAngle);
void StdPoly(GrafVerb verb, PolyHandle poly);
void StdRgn(GrafVerb verb, RgnHandle rgn);
void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
             RgnHandle maskRgn);
void StdComment(int16_t kind, int16_t dataSize, Handle dataHandle);
void StdGetPic(void* dataPtr, int16_t byteCount);
void StdPutPic(const void* dataPtr, int16_t byteCount);
