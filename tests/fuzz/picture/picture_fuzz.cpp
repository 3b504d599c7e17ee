// Pictures from memory: the input as picture data (size, frame, opcodes,
// no file header) drawn at 1, 8 and 32 bits into its frame scaled to a
// small rectangle, and as a picture file whose 512-byte header comes
// first.
#include "platform/graphics/pictures/Picture.h"
#include "support/FuzzSupport.h"

namespace {

void DrawAtEachDepth(PicHandle pic) {
  for (int16_t depth : {int16_t{1}, int16_t{8}, int16_t{32}}) {
    fuzz::Canvas canvas(48, 32, depth);
    if (!canvas.Ready()) continue;
    const Rect dst{2, 3, 30, 45};
    DrawPicture(pic, &dst);
    (void)PictureError();
    (void)canvas.Checksum();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OSErr err = noErr;
  if (PicHandle pic = NewPictureFromData(data, size, &err)) {
    Rect frame;
    (void)QDGetPictureBounds(pic, &frame);
    DrawAtEachDepth(pic);
    KillPicture(pic);
  }
  // The same bytes behind a file header of zeros.
  std::vector<uint8_t> file(kPictFileHeaderSize, 0);
  file.insert(file.end(), data, data + size);
  if (PicHandle pic = NewPictureFromFileBytes(file.data(), file.size(), &err)) {
    fuzz::Canvas canvas(16, 16, 32);
    const Rect dst{0, 0, 16, 16};
    DrawPicture(pic, &dst);
    KillPicture(pic);
  }
  return 0;
}
