// The data texts of "SerialOut": the input is the text. The bytes never
// outnumber its characters (the buffer is the text's length), and a text
// without a backslash is copied as it stands.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hardware/serialcomm/SerialOutData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out(size > 0 ? size : 1);
  const size_t n = ParseOutDataBytes(reinterpret_cast<const char*>(data), size, out.data());
  if (n > size) {
    std::fprintf(stderr, "serial_out: %zu bytes from %zu characters\n", n, size);
    std::abort();
  }
  if (size > 0 && !std::memchr(data, '\\', size) && (n != size || std::memcmp(out.data(), data, size) != 0)) {
    std::fprintf(stderr, "serial_out: a plain text was not copied as it stands\n");
    std::abort();
  }
  return 0;
}
