// The Net Station search: the host line's settings and the query that
// tells the host from other devices.
#include "hardware/serial/NetStationSerialModule.h"

#include <fcntl.h>

#include <cstdio>

namespace {

// Finds the host by trying its line: the serial layer opens a device, calls _MatchNetStation on it
// and keeps it only if that returns 0. The match sets the line up with a timed read for the query,
// then removes the time-out for the run.
constexpr const char* kSource = "hardware/serial/NetStationSerialModule.cpp";
constexpr cc_t kQueryTimeout = 10;  // tenths: a second for the answer

}  // namespace

void NetStationLineSettings(termios* t, cc_t vtime) {
  cfmakeraw(t);
  t->c_cc[VMIN] = 0;
  t->c_cc[VTIME] = vtime;
  cfsetispeed(t, B57600);
  cfsetospeed(t, B57600);
  t->c_cflag |= CS8 | CSTOPB | CREAD | CLOCAL;
  t->c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | HUPCL | CCTS_OFLOW | CRTS_IFLOW | CDTR_IFLOW | CDSR_OFLOW |
                                       CCAR_OFLOW);
  // Has to follow cfmakeraw, which clears PARMRK and IXON. With PARMRK a received 0xFF arrives
  // doubled.
  t->c_iflag |= INPCK | PARMRK | IXON | IXOFF;
}

int _MatchNetStation(int handle, void* /*param*/) {
  tSerialDeviceAttributes line;
  if (SerialComm_GetAttributes(handle, &line) != 0) return -1;
  NetStationLineSettings(&line.attributes_flags, kQueryTimeout);
  // Clearing the file flags removes O_NONBLOCK, set at opening; otherwise the read would not wait
  // for the answer.
  if (SerialComm_SetAttributes(handle, &line, TCSANOW) != 0 || SerialComm_Fcntl(handle, F_SETFL, 0) != 0) return -1;
  static const char kQuery[] = "QMAC-";
  unsigned char answer[10];
  if (SerialComm_WriteData(handle, kQuery, 5) != 5 || SerialComm_ReadData(handle, answer, sizeof answer) <= 0) {
    std::fprintf(stderr, "%s(%d) Failed to write/read to/from device\n", kSource, __LINE__);
    return -1;
  }
  if (answer[0] != 'I') return -1;
  // Wait_For_Response counts the ticks itself, so its reads must return at once.
  line.attributes_flags.c_cc[VTIME] = 0;
  return SerialComm_SetAttributes(handle, &line, TCSANOW) == 0 ? 0 : -1;
}

int NetStationSerial_OpenDevice(const char* devPath) {
  return SerialComm_OpenDevice(SERIAL_RS232, devPath, _MatchNetStation, nullptr);
}
