// The USB Button Box layer: command table, commands and their replies, the
// polling thread's recording, the ring, the box clock, serial input and
// the error report.
#include "hardware/usbbbox/BBoxUSBLibrary.h"

#include <strings.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "hardware/bbox/BBoxLibrary.h"
#include "hardware/bbox/BBoxPolling.h"
#include "hardware/usbbbox/BBoxUSBBundle.h"
#include "hardware/usbbbox/BBoxUSBMain.h"
#include "hardware/usbbbox/Mutex.h"
#include "platform/time/Clock.h"
#include "runtime/timer/Timer.h"
#include "runtime/variables/VarTable.h"
#include "shell/startup/ShellGlobals.h"

// Sends commands to the box through one driver function, reads its packets on a thread and turns
// them into timed events. The polling thread publishes each packet under a lock and, when there is
// a ring, puts an event into it. The main thread takes events out with PeekUSBBBoxEvent, and after
// a command copies the newest packet into g_CurrentCommand. A query knows its reply by a sequence
// number higher than the one noted before sending. The ring has to be chosen before ExUSBBBoxInit,
// and ExUSBBBoxEnd gives it up again, so every new start needs a new ring.
SInt16 USB_BBOX_ClockStopped = 1;
std::atomic<bool> g_bUSBMyExInit{false};
std::atomic<bool> g_bDontPoll{false};
SDeviceData g_CurrentCommand = {};
std::atomic<SInt16> g_CurrentKey{0};
std::atomic<UInt16> g_KeyPressed{0};
std::atomic<Boolean> g_bSerialPortAttached{0};
std::atomic<UInt64> usb_start_microsecs{0};
std::atomic<bool> g_USBBBoxIsTimer{false};

// In byte order of the names: the lookup halves the table.
const SCmdStructure BBoxCommands[kBBoxCommandCount] = {
    {"ANYCMD", 0, 'Z', 0, 0},   {"ERROR", 0, 'E', 0, 0},    {"GETKEY", 'K', 'G', 0, 1}, {"GETLOG", 'L', 'B', 0, 1},
    {"GETMSK", 'M', '?', 0, 1}, {"GETPX", 'P', 'P', 0, 1},  {"GETRTC", 'T', 'T', 0, 1}, {"KEYDN", 0, 'D', 5, 0},
    {"KEYREP", 0, 'K', 6, 0},   {"KEYUP", 0, 'U', 5, 0},    {"LOGREP", 0, 'L', 6, 0},   {"LOGSET", 'L', 'L', 2, 1},
    {"MSKREP", 0, 'M', 1, 0},   {"MSKSET", 'M', 'M', 2, 1}, {"NOPKT", 0, 'N', 0, 0},    {"NXTPKT", 0, 'N', 0, 1},
    {"P0AND", 'P', 'O', 1, 1},  {"P0OR", 'P', 'A', 1, 1},   {"P0SET", 'P', '0', 1, 1},  {"P0XOR", 'P', 'X', 1, 1},
    {"P2AND", 'P', 'o', 1, 1},  {"P2OR", 'P', 'a', 1, 1},   {"P2SET", 'P', '2', 1, 1},  {"P2XOR", 'P', 'x', 1, 1},
    {"PXAND", 'P', '+', 2, 1},  {"PXOR", 'P', '&', 2, 1},   {"PXREP", 0, 'P', 6, 0},    {"PXSET", 'P', '=', 2, 1},
    {"PXXOR", 'P', '^', 2, 1},  {"QPURGE", 'Q', 'Q', 0, 1}, {"RESRTC", 'K', 'R', 0, 1}, {"RTCREP", 0, 'T', 1, 0},
    {"SERIN", 0, 'S', 7, 0},    {"SEROUT", 0, 'S', 7, 1},   {"VCKGET", 'V', 'V', 1, 1}, {"VCKSEN", 0, 'V', 1, 0},
    {"VCKSET", 'V', 'C', 1, 1},
};

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr SInt32 kReplyWaitMicros = 5000;
std::atomic<SInt32> replyWaitMicros{kReplyWaitMicros};
constexpr SInt32 kClockReadWaitMillis = 100;
constexpr size_t kSerialTextSize = 37;

// The last packet the polling thread read, with its sequence number.
struct PublishedPacket {
  // Guards all the fields below, so a reader never sees the letter of one packet with the bytes of
  // another.
  std::mutex lock;
  // Rises by one with each published packet and is not reset by a stop, so a larger number means a
  // newer packet across restarts too.
  UInt64 sequence = 0;
  UInt32 letter = 0;
  SInt32 length = -1;
  char bytes[kBBoxUSBPacketSize] = {};
};
PublishedPacket published;
// The bytes `g_CurrentCommand` points to; only the main thread writes them.
char currentBytes[kBBoxUSBPacketSize] = {};

BBoxRing usbRing;
SInt32 ringSize = 0;     // kept when the ring is freed
// True with ringSize 0 means the caller chose to have no event buffer, which differs from not
// having chosen yet. The polling thread reads both without a lock; they change only while it is
// not running.
bool ringExists = false;
// True while the shared polling thread runs this layer's hook. Only then may this layer stop the
// thread, which the serial box may be using otherwise.
bool pollingOurs = false;

// Serial input, written by the polling thread.
std::mutex serialLock;
// The data bytes of the last serial packet without its letter: first the count, then up to six
// characters.
UInt8 s_CurrentSerialData[7] = {};
char s_SerialData[256] = "N/A";

// The last state and stamp; only the polling thread uses them.
UInt16 usbStateChange = 0;
UInt32 usbChangeTime = 0;

// Widened before multiplying: 5,000,000 ms is 5,000,000,000 microseconds, more than 32 bits hold.
UInt64 MicrosFrom(UInt32 ms) { return static_cast<UInt64>(ms) * 1000; }

// The main thread's copy of the last packet into `g_CurrentCommand`.
void TakeCurrentPacket() {
  std::lock_guard<std::mutex> hold(published.lock);
  std::memcpy(currentBytes, published.bytes, sizeof currentBytes);
  g_CurrentCommand.f_Command = published.letter;
  g_CurrentCommand.f_Data = currentBytes;
  g_CurrentCommand.f_Length = published.length;
  g_CurrentCommand.f_LastError = 1;
  g_CurrentCommand.f_Operation = 0;
}

// A newer packet than `after` whose letter is `answer` or 'E'.
bool ReplyArrived(UInt64 after, UInt32 answer) {
  std::lock_guard<std::mutex> hold(published.lock);
  return published.sequence > after && (published.letter == answer || published.letter == 'E');
}

// Sends the row's command once: 0 when the driver answered 1.
SInt16 SendRow(const SCmdStructure& row, SDeviceData* io) {
  // Command, length and operation are always overwritten from the row, so a caller only has to
  // supply f_Data. The driver may change them again, which is how a packet's letter and length
  // come back in the same record.
  io->f_Command = row.f_Value;
  io->f_Length = row.f_CmdLength;
  io->f_Operation = row.f_Oper;
  if (!g_DeviceComm) return -1;
  return g_DeviceComm(row.f_Value, io) == ERROR_COMMAND_NO_ERROR ? 0 : -1;
}

bool AwaitsReply(const SCmdStructure& row) {
  // Reports from the box and commands without an answering letter are never waited for. Of the
  // rest, only the queries GETMSK, GETRTC, GETPX, GETLOG and VCKGET are; GETKEY, for one, names an
  // answering letter but returns as soon as it is sent.
  if (!row.f_Oper || !row.f_Response) return false;
  switch (row.f_Value) {
    case '?':
    case 'T':
    case 'P':
    case 'B':
    case 'V':
      return true;
    default:
      return false;
  }
}

// The run-time clock at a reading of the counter.
UInt32 RunTimeClockAt(UInt64 micros) {
  // Finds the age of the stamp on the microsecond counter and subtracts it from the millisecond
  // clock. With the clock at 10,000 and a stamp 3,500 microseconds old, the result is 9,997. A
  // stamp that is not in the past counts as age 0.
  const UInt32 now = GetMillisecs();
  const UInt64 nowMicros = MicrosecondsNow();
  return now - static_cast<UInt32>(nowMicros > micros ? (nowMicros - micros) / 1000 : 0);
}

UInt32 UsbBoxClockAt(UInt64 micros) {
  // Whole milliseconds since the clock's zero, rounded down: a zero at 2,000,000 and a stamp of
  // 2,345,678 give 345.
  return static_cast<UInt32>((micros - usb_start_microsecs.load(std::memory_order_acquire)) / 1000);
}

bool StampedOnBoxClock(UInt32 letter) {
  switch (letter) {
    case 'U':
    case 'D':
    case 'P':
    case 'K':
    case 'M':
    case 'T':
    case 'L':
      return true;
    default:
      return false;
  }
}

void poll_USBBBox_hook() {
  while (!BBoxPollStopRequested()) {
    // The thread stays alive while paused and merely yields, so clearing the flag is enough to
    // resume reading.
    if (g_bDontPoll.load(std::memory_order_acquire)) {
      std::this_thread::yield();
      continue;
    }
    SDeviceData io{};
    io.f_Command = 'Z';
    // Row 0 must stay ANYCMD, whose letter Z asks the driver for whatever packet comes next. The
    // sorted order of the table keeps it there.
    const SCmdStructure& anyPacket = BBoxCommands[0];
    const bool read = SendRow(anyPacket, &io) == 0;
    // Taken straight after the driver returns, before any lock, so that waiting for one does not
    // shift the event's time.
    const UInt64 stamp = MicrosecondsNow();
    if (read && io.f_Length >= 0) USBBBoxRecordPacket(io, stamp);
  }
  SemDestroy("AvoidImproperTiming");
}

SInt16 StartPollingUSB() {
  g_bDontPoll.store(false);
  BBoxRingFlush(&usbRing);
  // The semaphores must exist before the thread starts. The hook destroys AvoidImproperTiming when
  // it ends, so a restart has to make it anew.
  SemRecreate("BBoxWrite");
  SemRecreate("AvoidImproperTiming");
  if (StartBBoxPollThread(poll_USBBBox_hook) != 0) return -1;
  pollingOurs = true;
  return 0;
}

void StopPollingUSB() {
  g_bDontPoll.store(true);
  if (pollingOurs) StopBBoxPollThread();
  pollingOurs = false;
  // Emptied only after the thread has ended, so no late packet can leave an event behind.
  BBoxRingFlush(&usbRing);
}

// Stops the layer when the program ends with it running: the shared
// thread must not outlive the process's globals.
void StopAtExit() {
  if (pollingOurs) ExUSBBBoxEnd();
}

void SerialTextFromData() {
  // A count of 1 to 6 is followed by that many characters, and the zeroed buffer supplies the
  // terminator. The caller must hold serialLock. An unknown error byte leaves the previous text in
  // place.
  const UInt8 count = s_CurrentSerialData[0];
  if (count >= 1 && count <= 6) {
    char text[kSerialTextSize] = {};
    std::memcpy(text, s_CurrentSerialData + 1, count);
    nstrcpy(s_SerialData, text, sizeof s_SerialData);
    return;
  }
  // Otherwise the first byte names the box's error.
  switch (s_CurrentSerialData[1]) {
    case 255:
      nstrcpy(s_SerialData, "Error: TX buffer not empty.", sizeof s_SerialData);
      break;
    case 254:
      nstrcpy(s_SerialData, "Error: Invalid number of data bytes.", sizeof s_SerialData);
      break;
    case 247:
      nstrcpy(s_SerialData, "Error: RX buffer overflow", sizeof s_SerialData);
      break;
    default:
      break;
  }
}

const char* ErrorText(SInt16 error_num, int* insertion) {
  // 0 none, 1 the routine's name, 2 the number.
  *insertion = 1;
  switch (error_num) {
    case USB_EXINIT_REDUNDANT_CALL_E:
      *insertion = 0;
      return USBBBoxString(UERC, "The USB Button Box is already running.");
    case USB_BBOX_CLOCK_STOPPED_E:
      return USBBBoxString(UBCS, "The USB Button Box is not running (in %s).");
    case USB_EXOUTPUT_ILLEGAL_MODE_E:
      return USBBBoxString(UEIM, "Unknown USB Button Box output mode (in %s).");
    case USB_EXINIT_UNSUPPORTED_MAC_E:
      *insertion = 0;
      return USBBBoxString(UEUM, "The USB Button Box is not supported on this machine.");
    case USB_EXINIT_BBOX_DISCONNECTED_E:
      *insertion = 0;
      return USBBBoxString(UEBD, "The USB Button Box is disconnected.");
    case USB_EXINIT_TIMER_INACCURATE_E:
      *insertion = 2;
      return USBBBoxString(UETI, "The USB Button Box's timer is inaccurate (%d).");
    case USB_EXEND_ERROR_KILLING_BBOX_IO_E:
      *insertion = 2;
      return USBBBoxString(UEEKBI, "The USB Button Box's input could not be stopped (%d).");
    case USB_EXEND_ERROR_CLOSING_INPUT_DRVR_E:
      *insertion = 2;
      return USBBBoxString(UEECID, "The USB Button Box's input could not be closed (%d).");
    case USB_EXEND_ERROR_CLOSING_OUTPUT_DRVR_E:
      *insertion = 2;
      return USBBBoxString(UEECOD, "The USB Button Box's output could not be closed (%d).");
    case USB_BUFFER_NOT_INITIALIZED_E:
      return USBBBoxString(UBNI, "The USB Button Box's event buffer is not set up (in %s).");
    case USB_SERIAL_LINE_INPUT_E:
      return "USB BBOX Serial line input error: %s";
    case USB_SERIAL_LINE_OUTPUT_E:
      return "USB BBOX Serial line output error: %s";
    case USB_UNABLE_TO_GET_STATUS_E:
      *insertion = 0;
      return "USB BBOX: Error getting serial line status";
    default:
      return "USB Button Box: Miscellaneous error in %s.";
  }
}

}  // namespace

// ---- Start, stop and the ring ----------------------------------------------------------

SInt16 ExUSBBBoxInit() {
  if (!USB_BBOX_ClockStopped) {
    DisplayUSBBBoxError(USB_EXINIT_REDUNDANT_CALL_E, "ExUSBBBoxInit", 0);
    return -1;
  }
  if (BBoxPollThreadRunning()) {
    // The serial box polls the thread both share.
    std::fprintf(stderr, "USB Button Box: the other Button Box is running: this one is not started\n");
    return -1;
  }
  // From here on a failure goes through ExUSBBBoxEnd, which copes with a half-finished start and
  // also frees the ring.
  if (InitialiseUSBBBoxBundle() != 0) {
    ExUSBBBoxEnd();
    return -1;
  }
  // Set before the thread starts, as the recording turns key packets into states only while this
  // flag is on.
  g_bUSBMyExInit.store(true);
  USB_BBOX_ClockStopped = 0;
  usbStateChange = 0;
  usbChangeTime = 0;
  if (StartPollingUSB() != 0) {
    ExUSBBBoxEnd();
    return -1;
  }
  // The handler is registered once per process, however often the layer is restarted. If atexit
  // fails, the next start tries again.
  static bool atExitSet = false;
  if (!atExitSet) atExitSet = std::atexit(StopAtExit) == 0;
  return 0;
}

SInt16 ExUSBBBoxEnd() {
  g_bUSBMyExInit.store(false);
  // The thread must end before the interface is closed and the ring released, because it uses
  // both.
  if (pollingOurs) StopPollingUSB();
  usbStateChange = 0;
  CloseUSBBBoxInterface();
  BBoxRingRelease(&usbRing);
  ringExists = false;
  USB_BBOX_ClockStopped = 1;
  return 0;
}

SInt16 UseUSBBBoxRingBuffer(SInt16 how_much) {
  // A ring can be replaced only by stopping first. A refused call does that stop itself, so the
  // caller loses the running layer and the old ring, and a second call can then succeed.
  if (!USB_BBOX_ClockStopped || ringExists) {
    ExUSBBBoxEnd();
    return -1;
  }
  if (how_much == 0) {
    ringSize = 0;
    ringExists = true;
    return 0;
  }
  if (how_much < 0) return -1;
  // 1 is a code for the standard size, not a ring of one entry; from 2 on the number is the size
  // itself.
  const SInt32 entries = how_much == 1 ? kBBoxStandardRingSize : how_much;
  if (BBoxRingMake(&usbRing, entries) != 0) {
    ringSize = 0;
    return -1;
  }
  ringSize = entries;
  ringExists = true;
  return 0;
}

SInt16 FlushUSBBBoxEvents() {
  if (!ringExists || ringSize == 0 || USB_BBOX_ClockStopped) {
    DisplayUSBBBoxError(USB_BUFFER_NOT_INITIALIZED_E, "FlushUSBBBoxEvents", 0);
    return -1;
  }
  BBoxRingFlush(&usbRing);
  return 0;
}

bool PeekUSBBBoxEvent(usb_bbox_states* event) {
  if (!ringExists) return false;
  if (ringSize == 0) {
    DisplayUSBBBoxError(USB_BUFFER_NOT_INITIALIZED_E, "PeekUSBBBoxEvent", 0);
    return false;
  }
  return BBoxRingGet(&usbRing, false, event);
}

SInt32 USBBBoxUnread() { return BBoxRingUnread(&usbRing); }

// ---- The box clock ---------------------------------------------------------------------------

void USBBBoxSetTim(UInt32 ms) { usb_start_microsecs.store(MicrosecondsNow() - MicrosFrom(ms), std::memory_order_release); }

// Reads the same zero that USBBBoxSetTim stores: after USBBBoxSetTim(500) the clock shows 500 and
// runs on from there.
UInt32 USBBBoxGetTim() { return UsbBoxClockAt(MicrosecondsNow()); }

// ---- Commands --------------------------------------------------------------------------------

Boolean SearchForUSBBBoxCommandString(const char* name, SCmdStructure* out) {
  // A name of 20 characters or more cannot be in the table, as it would not fit a row with its
  // terminator.
  if (!name || std::strlen(name) >= sizeof BBoxCommands[0].f_Command) return 0;
  int low = 0, high = kBBoxCommandCount - 1;
  while (low <= high) {
    // Halving works only while the rows stay sorted by name, so a new command must go in its place
    // and kBBoxCommandCount must grow with it. For getrtc the probes are rows 18, 8, 3, 5 and 6,
    // where it is found.
    const int middle = (low + high) / 2;
    const int order = ::strcasecmp(name, BBoxCommands[middle].f_Command);
    if (order == 0) {
      if (out) *out = BBoxCommands[middle];
      return 1;
    }
    if (order < 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return 0;
}

SInt16 USBBBoxComm(const char* in_Command, SDeviceData* io_Data) {
  if (USB_BBOX_ClockStopped) {
    DisplayUSBBBoxError(USB_BBOX_CLOCK_STOPPED_E, "ExOutput", 0);
    return -1;
  }
  SCmdStructure row;
  if (!io_Data || !SearchForUSBBBoxCommandString(in_Command, &row)) return -1;
  const bool waits = AwaitsReply(row);
  const bool locked = waits && SemTryToLock("BBoxWrite", kSemTries) == 0;
  // Noted before sending: a reply that arrives very quickly still counts as newer, and an old
  // packet with the same letter does not.
  const UInt64 before = USBBBoxPacketSequence();
  SInt16 result = SendRow(row, io_Data);
  if (result == 0 && locked) {
    // A busy wait: the reply comes within a few hundred microseconds.
    const auto start = SteadyClock::now();
    // An E packet ends the wait as well and leaves the result at 0, so a caller has to look at the
    // letter in g_CurrentCommand to tell an error from an answer.
    while (!ReplyArrived(before, row.f_Response)) {
      if (SteadyClock::now() - start > std::chrono::microseconds(replyWaitMicros.load())) {
        result = -1;
        break;
      }
      std::this_thread::yield();
    }
  }
  if (locked) SemUnlock("BBoxWrite");
  // Done after a failure or time-out too, so g_CurrentCommand then holds the last packet
  // published, not necessarily a reply to this command.
  TakeCurrentPacket();
  return result;
}

SInt16 SendUSBBBoxDirectCmd(const char* name, SDeviceData* io) {
  SCmdStructure row;
  if (!io || !SearchForUSBBBoxCommandString(name, &row)) return -1;
  return SendRow(row, io);
}

SInt16 ReadUSBBBoxForCmd(const char* name, SDeviceData* io) {
  if (SendUSBBBoxDirectCmd(name, io) != 0) return -1;
  const auto start = SteadyClock::now();
  while (SteadyClock::now() - start < std::chrono::milliseconds(kClockReadWaitMillis)) {
    // Each turn reads into a fresh record; packets with another letter or fewer than five bytes
    // are dropped. On success *io is replaced whole, so its f_Data then points to the driver's
    // bytes and not to the caller's buffer.
    SDeviceData packet{};
    if (SendUSBBBoxDirectCmd("RTCREP", &packet) != 0) return -1;
    if (packet.f_Length >= 5 && packet.f_Data && packet.f_Command == 'T') {
      *io = packet;
      return 0;
    }
  }
  return -1;
}

Boolean IsUSBBBoxCmd(UInt32 in_Command, SDeviceData*) {
  switch (in_Command) {
    case 'G':
    case '?':
    case 'T':
    case 'P':
    case 'B':
    case 'V':
    case 'S':
    case '[':
      return 1;
    default:
      return 0;
  }
}

void USBBBoxSerialText(char* out) {
  // Held for the whole call, since the polling thread may be rewriting the serial bytes while the
  // text is built from them.
  std::lock_guard<std::mutex> hold(serialLock);
  if (!g_bSerialPortAttached.load() || s_CurrentSerialData[1] == 0)
    nstrcpy(s_SerialData, "N/A", sizeof s_SerialData);
  else
    SerialTextFromData();
  nstrcpy(out, s_SerialData, kSerialTextSize);
}

void GetUSBBBoxSerialData(Variable* out_Result) {
  if (out_Result && out_Result->value) USBBBoxSerialText(static_cast<char*>(out_Result->value));
}

namespace {

UInt8 Reversed(UInt8 b) {
  // Moves the lowest bit out first and pushes it up from below, so 0x01 becomes 0x80 and 0x06
  // becomes 0x60.
  UInt8 r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<UInt8>(r << 1 | ((b >> i) & 1));
  return r;
}

}  // namespace

bool USBBBoxReplyValue(UInt32 code, const SDeviceData* reply, SInt32* value) {
  if (!reply || reply->f_Length < 0 || !reply->f_Data) return false;
  const auto* d = reinterpret_cast<const UInt8*>(reply->f_Data);
  switch (code) {
    case '?':
      // Bytes 2 and 3 are read, so four are needed. With 0x80 and 0x01 there, reversing gives 0x01
      // and 0x80, and the mask is 0x0180 = 384.
      if (reply->f_Length < 4) return false;
      *value = static_cast<SInt32>(Reversed(d[2]) << 8 | Reversed(d[3]));
      return true;
    case 'B':
    case 'P':
      // The bits arrive inverted: bytes 0xFF and 0xFE give 0x00 and 0x01, so the value is 1.
      // Masking with 0xFF removes the high bits that ~ sets after promotion to int.
      if (reply->f_Length < 4) return false;
      *value = static_cast<SInt32>((~d[2] & 0xFF) << 8 | (~d[3] & 0xFF));
      return true;
    case 'T':
      // Byte 0 is the packet's letter: the clock is the first four data bytes.
      if (reply->f_Length < 5) return false;
      *value = static_cast<SInt32>(static_cast<UInt32>(d[1]) << 24 | static_cast<UInt32>(d[2]) << 16 |
                                   static_cast<UInt32>(d[3]) << 8 | d[4]);
      return true;
    default:
      return false;
  }
}

void DisplayUSBBBoxError(SInt16 error_num, const char* func_name, SInt32 data) {
  int insertion = 0;
  const char* format = ErrorText(error_num, &insertion);
  char text[512];
  miniSprintf(text, sizeof text, format, func_name ? func_name : "", data, insertion != 0);
  MsgPrint(kUSBBBoxErrorHeader, 0, text, kUSBBBoxReportFlags, LogFP);
}

// ---- The polling thread's work -------------------------------------------------------------

UInt64 USBBBoxPacketSequence() {
  std::lock_guard<std::mutex> hold(published.lock);
  return published.sequence;
}

void USBBBoxRecordPacket(const SDeviceData& packet, UInt64 stampMicros) {
  UInt8 bytes[kBBoxUSBPacketSize] = {};
  // A negative length is stored as -1 for a failed read, and a long one is cut to the packet size,
  // so the copy below cannot overrun. Bytes the packet does not fill stay zero.
  const SInt32 length = packet.f_Length < 0 ? -1 : packet.f_Length > kBBoxUSBPacketSize ? kBBoxUSBPacketSize
                                                                                         : packet.f_Length;
  if (length > 0 && packet.f_Data) std::memcpy(bytes, packet.f_Data, static_cast<size_t>(length));
  {
    std::lock_guard<std::mutex> hold(published.lock);
    std::memcpy(published.bytes, bytes, sizeof bytes);
    published.letter = packet.f_Command;
    published.length = length;
    ++published.sequence;
  }
  // Publishing comes first so that queries get their replies even without a ring. Without one
  // nothing below happens: keys held, serial input and times are not updated.
  if (length < 0 || !ringExists || ringSize == 0) return;
  UInt16 state = 0;
  if (g_bUSBMyExInit.load(std::memory_order_acquire)) {
    switch (packet.f_Command) {
      case 'S': {
        // Byte 0 is the packet's letter, so bytes 1 to 7 move to places 0 to 6. Clearing first
        // keeps characters of a longer earlier input from showing through.
        std::lock_guard<std::mutex> hold(serialLock);
        g_bSerialPortAttached.store(1);
        std::memset(s_CurrentSerialData, 0, sizeof s_CurrentSerialData);
        // Only the bytes the packet holds.
        for (SInt32 i = 1; i < length && i < 8; ++i) s_CurrentSerialData[i - 1] = bytes[i];
        break;
      }
      case 'D':
      case 'U': {
        if (length < 4) break;
        const UInt8 key = bytes[3];
        g_CurrentKey.store(static_cast<SInt16>(key + 1));
        // Only keys 0 to 7 have a bit in the state. A higher number is still noted in
        // g_CurrentKey, but its event carries state 0.
        if (key > 7) break;
        const UInt16 bit = static_cast<UInt16>(1u << key);
        // A press goes to the low byte and a release to the high byte: key 2 gives 0x0004 when
        // pressed and 0x0400 when released. g_KeyPressed uses the low bit for both.
        if (packet.f_Command == 'D') {
          g_KeyPressed.fetch_or(bit);
          state = bit;
        } else {
          g_KeyPressed.fetch_xor(bit);
          state = static_cast<UInt16>(bit << 8);
        }
        break;
      }
      default:
        break;
    }
  }
  usbStateChange = state;
  if (g_USBBBoxIsTimer.load(std::memory_order_acquire)) {
    // When the letter is not listed or the semaphore is not obtained, usbChangeTime keeps its
    // value, so the event carries the time of the last stamped packet. A serial packet, letter S,
    // is such a case.
    if (StampedOnBoxClock(packet.f_Command) && SemTryToLock("AvoidImproperTiming", kSemTries) == 0) {
      usbChangeTime = UsbBoxClockAt(stampMicros);
      SemUnlock("AvoidImproperTiming");
    }
  } else {
    usbChangeTime = RunTimeClockAt(stampMicros);
  }
  // Every packet that gets this far makes an event, not only key reports; the others carry state
  // 0. The release of key 7, 0x8000, turns negative in the signed field, so readers must widen it
  // as unsigned.
  BBoxRingPut(&usbRing, {static_cast<SInt16>(state), usbChangeTime});
}

void usbbbox_test::SetReplyWait(SInt32 micros) { replyWaitMicros.store(micros); }
