// The Button Box search of the serial port layer: the user is asked to
// press buttons, and the first device that sends bytes is the box. The box
// line runs at 19200 baud, 8 data bits, the caller's stop bits and parity,
// RTS/CTS flow control, with reads that return after at most 0.1 s.
#pragma once

#include <termios.h>

#include "hardware/serial/SerialCommModule.h"

// Opens the box at the path, or searches the RS-232 devices when the path
// is null: a handle, or -1 (at once when `prm` is null).
int BBoxSerial_OpenDevice(const char* devicePath, const tBBoxSerialParam* prm);

// The matching procedure: 0 when the device sent bytes within a second
// (the user's presses are then read away), 1 when it did not, -1 when the
// line could not be set up. `prm` is a tBBoxSerialParam.
int _SearchBBox(int handle, void* prm);

// The box line's settings made from `t`, with a read time-out of `vtime`
// tenths of a second.
void BBoxLineSettings(termios* t, const tBBoxSerialParam* prm, cc_t vtime);
