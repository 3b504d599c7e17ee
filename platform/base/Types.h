// Basic types, geometry and result codes shared by every service of the
// platform layer and by the system's own code.
//
// The sizes follow the machine the program was designed for where stored
// formats or records depend on them: `short` is 16 bits, `long` 32 bits.
// Plain C++ `long` is never used for those; the fixed-width names below are.
#pragma once

#include <cstddef>
#include <cstdint>

using SInt8 = int8_t;
using UInt8 = uint8_t;
using SInt16 = int16_t;
using UInt16 = uint16_t;
using SInt32 = int32_t;
using UInt32 = uint32_t;
using SInt64 = int64_t;
using UInt64 = uint64_t;

using Boolean = unsigned char;
using Byte = uint8_t;
using SignedByte = int8_t;
using OSErr = int16_t;
using OSStatus = int32_t;
using Size = int32_t;  // block sizes are 32-bit on the original machine
using Fixed = int32_t;
using Fract = int32_t;

// Four-character codes: first character in the most significant byte. Code
// writes them as 'TEXT' literals, which GCC and Clang evaluate that way.
using FourCharCode = uint32_t;
using OSType = FourCharCode;
using ResType = FourCharCode;

using Ptr = char*;
using Handle = char**;
using LogicalAddress = void*;
using ProcPtr = void (*)();

// Length-prefixed strings, used only at the boundary of platform calls.
using Str255 = unsigned char[256];
using Str63 = unsigned char[64];
using Str32 = unsigned char[33];
using Str31 = unsigned char[32];
using Str27 = unsigned char[28];
using Str15 = unsigned char[16];
using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;
using ConstStr255Param = const unsigned char*;
using StringHandle = unsigned char**;

// A 64-bit unsigned value as two 32-bit halves (microsecond counters).
struct UnsignedWide {
  UInt32 hi;
  UInt32 lo;
};

struct Point {
  int16_t v = 0;
  int16_t h = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int16_t top = 0;
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Result codes of the original services that callers test for by value.
enum : OSErr {
  noErr = 0,
  paramErr = -50,
  // files
  dirFulErr = -33,
  dskFulErr = -34,
  nsvErr = -35,
  ioErr = -36,
  bdNamErr = -37,
  fnOpnErr = -38,
  eofErr = -39,
  posErr = -40,
  tmfoErr = -42,
  fnfErr = -43,
  wPrErr = -44,
  fLckdErr = -45,
  vLckdErr = -46,
  fBsyErr = -47,
  dupFNErr = -48,
  opWrErr = -49,
  rfNumErr = -51,
  permErr = -54,
  wrPermErr = -61,
  dirNFErr = -120,
  afpAccessDenied = -5000,
  // memory
  memFullErr = -108,
  nilHandleErr = -109,
  memWZErr = -111,
  memPurErr = -112,
  memLockedErr = -117,
  // resources
  resNotFound = -192,
  resFNotFound = -193,
  addResFailed = -194,
  rmvResFailed = -196,
  resAttrErr = -198,
  mapReadErr = -199,
  // user cancel of a chooser
  userCanceledErr = -128,
};

// The epoch of the original machine's dates: seconds since 1904-01-01 local.
constexpr uint32_t kSecondsFrom1904To1970 = 2082844800u;
