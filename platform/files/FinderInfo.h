// Finder information of files: type, creator, flags and icon position.
//
// It is kept in the extended attribute "user.com.apple.FinderInfo" in the
// 32-byte big-endian layout other machines use (type, creator, flags,
// location v and h, folder, then 16 bytes of extended information). Where
// the file has no such attribute, an AppleDouble sidecar "._name" beside it
// is read. Where the file system takes no user attributes, the information
// is written to that sidecar instead (an AppleDouble file holding only the
// Finder information entry), so type and creator still survive. Where
// neither exists, the type is guessed from the file's content, then from
// its extension, then from whether it reads as text; the creator is then
// unknown ('????').
#pragma once

#include <string>

#include "platform/base/Types.h"
#include "platform/files/FileSpec.h"

struct FInfo {
  OSType fdType = 0;
  OSType fdCreator = 0;
  UInt16 fdFlags = 0;
  Point fdLocation;
  SInt16 fdFldr = 0;
};

// The type and creator '????' (spelt out: the literal reads as a trigraph).
constexpr OSType kUnknownFileType = 0x3F3F3F3F;

// Finder flag bits.
enum : UInt16 {
  kIsOnDesk = 0x0001,
  kColor = 0x000E,
  kIsShared = 0x0040,
  kHasBeenInited = 0x0100,
  kHasCustomIcon = 0x0400,
  kIsStationery = 0x0800,
  kNameLocked = 0x1000,
  kHasBundle = 0x2000,
  kIsInvisible = 0x4000,
  kIsAlias = 0x8000,
};

// The Finder information of a file (fnfErr when missing, notAFileErr for
// a folder, pipe, device or socket, which are never opened).
OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info);
// Sets it; the extended part already stored is kept.
OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* info);
OSErr HGetFInfo(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FInfo* info);
OSErr HSetFInfo(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, const FInfo* info);

// The same by POSIX path, for files the system reached by path.
OSErr GetPOSIXFinderInfo(const std::string& path, FInfo* info);
OSErr SetPOSIXFinderInfo(const std::string& path, const FInfo* info);

// The type guessed from a file's bytes and name: 'PICT' (a 512-byte header
// before the picture), 'AIFF', 'AIFC', 'WAVE', 'MooV', 'PNGf', 'JPEG',
// 'GIFf'; else from the extension; else 'TEXT' for readable text; else
// '????'.
OSType GuessFileType(const std::string& path);

namespace files_test {
// Behave as on a file system without user extended attributes, so the
// sidecar path is taken.
void SetExtendedAttributesUnsupported(bool unsupported);
}  // namespace files_test

namespace files_detail {
// The stored 32 bytes (attribute, else sidecar); false when none.
bool ReadStoredFinderInfo(const std::string& path, unsigned char bytes[32]);
OSErr WriteStoredFinderInfo(const std::string& path, const unsigned char bytes[32]);
void RemoveStoredFinderInfo(const std::string& path);
// The sidecar path of an item.
std::string SidecarPath(const std::string& path);
}  // namespace files_detail
