// The output-device manager: connected output devices named by their index
// in the output-device list, and the operations that reach them.
//
// Minimal form until the output-device manager lands: no device is ever
// connected, so no stimulus has a printable form.
#pragma once

#include "platform/base/Types.h"

// The printable form of stimulus `refNum` of device `type` as the device
// leaves it (normally in `buf`); null when the device gives none.
char* StimRef2String(SInt32 type, SInt32 refNum, char* buf);
