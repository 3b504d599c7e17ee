// The standard data file ("StandardData"): the data filter that appends
// each real run to a text file: a header block, a line of column
// headings, one record per response and, when asked for, timing
// statistics. Every record is written before 'Ddat' returns, whole or
// not at all.
#pragma once

#include <cstdio>
#include <string>

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"
#include "runtime/data/DFILs.h"

SInt16 StdDFILMain(SInt32 msg, SInt16 num, void* params, SInt32 ID);

SInt16 StdDFILOpenProc(SInt16 n, DFILParams* params);
SInt16 StdDFILDataProc(SInt16 n, DFILParams* params);
SInt16 StdDFILCloseProc(SInt16 n, DFILParams* params);

// Opens the data file (else asks for one) and reads the experiment's
// data attributes.
void readExpAttribs(DFILParams* params);
// `rec` for "name @ folder" whether or not the file exists; 0 when the
// folder cannot be reached or the name is shorter than two characters.
SInt16 CreateDataFile(FileRec* rec, char* string);
FILE* DataFileOpen1(FileRec* rec, const char* mode);
// Warns when the volume of `f` is almost full; always 1.
SInt16 enoughFreeDiskSpace(FileRec* f);
void printEOR();
// Flushes `f`, reporting a failure as a full disk.
void err_fflush(FILE* f);
void dataFileError();
void checkFreeErr(SInt16 err);
void close_cleanup();

// The text of slot `slot` of "StdDFIL Strings", also before the module
// has loaded them.
std::string StdDFILString(short slot);

// The free bytes below which a data file's volume counts as almost full.
constexpr uint64_t kDataVolumeLowBytes = 102400;

namespace std_dfil_test {
// The n-th write or flush of the data file from now (1 the next) fails as
// a full disk would; 0 turns this off.
void FailNthWrite(int n);
// The file takes `n` more bytes, then its next write fails once as a full
// disk would (a short write first when it falls inside one); -1 turns
// this off.
void FailAfterBytes(long n);
// Opens this host path instead of the data file's designation (null: off).
void OpenPathInstead(const char* posixPath);
}  // namespace std_dfil_test
