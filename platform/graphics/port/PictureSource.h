// The bytes StdGetPic hands out: the picture being drawn. The picture
// renderer sets the source; reads past its end yield zeros and are
// remembered, so a damaged picture cannot make anyone read past it.
#pragma once

#include <cstddef>
#include <cstdint>

void SetPictureSource(const uint8_t* data, size_t size);  // null, 0 to end
size_t PictureSourcePosition();
bool PictureSourceOverrun();
