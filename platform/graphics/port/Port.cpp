// Ports: opening and closing, the current port, coordinates, clipping,
// pen, text settings and colours.
#include "platform/graphics/port/Port.h"

#include <unordered_map>
#include <unordered_set>

#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/memory/Memory.h"

// Holds the current port and the routines that set up, change and release ports. Most calls act on
// `qd.thePort` and do nothing when it is null, so a port has to be opened or set first. Two tables
// keyed by port address stand beside the records: the ports now open, and the pixel maps made for
// colour ports. Opening fills them and closing empties them, so a record's memory should not be
// released before its port is closed.
QDGlobals qd{};

namespace {

constexpr RGBColor kBlackRGB{0, 0, 0};
constexpr RGBColor kWhiteRGB{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kHalfRGB{0x8000, 0x8000, 0x8000};

// Pixel maps a colour port made for itself, disposed with the port; one
// installed with SetPortPix stays its owner's.
std::unordered_map<GrafPtr, PixMapHandle>& OwnPixMaps() {
  static std::unordered_map<GrafPtr, PixMapHandle> own;
  return own;
}

// The ports open now.
std::unordered_set<GrafPtr>& OpenPorts() {
  static std::unordered_set<GrafPtr> open;
  return open;
}

// A colour port's portBits names its pixel map, as callers pass
// &port->portBits to copies.
void SyncColorBits(GrafPtr port) {
  PixMapHandle pm = port->portPixMap;
  port->portBits.baseAddr = reinterpret_cast<Ptr>(pm);
  port->portBits.rowBytes = kColorPortVersion;
  port->portBits.bounds = pm ? (**pm).bounds : Rect{};
}

// Gives the rectangle that ties local coordinates to pixels, for changing in place. In a port that
// draws into a pixel map it belongs to the map itself, so a change is seen by everyone holding
// that handle.
Rect* BitsBounds(GrafPtr port) {
  if (DrawsIntoPixMap(port)) return &(**port->portPixMap).bounds;
  return &port->portBits.bounds;
}

// Sets the fields that both kinds of port share. Bits, port rectangle, regions and version are
// left to the caller, and the colour fields get old-style values that InitCPort later replaces
// with indexes.
void ResetPortState(GrafPtr port) {
  port->device = 0;
  port->grafVars = nullptr;
  port->chExtra = 0;
  port->pnLocHFrac = 0;
  port->bkPat = patterns::kWhite;
  port->fillPat = patterns::kBlack;
  port->pnLoc = Point{0, 0};
  port->pnSize = Point{1, 1};
  port->pnMode = patCopy;
  port->pnPat = patterns::kBlack;
  port->pnVis = 0;
  port->txFont = 0;
  port->txFace = normal;
  port->txMode = srcOr;
  port->txSize = 0;
  port->spExtra = 0;
  port->fgColor = blackColor;
  port->bkColor = whiteColor;
  port->colrBit = 0;
  port->patStretch = 0;
  port->rgbFgColor = kBlackRGB;
  port->rgbBkColor = kWhiteRGB;
  port->rgbOpColor = kHalfRGB;
  LMGetHiliteRGB(&port->rgbHiliteColor);
  port->picSave = nullptr;
  port->rgnSave = nullptr;
  port->polySave = nullptr;
  port->grafProcs = nullptr;
}

// Makes only the regions that are missing, so initialising an open port again reuses its own. This
// is why the two fields must be null or valid beforehand.
void EnsureRegions(GrafPtr port) {
  if (!port->visRgn) port->visRgn = NewRgn();
  if (!port->clipRgn) port->clipRgn = NewRgn();
}

// Releases what the port owns but not the record itself, which stays the caller's.
void ReleasePort(GrafPtr port) {
  DisposeRgn(port->visRgn);
  DisposeRgn(port->clipRgn);
  port->visRgn = nullptr;
  port->clipRgn = nullptr;
  // Looks in the table rather than at portPixMap, which may name a map installed by SetPortPix
  // that must not be disposed here.
  auto it = OwnPixMaps().find(port);
  if (it != OwnPixMaps().end()) {
    DisposePixMap(it->second);
    OwnPixMaps().erase(it);
  }
  port->portPixMap = nullptr;
  OpenPorts().erase(port);
  // Closing the current port leaves none current, so later calls find null instead of a closed
  // port.
  if (qd.thePort == port) qd.thePort = nullptr;
}

}  // namespace

void InitGraf(void*) {
  qd.white = patterns::kWhite;
  qd.black = patterns::kBlack;
  qd.gray = patterns::kGray;
  qd.ltGray = patterns::kLtGray;
  qd.dkGray = patterns::kDkGray;
  // A seed already in use is kept, because this runs again each time a port is initialised.
  if (qd.randSeed == 0) qd.randSeed = 1;
  GetMainDevice();  // builds the screens and screenBits
}

void InitPort(GrafPtr port) {
  if (!port) return;
  InitGraf(nullptr);
  ResetPortState(port);
  port->portVersion = 0;
  port->portPixMap = nullptr;
  port->portBits = qd.screenBits;
  port->portRect = qd.screenBits.bounds;
  EnsureRegions(port);
  // The visible region is built from portRect, so the rectangle must be set first. The clip region
  // starts as the whole plane and cuts nothing off.
  RectRgn(port->visRgn, &port->portRect);
  SetRectRgn(port->clipRgn, kPlaneMin, kPlaneMin, kPlaneMax, kPlaneMax);
  OpenPorts().insert(port);
  qd.thePort = port;
}

// Clears the handles before InitPort, since a fresh record may hold garbage there that
// EnsureRegions would take for existing regions.
void OpenPort(GrafPtr port) {
  if (!port) return;
  port->visRgn = nullptr;
  port->clipRgn = nullptr;
  port->portPixMap = nullptr;
  InitPort(port);
}

void ClosePort(GrafPtr port) {
  if (port) ReleasePort(port);
}

void InitCPort(CGrafPtr port) {
  if (!port) return;
  InitGraf(nullptr);
  ResetPortState(port);
  GDHandle gd = GetGDevice();
  PixMapHandle own = nullptr;
  // A port initialised again keeps the pixel map it was given before instead of gaining a second
  // one.
  auto it = OwnPixMaps().find(port);
  if (it != OwnPixMaps().end()) {
    own = it->second;
  } else {
    own = NewPixMap();
    if (!own) return;
    OwnPixMaps()[port] = own;
  }
  if (gd && (**gd).gdPMap) CopyPixMap((**gd).gdPMap, own);
  port->portPixMap = own;
  port->portVersion = kColorPortVersion;
  SyncColorBits(port);
  // The rectangle comes from the port's own map, so the copy from the device has to be done by
  // now.
  port->portRect = (**own).bounds;
  EnsureRegions(port);
  RectRgn(port->visRgn, &port->portRect);
  SetRectRgn(port->clipRgn, kPlaneMin, kPlaneMin, kPlaneMax, kPlaneMax);
  if (gd) {
    // Without a device the old-style constants stay in these fields; drawing colours of a colour
    // port come from the RGB fields anyway.
    port->fgColor = Color2Index(&port->rgbFgColor);
    port->bkColor = Color2Index(&port->rgbBkColor);
  }
  OpenPorts().insert(port);
  qd.thePort = port;
}

void OpenCPort(CGrafPtr port) {
  if (!port) return;
  port->visRgn = nullptr;
  port->clipRgn = nullptr;
  port->portPixMap = nullptr;
  InitCPort(port);
}

void CloseCPort(CGrafPtr port) { ClosePort(port); }

// Accepts null and does not check that the port is open; PortSwitch relies on null to leave no
// port current.
void SetPort(GrafPtr port) { qd.thePort = port; }
void GetPort(GrafPtr* port) { *port = qd.thePort; }
// Compares addresses without reading the record, so a pointer to a closed port may be asked about.
// A new port opened at the same address counts as open.
bool IsPortOpen(GrafPtr port) { return port && OpenPorts().count(port) != 0; }
GrafPtr GetQDGlobalsThePort() { return qd.thePort; }

void SetOrigin(int16_t h, int16_t v) {
  GrafPtr port = qd.thePort;
  if (!port) return;
  int16_t dh = PinToPlane(int32_t{h} - port->portRect.left);
  int16_t dv = PinToPlane(int32_t{v} - port->portRect.top);
  if (dh == 0 && dv == 0) return;
  OffsetRect(&port->portRect, dh, dv);
  // Moving the bits' bounds together with portRect keeps the port on the same pixels: after
  // SetOrigin(10, 20), the pixel that was the top left corner is simply called (10, 20).
  OffsetRect(BitsBounds(port), dh, dv);
  if (IsColorPort(port)) SyncColorBits(port);
  // The visible region follows its pixels, while the clip region is not moved and keeps its local
  // numbers.
  OffsetRgn(port->visRgn, dh, dv);
}

// Changes only the rectangle's right and bottom; the pixels, visible region and clip region stay
// as they were.
void PortSize(int16_t width, int16_t height) {
  GrafPtr port = qd.thePort;
  if (!port) return;
  port->portRect.right = PinToPlane(int32_t{port->portRect.left} + width);
  port->portRect.bottom = PinToPlane(int32_t{port->portRect.top} + height);
}

void MovePortTo(int16_t leftGlobal, int16_t topGlobal) {
  GrafPtr port = qd.thePort;
  if (!port) return;
  Rect* b = BitsBounds(port);
  // After the shift the bounds' left is portRect.left - leftGlobal. With portRect.left 0 and
  // leftGlobal 100 it becomes -100, and LocalToGlobal then turns 0 into 100.
  int16_t dh = PinToPlane(int32_t{port->portRect.left} - leftGlobal - b->left);
  int16_t dv = PinToPlane(int32_t{port->portRect.top} - topGlobal - b->top);
  OffsetRect(b, dh, dv);
  if (IsColorPort(port)) SyncColorBits(port);
}

void LocalToGlobal(Point* pt) {
  GrafPtr port = qd.thePort;
  if (!port) return;
  const Rect* b = BitsBounds(port);
  pt->h = PinToPlane(int32_t{pt->h} - b->left);
  pt->v = PinToPlane(int32_t{pt->v} - b->top);
}

void GlobalToLocal(Point* pt) {
  GrafPtr port = qd.thePort;
  if (!port) return;
  const Rect* b = BitsBounds(port);
  pt->h = PinToPlane(int32_t{pt->h} + b->left);
  pt->v = PinToPlane(int32_t{pt->v} + b->top);
}

// A colour port given a pixel map handle description takes it as its pixel
// map; any other bits (a plain bit map) are drawn into as they are until
// SetPortPix gives the port a pixel map again.
void SetPortBits(const BitMap* bm) {
  GrafPtr port = qd.thePort;
  if (!port || !bm) return;
  // Both flag bits must be set for baseAddr to be taken as a handle; a single one is not enough.
  if (IsColorPort(port) && (bm->rowBytes & kPixMapHandleFlags) == kPixMapHandleFlags) {
    SetPortPix(reinterpret_cast<PixMapHandle>(bm->baseAddr));
    return;
  }
  port->portBits = *bm;
}

void SetPortPix(PixMapHandle pm) {
  GrafPtr port = qd.thePort;
  if (!port || !pm || !IsColorPort(port)) return;
  // The replaced map is not disposed here. If the port made it, it stays in the table until the
  // port closes.
  port->portPixMap = pm;
  SyncColorBits(port);
}

void ClipRect(const Rect* r) {
  if (qd.thePort && qd.thePort->clipRgn) RectRgn(qd.thePort->clipRgn, r);
}

void SetClip(RgnHandle rgn) {
  // Copies into the port's own region, so the caller keeps `rgn` and may change or dispose it
  // afterwards.
  if (qd.thePort && qd.thePort->clipRgn) CopyRgn(rgn, qd.thePort->clipRgn);
}

void GetClip(RgnHandle rgn) {
  if (qd.thePort && qd.thePort->clipRgn) CopyRgn(qd.thePort->clipRgn, rgn);
}

void GetPen(Point* pt) {
  if (qd.thePort) *pt = qd.thePort->pnLoc;
}

void GetPenState(PenState* state) {
  GrafPtr port = qd.thePort;
  if (!port) return;
  state->pnLoc = port->pnLoc;
  state->pnSize = port->pnSize;
  state->pnMode = port->pnMode;
  state->pnPat = port->pnPat;
}

void SetPenState(const PenState* state) {
  GrafPtr port = qd.thePort;
  if (!port) return;
  port->pnLoc = state->pnLoc;
  port->pnSize = state->pnSize;
  port->pnMode = state->pnMode;
  port->pnPat = state->pnPat;
}

void PenSize(int16_t width, int16_t height) {
  // Point takes the vertical part first, hence height before width.
  if (qd.thePort) qd.thePort->pnSize = Point{height, width};
}

void PenMode(int16_t mode) {
  if (qd.thePort) qd.thePort->pnMode = mode;
}

void PenPat(const Pattern* pat) {
  if (qd.thePort && pat) qd.thePort->pnPat = *pat;
}

void BackPat(const Pattern* pat) {
  if (qd.thePort && pat) qd.thePort->bkPat = *pat;
}

void PenNormal() {
  GrafPtr port = qd.thePort;
  if (!port) return;
  port->pnSize = Point{1, 1};
  port->pnMode = patCopy;
  port->pnPat = patterns::kBlack;
}

void HidePen() {
  // Hiding nests: after two calls pnVis is -2, and one ShowPen leaves it at -1, still hidden.
  if (qd.thePort) --qd.thePort->pnVis;
}

void ShowPen() {
  if (qd.thePort) ++qd.thePort->pnVis;
}

void TextFont(int16_t font) {
  if (qd.thePort) qd.thePort->txFont = font;
}

void TextFace(StyleParameter face) {
  // Keeps the low seven bits, so 0x81 becomes 0x01.
  if (qd.thePort) qd.thePort->txFace = static_cast<Style>(face & 0x7F);
}

void TextMode(int16_t mode) {
  if (qd.thePort) qd.thePort->txMode = mode;
}

void TextSize(int16_t size) {
  if (qd.thePort) qd.thePort->txSize = size;
}

void SpaceExtra(Fixed extra) {
  if (qd.thePort) qd.thePort->spExtra = extra;
}

void ForeColor(int32_t color) {
  GrafPtr port = qd.thePort;
  if (!port) return;
  // The RGB colour is stored for both kinds of port, but fgColor differs: an index in a colour
  // port, the old-style number otherwise.
  port->rgbFgColor = OldColorToRGB(color);
  port->fgColor = IsColorPort(port) ? Color2Index(&port->rgbFgColor) : color;
}

void BackColor(int32_t color) {
  GrafPtr port = qd.thePort;
  if (!port) return;
  port->rgbBkColor = OldColorToRGB(color);
  port->bkColor = IsColorPort(port) ? Color2Index(&port->rgbBkColor) : color;
}

void RGBForeColor(const RGBColor* color) {
  GrafPtr port = qd.thePort;
  if (!port || !color) return;
  port->rgbFgColor = *color;
  // A black-and-white port is read back through fgColor, so GetForeColor returns the RGB of the
  // old-style colour chosen here.
  port->fgColor = IsColorPort(port) ? Color2Index(color) : RGBToOldColor(*color);
}

void RGBBackColor(const RGBColor* color) {
  GrafPtr port = qd.thePort;
  if (!port || !color) return;
  port->rgbBkColor = *color;
  port->bkColor = IsColorPort(port) ? Color2Index(color) : RGBToOldColor(*color);
}

void GetForeColor(RGBColor* color) {
  if (qd.thePort) *color = PortForeRGB(qd.thePort);
}

void GetBackColor(RGBColor* color) {
  if (qd.thePort) *color = PortBackRGB(qd.thePort);
}

void OpColor(const RGBColor* color) {
  if (qd.thePort && color) qd.thePort->rgbOpColor = *color;
}

void HiliteColor(const RGBColor* color) {
  if (qd.thePort && color) qd.thePort->rgbHiliteColor = *color;
}

// Gives the colour that drawing uses; a null port counts as black, and as white in PortBackRGB.
RGBColor PortForeRGB(const GrafPort* port) {
  if (!port) return kBlackRGB;
  return IsColorPort(port) ? port->rgbFgColor : OldColorToRGB(port->fgColor);
}

RGBColor PortBackRGB(const GrafPort* port) {
  if (!port) return kWhiteRGB;
  return IsColorPort(port) ? port->rgbBkColor : OldColorToRGB(port->bkColor);
}

Rect* GetPortBounds(CGrafPtr port, Rect* r) {
  if (port && r) *r = port->portRect;
  return r;
}

RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn) {
  // Fills the caller's region with a copy, so changing it does not affect the port.
  if (port) CopyRgn(port->visRgn, visRgn);
  return visRgn;
}

RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn) {
  if (port) CopyRgn(port->clipRgn, clipRgn);
  return clipRgn;
}

PixMapHandle GetPortPixMap(CGrafPtr port) { return port ? port->portPixMap : nullptr; }

// Points into the port record itself, so it is good only as long as the record is and follows
// later changes to the bits.
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) { return port ? &port->portBits : nullptr; }

Boolean IsPortColor(CGrafPtr port) { return IsColorPort(port); }
