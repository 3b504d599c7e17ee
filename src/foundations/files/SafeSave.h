// Safe saving: every file the program writes is written through a backup,
// so a failed write never loses the previous version.
//
// `BeginSafeSaveFile` moves the old file aside under its backup name (its
// first 27 characters and ".ssbk", in the same folder); the caller writes
// the file afresh and closes it; `EndSafeSaveFile` then either keeps the
// new file (Finder information set, backup removed) or deletes it and
// gives the backup its name again. Between the two, the old content
// exists only as the backup, so a crash leaves it there.
//
// A backup name already taken (by a backup left from an earlier crash, or
// any other file) is never overwritten: a free name with a number before
// ".ssbk" is chosen instead.
#pragma once

#include <cstdio>
#include <string>

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"

// The characters of the file's name kept in its backup name.
constexpr int kSafeSaveNameChars = 27;
constexpr const char* kSafeSaveSuffix = ".ssbk";

// The standard backup name of a file name.
std::string SafeSaveBackupName(const char* name);

// Moves an existing file aside. A missing file (a first save) is no error.
// On an error the old file is still under its own name and the caller must
// not write it.
OSErr BeginSafeSaveFile(const FileRec* file);

// Finishes the save begun for `file`. With `keepChanges`, the new file
// must exist (else the save counts as failed); it gets `correctType`,
// `creator`, and the backup's Finder flags and icon position; then the
// backup is removed. With 0, the new file is removed and the backup takes
// the file's name again. Answers the first error; whatever fails, the old
// content stays either under the file's name or under the backup name.
OSErr EndSafeSaveFile(const FileRec* file, short keepChanges, OSType correctType, OSType creator);

// Checked writing of a file being saved: a short write or a failed flush
// or close is an error (dskFulErr, ioErr), to be passed on as
// `keepChanges` 0. `SafeSaveClose` always closes the stream.
OSErr SafeSaveWrite(FILE* f, const void* bytes, size_t count);
OSErr SafeSaveClose(FILE* f);

// One whole safe save: begin, open for writing, `writer` (which writes
// with `SafeSaveWrite` and answers an error or noErr), close, end. A
// cancel that unwinds through `writer` ends the save as failed.
using SafeSaveWriter = OSErr (*)(FILE* f, void* data);
OSErr SafeSaveFile(const FileRec* file, OSType type, OSType creator, SafeSaveWriter writer, void* data);

namespace safe_save_test {
// The n-th call of `SafeSaveWrite` from now (1 the next) writes half its
// bytes and fails with dskFulErr; 0 turns this off.
void FailNthWrite(int n);
// The next `SafeSaveClose` closes the stream and reports ioErr.
void FailNextClose();
}  // namespace safe_save_test
