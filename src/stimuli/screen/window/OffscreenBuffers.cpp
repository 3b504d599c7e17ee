// Off-screen graphics worlds and bitmap records over a stimulus port.
#include "stimuli/screen/window/OffscreenBuffers.h"

#include <cstdio>

#include "foundations/environment/LogFile.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/port/Port.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/ScreenColors.h"
#include "stimuli/screen/device/ScreenKeywords.h"
#include "stimuli/screen/window/StimPorts.h"
#include "stimuli/screen/window/WorkPorts.h"

using screen_internal::ScreenMessage;

namespace {

// Makes and frees drawing buffers the size of a stimulus port. Both allocators do nothing when the
// target is already filled or the port does not exist, and they erase a new buffer to the
// background colour or white. One-bit buffers are bare rows, while deeper ones put the rows behind
// a pixel map; the record's kind tells BufferAsBitMap and FreeOffscrBuf which they have.
constexpr const char* kTooBig = "Stimulus port (%hd,%hd,%hd,%hd) is too big: not enough memory for offscreen buffer";
constexpr unsigned short kCancelOnly = ALLOW_CANCEL + CANCEL_DEFAULT;

// The failure text of an allocation over `r`.
void FailureText(char* text, size_t size, const char* error_message, const Rect& r) {
  // A caller's message serves as the format, so it may use up to four %hd, filled in the order
  // left, top, right, bottom.
  std::snprintf(text, size, error_message ? error_message : kTooBig, r.left, r.top, r.right, r.bottom);
}

// 24 bits are kept as 32, as the screens and worlds hold them.
SInt16 PixelDepth(SInt16 depth) { return depth == 24 ? 32 : depth; }

}  // namespace

BitMap BufferAsBitMap(const OffscrBitMap& bm) {
  // For a pixel map `baseAddr` is a handle, not pixels, and the flags in the row bytes field say
  // so.
  if (IsPixMapBuffer(bm)) return BitMap{bm.baseAddr, kPixMapHandleFlags, bm.bounds};
  return BitMap{bm.baseAddr, static_cast<int16_t>(bm.rowBytes & kRowBytesMask), bm.bounds};
}

SInt32 OffscrRowBytes(SInt16 depth, SInt32 width) {
  // The division drops leftover bits and the extra byte makes room for them. At 1 bit, 800 pixels
  // give 100 + 1 = 101, rounded up to 102.
  SInt32 rowBytes = depth * width / 8 + 1;
  if (rowBytes & 1) ++rowBytes;
  return rowBytes;
}

void AllocOffscrGWorld(SInt16 stim_port, GWorldPtr* gWorld, CTabHandle cTab, SInt16 depth, SInt16 fill_bg_color,
                       const char* error_message) {
  if (!gWorld || *gWorld) return;
  StimPortType* port = StimPort(stim_port);
  if (!port) return;
  const Rect rect = port->rect;
  char text[256];
  FailureText(text, sizeof text, error_message, rect);
  const QDErr err = NewGWorld(gWorld, PixelDepth(depth), &rect, cTab, nullptr, 0);
  if (err != noErr || !*gWorld) {
    *gWorld = nullptr;
    // Lack of memory offers only a cancel, while any other error is reported as a program error
    // with its number.
    if (err == memFullErr) {
      MsgPrint(ScreenMessage(SUSE), 0, text, kCancelOnly, LogFP);
    } else {
      std::snprintf(err_msg, sizeof err_msg, "Miscelaneous error %hd while allocating offscreen GWorld", err);
      MsgPrint(GlobalString(sc_PROGRAM_ERROR), 11, err_msg, ALLOW_EXIT + ALLOW_OK + ALLOW_CANCEL + OK_DEFAULT,
               LogFP);
    }
    return;
  }
  PixMapHandle pm = GetGWorldPixMap(*gWorld);
  // Palette switching is not built, so it is never on.
  const bool oneScreen = forceOneMonitor != 0 || totMonitors == 1;
  // A fresh seed makes this colour table count as different from others. It is given only when the
  // caller passed no table, the depth is the screen's and one screen is in use.
  if (!cTab && depth == Qor_colorDepth && oneScreen && pm && (**pm).pmTable)
    (**(**pm).pmTable).ctSeed = GetCTSeed();
  GWorldSwitch into(*gWorld);
  // The pixels must stay locked while drawing, since an unlocked world's storage may move.
  LockPixels(pm);
  const RGBColor white{65535, 65535, 65535};
  RGBBackColor(fill_bg_color ? &ExperimentWindow.backColor : &white);
  EraseRect(&rect);
  UnlockPixels(pm);
}

void AllocOffscrBuf(SInt16 stim_port, OffscrBitMap* bit_map, SInt16 depth, SInt16 fill_bg_color,
                    const char* error_message) {
  if (!bit_map || bit_map->baseAddr) return;
  StimPortType* port = StimPort(stim_port);
  if (!port) return;
  const Rect rect = port->rect;
  const SInt16 pixelDepth = PixelDepth(depth);
  const SInt32 width = rect.right - rect.left, height = rect.bottom - rect.top;
  const SInt32 rowBytes = OffscrRowBytes(pixelDepth, width);
  // Multiplied in 64 bits because the product can pass the 32-bit limit: 80,002 bytes by 30,000
  // rows is 2,400,060,000.
  const SInt64 size = SInt64{height} * rowBytes;
  if (width <= 0 || height <= 0 || size <= 0) {
    MsgPrint(ScreenMessage(SUSE), 0, "Stimulus port is too small.", kCancelOnly, LogFP);
    return;
  }
  char text[256];
  FailureText(text, sizeof text, error_message, rect);
  if (size > 0x7FFFFFFF) {
    MsgPrint(ScreenMessage(SUSE), 0, text, kCancelOnly, LogFP);
    return;
  }
  Ptr rows = MsgMalloc(text, static_cast<SInt32>(size));
  if (!rows) return;
  // The record is built here and copied to the caller only once every step has worked, so a
  // failure leaves the caller's record empty.
  OffscrBitMap made;
  made.rowBytes = rowBytes;
  made.bounds = rect;
  if (pixelDepth == 1) {
    made.baseAddr = rows;
    made.kind = OffscrKind::kBitMap;
  } else {
    PixMapHandle pm = NewPixMap();
    if (!pm || SetPixMapDepth(pm, pixelDepth) != noErr) {
      // The rows are not attached to the map yet, so each is released on its own.
      if (pm) DisposePixMap(pm);
      Free(rows);
      MsgPrint(ScreenMessage(SUSE), 0, text, kCancelOnly, LogFP);
      return;
    }
    (**pm).baseAddr = rows;
    SetPixMapRowBytes(pm, rowBytes);
    (**pm).bounds = rect;
    made.baseAddr = reinterpret_cast<Ptr>(pm);
    made.kind = OffscrKind::kPixMap;
  }
  *bit_map = made;
  // The buffer is erased through a work port chosen by depth. The steps are undone in reverse
  // order, with the experiment's background colour put back before the buffer is swapped out.
  WorkPortMgr(SET_WORK_PORT, pixelDepth != 1);
  SwapPortBits(bit_map);
  const RGBColor white{65535, 65535, 65535};
  MyRGBBackColor(fill_bg_color ? &ExperimentWindow.backColor : &white);
  EraseRect(&rect);
  MyRGBBackColor(&ExperimentWindow.backColor);
  SwapPortBits(nullptr);
  WorkPortMgr(RESTORE_OLD_PORT, 0);
}

void FreeOffscrBuf(OffscrBitMap* bit_map) {
  if (!bit_map || !bit_map->baseAddr) return;
  if (IsPixMapBuffer(*bit_map)) {
    PixMapHandle pm = BufferPixMap(*bit_map);
    // The rows were allocated apart from the map, so they are freed first and the address is
    // cleared before the map goes.
    Free((**pm).baseAddr);
    (**pm).baseAddr = nullptr;
    DisposePixMap(pm);
  } else {
    Free(bit_map->baseAddr);
  }
  *bit_map = OffscrBitMap{};
}
