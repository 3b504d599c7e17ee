// Pictures: drawing version 1 and version 2 picture data scaled into a
// rectangle of the current port, and getting pictures from resources and
// picture files.
//
// A picture handle holds the picture data exactly as stored (a 16-bit
// size, the frame, then the opcodes; big-endian), so `(**pic).picFrame`
// is not the frame on this host: read it with QDGetPictureBounds.
//
// Drawing reads the data through the current port's picture-reading
// procedure: the standard one takes it from the handle; a client's
// replacement (grafProcs->getPicProc) is asked for everything after the
// first 10 bytes, so a client can stream a picture from a file while only
// the size and frame are in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Types.h"
#include "platform/graphics/pictures/PictReader.h"

struct Picture {
  int16_t picSize;  // big-endian in the handle
  Rect picFrame;    // big-endian in the handle
};
using PicPtr = Picture*;
using PicHandle = Picture**;

// Bytes before the picture data in a picture file.
constexpr size_t kPictFileHeaderSize = 512;
// Picture size and frame, the part of a picture always held in memory.
constexpr size_t kPictHeaderSize = 10;

// Draws the picture scaled from its frame onto dstRect (local coordinates
// of the current port), through the port's drawing procedures and clipped
// by its clip region. The port's pen, text settings, colours and clip are
// as before afterwards. Damaged data stops the drawing where it was found;
// PictureError() then tells why.
void DrawPicture(PicHandle myPicture, const Rect* dstRect);
// The result of the last DrawPicture: noErr, pictureDataErr (-11005) for
// damaged or unsupported data, memFullErr, nilHandleErr or paramErr.
OSErr PictureError();

// The picture's frame, from its stored bytes; false when the handle holds
// fewer than 10 bytes.
Boolean QDGetPictureBounds(PicHandle pic, Rect* bounds);

// The 'PICT' resource picID from the open resource files, or null
// (ResError tells why).
PicHandle GetPicture(int16_t picID);

// Disposes of a picture; a picture still in a resource map is released.
void KillPicture(PicHandle myPicture);

// A new picture handle holding a copy of picture data (no file header).
// Null with *err set when the data is shorter than a picture header or
// memory is short.
PicHandle NewPictureFromData(const void* data, size_t size, OSErr* err);
// The same from the bytes of a picture file, whose first 512 bytes are
// skipped unread.
PicHandle NewPictureFromFileBytes(const void* data, size_t size, OSErr* err);
// Reads a picture file by path; fnfErr, ioErr, pictureDataErr or memFullErr.
OSErr ReadPictureFile(const char* path, PicHandle* pic);
