// The Net Station search of the serial port layer: the device that answers
// the query "QMAC-" with 'I' is the EEG host. Its line runs at 57600 baud,
// 8 data bits, no parity, 2 stop bits, XON/XOFF flow control, with reads
// that never wait.
#pragma once

#include <termios.h>

#include "hardware/serial/SerialCommModule.h"

// Opens the host's line at the path, or searches the RS-232 devices when
// the path is null: a handle, or -1.
int NetStationSerial_OpenDevice(const char* devPath);

// The matching procedure: 0 when the device answered the query with 'I'.
int _MatchNetStation(int handle, void* param);

// The host line's settings made from `t`, with a read time-out of `vtime`
// tenths of a second.
void NetStationLineSettings(termios* t, cc_t vtime);
