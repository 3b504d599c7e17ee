// The serial port layer: the one place where the hardware extensions touch
// serial devices. It lists the serial devices, opens one for exclusive use
// (by its path, or by trying each listed device with a matching procedure
// that talks to it), keeps the line settings each device had before the
// program changed them and puts them back at close, and reads and writes
// bytes. Callers keep the handle (a file descriptor, -1 for none) and pass
// it back for every operation.
//
// Writes and the closing drain never wait longer than the handle's bound
// (1 s unless set), so a line held by flow control cannot hang the
// program; a read that fails (the peer is gone) pauses 10 ms, so a reading
// loop does not spin.
//
// Listing, opening, settings and closing belong to the main thread; once a
// device is open, another thread may read it while the main thread writes.
#pragma once

#include <termios.h>

#include <cstdint>

#include "foundations/lists/ObjList.h"
#include "platform/base/Types.h"

// The flow-control flags of the line settings by their original names.
// This system has one flag for RTS/CTS both ways and none for DTR, DSR or
// carrier flow control.
constexpr tcflag_t CCTS_OFLOW = CRTSCTS;
constexpr tcflag_t CRTS_IFLOW = CRTSCTS;
constexpr tcflag_t CDTR_IFLOW = 0;
constexpr tcflag_t CDSR_OFLOW = 0;
constexpr tcflag_t CCAR_OFLOW = 0;

// Which class of serial device a list holds.
enum eSerialType { SERIAL_ALL = 0, SERIAL_MODEM = 1, SERIAL_RS232 = 2 };

// Device paths (copies, freed with the list).
using pSerialDeviceList = pObjList;

struct tSerialDeviceAttributes {
  termios attributes_flags;
};

// The settings a device had when it was opened.
struct tOriginalTTY {
  termios OTTY_Attrs;
  int handle;
};
using tOTTYList = tObjList;

// Answers 0 when the open device is the one wanted. It may change the
// line settings; the caller gets the device as it leaves it.
using tSearchSerialDeviceF = int (*)(int handle, void* param);

// The Button Box search's parameters: control-flag bits ORed in as they are
// (0 or CSTOPB; 0, PARENB, or PARENB with PARODD).
struct tBBoxSerialParam {
  int16_t stop_bits;
  int16_t parity;
};

// Every open device's original settings; touched on the main thread only.
extern tOTTYList OTTYs;
extern int SerialComm_Inited;

// Sets up OTTYs the first time: 1 when it is set up, 0 when that failed.
int SerialComm_Init();

pSerialDeviceList SerialDeviceList_New();
void SerialDeviceList_Del(pSerialDeviceList list);
int SerialDeviceList_AddPath(pSerialDeviceList list, const char* path);
const char* SerialDeviceList_GetPath(pSerialDeviceList list, int32_t i);
int32_t SerialDeviceList_GetSize(pSerialDeviceList list);

// The paths of the devices of the class; null for another type, when the
// devices cannot be listed or when there are none.
pSerialDeviceList SerialComm_GetDeviceList(eSerialType type);

// With a path, opens that device by name; without one, tries the listed
// devices of `type` from the last to the first and takes the first that
// `pSearchF` accepts (none without a matching procedure).
int SerialComm_OpenDevice(eSerialType type, const char* device, tSearchSerialDeviceF pSearchF, void* param);
// Opens the device at the path; with a matching procedure the device must
// pass it, and a device whose settings cannot be read is refused.
int SerialComm_OpenDeviceByName(const char* device, tSearchSerialDeviceF pSearchF, void* param);

// Discards unread input, then applies the settings (`action` as for
// tcsetattr). 0 or -1.
int SerialComm_SetAttributes(int handle, const tSerialDeviceAttributes* pAtts, int action);
int SerialComm_GetAttributes(int handle, tSerialDeviceAttributes* pAtts);
// fcntl on the handle (callers set the status flags to 0 or O_NONBLOCK).
int SerialComm_Fcntl(int handle, int cmd, int arg);

// The bytes written; fewer when the line stayed held for the handle's
// bound; -1 when nothing could be written because of an error.
int SerialComm_WriteData(int handle, const void* outData, int n);
// The bytes read (at most `size`); 0 when the line's read time-out passed
// without data; -1 on an error, after a pause of 10 ms.
int SerialComm_ReadData(int handle, void* inData, int size);
// The same, with the platform's microsecond counter read as soon as the
// read brought bytes, stored in `*stamp` (left alone otherwise).
int SerialComm_ReadDataStamped(int handle, void* inData, int size, UInt64* stamp);

// How long a held write or the closing drain waits, in milliseconds (0:
// not at all); 1000 when the device is opened. 0 or -1.
int SerialComm_SetWriteBound(int handle, int32_t milliseconds);

// Closes a device opened here and puts its original settings back. Bytes
// still queued get at most the handle's bound to go out and the rest is
// discarded, so a held line cannot hold the close; with `drain` set the
// close also waits for the last byte to leave and reports a discard. 0, or
// a negative handle as it was given.
int SerialComm_CloseDevice(int handle, int drain);

namespace serial_comm_test {
// Replaces the count of written bytes not yet sent (null: ask the device).
void SetOutputQueueProbe(int (*probe)(int handle));
// The next `count` reads of a device's settings fail as an I/O error.
void FailGetAttributes(int count);
}  // namespace serial_comm_test
