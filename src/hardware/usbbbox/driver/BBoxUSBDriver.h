// The interface of the USB Button Box's driver module: a shared library,
// BBoxUSB_Driver.so, that exports `OpenDevice`, `DeviceComm` and
// `CloseDevice` with C linkage. The program loads it from its own folder
// (hardware/usbbbox/BBoxUSBBundle.h); two drivers are built: one on
// libusb-1.0 for the box itself and a stand-in with scripted replies for
// the tests.
//
// A packet is 8 bytes: byte 0 its letter, bytes 1-7 its data. A read gives
// the driver's copy of the packet in `f_Data` and its byte count in
// `f_Length`; when no packet came the call still answers 1, with
// `f_Length` -1. Every call is safe from two threads at once (the main
// thread sends while the polling thread reads).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The driver's call record.
typedef struct SDeviceData {
  uint32_t f_Command;    // the command letter in; the letter of the packet read out
  char* f_Data;          // data to send, or the bytes of the packet read
  uint32_t f_Operation;  // true for a command the host sends, false to read a packet
  int32_t f_Length;      // data length in; the packet's length out, negative when nothing was read
  int32_t f_LastError;   // 1 = no error
  uint32_t f_Version;
} SDeviceData;

// Result codes.
enum {
  ERROR_DEVICE_NO_ERROR = 1,
  ERROR_COMMAND_NO_ERROR = 1,
  ERROR_READ_NO_ERROR = 1,
  ERROR_WRITE_NO_ERROR = 1,
  ERROR_DEVICE_NOT_FOUND = 4096,
  ERROR_MASTERPORT_CREATION = 4097,
  ERROR_DEVICE_PLUGIN_NOT_CREATED = 4098,
  ERROR_DEVICE_INTERFACE_NOT_FOUND = 4099,
  ERROR_DEVICE_ALREADY_OPEN = 4100,
  ERROR_INTERFACE_ALREADY_OPEN = 4101,
  ERROR_INTERFACE_INTERFACE_NOT_FOUND = 4102,
  ERROR_DEVICE_INVALID_INTERFACE = 4103,
  ERROR_DEVICE_DISCONNECTED = 4104,
  ERROR_DEVICE_UNKNOWN_ERROR = 4105,
  ERROR_INVALID_COMMAND = 8192,
  ERROR_INSUFFICIENT_DATA = 8193,
  ERROR_INVALID_PORT = 8194,
  ERROR_NON_REQUIRED_COMMAND = 8195,
  ERROR_UNKNOWN_ERROR = 8196,
  ERROR_READ_FAILED = 12288,
  ERROR_WRITE_FAILED = 16384,
  ERROR_INVALID_DATA = 16385,
};

enum { kBBoxUSBPacketSize = 8 };

typedef int (*OpenDeviceProc)(void);
typedef int (*DeviceCommProc)(uint32_t letter, SDeviceData* io);
typedef void (*CloseDeviceProc)(void);

int OpenDevice(void);
int DeviceComm(uint32_t letter, SDeviceData* io);
void CloseDevice(void);

// The stand-in driver's test entry, found by this name; the box driver
// has none. Each call gives one instruction.
enum BBoxUSBStandInOp {
  kStandInReset = 0,        // no packets, no record, OpenDevice answers 1, no delays or drops
  kStandInOpenAnswer = 1,   // OpenDevice answers `value`
  kStandInQueuePacket = 2,  // `bytes` (8) is reported next, after the packets queued before
  kStandInSetReply = 3,     // the data of every query's reply: `bytes` 1-7 (byte 0 is the letter)
  kStandInDropReplies = 4,  // the next `value` query replies are never reported
  kStandInDelayReplies = 5, // replies are reported `value` microseconds after their command
  kStandInRecordCount = 6,  // answers the number of host commands recorded
  kStandInRecordAt = 7,     // the `value`-th command into `bytes` (9): letter, length, data; answers 1
  kStandInPending = 8,      // answers the number of packets not yet read
  kStandInOpens = 9,        // answers how often OpenDevice was called
  kStandInClock = 10,       // the box clock reads `value` ms at the next reply
  kStandInUnplugged = 11,   // while `value` is set every call answers ERROR_DEVICE_DISCONNECTED
};
typedef int (*BBoxUSBStandInControlProc)(int op, int32_t value, unsigned char* bytes);
int BBoxUSBStandInControl(int op, int32_t value, unsigned char* bytes);

#ifdef __cplusplus
}
#endif
