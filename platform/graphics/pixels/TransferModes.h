// Transfer modes of drawing and copying.
#pragma once

#include "platform/base/Types.h"

// Numbers the modes so that related ones lie at fixed distances: a source mode plus 8 is its
// pattern form (srcXor 2, patXor 10), and plus 4 negates a plain one.
enum : int16_t {
  srcCopy = 0,
  srcOr = 1,
  srcXor = 2,
  srcBic = 3,
  notSrcCopy = 4,
  notSrcOr = 5,
  notSrcXor = 6,
  notSrcBic = 7,
  patCopy = 8,
  patOr = 9,
  patXor = 10,
  patBic = 11,
  notPatCopy = 12,
  notPatOr = 13,
  notPatXor = 14,
  notPatBic = 15,
  // arithmetic modes of copies
  blend = 32,
  addPin = 33,
  addOver = 34,
  subPin = 35,
  transparent = 36,
  addMax = 37,
  adMax = 37,
  subOver = 38,
  adMin = 39,
  grayishTextOr = 49,
  hilite = 50,
  hilitetransfermode = 50,
  ditherCopy = 64,
};
