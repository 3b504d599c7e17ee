// Pictures by name: a 'PICT' resource of that name, else a picture file
// (a 512-byte header, then the picture).
#pragma once

#include "platform/graphics/pictures/Picture.h"

// `*thePict` gets a handle the caller owns. Failures are reported with
// Cancel only, so they unwind the operation in progress.
void ReadPICTFileOrRSRC(const char* name, PicHandle* thePict);
