// What the run-time's expressions and data file use of the USB Button Box
// layer: the command call, the current packet, the key, serial and clock
// state, and the values that the box's query replies give.
//
// Stand-in until the USB Button Box's own work: no box is driven. Replies
// are scripted (BBoxUSBStandIn.h); `USBBBoxReplyValue` is the real reading
// of a reply, which that work keeps.
#pragma once

#include "platform/base/Types.h"

struct Variable;

// The driver's call record.
struct SDeviceData {
  UInt32 f_Command;    // the command letter in; the letter of the packet read out
  char* f_Data;        // data to send, or the bytes of the packet read
  UInt32 f_Operation;  // true for a command the host sends
  SInt32 f_Length;     // data length in; the packet's length out, negative when nothing was read
  SInt32 f_LastError;  // 1 = no error
  UInt32 f_Version;
};

// The last packet the box reported; the replies of queries are read here.
extern SDeviceData g_CurrentCommand;
// Nonzero while the box's clock is stopped.
extern SInt16 USB_BBOX_ClockStopped;
// The last key the box reported plus one; the GetKey query reads and clears it.
extern SInt16 g_CurrentKey;
extern Boolean g_bSerialPortAttached;

// Sends the named command (a name of the box's command table): 0 when it
// was sent and answered, -1 when it failed or the clock is stopped.
SInt16 USBBBoxComm(const char* in_Command, SDeviceData* io_Data);
// True for the letters that expressions read from the box.
Boolean IsUSBBBoxCmd(UInt32 in_Command, SDeviceData* in_BBoxData = nullptr);
// The text of the box's last serial input into the variable's value
// (at most 37 bytes with the terminator).
void GetUSBBBoxSerialData(Variable* out_Result);
// 16 characters '1'/'0' of the port lines (line 15 first; a low line reads
// '1') and a terminator into `buffer`: 1, or 0 when the box did not answer.
int GetPortValue(char* buffer);
// Starts the box and its clock.
void BBoxInitAndStartUSBTimer();

// The value the reply to query `code` gives: '?' (GETMSK) the mask with
// the bits of data bytes 2 and 3 reversed; 'B' (GETLOG) and 'P' (GETPX)
// the complements of bytes 2 and 3 as one 16-bit number; 'T' (GETRTC) the
// clock, bytes 0 to 3 unsigned and most significant first. False for a
// failed reply (negative length, no data) and for any other code. A
// packet's data holds at least 8 bytes.
bool USBBBoxReplyValue(UInt32 code, const SDeviceData* reply, SInt32* value);
