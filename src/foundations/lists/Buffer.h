// Byte buffers of the device modules, on the system heap.
#pragma once

#include <cstdint>

struct tBuffer {
  int32_t size;  // capacity in bytes
  int32_t len;   // bytes held
  int32_t ofs;   // read position
  unsigned char* data;
};
using pBuffer = tBuffer*;

// Gives b `size` zeroed bytes, empty; -1 for a null buffer, a size of 0 or
// less, or a failed allocation (b is then left as it was).
int BufferInit(pBuffer b, int32_t size);

// Frees the bytes and empties b; safe to call again.
void BufferDeinit(pBuffer b);
