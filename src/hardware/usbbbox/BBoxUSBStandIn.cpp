// The USB Button Box stand-in: scripted replies instead of a box.
#include "hardware/usbbbox/BBoxUSBStandIn.h"

#include <cstdio>
#include <cstring>

#include "hardware/usbbbox/BBoxUSBLibrary.h"
#include "runtime/variables/VarTable.h"

SDeviceData g_CurrentCommand = {};
SInt16 USB_BBOX_ClockStopped = 0;
SInt16 g_CurrentKey = 0;
Boolean g_bSerialPortAttached = 0;

namespace {

struct StandIn {
  char packet[8] = {};
  usbbbox_standin::Failure failure = usbbbox_standin::Failure::kNone;
  bool clockStartFails = false;
  std::string serial;
  std::string sent;
  int clockStarts = 0;
} box;

}  // namespace

namespace usbbbox_standin {

void Reset() {
  box = StandIn{};
  g_CurrentCommand = {};
  USB_BBOX_ClockStopped = 0;
  g_CurrentKey = 0;
  g_bSerialPortAttached = 0;
}

void SetReply(const std::vector<UInt8>& bytes) {
  std::memset(box.packet, 0, sizeof box.packet);
  size_t i = 0;
  for (UInt8 b : bytes) {
    if (i < sizeof box.packet) box.packet[i++] = static_cast<char>(b);
  }
}

void SetFailure(Failure failure) { box.failure = failure; }
void SetClockStartFails(bool fails) { box.clockStartFails = fails; }

void SetSerialText(const char* text) {
  box.serial = text;
  g_bSerialPortAttached = 1;
}

const std::string& Sent() { return box.sent; }
int ClockStarts() { return box.clockStarts; }

}  // namespace usbbbox_standin

SInt16 USBBBoxComm(const char* in_Command, SDeviceData* io_Data) {
  if (USB_BBOX_ClockStopped || box.failure == usbbbox_standin::Failure::kSendFails) return -1;
  if (!box.sent.empty()) box.sent += ' ';
  box.sent += in_Command;
  if (io_Data) io_Data->f_LastError = 1;
  g_CurrentCommand = {};
  g_CurrentCommand.f_Command = static_cast<UInt8>(in_Command[0]);
  g_CurrentCommand.f_Data = box.packet;
  g_CurrentCommand.f_Length = box.failure == usbbbox_standin::Failure::kNegativeLength ? -1 : 8;
  g_CurrentCommand.f_LastError = 1;
  return 0;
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

void GetUSBBBoxSerialData(Variable* out_Result) {
  const char* text = g_bSerialPortAttached && !box.serial.empty() ? box.serial.c_str() : "N/A";
  std::snprintf(static_cast<char*>(out_Result->value), 7, "%s", text);
}

int GetPortValue(char* buffer) {
  SDeviceData io{};
  SInt32 lines = 0;
  if (USBBBoxComm("GETPX", &io) != 0 || !USBBBoxReplyValue('P', &g_CurrentCommand, &lines)) return 0;
  for (int i = 0; i < 16; ++i) buffer[i] = (lines >> (15 - i)) & 1 ? '1' : '0';
  buffer[16] = 0;
  return 1;
}

void BBoxInitAndStartUSBTimer() {
  box.clockStarts++;
  if (!box.clockStartFails) USB_BBOX_ClockStopped = 0;
}
