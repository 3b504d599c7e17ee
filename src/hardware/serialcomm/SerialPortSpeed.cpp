// The kernel's second settings record, which holds speeds as numbers. Its
// header clashes with the C library's terminal header, so this file
// includes no other; ioctl is declared by hand for the same reason.
#include "hardware/serialcomm/SerialPortSpeed.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

unsigned SerialPort_SpeedConstant(int baud, bool* known) {
  static const struct {
    int baud;
    unsigned constant;
  } kSpeeds[] = {{0, B0},         {50, B50},       {75, B75},         {110, B110},       {134, B134},
                 {150, B150},     {300, B300},     {600, B600},       {1200, B1200},     {1800, B1800},
                 {2400, B2400},   {4800, B4800},   {9600, B9600},     {19200, B19200},   {38400, B38400},
                 {57600, B57600}, {115200, B115200}, {230400, B230400}};
  for (const auto& s : kSpeeds) {
    if (s.baud == baud) {
      *known = true;
      return s.constant;
    }
  }
  *known = false;
  return 0;
}

int SerialPort_SetCustomSpeed(int handle, int baud) {
  if (handle < 0 || baud <= 0) return -1;
  termios2 t;
  if (ioctl(handle, TCGETS2, &t) != 0) return -1;
  t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = static_cast<speed_t>(baud);
  t.c_ospeed = static_cast<speed_t>(baud);
  return ioctl(handle, TCSETS2, &t) == 0 ? 0 : -1;
}

int SerialPort_GetSpeed(int handle) {
  termios2 t;
  if (handle < 0 || ioctl(handle, TCGETS2, &t) != 0) return -1;
  return static_cast<int>(t.c_ospeed);
}
