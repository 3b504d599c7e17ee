// The USB Button Box layer: the only code that talks to the box. It loads
// the driver module (BBoxUSBBundle.h), names every box command by a table
// of 37 one-letter commands, sends them, runs the polling thread that
// reads every packet the box reports, turns key reports into button
// states in the event ring, keeps the box clock, remembers the keys held
// and the last serial input, and reports its errors.
//
// Threads: the main thread sends commands and reads the ring and the
// clock; the polling thread (shared with the serial box, BBoxPolling.h)
// is the only reader of the driver while the layer runs. Each packet it
// reads is copied with a sequence number under a small lock;
// `g_CurrentCommand` is the main thread's whole copy of the last one,
// taken after every command, so its bytes never change under a reader.
#pragma once

#include <atomic>

#include "foundations/messages/Messages.h"
#include "hardware/bbox/BBoxRing.h"
#include "hardware/usbbbox/driver/BBoxUSBDriver.h"
#include "platform/base/Types.h"

struct Variable;

// One event of the ring: the button state and its time in milliseconds.
using usb_bbox_states = bbox_states;

// A row of the command table.
struct SCmdStructure {
  char f_Command[20];   // the name
  UInt32 f_Response;    // the letter of the packet that answers it, 0 for none
  UInt32 f_Value;       // the letter sent, or carried by the box's report
  SInt16 f_CmdLength;   // data bytes
  UInt32 f_Oper;        // true for a command the host sends
};
constexpr int kBBoxCommandCount = 37;
extern const SCmdStructure BBoxCommands[kBBoxCommandCount];

// Error numbers of `DisplayUSBBBoxError`.
enum : SInt16 {
  USB_MISCELLANEOUS_ERROR_E = 0,
  USB_EXINIT_REDUNDANT_CALL_E = 1,
  USB_BBOX_CLOCK_STOPPED_E = 2,
  USB_EXOUTPUT_ILLEGAL_MODE_E = 3,
  USB_EXINIT_UNSUPPORTED_MAC_E = 4,
  USB_EXINIT_BBOX_DISCONNECTED_E = 5,
  USB_EXINIT_TIMER_INACCURATE_E = 6,
  USB_EXEND_ERROR_KILLING_BBOX_IO_E = 7,
  USB_EXEND_ERROR_CLOSING_INPUT_DRVR_E = 8,
  USB_EXEND_ERROR_CLOSING_OUTPUT_DRVR_E = 9,
  USB_BUFFER_NOT_INITIALIZED_E = 10,
  USB_SERIAL_LINE_INPUT_E = 11,
  USB_SERIAL_LINE_OUTPUT_E = 12,
  USB_UNABLE_TO_GET_STATUS_E = 13,
};

// 1 while the layer is stopped (the state at start), 0 while it runs.
extern SInt16 USB_BBOX_ClockStopped;
// Set while the layer is started; packets become states only then.
extern std::atomic<bool> g_bUSBMyExInit;
// While set the polling thread reads nothing.
extern std::atomic<bool> g_bDontPoll;
// The last packet the box reported, as of the last command: its bytes are
// the layer's own copy.
extern SDeviceData g_CurrentCommand;
// The last key pressed or released plus one; the GetKey query reads and
// clears it.
extern std::atomic<SInt16> g_CurrentKey;
// The keys held: bit k for key k.
extern std::atomic<UInt16> g_KeyPressed;
// Set by the first serial-input packet.
extern std::atomic<Boolean> g_bSerialPortAttached;
// The box clock's zero on the microsecond counter.
extern std::atomic<UInt64> usb_start_microsecs;

// Set while the box is the experiment's timer: packets are then stamped
// on the box clock.
extern std::atomic<bool> g_USBBBoxIsTimer;

// ---- Start, stop and the ring ----

// Loads and opens the box and starts polling: 0, or -1 (already running:
// error 1; the driver failed).
SInt16 ExUSBBBoxInit();
// Stops polling, closes the box, frees the ring, marks the layer stopped: 0.
SInt16 ExUSBBBoxEnd();
// The ring while stopped and without one: 0 none, 1 the standard 256, n >= 2
// entries; 0, or -1 (refused, which also stops the layer; no memory).
SInt16 UseUSBBBoxRingBuffer(SInt16 how_much);
// Empties the ring: 0, or -1 with error 10 without a ring or while stopped.
SInt16 FlushUSBBBoxEvents();
// Takes the oldest unread event into `*event`: false when there is none
// (a ring of size 0 reports error 10 first).
bool PeekUSBBBoxEvent(usb_bbox_states* event);
// Events waiting in the ring.
SInt32 USBBBoxUnread();

// ---- The box clock ----

void USBBBoxSetTim(UInt32 ms);
UInt32 USBBBoxGetTim();

// ---- Commands ----

// The row of a command name (any case) into `out`: false for no such name.
Boolean SearchForUSBBBoxCommandString(const char* name, SCmdStructure* out);
// Sends the named command with `io_Data->f_Data` its data. A query waits
// for a newer packet with its answering letter or 'E'. 0 when sent (and
// answered), -1 otherwise; while stopped error 2 and nothing is sent.
SInt16 USBBBoxComm(const char* in_Command, SDeviceData* io_Data);
// One driver call for the named command, without waiting for a reply and
// without the running check: 0 or -1.
SInt16 SendUSBBBoxDirectCmd(const char* name, SDeviceData* io);
// Sends `name` and reads the driver until a 'T' packet comes, for at most
// 100 ms: 0 with the packet in `io`, -1 without.
SInt16 ReadUSBBBoxForCmd(const char* name, SDeviceData* io);
// True for the letters the run-time's expressions read from the box.
Boolean IsUSBBBoxCmd(UInt32 in_Command, SDeviceData* in_BBoxData = nullptr);

// The text of the last serial input into the variable's value (at most 37
// bytes with the terminator).
void GetUSBBBoxSerialData(Variable* out_Result);
// The same text into `out` (at least 37 bytes).
void USBBBoxSerialText(char* out);

// The value the reply to query `code` gives: '?' (GETMSK) the mask with
// the bits of data bytes 2 and 3 reversed; 'B' (GETLOG) and 'P' (GETPX)
// the complements of bytes 2 and 3 as one 16-bit number; 'T' (GETRTC) the
// clock, data bytes 1 to 4 unsigned and most significant first. False for
// a failed reply (negative length, no data, too few bytes) and for any
// other code.
bool USBBBoxReplyValue(UInt32 code, const SDeviceData* reply, SInt32* value);

// What the run-time's expressions and data file also use: the shared
// start of the box's roles (BBoxUSBIDEV.cpp) and the port text
// (BBoxDCODMainUSB.cpp), declared where those callers look.
SInt16 BBoxInitAndStartUSBTimer();
int GetPortValue(char* in_Data);

// The flags of the box's reports: one OK button, so a report never
// unwinds the run or the command that made it (the callers go on).
constexpr unsigned short kUSBBBoxReportFlags = ALLOW_OK | OK_DEFAULT;

// The report of an error number under "USB Button Box Error", logged.
void DisplayUSBBBoxError(SInt16 error_num, const char* func_name, SInt32 data);

// ---- The polling thread's work ----

// One packet read at `stampMicros`: published, then turned into an event
// of the ring. The polling thread calls it; tests call it directly.
void USBBBoxRecordPacket(const SDeviceData& packet, UInt64 stampMicros);
// The sequence number of the last packet published.
UInt64 USBBBoxPacketSequence();

namespace usbbbox_test {
// How long a query waits for its reply (5 ms in the program); tests on a
// loaded machine wait longer, and the time-out test sets it back.
void SetReplyWait(SInt32 micros);
}  // namespace usbbbox_test
