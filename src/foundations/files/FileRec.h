// The system's file designation `FileRec`, the parsers that read one from
// the strings scripts write ("name @ :folder:", ":Pics:a.pict",
// "::Data:d.txt", "Disk:Exp:f"), the writers that turn one back into such
// a string, and opening a designated file as a standard I/O stream.
//
// Paths are the File Manager's colon paths: a leading volume name makes a
// path absolute, a leading colon relative, each further leading colon goes
// up one folder. Script-relative names start from `g_ScriptPath`; bare
// names are read in the default folder (`defaultVRefNum`,
// `defaultProjectDir`). These routines never show a message: they answer
// the File Manager's error and their callers report it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/files/FileSpec.h"

struct FileRec {
  char name[256];  // NUL-terminated, Mac Roman
  SInt32 parID;    // the holding folder; 0 the File Manager's default folder
  SInt16 vRefNum;  // the volume; 0: `name` is a plain path; -1: no file
};

// The name of the designation of no file (with volume and folder 0).
constexpr const char* kNoFileName = "???";

// Room for the script strings the writers produce, terminator included.
constexpr int kFileStrSize = 256;

// `FileRec` and the platform's designation. bdNamErr for a name that does
// not fit the other form.
OSErr FileRecToFSSpec(const FileRec* rec, FSSpec* spec);
OSErr FSSpecToFileRec(const FSSpec* spec, FileRec* rec);

// Reads a script's file string: a bare name (the default folder), a colon
// path, or a name, "@" and a folder path. With `parse`, blanks, commas and
// line ends around the string are ignored. A string in double quotes loses
// them. Only the folders on the way are looked up; the file itself need
// not exist. `rec` is left alone on failure.
OSErr Str2FileRecWithParse(FileRec* rec, const char* string, short parse);
OSErr Str2FileRec(FileRec* rec, const char* string);

// Reads "name @ folder" with the folder relative to the script folder when
// it begins with a colon (one colon: the script folder, each further one a
// level up); the file must exist. A string without " @ " is a name in the
// default folder: `rec` is filled even when the file is missing (fnfErr).
// On any other failure `rec` is emptied.
OSErr StrToFileRec(FileRec* io_rec, const char* string);

// Writes `rec` as a script string into `string` (`size` bytes): the bare
// name for a file in the default folder or for no file; else its path
// relative to the script folder where it can be, otherwise its full path;
// with `reverseNotation`, "name @ folder:". On failure `string` is empty:
// the File Manager's error when the file cannot be found, bdNamErr when
// the string would not fit.
OSErr FileRec2Str(char* string, const FileRec* rec, short reverseNotation, int size = kFileStrSize);

// The path of an existing file, from the script folder where possible
// (":Pics:a.pict", "::Data:d.txt"), else its full colon path. `out` is left
// alone on failure.
OSErr FileRecToStr(std::string* out_pFileName, const FileRec* in_FileRec);

// The relative path from the script folder (its path components
// `in_ScriptArray`) to a file (components `in_FileArray`).
std::string GetShortPath(const std::vector<std::string>& in_FileArray,
                         const std::vector<std::string>& in_ScriptArray);

// A colon path to the designation of an existing item (noErr), or the
// error that stops the lookup.
OSErr HFSPathMakeRef(const char* in_pHFSPath, FSSpec* out_pRef);
// The full colon path of an item into `ou_pPath` (`size` bytes, Mac Roman);
// bdNamErr when it does not fit.
OSErr FSRefMakeHFSPath(const FSSpec* in_pFSRef, char* ou_pPath, int size);

// Opens the designated file with the standard library. A missing file is
// created first, as 'TEXT' of creator 'vlmr', only for modes that write
// ('w') or append and read ("a+"). Null on any failure.
FILE* Fopen(const FileRec* in_rec, const char* mode);

// Sets the Finder creator and type of an existing file; 0 leaves a field
// as it is. Errors are ignored.
void SetFileCreatorAndType(const FileRec* file, OSType creator, OSType type);
