// Picture handles: the stored frame, making pictures from bytes and
// picture files, and disposing of them.
#include <cstdio>
#include <vector>

#include "platform/graphics/pictures/Picture.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"

// Reads the frame from the stored bytes after the two-byte word at the start. On false, bounds is
// left untouched.
Boolean QDGetPictureBounds(PicHandle pic, Rect* bounds) {
  if (!pic || !*pic || !bounds) return false;
  Handle h = reinterpret_cast<Handle>(pic);
  if (GetHandleSize(h) < static_cast<Size>(kPictHeaderSize)) return false;
  const auto* b = reinterpret_cast<const uint8_t*>(*h);
  // Joins two bytes, high one first, whatever the host's byte order; the cast makes the result
  // signed, so FF FE reads as -2.
  auto word = [b](int k) { return static_cast<int16_t>((b[k] << 8) | b[k + 1]); };
  bounds->top = word(2);
  bounds->left = word(4);
  bounds->bottom = word(6);
  bounds->right = word(8);
  return true;
}

void KillPicture(PicHandle myPicture) {
  if (!myPicture) return;
  Handle h = reinterpret_cast<Handle>(myPicture);
  // A resource's handle belongs to its file's map; disposing of it would
  // leave the map pointing at freed memory.
  if (HomeResFile(h) >= 0) ReleaseResource(h);
  else DisposeHandle(h);
}

// Copies the bytes into a new handle that the caller owns and can release with KillPicture. A null
// err is redirected to a local so the code below can store through it freely.
PicHandle NewPictureFromData(const void* data, size_t size, OSErr* err) {
  OSErr dummy;
  if (!err) err = &dummy;
  // The upper limit keeps the length within a signed 32-bit size.
  if (!data || size < kPictHeaderSize || size > 0x7FFFFFFF) {
    *err = pictureDataErr;
    return nullptr;
  }
  Handle h = nullptr;
  *err = PtrToHand(data, &h, static_cast<Size>(size));
  if (*err != noErr || !h) {
    *err = memFullErr;
    return nullptr;
  }
  return reinterpret_cast<PicHandle>(h);
}

PicHandle NewPictureFromFileBytes(const void* data, size_t size, OSErr* err) {
  // This test comes before the subtraction below, which is unsigned and would wrap to a huge size
  // for a short file.
  if (!data || size < kPictFileHeaderSize + kPictHeaderSize) {
    if (err) *err = pictureDataErr;
    return nullptr;
  }
  return NewPictureFromData(static_cast<const uint8_t*>(data) + kPictFileHeaderSize,
                            size - kPictFileHeaderSize, err);
}

OSErr ReadPictureFile(const char* path, PicHandle* pic) {
  if (!pic) return paramErr;
  *pic = nullptr;
  if (!path) return paramErr;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return fnfErr;
  std::vector<uint8_t> bytes;
  uint8_t buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  // fread returns 0 both at the end of the file and on an error; only the stream's flag tells them
  // apart, and it must be read before fclose. An empty file is no read error: it is refused later
  // with pictureDataErr.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return ioErr;
  OSErr err = noErr;
  *pic = NewPictureFromFileBytes(bytes.data(), bytes.size(), &err);
  return err;
}

// The handle stays the resource's, so KillPicture takes its ReleaseResource branch for it.
PicHandle GetPicture(int16_t picID) {
  return reinterpret_cast<PicHandle>(GetResource('PICT', picID));
}
