// The USB Button Box's output device: stimulus words from texts and back,
// showing and clearing.
#include "hardware/usbbbox/BBoxUSBODEV.h"

#include <cstdio>

#include "foundations/messages/Messages.h"
#include "hardware/bbox/BBoxMain.h"
#include "hardware/bbox/BBoxODEV.h"
#include "hardware/usbbbox/BBoxUSBIDEV.h"
#include "hardware/usbbbox/BBoxUSBLibrary.h"
#include "hardware/usbbbox/BBoxUSBMain.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/timer/Timer.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// Turns an event's stimulus text into a word of line bits and drives port 2 of the box with it.
// The manager connects first, which reads the experiment's settings, then initialises, which
// starts the box and its timer. The allocation calls parse texts into reference numbers, and
// BBoxPlayStimForUSB and BBoxClearStimForUSB send these through SetLines. The reference number is
// the whole stimulus, so there is nothing to free.
constexpr const char* kODEVSource = "Sources/BBox USB Extension/BBoxUSBODEV";
char defaultDuration[] = "500";

void OneStimulusOnly(SInt32 count) {
  char text[256];
  std::snprintf(text, sizeof text, "USB Button box events take only one stimulus. %d specified.",
                static_cast<int>(count));
  MsgPrint("USB Button Box Output Error", 0, text, kUSBBBoxReportFlags, LogFP);
}

// The list holds either the characters themselves or pointers to them; the flag decides whether
// the item is used directly or followed once more. An empty or null list gives null.
const char* FirstText(ZYMList content) {
  if (!content || content->count < 1) return nullptr;
  void* item = GetFromList(content, 0);
  if (content->flags & LIST_FLAG_CSTRINGS) return static_cast<const char*>(item);
  return *static_cast<const char* const*>(item);
}

// Port 2 is active low: a 0 bit switches its line on.
void SetLines(UInt8 byte) {
  char bytes[kBBoxUSBPacketSize] = {static_cast<char>(byte)};
  SDeviceData io{};
  io.f_Data = bytes;
  // A failed send is only reported, so the callers go on and still store a time.
  if (USBBBoxComm("P2SET", &io) != 0) AssertFailure("!err", __LINE__, kODEVSource);
}

}  // namespace

SInt16 USBBBoxODEVConnect(SInt16, void* params, SInt32) {
  auto* p = static_cast<OConnectParams*>(params);
  p->default_dur = defaultDuration;
  p->handles_own_dur = 0;
  GetUSBBBoxExpAttribs(p->exp_attribs);
  return 1;
}

SInt16 USBBBoxODEVDisconnect(SInt16, void*, SInt32) { return 1; }
SInt16 USBBBoxODEVInit(SInt16, void*, SInt32) { return BBoxInitAndStartUSBTimer(); }
SInt16 USBBBoxODEVClose(SInt16, void*, SInt32) { return BBoxCloseAndStopUSBTimer(); }

SInt16 USBBBoxODEVAlloc(SInt16, void* params, SInt32) {
  auto* p = static_cast<OAllocParams*>(params);
  // A wrong count is reported but does not fail the call: the first stimulus is used, and with
  // none the word is 0, which switches no line on.
  if (p->count != 1) OneStimulusOnly(p->count);
  const char* text = p->count > 0 ? get_stim_value(p->values, 0) : nullptr;
  p->refNum = text ? parseUSBBBoxStim(text) : 0;
  return 1;
}

SInt16 USBBBoxSplitStimRefNum(SInt16, void* params, SInt32) {
  auto* p = static_cast<OSplitStimRefNumParams*>(params);
  if (p->string) BBoxStimText(p->refNum, p->string);
  return 1;
}

SInt16 USBBBoxMakeStimRefNum(SInt16, void* params, SInt32) {
  auto* p = static_cast<OMakeStimRefNumParams*>(params);
  p->refNum = parseUSBBBoxStim(p->string);
  return 1;
}

SInt16 USBBBoxNewStimOldAttribs(SInt16, void* params, SInt32) {
  auto* p = static_cast<ONewStimOldAttribsParams*>(params);
  const SInt16 count = p->content ? p->content->count : 0;
  if (count != 1) OneStimulusOnly(count);
  const char* text = FirstText(p->content);
  p->refNum = text ? parseUSBBBoxStim(text) : 0;
  return 1;
}

void BBoxPlayStimForUSB(OPlayParams* params) {
  // Inverting the word makes its 1 bits the 0 bits that switch lines on: 0x05 is sent as 0xFA.
  // Only the low eight bits reach the port.
  SetLines(static_cast<UInt8>(~params->refNum & 0xFF));
  // The time is read after the send returns, so the onset includes the time the command took.
  if (params->onset) *params->onset = static_cast<SInt32>(GetMillisecs());
}

void BBoxClearStimForUSB(OClearParams* params) {
  SetLines(0xFF);
  if (params->time) *params->time = static_cast<SInt32>(GetMillisecs());
}
