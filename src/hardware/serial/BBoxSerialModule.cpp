// The Button Box search: its two notes to the user, the box line's
// settings, and the matching procedure.
#include "hardware/serial/BBoxSerialModule.h"

#include <fcntl.h>

#include <cstring>

#include "platform/dialogs/StandardAlert.h"

namespace {

constexpr int kSearchReadSize = 50;
constexpr cc_t kSearchTimeout = 10;  // tenths: a second for the first press
constexpr cc_t kLineTimeout = 1;

void Note(const char* text) {
  Str255 message;
  size_t n = std::strlen(text);
  message[0] = static_cast<unsigned char>(n > 255 ? 255 : n);
  std::memcpy(message + 1, text, message[0]);
  int16_t hit = 0;
  StandardAlert(kAlertNoteAlert, message, nullptr, nullptr, &hit);
}

}  // namespace

void BBoxLineSettings(termios* t, const tBBoxSerialParam* prm, cc_t vtime) {
  cfmakeraw(t);
  t->c_cc[VMIN] = 0;
  t->c_cc[VTIME] = vtime;
  cfsetispeed(t, B19200);
  cfsetospeed(t, B19200);
  t->c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARODD);
  t->c_cflag |= static_cast<tcflag_t>(prm->stop_bits) | static_cast<tcflag_t>(prm->parity) | CS8 | CREAD | CLOCAL |
                CCTS_OFLOW | CRTS_IFLOW;
}

int _SearchBBox(int handle, void* prm) {
  if (!prm) return -1;
  tSerialDeviceAttributes line;
  if (SerialComm_GetAttributes(handle, &line) != 0) return -1;
  BBoxLineSettings(&line.attributes_flags, static_cast<const tBBoxSerialParam*>(prm), kSearchTimeout);
  if (SerialComm_SetAttributes(handle, &line, TCSANOW) != 0 || SerialComm_Fcntl(handle, F_SETFL, 0) != 0) return -1;
  unsigned char bytes[kSearchReadSize];
  if (SerialComm_ReadData(handle, bytes, sizeof bytes) <= 0) return 1;
  line.attributes_flags.c_cc[VTIME] = kLineTimeout;
  if (SerialComm_SetAttributes(handle, &line, TCSANOW) != 0) return 1;
  Note("Ok, BBOX was FOUND!");
  // The presses made for the search must not reach the run.
  while (SerialComm_ReadData(handle, bytes, sizeof bytes) > 0) {
  }
  return 0;
}

int BBoxSerial_OpenDevice(const char* devicePath, const tBBoxSerialParam* prm) {
  if (!prm) return -1;
  Note("Please press one or more BBox button(s) repeteadly\ntill new message compare...");
  // The search takes the parameters as they are; it never changes them.
  return SerialComm_OpenDevice(SERIAL_RS232, devicePath, _SearchBBox, const_cast<tBBoxSerialParam*>(prm));
}
