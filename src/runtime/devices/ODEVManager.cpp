// The output-device manager (minimal form, see the header).
#include "runtime/devices/ODEVManager.h"

char* StimRef2String(SInt32, SInt32, char* buf) {
  if (buf) buf[0] = 0;
  return nullptr;
}
