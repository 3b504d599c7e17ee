// Line speeds the terminal settings have no constant for (7200, 14400,
// 28800 and 76800 baud) are set as plain numbers through the kernel's
// second settings record, after the ordinary settings are applied.
#pragma once

// The speed constant (B9600, ...) of a baud rate; 0 when there is none, so
// the rate needs SerialPort_SetCustomSpeed. `known` tells a rate of 0 (the
// hang-up speed B0) from an unknown one.
unsigned SerialPort_SpeedConstant(int baud, bool* known);
// Sets both directions of the open line to `baud`. 0 or -1.
int SerialPort_SetCustomSpeed(int handle, int baud);
// The line's output speed in baud, as the kernel holds it; -1 on failure.
int SerialPort_GetSpeed(int handle);
