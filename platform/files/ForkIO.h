// Open files by reference number: the data of a file read and written at a
// mark, with its logical end.
//
// Opening for writing takes an advisory lock on the file, so a second
// opening for writing, from this process or another, fails with opWrErr;
// openings with fsRdWrShPerm share the file among themselves. fsCurPerm opens for writing when
// it can and for reading otherwise. Lengths and positions are 32-bit as
// the calls define them; a file beyond 2 GB answers ioErr to GetEOF.
// Only regular files open (a link is followed): a folder, pipe, device or
// socket answers notAFileErr at once, without being opened.
#pragma once

#include "platform/base/Types.h"
#include "platform/files/FileSpec.h"

enum : SInt8 {
  fsCurPerm = 0,
  fsRdPerm = 1,
  fsWrPerm = 2,
  fsRdWrPerm = 3,
  fsRdWrShPerm = 4,
};

enum : SInt16 {
  fsAtMark = 0,
  fsFromStart = 1,
  fsFromLEOF = 2,
  fsFromMark = 3,
};

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum);
OSErr HOpenDF(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission, SInt16* refNum);

// Reads `*count` bytes at the mark; at the end of the file answers eofErr
// with `*count` set to what was read.
OSErr FSRead(SInt16 refNum, SInt32* count, void* buffer);
// Writes `*count` bytes at the mark; wrPermErr on a file opened for reading.
OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffer);
OSErr GetEOF(SInt16 refNum, SInt32* logEOF);
// Sets the length; a mark beyond the new end moves to it.
OSErr SetEOF(SInt16 refNum, SInt32 logEOF);
OSErr GetFPos(SInt16 refNum, SInt32* filePos);
// posErr before the start (the mark stays); eofErr past the end (the mark
// goes to the end).
OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt32 posOff);
// Writes the file's data out to the disk.
OSErr FSFlushFork(SInt16 refNum);
OSErr FSClose(SInt16 refNum);
