// The resource service: open resource files in a chain, resources found by
// type and ID or by name, loaded into handles, changed, added, removed and
// written back.
//
// A resource file is one plain file in the classic byte layout
// (ResourceFormat.h). Files opened later sit above earlier ones in the
// chain; one of them is the current file. A search starts at the current
// file and goes on to the older files below it; the "1" calls look in the
// current file alone.
//
// A resource's handle belongs to the service (its resource bit is set): it
// is released with ReleaseResource or CloseResFile, or handed to the
// caller with DetachResource, never disposed of directly. With SetResLoad
// off a lookup answers an empty handle (no block) that LoadResource fills.
//
// Names are Mac Roman and compare ignoring case (ASCII and the accented
// letters) but not accents: resource names stand for file names of
// scripts and for module names, which the program matches ignoring case.
//
// Opening for writing takes an advisory lock on the whole file, the same
// one the files service takes, so a second opening for writing, by this
// process or another, fails with opWrErr. Changes are written by
// UpdateResFile, WriteResource and CloseResFile: the new file is written
// beside the old and put in its place, so a failed write leaves the old
// file whole.
//
// Every call sets the last resource error (ResError) of the calling thread.
// The state is guarded by one lock, so a sound thread may look a resource
// up while the main thread works.
#pragma once

#include <string>

#include "platform/base/Types.h"
#include "platform/files/FileSpec.h"
#include "platform/resources/ResourceFormat.h"

// The last resource error of the calling thread.
OSErr ResError();

// Files and the chain.
//
// Opens a resource file by POSIX path (UTF-8) with a files-service
// permission (fsCurPerm, fsRdPerm, fsWrPerm, fsRdWrPerm, fsRdWrShPerm), puts
// it at the top of the chain and makes it current; answers its reference
// number, or -1 (fnfErr, eofErr for an empty file, mapReadErr for a
// damaged one, opWrErr when another opening writes it). fsCurPerm writes
// when it can and reads otherwise. A file already open here is answered
// by its reference number without becoming current; asking to write it
// again answers -1 and opWrErr.
SInt16 OpenResFilePath(const char* path, SInt8 permission);
// Creates a resource file with an empty map; dupFNErr when the file exists
// and is not empty (an empty file gets the map).
void CreateResFilePath(const char* path);
// The same by designation, through the files service.
SInt16 FSpOpenResFile(const FSSpec* spec, SInt8 permission);
SInt16 HOpenResFile(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission);
// Opens by name or colon path from the default folder.
SInt16 OpenResFile(ConstStr255Param fileName);
void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, SInt16 scriptTag);
void HCreateResFile(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName);

// Writes the file's changes, releases its resources' handles (detached
// ones excepted) and takes it out of the chain. When it was current, the
// next older file becomes current, else the newest one left.
void CloseResFile(SInt16 refNum);
// Writes the file when its map or a resource changed.
void UpdateResFile(SInt16 refNum);

// The current file, 0 when none is open.
SInt16 CurResFile();
// Makes an open file current; resFNotFound otherwise (nothing changes).
void UseResFile(SInt16 refNum);
// The file holding a resource's handle, or -1 (resNotFound).
SInt16 HomeResFile(Handle theResource);
// Map attributes (mapReadOnly keeps UpdateResFile from writing).
SInt16 GetResFileAttrs(SInt16 refNum);
void SetResFileAttrs(SInt16 refNum, SInt16 attrs);
// The POSIX path of an open resource file; false when not open.
bool GetResFilePath(SInt16 refNum, std::string* path);

// Whether lookups load the resources' data (on at start).
void SetResLoad(Boolean load);
Boolean GetResLoad();

// Lookups. Null and resNotFound when there is none.
Handle GetResource(ResType theType, SInt16 theID);
Handle Get1Resource(ResType theType, SInt16 theID);
Handle GetNamedResource(ResType theType, ConstStr255Param name);
Handle Get1NamedResource(ResType theType, ConstStr255Param name);
// The index-th resource of a type, from 1, in map order over the files
// searched.
Handle GetIndResource(ResType theType, SInt16 index);
Handle Get1IndResource(ResType theType, SInt16 index);
SInt16 CountResources(ResType theType);
SInt16 Count1Resources(ResType theType);
// Types: over the chain each type counts once.
SInt16 CountTypes();
SInt16 Count1Types();
void GetIndType(ResType* theType, SInt16 index);  // 0 when out of range
void Get1IndType(ResType* theType, SInt16 index);

// Reads a resource's data into its handle when it has none (after a
// lookup with SetResLoad off, or after the block was purged).
void LoadResource(Handle theResource);
// ID, type and name of a resource; any pointer may be null.
void GetResInfo(Handle theResource, SInt16* theID, ResType* theType, Str255 name);
SInt16 GetResAttrs(Handle theResource);
// Sizes: of the data in the file (or of the handle for a resource not yet
// written), and the larger of that and the handle's.
SInt32 GetResourceSizeOnDisk(Handle theResource);
SInt32 GetMaxResourceSize(Handle theResource);
SInt32 SizeResource(Handle theResource);

// Handles.
// Gives the handle to the caller; the resource stays in the map and a new
// lookup reads it afresh. resAttrErr for a changed resource.
void DetachResource(Handle theResource);
// Disposes of the handle; the resource stays in the map. resAttrErr for a
// changed resource, which must be written first.
void ReleaseResource(Handle theResource);

// Editing; each needs a file opened for writing (wrPermErr otherwise).
//
// Adds the handle as a resource of the current file, marked changed.
// addResFailed for a null handle, a handle that already is a resource, or
// a type and ID the current file holds already (the old one would hide
// the new one from every lookup). `name` may be null.
void AddResource(Handle theData, ResType theType, SInt16 theID, ConstStr255Param name);
// Marks the resource changed so that its handle's data is written.
void ChangedResource(Handle theResource);
// Writes the resource's file now when the resource changed.
void WriteResource(Handle theResource);
// Takes the resource out of its file's map; the handle becomes the
// caller's. rmvResFailed for a protected resource.
void RemoveResource(Handle theResource);
// New ID and name (null keeps the name, an empty one removes it);
// resAttrErr for a protected resource.
void SetResInfo(Handle theResource, SInt16 theID, ConstStr255Param name);
// Sets the attributes in memory; written with the next change of the file.
void SetResAttrs(Handle theResource, SInt16 attrs);
// The smallest ID from 128 up that no searched file uses for the type.
SInt16 UniqueID(ResType theType);
SInt16 Unique1ID(ResType theType);
