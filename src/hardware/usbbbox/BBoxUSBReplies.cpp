// The values of the USB Button Box's query replies.
#include "hardware/usbbbox/BBoxUSBLibrary.h"

namespace {

// Turns the data bytes of a query's reply into one number, by a rule chosen from the command
// letter; a refused reply leaves the caller's value untouched.
UInt8 Reversed(UInt8 b) {
  UInt8 r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<UInt8>(r << 1 | ((b >> i) & 1));
  return r;
}

}  // namespace

bool USBBBoxReplyValue(UInt32 code, const SDeviceData* reply, SInt32* value) {
  if (!reply || reply->f_Length < 0 || !reply->f_Data) return false;
  const auto* d = reinterpret_cast<const UInt8*>(reply->f_Data);
  switch (code) {
    // Each byte is mirrored before joining: 0x01 and 0x80 give 0x8001.
    case '?':
      *value = static_cast<SInt32>(Reversed(d[2]) << 8 | Reversed(d[3]));
      return true;
    // These bits arrive inverted: 0xFE and 0xFF give 0x0100.
    case 'B':
    case 'P':
      *value = static_cast<SInt32>((~d[2] & 0xFF) << 8 | (~d[3] & 0xFF));
      return true;
    // The high byte comes first: 0, 0, 1, 2 give 258.
    case 'T':
      *value = static_cast<SInt32>(static_cast<UInt32>(d[0]) << 24 | static_cast<UInt32>(d[1]) << 16 |
                                   static_cast<UInt32>(d[2]) << 8 | d[3]);
      return true;
    default:
      return false;
  }
}
