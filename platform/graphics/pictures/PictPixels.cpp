// Decoding the images of bit and pixel copy opcodes.
#include "platform/graphics/pictures/PictPixels.h"

#include <cstring>

#include "platform/memory/Memory.h"

namespace {

// Larger images are refused rather than allocated: no stimulus needs more,
// and a hostile picture must not make us reserve gigabytes.
constexpr size_t kMaxImageBytes = size_t{256} << 20;

// Direct records must have 16 or 32 bits. Those depths also pass for other pixel maps, for which
// ReadPictColorTable reads the entries but stores none.
bool ValidPixelSize(int16_t size, bool direct) {
  switch (size) {
    case 1:
    case 2:
    case 4:
    case 8: return !direct;
    case 16:
    case 32: return true;
    default: return false;
  }
}

// Corners are 16-bit but their difference can reach 65535, hence the 32-bit result.
int32_t Width(const PictImageFormat& f) { return int32_t{f.bounds.right} - f.bounds.left; }
int32_t Height(const PictImageFormat& f) { return int32_t{f.bounds.bottom} - f.bounds.top; }

// Bytes a row needs for its pixels, before padding.
size_t NeededRowBytes(const PictImageFormat& f) {
  // Rounds up to whole bytes: 9 pixels of 1 bit need (9 + 7) / 8 = 2. Width must already be known
  // to be positive, as a negative one would become huge in the cast.
  return (static_cast<size_t>(Width(f)) * static_cast<size_t>(f.pixelSize) + 7) / 8;
}

// Reads one row's byte count and packed data, then expands it into out. The caller passes packed
// in so that its storage is reused from row to row, and checks produced itself, since a short row
// is not an error here.
bool ReadPackedRow(PictReader& r, int32_t rowBytes, int unit, uint8_t* out, size_t outSize,
                   size_t* produced, std::vector<uint8_t>& packed) {
  // The count is a word for rows over 250 bytes and a single byte otherwise; picking the wrong
  // width would put every later read out of step.
  size_t count = rowBytes > 250 ? r.U16() : r.U8();
  if (r.Failed()) return false;
  packed.resize(count);
  if (count > 0 && !r.Read(packed.data(), count)) return false;
  if (!UnpackBits(packed.data(), count, unit, out, outSize, produced)) {
    r.Fail(pictureDataErr);
    return false;
  }
  return true;
}

void PutXRGB(uint8_t* row, int32_t x, uint8_t red, uint8_t green, uint8_t blue) {
  uint8_t* p = row + static_cast<size_t>(x) * 4;
  p[0] = 0;
  p[1] = red;
  p[2] = green;
  p[3] = blue;
}

}  // namespace

// The image owns its colour table, which is why copying is deleted: two copies would free the same
// handle.
PictImage::~PictImage() {
  if (table) DisposeHandle(reinterpret_cast<Handle>(table));
}

// Rebuilds the record from the current fields on each call. The result points into this object and
// at the pixels, so call again after the rows have changed.
const BitMap* PictImage::Bits() {
  Ptr base = pixels.empty() ? nullptr : reinterpret_cast<Ptr>(pixels.data());
  if (!format.pixMap) {
    bitMap_ = BitMap{base, static_cast<int16_t>(format.rowBytes), format.bounds};
    return &bitMap_;
  }
  const bool direct = format.pixelSize > 8;
  pixMap_ = PixMap{};
  pixMap_.baseAddr = base;
  // The flag in rowBytes is what tells a reader of the returned BitMap pointer that a PixMap lies
  // behind it.
  pixMap_.rowBytes = static_cast<int16_t>(format.rowBytes | (kPixMapFlag & 0xFFFF));
  pixMap_.bounds = format.bounds;
  pixMap_.hRes = pixMap_.vRes = kDefaultResolution;
  pixMap_.pixelType = direct ? RGBDirect : 0;
  pixMap_.pixelSize = format.pixelSize;
  // Three components even if the picture stored four, because decoding drops the alpha plane.
  pixMap_.cmpCount = direct ? 3 : 1;
  pixMap_.cmpSize = format.pixelSize == 16 ? 5 : format.pixelSize == 32 ? 8 : format.pixelSize;
  pixMap_.pmTable = table;
  return reinterpret_cast<const BitMap*>(&pixMap_);
}

// A flag byte of 0 or more copies flag + 1 units; a negative one repeats the next unit 1 - flag
// times. With unit 1, FE AA 01 10 20 becomes AA AA AA 10 20. A flag of -128 is skipped by itself.
// On false, out may be partly written and produced is not set.
bool UnpackBits(const uint8_t* in, size_t inSize, int unit, uint8_t* out, size_t outSize,
                size_t* produced) {
  size_t i = 0, o = 0;
  const size_t u = static_cast<size_t>(unit);
  while (i < inSize) {
    const int8_t flag = static_cast<int8_t>(in[i++]);
    if (flag >= 0) {
      const size_t n = (static_cast<size_t>(flag) + 1) * u;
      // Comparing with the space left, instead of adding to i or o, cannot wrap, since neither
      // index ever passes its size.
      if (n > inSize - i || n > outSize - o) return false;
      std::memcpy(out + o, in + i, n);
      i += n;
      o += n;
    } else if (flag != -128) {
      const size_t times = static_cast<size_t>(1 - flag);
      if (u > inSize - i || times * u > outSize - o) return false;
      for (size_t t = 0; t < times; ++t, o += u) std::memcpy(out + o, in + i, u);
      i += u;
    }
  }
  *produced = o;
  return true;
}

bool ReadPictImageHeader(PictReader& r, bool direct, PictImage& image) {
  PictImageFormat& f = image.format;
  if (direct) r.U32();  // the base address the recorder wrote, meaningless here
  const uint16_t rawRowBytes = r.U16();
  f.pixMap = direct || (rawRowBytes & 0x8000) != 0;
  f.rowBytes = rawRowBytes & kRowBytesMask;
  f.bounds = r.ReadRect();
  // These values stand for a plain bit map, whose record ends with the bounds.
  f.pixelSize = 1;
  f.cmpCount = 1;
  f.packType = 0;
  if (f.pixMap) {
    r.S16();  // pmVersion
    f.packType = r.S16();
    r.S32();  // packSize
    r.S32();  // hRes
    r.S32();  // vRes
    r.S16();  // pixelType
    f.pixelSize = r.S16();
    f.cmpCount = r.S16();
    r.S16();  // cmpSize
    r.S32();  // planeBytes
    r.U32();  // pmTable
    r.U32();  // pmReserved
  }
  // One check is enough for all the reads above: a failed read yields zeros and the reader keeps
  // its error.
  if (r.Failed()) return false;
  // The order matters: width and depth are proved valid before NeededRowBytes uses them. Zero
  // height is allowed and gives an image without rows.
  if (Width(f) <= 0 || Height(f) < 0 || !ValidPixelSize(f.pixelSize, direct) ||
      static_cast<size_t>(f.rowBytes) < NeededRowBytes(f)) {
    r.Fail(pictureDataErr);
    return false;
  }
  return true;
}

bool ReadPictColorTable(PictReader& r, PictImage& image) {
  r.U32();  // ctSeed
  const uint16_t flags = r.U16();
  // The stored number is the last index, so -1 means an empty table and 255 means 256 entries.
  const int32_t entries = int32_t{r.S16()} + 1;
  if (r.Failed()) return false;
  if (entries < 0 || entries > 256) {
    r.Fail(pictureDataErr);
    return false;
  }
  const int16_t depth = image.format.pixelSize;
  // The table is sized by depth, not by the entries listed: 4 bits give 16. Every pixel value then
  // has a colour, black where the picture lists none.
  const int32_t size = depth <= 8 ? (1 << depth) : 0;
  CTabHandle ct = nullptr;
  if (size > 0) {
    // ColorTable already includes one ColorSpec, hence size - 1.
    Handle h = NewHandleClear(static_cast<Size>(sizeof(ColorTable) + (size - 1) * sizeof(ColorSpec)));
    if (!h) {
      r.Fail(memFullErr);
      return false;
    }
    ct = reinterpret_cast<CTabHandle>(h);
    (**ct).ctSeed = GetCTSeed();
    (**ct).ctFlags = kDeviceColorTableFlag;
    (**ct).ctSize = static_cast<int16_t>(size - 1);
    for (int32_t k = 0; k < size; ++k) (**ct).ctTable[k].value = static_cast<int16_t>(k);
    if (image.table) DisposeHandle(reinterpret_cast<Handle>(image.table));
    image.table = ct;
  }
  for (int32_t k = 0; k < entries; ++k) {
    // Clearing the top bit keeps the index from being negative, so only the upper bound needs
    // testing below.
    const int32_t value = r.U16() & 0x7FFF;
    RGBColor c;
    c.red = r.U16();
    c.green = r.U16();
    c.blue = r.U16();
    // A device table lists its entries in index order; others name them.
    const int32_t index = (flags & 0x8000) ? k : value;
    // Entries beyond the table are dropped but still read, so the reader ends up just after them.
    if (ct && index < size) (**ct).ctTable[index].rgb = c;
  }
  return !r.Failed();
}

bool ReadPictImageRows(PictReader& r, bool packed, PictImage& image) {
  const PictImageFormat& f = image.format;
  const int32_t height = Height(f), width = Width(f);
  const size_t rb = static_cast<size_t>(f.rowBytes);
  const size_t need = NeededRowBytes(f);
  // Rows under 8 bytes are stored unpacked even in a packed opcode, as is pack type 1.
  const bool raw = !packed || f.rowBytes < 8 || f.packType == 1;
  int16_t packType = f.packType;
  // Type 0 means the default for the depth: 16-bit units for 16 bits, component planes for 32.
  if (packType == 0) packType = f.pixelSize == 16 ? 3 : f.pixelSize == 32 ? 4 : 0;
  if (!raw && ((f.pixelSize == 16 && packType != 3) ||
               (f.pixelSize == 32 && packType != 2 && packType != 4) ||
               (f.pixelSize == 32 && packType == 4 && f.cmpCount != 3 && f.cmpCount != 4))) {
    r.Fail(pictureDataErr);
    return false;
  }
  if (static_cast<uint64_t>(height) * rb > kMaxImageBytes) {
    r.Fail(memFullErr);
    return false;
  }
  std::vector<uint8_t> packedRow, planes;
  image.pixels.clear();
  for (int32_t y = 0; y < height; ++y) {
    // Rows are added as they are read, so memory follows the data present.
    image.pixels.resize(image.pixels.size() + rb);
    // Fetched anew for each row because the resize may have moved the buffer.
    uint8_t* row = image.pixels.data() + static_cast<size_t>(y) * rb;
    size_t produced = 0;
    if (raw) {
      if (!r.Read(row, rb)) return false;
      continue;
    }
    if (f.pixelSize == 32 && packType == 2) {
      // Type 2 has no count and no PackBits: just three bytes a pixel, widened to four here.
      planes.resize(static_cast<size_t>(width) * 3);
      if (!r.Read(planes.data(), planes.size())) return false;
      for (int32_t x = 0; x < width; ++x)
        PutXRGB(row, x, planes[3 * x], planes[3 * x + 1], planes[3 * x + 2]);
      continue;
    }
    if (f.pixelSize == 32) {
      const size_t w = static_cast<size_t>(width);
      planes.assign(w * static_cast<size_t>(f.cmpCount), 0);
      if (!ReadPackedRow(r, f.rowBytes, 1, planes.data(), planes.size(), &produced, packedRow))
        return false;
      if (produced < planes.size()) {
        r.Fail(pictureDataErr);
        return false;
      }
      // With w = 2 and four components the planes are A A R R G G B B, so pixel 1 takes its red
      // from 3, green from 5 and blue from 7.
      const size_t first = f.cmpCount == 4 ? w : 0;  // skip the alpha plane
      for (size_t x = 0; x < w; ++x)
        PutXRGB(row, static_cast<int32_t>(x), planes[first + x], planes[first + w + x],
                planes[first + 2 * w + x]);
      continue;
    }
    // 16-bit pixels repeat as whole pairs of bytes.
    const int unit = f.pixelSize == 16 ? 2 : 1;
    if (!ReadPackedRow(r, f.rowBytes, unit, row, rb, &produced, packedRow)) return false;
    // A row may leave out its padding, which stays zero from the resize, but not any of its
    // pixels.
    if (produced < need) {
      r.Fail(pictureDataErr);
      return false;
    }
  }
  return !r.Failed();
}
