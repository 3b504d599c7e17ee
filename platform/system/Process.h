// The program's own process: its serial number and signature.
#pragma once

#include "platform/base/Types.h"

struct ProcessSerialNumber {
  UInt32 highLongOfPSN = 0;
  UInt32 lowLongOfPSN = 0;
};

enum : UInt32 { kNoProcess = 0, kSystemProcess = 1, kCurrentProcess = 2 };

// The program's creator code, given to the files it makes.
constexpr OSType kApplicationSignature = 'vlmr';

// This process, as {0, kCurrentProcess}.
OSErr GetCurrentProcess(ProcessSerialNumber* psn);
// The signature of this process; other processes are not known here (paramErr).
OSErr GetProcessSignature(const ProcessSerialNumber* psn, OSType* signature);
