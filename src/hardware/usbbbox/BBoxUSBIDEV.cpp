// The USB Button Box's input device and timer, and the start and stop its
// three roles share.
#include "hardware/usbbbox/BBoxUSBIDEV.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "hardware/bbox/BBoxMain.h"
#include "hardware/bbox/BBoxMasks.h"
#include "hardware/usbbbox/BBoxUSBMain.h"
#include "platform/resources/Resources.h"
#include "runtime/devices/IDEVManager.h"
#include "shell/startup/ShellGlobals.h"

// Turns condition texts into 32-bit masks, matches them against button events, and starts and
// stops the box for its callers. Connecting creates the mask list and offers
// last_usb_bbox_response as the data record. Once masks and their actions are added, each poll
// takes one event from the library's ring, keeps it in that record and passes it on to the masks.
// The inited flag lets a start take effect once, however many roles ask for it. The box has to be
// stopped before the input device disconnects, which asserts this and then frees the masks.
USB_BBoxStatusType USBBBoxStatusRec;
ZYMList USBBBoxMaskList = nullptr;
usb_bbox_states last_usb_bbox_response = {0, 0};

namespace {

constexpr const char* kIDEVSource = "Sources/BBox USB Extension/BboxUSBIDEV";
constexpr SInt16 kMaskListGrowth = 3;
constexpr SInt16 kActionListGrowth = 5;

Handle usbDataTemplate = nullptr;

const unsigned char kTemplateName[] =
    "\x15"
    "USBBBox Data Template";
static_assert(sizeof kTemplateName == 1 + 21 + 1);

bool Has(const char* text, short keyword) { return bbox_masks::Has(USBBBoxString, text, keyword); }

UInt32 Exclusive(short one, UInt16 oneValue, short two, UInt16 twoValue, const char* text) {
  return bbox_masks::Exclusive(USBBBoxString, one, oneValue, two, twoValue, text);
}

// The bits in brackets after `port`: at most 15 characters from the name on.
UInt32 PortBits(const char* text, const char* port) {
  // A name with a full pattern just fits: PORTA[11111111] is 15 characters, and the 16th byte
  // holds the terminator. A missing port or opening bracket gives 0. A missing closing bracket is
  // tolerated, because GetDecValue stops at the end of the text or after eight characters.
  const char* at = std::strstr(text, port);
  if (!at) return 0;
  char part[16];
  nstrcpy(part, at, sizeof part);
  char* open = std::strchr(part, '[');
  if (!open) return 0;
  char* close = std::strchr(open + 1, ']');
  if (close) *close = 0;
  return static_cast<UInt16>(GetDecValue(open + 1));
}

void Report(short text, const char* fallback) {
  MsgPrint(USBBBoxString(UBE, "USB Button Box"), 0, USBBBoxString(text, fallback), kUSBBBoxReportFlags, LogFP);
}

}  // namespace

SInt16 compareUSBBBoxMasks(const void* item, const void* stored) {
  // Only the mask word counts, so two conditions with the same word are equal whatever actions
  // they carry. Zero means equal.
  return static_cast<const USBBBoxMask*>(item)->state == static_cast<const USBBBoxMask*>(stored)->state ? 0 : 1;
}

SInt16 GetDecValue(const char* in_Data) {
  // Each 1 sets the bit of its place from the left, so 10100000 gives 0x80 | 0x20 = 160. A short
  // text reads as if filled with zeros on the right: 11 gives 192. Null or empty text gives 0.
  SInt16 value = 0;
  for (int i = 0; in_Data && i < 8 && in_Data[i]; ++i)
    if (in_Data[i] == '1') value = static_cast<SInt16>(value | 0x80 >> i);
  return value;
}

// ---- Input device ------------------------------------------------------------------------

SInt16 USBBBoxIDEVConnect(Ptr attribRef, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFieldsToPrint) {
  if (USBBBoxMaskList) AssertFailure("!USBBBoxMaskList", __LINE__, kIDEVSource);
  if (!USBBBoxMaskList) {
    USBBBoxMaskList = InitZYMList(sizeof(USBBBoxMask), structure, kMaskListGrowth);
    if (USBBBoxMaskList) USBBBoxMaskList->compare = compareUSBBBoxMasks;
  }
  if (!usbDataTemplate) usbDataTemplate = GetNamedResource('dfld', kTemplateName);
  if (!usbDataTemplate) AssertFailure("UsbBBoxDataTemplate", __LINE__, kIDEVSource);
  last_usb_bbox_response = {0, 0};
  // The caller gets the address of the global record, not a copy, so whatever a later poll stores
  // there shows through *dataBuffer.
  if (usbDataTemplate) {
    *dataTemplate = usbDataTemplate;
    *dataBuffer = reinterpret_cast<Ptr>(&last_usb_bbox_response);
    *numFieldsToPrint = 1;
  }
  USBBBoxStatusRec.inited.store(false);
  GetUSBBBoxExpAttribs(attribRef);
  return 1;
}

UInt32 USBBBoxMaskWord(const char* string) {
  // A local copy, because strupr and strtok both write into the text they are given.
  char text[256];
  nstrcpy(text, string ? string : "", sizeof text);
  strupr(text);
  UInt32 mask = PortBits(text, "PORTA");
  // The two shifts lift the ports above the 16 button bits: PORTA moves by 8 and then 16, PORTB by
  // 16 only. PORTA[10000000] alone goes from 0x80 to 0x8000 to 0x80000000.
  mask <<= 8;
  mask |= PortBits(text, "PORTB");
  mask <<= 16;
  if (Has(text, UBABK)) {
    mask |= 0xFFFF;
  } else {
    mask |= Exclusive(UAIK, 0x00FF, UBAUK, 0xFF00, text);
    for (int n = 1; n <= 8; ++n) {
      // Button 3 has press bit 0x0004 and release bit 0x0400. The keyword numbers of buttons 1 to
      // 8 must be consecutive in each group, since n - 1 is added to the first one.
      const UInt16 press = static_cast<UInt16>(1u << (n - 1));
      const UInt16 release = static_cast<UInt16>(1u << (n + 7));
      if (Has(text, static_cast<short>(UBB1BK + n - 1)))
        mask |= press | release;
      else
        mask |= Exclusive(static_cast<short>(UBB1K + n - 1), press, static_cast<short>(UBB1UK + n - 1), release, text);
    }
  }
  if (Has(text, UFLBK)) mask |= 0x100;
  if (Has(text, UFLAK)) mask |= 0x200;
  // This has to come last: strtok writes terminators into the text, and the keyword searches above
  // need it whole. A number is ORed in as a ready mask word, so 5 adds the presses of buttons 1
  // and 3.
  for (char* token = std::strtok(text, " \t"); token; token = std::strtok(nullptr, " \t"))
    if (isint(token)) mask |= static_cast<UInt32>(std::atol(token));
  return mask;
}

SInt32 MakeBBoxUSBMask(const char* string, Ptr) {
  return bbox_masks::AddMask<USBBBoxMask>(USBBBoxMaskList, USBBBoxMaskWord(string), kActionListGrowth);
}

void AddUSBBBoxMaskAction(SInt32 maskRef, Ptr actionRef, SInt16) {
  bbox_masks::AddAction<USBBBoxMask>(USBBBoxMaskList, maskRef, actionRef);
}

void DelUSBBBoxMaskAction(SInt32 maskRef, Ptr actionRef) {
  bbox_masks::DeleteAction<USBBBoxMask>(USBBBoxMaskList, maskRef, actionRef);
}

SInt16 USBBBoxPoll() {
  usb_bbox_states event;
  if (!PeekUSBBBoxEvent(&event)) return 0;
  // Stored before the actions are handed over, so the data record already describes the event they
  // wait on. Packets that are not key reports arrive here with state 0, which shares no bit with
  // any mask.
  last_usb_bbox_response = event;
  // Widened without sign: a release of button 8 (0x8000) is no port bit.
  const UInt32 state = static_cast<UInt16>(event.state);
  return bbox_masks::HandToActions<USBBBoxMask>(USBBBoxMaskList, state, static_cast<SInt32>(event.time));
}

void USBBBoxFlush() { FlushUSBBBoxEvents(); }

SInt16 USBBBoxIDEVDisconnect() {
  if (USBBBoxStatusRec.inited.load()) AssertFailure("!USBBBoxStatusRec.inited", __LINE__, kIDEVSource);
  if (!USBBBoxMaskList) AssertFailure("USBBBoxMaskList", __LINE__, kIDEVSource);
  bbox_masks::KillMasks<USBBBoxMask>(&USBBBoxMaskList);
  if (usbDataTemplate) ReleaseResource(usbDataTemplate);
  usbDataTemplate = nullptr;
  return 1;
}

char* GetUSBBBoxDataString(Ptr, const char*) {
  static char text[256];
  // Button 1 is the leftmost character: held = 0x0005 gives 10100000. The text lives in a static
  // buffer, so the next call overwrites it.
  const UInt16 held = g_KeyPressed.load(std::memory_order_acquire);
  for (int b = 0; b < 8; ++b) text[b] = (held >> b) & 1 ? '1' : '0';
  text[8] = 0;
  return text;
}

SInt16 USBBBoxIDEVNullProc() { return 1; }

// ---- Timer ---------------------------------------------------------------------------------

void ConnectUSBBBoxTimer(Ptr, SInt32* resolution, UInt32** msecs) {
  *resolution = 1000;
  *msecs = nullptr;
  USBBBoxStatusRec.timrConnected.store(true);
  // The library reads this flag for every packet it records: set, event times come from the box
  // clock; clear, from the run-time clock.
  g_USBBBoxIsTimer.store(true, std::memory_order_release);
}

void DisconnectUSBBBoxTimer() {
  USBBBoxStatusRec.timrConnected.store(false);
  g_USBBBoxIsTimer.store(false, std::memory_order_release);
}

void USBBBoxTimerStart() { BBoxInitAndStartUSBTimer(); }
void USBBBoxTimerStop() { BBoxCloseAndStopUSBTimer(); }

// ---- Start and stop ---------------------------------------------------------------------------

SInt16 BBoxInitAndStartUSBTimer() {
  if (USBBBoxStatusRec.inited.load()) return 1;
  // The ring must be set up before the layer starts, because UseUSBBBoxRingBuffer refuses while it
  // runs.
  if (UseUSBBBoxRingBuffer(1) != 0)
    AssertFailure("!UseUSBBBoxRingBuffer(TRUE)", __LINE__, "Sources/BBox USB Extension/BBoxUSBMain");
  if (ExUSBBBoxInit() != 0 || USB_BBOX_ClockStopped) {
    // One report: the commands would each add the layer's "not running".
    Report(UBIE, "The USB Button Box could not be started: the experiment runs without it.");
    // Marked as started even after a failure, so the other roles return at once instead of trying
    // and reporting again. The stop recognises this case by USB_BBOX_ClockStopped.
    USBBBoxStatusRec.inited.store(true);
    return 1;
  }
  char bytes[kBBoxUSBPacketSize] = {static_cast<char>(255), static_cast<char>(255)};
  SDeviceData io{};
  io.f_Data = bytes;
  USBBBoxComm("MSKSET", &io);
  SDeviceData reset{};
  USBBBoxComm("RESRTC", &reset);
  // Zeroed after RESRTC has been sent, so times on the box clock count from this start.
  USBBBoxSetTim(0);
  USBBBoxStatusRec.inited.store(true);
  return 1;
}

SInt16 BBoxCloseAndStopUSBTimer() {
  if (!USBBBoxStatusRec.inited.load()) return 1;
  USBBBoxStatusRec.inited.store(false);
  if (USB_BBOX_ClockStopped) return 1;  // the start failed and was reported
  // Reading pauses before the closing commands go out. MSKSET and LOGSET wait for no reply, so
  // they work with the thread paused; a query would run into its time-out, as no new packet is
  // published.
  g_bDontPoll.store(true);
  char bytes[kBBoxUSBPacketSize] = {};
  SDeviceData io{};
  io.f_Data = bytes;
  bool failed = USBBBoxComm("MSKSET", &io) != 0;
  if (!failed) {
    std::memset(bytes, 0, sizeof bytes);
    SDeviceData log{};
    log.f_Data = bytes;
    failed = USBBBoxComm("LOGSET", &log) != 0;
  }
  if (failed) Report(UBDE, "The USB Button Box could not be stopped.");
  if (ExUSBBBoxEnd() != 0) Report(UBDE, "The USB Button Box could not be stopped.");
  USBBBoxStatusRec.inited.store(false);
  return 1;
}
