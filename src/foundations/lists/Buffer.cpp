// Byte buffers: allocation and release.
#include "foundations/lists/Buffer.h"

#include "platform/memory/Memory.h"

// Backs a caller-owned record with a zeroed system-heap block; releasing nulls the data pointer,
// so a repeated release hands DisposePtr null instead of the freed block.
int BufferInit(pBuffer b, int32_t size) {
  if (!b || size <= 0) return -1;
  auto data = reinterpret_cast<unsigned char*>(NewPtrSysClear(size));
  if (!data) return -1;
  b->data = data;
  b->size = size;
  b->len = 0;
  b->ofs = 0;
  return 0;
}

void BufferDeinit(pBuffer b) {
  if (!b) return;
  DisposePtr(reinterpret_cast<Ptr>(b->data));
  b->data = nullptr;
  b->size = 0;
  b->len = 0;
  b->ofs = 0;
}
