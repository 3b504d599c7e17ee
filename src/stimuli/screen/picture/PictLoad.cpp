// Loading, showing, clearing and unloading pictures. A picture comes from
// a 'PICT' resource of its name or else a picture file (a 512-byte header,
// then the picture). A file is streamed through the world's picture-reading
// procedure while it is drawn, unless KEEP_PICT keeps its data in memory.
// Everything that changes pixels happens at load, so showing is one copy.
//
// A load holds a world, a file and a header in memory for a while; one
// cancel procedure gives all of them back, so a cancelled load leaves no
// open file and no half-drawn world behind.
#include <cstring>

#include "foundations/files/FileRec.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "runtime/timer/Timer.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/device/Features.h"
#include "stimuli/screen/drawing/ImageEffects.h"
#include "stimuli/screen/window/OffscreenBuffers.h"
#include "stimuli/screen/drawing/PaletteSwitching.h"
#include "stimuli/screen/picture/PictStim.h"
#include "stimuli/screen/window/ScreenColors.h"
#include "stimuli/screen/window/StimPorts.h"
#include "stimuli/screen/drawing/TimedCopy.h"
#include "stimuli/screen/window/WorkPorts.h"

FILE* PICTfile = nullptr;
lp_cancel_params_t lp_cancel_params{};

namespace {

constexpr SInt64 kHeader = static_cast<SInt64>(kPictFileHeaderSize);
// A file no longer than its header, size word and frame holds no picture.
constexpr SInt64 kSmallest = kHeader + static_cast<SInt64>(kPictHeaderSize);

int g_reads = 0;
SInt64 g_streamed = 0;  // bytes GetPICTDataFromDisk took from files

// What a load holds until it ends, given back by `LoadAbandoned`.
struct LoadState {
  GWorldPtr* world = nullptr;  // disposed when the load fails
  PicHandle header = nullptr;  // a streamed file's size and frame
  CGrafPtr procsPort = nullptr;
  QDProcs* savedProcs = nullptr;
  QDProcs fileProcs{};
  SInt64 fileLeft = 0;  // bytes of PICTfile not yet read
  bool readFailed = false;
  bool active = false;
};
LoadState g_load;

void PutProcsBack() {
  if (g_load.procsPort) g_load.procsPort->grafProcs = g_load.savedProcs;
  g_load.procsPort = nullptr;
  g_load.savedProcs = nullptr;
}

void CloseFile() {
  if (PICTfile) std::fclose(PICTfile);
  PICTfile = nullptr;
}

// The cancel procedure of a load, and its failure path: the file closed,
// the world's procedures and the current world put back, the world gone.
void LoadAbandoned(LogicalAddress) {
  if (!g_load.active) return;
  g_load.active = false;
  PutProcsBack();
  CloseFile();
  if (g_load.header) DisposeHandle(reinterpret_cast<Handle>(g_load.header));
  g_load.header = nullptr;
  load_pict_to_bitmap_cancelproc();
  if (g_load.world && *g_load.world) {
    DisposeGWorld(*g_load.world);
    *g_load.world = nullptr;
  }
}

// Gives everything back, then reports `format` with the name (Cancel only).
void Fail(const char* format, const char* name) {
  LoadAbandoned(nullptr);
  PopCancelProc();
  std::snprintf(err_msg, sizeof err_msg, format, name ? name : "");
  ScreenODEVError(err_msg, 0, 36, nullptr);
}

constexpr char kReadError[] = "Error reading PICT \"%s\" {SCR06}";

PicHandle FromResource(const char* label) {
  Str255 pname;
  CopyCStringToPascal(label, pname);
  Handle res = GetNamedResource('PICT', pname);
  if (!res) return nullptr;
  ++g_reads;
  DetachResource(res);
  return reinterpret_cast<PicHandle>(res);
}

// Opens the file into PICTfile and reads either its 10-byte header (the
// rest is streamed) or, kept, its whole picture. False after a report.
bool FromFile(const char* label, bool keep, PicHandle* pict) {
  FileRec rec{};
  const OSErr err = StrToFileRec(&rec, label);
  if (err != noErr && err != fnfErr) {
    Fail("Unable to find file: %s {SCR01}", label);
    return false;
  }
  PICTfile = Fopen(&rec, "rb");
  if (!PICTfile) {
    Fail("Unable to find PICT resource or file \"%s\" {SCR02}", label);
    return false;
  }
  ++g_reads;
  SInt64 size = -1;
  if (std::fseek(PICTfile, 0, SEEK_END) == 0) size = std::ftell(PICTfile);
  if (size <= kSmallest || std::fseek(PICTfile, kHeader, SEEK_SET) != 0) {
    Fail(kReadError, label);
    return false;
  }
  const SInt64 length = size - kHeader;
  if (!keep) {
    g_load.header = reinterpret_cast<PicHandle>(NewHandle(static_cast<Size>(kPictHeaderSize)));
    if (!g_load.header) {
      Fail("Not enough memory to keep PICT \"%s\" in memory. {SCR05}", label);
      return false;
    }
    if (std::fread(*g_load.header, 1, kPictHeaderSize, PICTfile) != kPictHeaderSize) {
      Fail(kReadError, label);
      return false;
    }
    g_load.fileLeft = length - static_cast<SInt64>(kPictHeaderSize);
    return true;
  }
  Handle h = length <= 0x7FFFFFFF ? MallocHandle(static_cast<SInt32>(length), 0) : nullptr;
  if (!h) {
    Fail("Not enough memory to keep PICT \"%s\" in memory. {SCR05}", label);
    return false;
  }
  HLock(h);
  const bool read = std::fread(*h, 1, static_cast<size_t>(length), PICTfile) == static_cast<size_t>(length);
  HUnlock(h);
  if (!read) {
    FreeHandle(h);
    Fail(kReadError, label);
    return false;
  }
  *pict = reinterpret_cast<PicHandle>(h);
  return true;
}

// The picture's frame centred on the port, at its own size.
Rect ActualSize(PicHandle pict, const Rect& port) {
  Rect frame{};
  if (!QDGetPictureBounds(pict, &frame)) return port;
  const SInt16 dh = static_cast<SInt16>((port.left - frame.left) + (port.right - port.left) / 2 -
                                        (frame.right - frame.left) / 2);
  const SInt16 dv = static_cast<SInt16>((port.top - frame.top) + (port.bottom - port.top) / 2 -
                                        (frame.bottom - frame.top) / 2);
  OffsetRect(&frame, dh, dv);
  return frame;
}

}  // namespace

void load_pict_to_bitmap_cancelproc() {
  if (!lp_cancel_params.saved) return;
  SetGWorld(lp_cancel_params.grafPtr, lp_cancel_params.gDevice);
  lp_cancel_params.saved = 0;
}

void GetPICTDataFromDisk(void* dataPtr, SInt16 byteCount) {
  if (byteCount <= 0) return;
  auto* out = static_cast<uint8_t*>(dataPtr);
  const SInt64 want = byteCount;
  const SInt64 take = !PICTfile || g_load.readFailed ? 0 : (want < g_load.fileLeft ? want : g_load.fileLeft);
  size_t got = take > 0 ? std::fread(out, 1, static_cast<size_t>(take), PICTfile) : 0;
  g_load.fileLeft -= static_cast<SInt64>(got);
  g_streamed += static_cast<SInt64>(got);
  if (static_cast<SInt64>(got) < want) {
    std::memset(out + got, 0, static_cast<size_t>(want) - got);
    g_load.readFailed = true;
  }
}

void load_pict_to_bitmap(GWorldPtr* gWorld, PicHandle* pict, const char* label, SInt16 stimPort, SInt16 pict_depth,
                         SInt16 feature, float fore_degradation, float back_degradation, SInt16 flip) {
  const StimPortType* portRec = StimPort(stimPort);
  if (!gWorld || !pict || !portRec) return;
  const Rect portRect = portRec->rect;
  PICTfile = nullptr;
  AllocOffscrGWorld(stimPort, gWorld, nullptr, pict_depth, 1, nullptr);
  if (!*gWorld) return;

  g_load = LoadState{};
  g_load.world = gWorld;
  g_load.active = true;
  GetGWorld(&lp_cancel_params.grafPtr, &lp_cancel_params.gDevice);
  lp_cancel_params.saved = 1;
  SetGWorld(*gWorld, nullptr);
  PushCancelProc(LoadAbandoned, nullptr);

  const bool keep = (feature & KEEP_PICT) != 0;
  if (!*pict && label) *pict = FromResource(label);
  if (!*pict) {
    if (!label) {
      Fail("Unable to find PICT resource or file \"%s\" {SCR02}", "");
      return;
    }
    if (!FromFile(label, keep, pict)) return;
    if (!keep) {
      SetStdCProcs(&g_load.fileProcs);
      g_load.fileProcs.getPicProc = GetPICTDataFromDisk;
      g_load.procsPort = *gWorld;
      g_load.savedProcs = (*gWorld)->grafProcs;
      (*gWorld)->grafProcs = &g_load.fileProcs;
    }
  }
  PicHandle drawn = *pict ? *pict : g_load.header;

  const Rect dst = (feature & PICT_ACTUAL_SIZE) ? ActualSize(drawn, portRect) : portRect;
  PixMapHandle pm = GetGWorldPixMap(*gWorld);
  LockPixels(pm);
  HLock(reinterpret_cast<Handle>(drawn));
  FrontBackBlackWhite(1);
  DrawPicture(drawn, &dst);
  FrontBackBlackWhite(0);
  HUnlock(reinterpret_cast<Handle>(drawn));
  if (PictureError() != noErr || g_load.readFailed) {
    UnlockPixels(pm);
    // Damaged data is not kept for the next load.
    if (*pict) KillPicture(*pict);
    *pict = nullptr;
    Fail(kReadError, label);
    return;
  }
  if (feature & INVERT_BUF) InvertRect(&portRect);
  if (fore_degradation >= 0 || back_degradation >= 0)
    DegradeBits(fore_degradation, back_degradation, GetPixBaseAddr(pm), GetPixRowBytes(pm), &portRect, pict_depth);
  PutProcsBack();
  load_pict_to_bitmap_cancelproc();
  if (flip > 0) FlipPix(pm, GetPixBaseAddr(pm), flip);
  UnlockPixels(pm);

  // The cancel procedure stays until the file is closed.
  g_load.world = nullptr;
  if (!keep && *pict) {
    KillPicture(*pict);
    *pict = nullptr;
  }
  LoadAbandoned(nullptr);
  PopCancelProc();
}

void LoadPICTStimulus(SInt32 refNum) {
  PICTandAttribsPair* pair = PICTPair(refNum);
  if (!pair || pair->gWorld) return;
  const PICTAttributes* set = PICTSet(pair);
  PICTStim* stim = PICTStimOf(pair);
  if (!set || !stim) return;
  const PICTAttributes a = *set;
  // The lists do not change during a load, so these records stay put.
  load_pict_to_bitmap(&pair->gWorld, &stim->pict, PICTName(stim), a.port, a.depth, a.feature, a.degradation.fore,
                      a.degradation.back, a.flip);
}

void UnloadPICTStimulus(SInt32 refNum) {
  PICTandAttribsPair* pair = PICTPair(refNum);
  if (!pair || !pair->gWorld) return;
  if (palette_switching && pair->switcher_stim) {
    const PICTAttributes* set = PICTSet(pair);
    const StimPortType* port = set ? StimPort(set->port) : nullptr;
    DrawPICTStimulus(refNum, nullptr, port ? port->clipRgn : nullptr, nullptr, 1);
    pair = PICTPair(refNum);
  }
  DisposeGWorld(pair->gWorld);
  pair->gWorld = nullptr;
}

void DrawPICTStimulus(SInt32 refNum, GWorldPtr gWorld, RgnHandle clipRgn, SInt32* actualTime, SInt16 flags) {
  PICTandAttribsPair* pair = PICTPair(refNum);
  const PICTAttributes* set = PICTSet(pair);
  const StimPortType* port = set ? StimPort(set->port) : nullptr;
  if (!port) return;
  const Rect rect = port->rect;
  const SInt8 mode = set->mode;
  if (!clipRgn) clipRgn = port->clipRgn;
  if (flags & 2) {
    if (flags & 1)
      ClearSwitchedStim(pair->switcher_stim, actualTime);
    else
      DisplaySwitchedStim(pair->switcher_stim, actualTime);
    return;
  }

  // A load below may cancel: the caller's port comes back all the same.
  GWorldSwitch saved;
  if (gWorld)
    SetGWorld(gWorld, nullptr);
  else
    SetPort(ExperimentWindow.window);
  if (flags & 1) {
    SwapClipRgn(clipRgn);
    if (actualTime)
      SEraseRect(&rect, actualTime);
    else
      EraseRect(&rect);
    SwapClipRgn(nullptr);
  } else {
    // A pair made by 'Omks' or 'Onsa' may be shown without 'Olod'.
    if (!pair->gWorld) {
      LoadPICTStimulus(refNum);
      pair = PICTPair(refNum);
      if (gWorld)
        SetGWorld(gWorld, nullptr);
      else
        SetPort(ExperimentWindow.window);
    }
    if (pair && pair->gWorld) {
      const BitMap* dst = GetPortBitMapForCopyBits(gWorld ? gWorld : reinterpret_cast<CGrafPtr>(qd.thePort));
      const BitMap* src = GetPortBitMapForCopyBits(pair->gWorld);
      FrontBackBlackWhite(1);
      if (actualTime)
        SCopyBits(src, dst, &rect, &rect, static_cast<SInt16>(static_cast<UInt8>(mode)), nullptr, actualTime);
      else
        CopyBits(src, dst, &rect, &rect, static_cast<SInt16>(static_cast<UInt8>(mode)), nullptr);
      FrontBackBlackWhite(0);
    } else if (actualTime) {
      *actualTime = static_cast<SInt32>(GetMillisecs());
    }
  }
}

namespace pict_test {
int PictureReads() { return g_reads; }
void ResetPictureReads() {
  g_reads = 0;
  g_streamed = 0;
}
SInt64 StreamedBytes() { return g_streamed; }
}  // namespace pict_test
