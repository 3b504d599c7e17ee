// The off-screen redraw: while a window redraws, its port draws into one
// shared off-screen buffer that is copied to the window (or handed to a
// transition effect) at the end, so the window changes at once. Only the
// outermost redraw buffers; nested ones only clip. When no buffer can be
// had the redraw draws straight into the window, clipped.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "platform/graphics/pixels/PixMap.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"

// What a pixel description names, kept apart from its row bytes so that a
// count of 0x4000 or more is never read as the pixel-map marks.
enum class RedrawBitsKind : uint8_t {
  kBitMap,        // one-bit pixels at baseAddr
  kPixMapHandle,  // baseAddr holds a PixMapHandle
};

struct RedrawBits {
  RedrawBitsKind kind = RedrawBitsKind::kBitMap;
  Ptr baseAddr = nullptr;
  int32_t rowBytes = 0;  // bytes between rows, no flags
  Rect bounds{};
};

// Off-screen state, one set for the program.
extern short redrawLevel;        // open off-screen redraws
extern RedrawBits rdbmap;        // during a redraw: the window's own bits
extern Rect rdbounds;            // the buffered area, local to the port
extern Handle rdbufferhand;      // the shared buffer, purgeable between uses
extern Ptr rdbuffer;             // its locked address while in use, else null
extern SInt32 rdbuffsize;        // its size in bytes
extern PixMapHandle rdpixmap;    // describes the buffer to colour ports
// While the port draws into the buffer, the global position of rdbounds'
// top-left; otherwise (0, 0). Local-to-global conversions add it so that
// they refer to the screen.
extern Point position_offset;

// A transition from `source` to `destination` over `area`.
using OffscreenEffectProc = void (*)(const BitMap* source, const BitMap* destination, const Rect* area);

// `area` null means the port's rectangle. `copy` starts the buffer with the
// window's pixels instead of erasing it; `rgn` masks the copies (may be
// null). With `offDraw` zero only the pixels are captured into the buffer,
// for `OffscreenWindowUtilsEnd` with `endDraw` zero to put back.
void OffscreenWindowUtilsStart(const Rect* area, short copy, RgnHandle rgn, short offDraw,
                               OffscreenEffectProc Effect);
// `endDraw` nonzero closes a redraw (nothing when none is open); zero puts
// captured pixels back. `validateRegion` validates what was drawn.
void OffscreenWindowUtilsEnd(short validateRegion, RgnHandle rgn, short endDraw, OffscreenEffectProc Effect);
// 1 while an off-screen redraw is open, else 0.
short OffscreenOn();
// Switches an open redraw's port between its buffer and its window, so
// that an alert shown meanwhile reaches the screen. Called in pairs.
void SuspendOrResumeWindowRedraw();

// Readies the shared buffer for rdbounds at the port's depth and describes
// it in `description`; 0 when it cannot be had (the memory-shortage flag is
// then set) or is too wide for a pixel map's 14-bit row bytes.
short AllocateOffscreenBuffer(RedrawBits* description, GrafPtr port, short isColor);

// Row bytes of an off-screen copy of `width` pixels: always at least one
// byte more than the pixels need, in whole 4-byte words.
int32_t OffscreenRowBytes(int16_t depth, int32_t width);
// The platform's record for a description; its row bytes must fit 14 bits.
BitMap RedrawBitsAsBitMap(const RedrawBits& bits);
// What the port draws into now.
RedrawBits PortRedrawBits(GrafPtr port);
// CopyBits in srcCopy with black and white as the port's colours for the
// copy, so that pixels move unchanged whatever colours the port has.
void CopyPixelsUnchanged(const BitMap* from, const BitMap* to, const Rect* srcRect, const Rect* dstRect,
                         RgnHandle rgn);
