// The Net Station link (`Netstation_QORX`; its replies are read in
// EGIReply, its data records made in EGIDataBlocks): the serial line to
// the EEG host, its one-letter commands and data records, and the
// acknowledgement every one of them waits for. Any failure closes the
// link and says so; a closed link skips every later command and record.
//
// Every wait counts ticks with the platform's Delay: an acknowledgement
// gets 600 ticks (10 s), and so does a write the host holds back with its
// flow control. No wait is longer, so a silent or vanished host delays a
// trial by at most that.
#pragma once

#include "platform/base/Types.h"

enum { NO_ACK = 0, ACK = 1 };
constexpr UInt32 kAckTicks = 600;

// The line's handle, -1 while closed; the ref numbers are nonzero while
// the link is usable, and commands and data go out only then.
extern int gSerialHandle;
extern SInt16 InRefNum;
extern SInt16 OutRefNum;
// The last reply, length-prefixed: 0 for none, then the letter and its data.
extern UInt8 gReply[256];

// Both ref numbers 0, handle -1, the device path forgotten.
void Clear_Globals();

// Opens the line at the path, or searches the serial devices for the host
// when the path is null or empty (remembered for a reconnection): 0, or -1
// after the "NetStation Error" alert.
int InitSerialNetStationPort(const char* devPath);
// Closes the line, written bytes sent first, and makes the link unusable.
void CloseSerialNetStationPort();

// Writes the bytes of a length-prefixed string and waits for the reply.
void Send_String(const UInt8* inString);
// Writes `len` bytes; with ACK then waits for the reply.
void sendData(const void* data, SInt32 len, int ack);
// Reads a reply into `inResponse` within `inTicks` ticks.
void Wait_For_Response(UInt8* inResponse, UInt32 inTicks, Boolean* inResponseFound);
// Waits for the reply to a command; none is a recoverable failure.
void checkResponse();
// A failure reply ends the link with its number.
void Check_For_Failure(const UInt8* inString);
// Closes the link and reports the failure. A recoverable one offers
// "Try Again", which opens the line once more as the connect did.
void Connection_Failure(SInt32 inError, Boolean inCanRecover);

// Write or read `*n` bytes, the count done left in `*n`: 0; -100 (write) or
// -111 (read) without a handle; -1 when the line failed.
int XFSWrite(int handle, SInt32* n, const void* buf);
int XFSRead(int handle, SInt32* n, void* buf);
