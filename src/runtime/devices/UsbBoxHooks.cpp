// The run-time's calls into the USB Button Box, empty until the hardware
// sets them.
#include "runtime/devices/UsbBoxHooks.h"

UsbBoxHooks usbBoxHooks;
