// The byte stream of a picture being drawn: big-endian fields read either
// from the picture's handle (through StdGetPic) or, after the 10-byte
// header, through a client's replaced picture-reading procedure.
//
// Every read is checked. The first failure latches an error, after which
// reads yield zeros and nothing more is taken from the source, so a
// damaged picture can neither be read past its end nor loop on garbage.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Types.h"

class PictReader {
 public:
  using GetPicProc = void (*)(void* dataPtr, int16_t byteCount);

  // Bytes from memory, [data, data + size): the standard source.
  PictReader(const uint8_t* data, size_t size);
  // Bytes from a client's procedure. It cannot report an end, so the
  // picture's size word from its header bounds what is skipped, and the
  // opcode loop's own checks stop a stream that runs dry.
  // startPosition counts the header bytes the caller already took.
  PictReader(GetPicProc proc, uint64_t startPosition, uint16_t sizeWord);
  ~PictReader();
  PictReader(const PictReader&) = delete;
  PictReader& operator=(const PictReader&) = delete;

  bool Read(void* dst, size_t n);
  bool Skip(uint64_t n);
  uint8_t U8();
  int8_t S8() { return static_cast<int8_t>(U8()); }
  uint16_t U16();
  int16_t S16() { return static_cast<int16_t>(U16()); }
  uint32_t U32();
  int32_t S32() { return static_cast<int32_t>(U32()); }
  Point ReadPoint();  // v then h
  Rect ReadRect();    // top, left, bottom, right
  // Skips a pad byte when the position is odd (two-byte opcodes).
  void AlignWord();
  // A version 1 picture's size word is its exact size, so nothing of a
  // streamed one is read past it; a version 2 picture's holds only the
  // low 16 bits of its size (the default).
  void SetSizeWordExact(bool exact) { sizeExact_ = exact; }

  // Bytes consumed since the start of the picture data.
  uint64_t Position() const { return position_; }
  // Bytes left when the source is memory, or a procedure's picture of an
  // exact size; unknown (max) for other procedures.
  uint64_t Remaining() const;
  bool Failed() const { return err_ != noErr; }
  OSErr Error() const { return err_; }
  // Latches err unless an earlier failure is already recorded.
  void Fail(OSErr err);

 private:
  uint64_t SkipRoom() const;

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  GetPicProc proc_ = nullptr;
  PictReader* outer_ = nullptr;  // a memory reader this one interrupted
  uint64_t sizeWord_ = 0;        // a procedure's picture: its header's size word
  bool sizeExact_ = false;
  uint64_t position_ = 0;
  OSErr err_ = noErr;
};

// The error of damaged or hostile picture data.
constexpr OSErr pictureDataErr = -11005;
