// The picture bytes handed out by StdGetPic, bounds-checked.
#include "platform/graphics/port/PictureSource.h"

#include <cstring>

#include "platform/graphics/port/Port.h"

namespace {

// Hands out bytes in order from one program-wide source, with zeros for what it cannot supply. The
// bytes are borrowed, not copied, so they must outlive the reads; setting a source rewinds it and
// clears the overrun flag.
struct Source {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  bool overrun = false;
};
Source g_source;

}  // namespace

void SetPictureSource(const uint8_t* data, size_t size) {
  g_source = Source{data, data ? size : 0, 0, false};
}

size_t PictureSourcePosition() { return g_source.pos; }

bool PictureSourceOverrun() { return g_source.overrun; }

void StdGetPic(void* dataPtr, int16_t byteCount) {
  if (!dataPtr || byteCount <= 0) return;
  size_t want = static_cast<size_t>(byteCount);
  // pos never passes size, so this cannot wrap. With 10 bytes left, a request for 16 copies 10 and
  // zeroes 6.
  size_t left = g_source.size - g_source.pos;
  size_t n = want < left ? want : left;
  if (n > 0) std::memcpy(dataPtr, g_source.data + g_source.pos, n);
  if (n < want) {
    std::memset(static_cast<uint8_t*>(dataPtr) + n, 0, want - n);
    g_source.overrun = true;
  }
  g_source.pos += n;
}

// Recording pictures is not supported; what is put is dropped.
void StdPutPic(const void*, int16_t) {}

void StdComment(int16_t, int16_t, Handle) {}
