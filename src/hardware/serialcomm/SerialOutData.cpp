// Turning "SerialOut" data texts into bytes.
#include "hardware/serialcomm/SerialOutData.h"

#include <cstring>

#include "runtime/experiment/CompiledExperiment.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

size_t ParseOutDataBytes(const char* data, size_t length, uint8_t* out) {
  size_t n = 0;
  bool inSection = false;
  bool justOpened = false;
  int high = -1;  // a half byte waiting for its low half
  auto closeSection = [&] {
    if (high >= 0) out[n++] = static_cast<uint8_t>(high << 4);
    high = -1;
    inSection = false;
  };
  for (size_t i = 0; i < length; ++i) {
    const char c = data[i];
    if (!inSection) {
      if (c == '\\') {
        inSection = true;
        justOpened = true;
      } else {
        out[n++] = static_cast<uint8_t>(c);
      }
      continue;
    }
    const int v = HexValue(c);
    if (c == '\\') {
      if (justOpened) out[n++] = '\\';
      closeSection();
    } else if (v >= 0) {
      if (high < 0) {
        high = v;
      } else {
        out[n++] = static_cast<uint8_t>((high << 4) | v);
        high = -1;
      }
    } else {
      // A character that is not a hex digit ends the section and counts as plain text: \4G gives
      // 0x40, then G.
      closeSection();
      out[n++] = static_cast<uint8_t>(c);
    }
    justOpened = false;
  }
  return n;
}

Ptr ParseOutDataString(const char* data, int* n) {
  const size_t length = data ? std::strlen(data) : 0;
  // At least one byte is requested, so an empty or null text still gets a block and a null result
  // means only that memory is short.
  Ptr bytes = IMSMalloc(static_cast<SInt32>(length > 0 ? length : 1));
  if (!bytes) {
    *n = -1;
    return nullptr;
  }
  *n = static_cast<int>(ParseOutDataBytes(data ? data : "", length, reinterpret_cast<uint8_t*>(bytes)));
  if (*n > 0 && static_cast<size_t>(*n) < length) {
    // If shrinking fails, the larger block is kept; its contents are already complete.
    if (Ptr smaller = IMSRealloc(bytes, *n)) bytes = smaller;
  }
  return bytes;
}
