// The serial output module "SerialComm": an output device whose connect
// opens every serial port the experiment lists in "SerialPorts" and whose
// disconnect closes them, and the provider of the script action
// "SerialOut" ('Sero'), which writes bytes to one of those ports.
#pragma once

#include "hardware/serialcomm/SerialPorts.h"
#include "platform/base/Types.h"
#include "runtime/extensions/QORX.h"

constexpr SInt32 SERIAL_OUT_ACT_CODE = 'Sero';

// One compiled "SerialOut" action, in the compiled experiment's memory.
struct tSerialOutAct {
  tSerialDev* pDev;  // null when the port is not open
  int size;          // bytes to write
  UInt8* data;
};

SInt16 SerialCommMain(SInt32 msg, SInt16 vers, void* params, SInt32 ID);
CodeFuncPair* MakeSerialCommMessageTable();
