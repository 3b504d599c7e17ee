// Pictures streamed through a client's picture-reading procedure: only the
// 10-byte header in memory, everything after it handed out by the
// procedure from the input, drawn at 1, 8 and 32 bits.
//
// Past the input the procedure gives zeros, as a file read past its end
// would. The picture's own header bounds what drawing may read: asking for
// far more than a picture can hold means a skip or a loop that nothing
// bounds, and counts as a fault.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/port/Port.h"
#include "platform/graphics/pictures/Picture.h"
#include "support/FuzzSupport.h"

namespace {

// More than the largest picture a 16-bit size and the longest opcode of
// the test input could describe.
constexpr uint64_t kFarPastTheEnd = uint64_t{64} << 20;

struct Stream {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  uint64_t past = 0;  // bytes asked for beyond the input
};
Stream g_stream;

void StreamGetPic(void* dst, int16_t byteCount) {
  if (byteCount <= 0) return;
  auto* out = static_cast<uint8_t*>(dst);
  size_t n = static_cast<size_t>(byteCount);
  const size_t have = g_stream.pos < g_stream.size ? g_stream.size - g_stream.pos : 0;
  const size_t take = n < have ? n : have;
  std::memcpy(out, g_stream.data + g_stream.pos, take);
  g_stream.pos += take;
  if (take < n) {
    std::memset(out + take, 0, n - take);
    g_stream.past += n - take;
    if (g_stream.past > kFarPastTheEnd) {
      fprintf(stderr, "picture_stream: drawing read %llu bytes past the end of the picture\n",
              static_cast<unsigned long long>(g_stream.past));
      abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kPictHeaderSize) return 0;
  OSErr err = noErr;
  PicHandle head = NewPictureFromData(data, kPictHeaderSize, &err);
  if (!head) return 0;
  for (int16_t depth : {int16_t{1}, int16_t{8}, int16_t{32}}) {
    fuzz::Canvas canvas(48, 32, depth);
    if (!canvas.Ready()) continue;
    g_stream = Stream{data + kPictHeaderSize, size - kPictHeaderSize};
    QDProcs procs;
    SetStdCProcs(&procs);
    procs.getPicProc = StreamGetPic;
    canvas.World()->grafProcs = &procs;
    const Rect dst{2, 3, 30, 45};
    DrawPicture(head, &dst);
    canvas.World()->grafProcs = nullptr;
    (void)canvas.Checksum();
  }
  KillPicture(head);
  return 0;
}
