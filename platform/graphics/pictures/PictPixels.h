// The bit and pixel images inside a picture: the bit map or pixel map
// record, its colour table, and the rows in their packed forms (PackBits
// by bytes or 16-bit words, component planes, pad byte removed), decoded
// into an image in the original layout that CopyBits takes as a source.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/pixels/PixMap.h"
#include "platform/graphics/pictures/PictReader.h"

// How the rows of an image are stored in the picture.
struct PictImageFormat {
  bool pixMap = false;    // false: a one-bit bit map
  int32_t rowBytes = 0;   // without the flag bits
  Rect bounds{};
  int16_t packType = 0;
  int16_t pixelSize = 1;
  int16_t cmpCount = 1;
};

// A decoded image; Bits() is valid while the image lives.
class PictImage {
 public:
  PictImage() = default;
  ~PictImage();
  PictImage(const PictImage&) = delete;
  PictImage& operator=(const PictImage&) = delete;

  const BitMap* Bits();
  PictImageFormat format;
  std::vector<uint8_t> pixels;  // rows of format.rowBytes
  CTabHandle table = nullptr;   // indexed pixel maps only

 private:
  BitMap bitMap_{};
  PixMap pixMap_{};
};

// Reads the record that starts a bit or pixel copy opcode. direct: the
// record of a direct-pixel opcode (a base address word first, no colour
// table). Fails the reader on an impossible record.
bool ReadPictImageHeader(PictReader& r, bool direct, PictImage& image);
// Reads the colour table that follows an indexed pixel map.
bool ReadPictColorTable(PictReader& r, PictImage& image);
// Reads and decodes the rows; packed: the opcode is a packed one.
bool ReadPictImageRows(PictReader& r, bool packed, PictImage& image);

// Unpacks PackBits data of `unit`-byte units (1 or 2) into out; false
// when the data is malformed or would overflow out. *produced receives
// the bytes written.
bool UnpackBits(const uint8_t* in, size_t inSize, int unit, uint8_t* out, size_t outSize,
                size_t* produced);
