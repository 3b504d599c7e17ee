// The calls that the expressions and the standard data file make into the
// USB Button Box above the run-time: its command names, the answers of the
// expression language's USB query, and the port field of a data row. The
// hardware sets them before start-up (`InstallHardwareHooks`).
#pragma once

#include "foundations/hooks/Hook.h"
#include "platform/base/Types.h"

struct Variable;

struct UsbBoxHooks {
  Hook<Boolean(UInt32)> IsUSBBBoxCmd{"IsUSBBBoxCmd"};
  // Starts the box's clock when it is stopped.
  Hook<void()> StartClockIfStopped{"StartClockIfStopped"};
  // The last key the box reported, which the read clears.
  Hook<SInt16()> TakeCurrentKey{"TakeCurrentKey"};
  Hook<void(Variable*)> GetUSBBBoxSerialData{"GetUSBBBoxSerialData"};
  Hook<Boolean()> SerialPortAttached{"SerialPortAttached"};
  // Sends `command` and reads the value of the reply to `code`; false when
  // the box gave none.
  Hook<bool(const char*, UInt32, SInt32*)> QueryValue{"QueryValue"};
  Hook<int(char*)> GetPortValue{"GetPortValue"};
};

extern UsbBoxHooks usbBoxHooks;
