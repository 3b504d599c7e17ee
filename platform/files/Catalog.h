// The catalog: creating, deleting, renaming and exchanging files and
// folders, their catalog information, and the items of a folder.
//
// A file's Finder information goes with it through a rename (the sidecar,
// when there is one, is renamed too) and is removed with it. Dates are
// seconds since 1904-01-01 local time; where the host keeps no creation
// date, the modification date stands in.
#pragma once

#include "platform/base/Types.h"
#include "platform/files/FileSpec.h"
#include "platform/files/FinderInfo.h"

struct CatInfo {
  SInt16 vRefNum = 0;
  SInt32 parID = 0;     // the holding folder
  SInt32 dirID = 0;     // a folder's own ID; 0 for a file
  Boolean isFolder = false;
  Str255 name = {0};    // as on disk, in Mac Roman
  UInt32 createDate = 0;
  UInt32 modDate = 0;
  SInt64 dataLength = 0;  // bytes of a file
  SInt32 valence = 0;     // items in a folder
  FInfo finderInfo;       // files only
};

OSErr FSpGetCatInfo(const FSSpec* spec, CatInfo* info);
OSErr FSpSetModDate(const FSSpec* spec, UInt32 modDate);

// Creates an empty file with that type and creator; dupFNErr when an item
// of that name (case ignored) exists. `scriptTag` is accepted and unused.
OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, SInt16 scriptTag);
OSErr HCreate(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, OSType creator, OSType fileType);
// Creates a folder and answers its ID.
OSErr FSpDirCreate(const FSSpec* spec, SInt16 scriptTag, SInt32* createdDirID);

// Deletes a file, or an empty folder (fBsyErr when it is not empty or the
// file is open).
OSErr FSpDelete(const FSSpec* spec);
OSErr HDelete(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName);

// Renames an item within its folder; dupFNErr when the new name is taken
// (changing only the case of a name is allowed).
OSErr FSpRename(const FSSpec* spec, ConstStr255Param newName);
OSErr HRename(SInt16 vRefNum, SInt32 dirID, ConstStr255Param oldName, ConstStr255Param newName);

// Moves an item into another folder of the same volume.
OSErr FSpCatMove(const FSSpec* source, const FSSpec* destFolder);

// Swaps the contents of two files: each name keeps its Finder information,
// the data and dates change places. Both must be files on one file system.
OSErr FSpExchangeFiles(const FSSpec* source, const FSSpec* dest);

// The index-th item (from 1) of a folder, in a fixed order by name;
// fnfErr past the last. AppleDouble sidecars are not items.
OSErr GetIndexedItem(SInt16 vRefNum, SInt32 dirID, SInt16 index, FSSpec* item);
