// The file chooser and save dialogs: the two Navigation wrappers over the
// platform's chooser, and `FindFile` and `PutFile` on top of them. The two
// run their dialogs inside StartSystemModal/EndSystemModal; callers of the
// wrappers bracket them themselves.
//
// The wrappers keep the Navigation calls' shape (reply record, type list,
// dialog options, event, preview and filter procedures) so their callers
// read as written; the platform's chooser (a scripted one in tests) does
// the asking. `g_pFileTypes`, when set, is the type filter of the next
// `NavChooseOneFile`, which frees it.
#pragma once

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"
#include "platform/files/Files.h"

// Dialog option flags.
enum : UInt32 {
  kNavNoTypePopup = 0x00000001,
  kNavDontAutoTranslate = 0x00000002,
  kNavDontAddTranslateItems = 0x00000004,
  kNavAllFilesInPopup = 0x00000010,
  kNavAllowStationery = 0x00000020,
  kNavAllowPreviews = 0x00000040,
  kNavAllowMultipleFiles = 0x00000080,
  kNavAllowInvisibleFiles = 0x00000100,
  kNavDontResolveAliases = 0x00000200,
  kNavSelectDefaultLocation = 0x00000400,
  kNavSelectAllReadableItem = 0x00000800,
  kNavDontConfirmReplacement = 0x00010000,
  kNavDefaultNavDlogOptions = kNavDontAddTranslateItems | kNavAllowStationery | kNavAllowPreviews |
                              kNavAllowMultipleFiles,
};

struct NavDialogOptions {
  UInt32 dialogOptionFlags = kNavDefaultNavDlogOptions;
  Point location = {-1, -1};
  Str255 clientName = {0};
  Str255 windowTitle = {0};
  Str255 actionButtonLabel = {0};
  Str255 cancelButtonLabel = {0};
  Str255 savedFileName = {0};  // the name a save dialog suggests
  Str255 message = {0};        // the prompt
};

// The types a chooser shows, in a handle: a count and that many types.
struct NavTypeList {
  OSType componentSignature;
  SInt16 reserved;
  SInt16 osTypeCount;
  OSType osType[1];
};
using NavTypeListPtr = NavTypeList*;
using NavTypeListHandle = NavTypeList**;

// The chooser's answer: at most one item here.
struct NavReplyRecord {
  SInt16 version = 0;
  Boolean validRecord = false;  // an item was chosen
  Boolean replacing = false;    // a save designated an existing file
  Boolean isStationery = false;
  Boolean translationNeeded = false;
  SInt32 selectionCount = 0;
  FSSpec selection;
  SInt16 keyScript = -1;
  Handle fileTranslation = nullptr;
};

struct NavCBRec;  // the dialog's state handed to the procedures
using NavEventUPP = void (*)(SInt32 selector, NavCBRec* params, void* callBackUD);
using NavPreviewUPP = Boolean (*)(NavCBRec* params, void* callBackUD);
// Whether the chooser shows an item (folders are always shown).
using NavObjectFilterUPP = Boolean (*)(const FSSpec* item, const FInfo* info, Boolean isFolder,
                                       void* callBackUD);

// The Finder type of the file last chosen with `FindFile`; '????' when it
// could not be read.
extern OSType lastFoundType;
// The types `FindFile` offers; set up with 'TEXT' by `InitNavDialogs`.
extern NavTypeListHandle g_FileTypeList;
// The one-shot type filter of the next chooser, set by the file-list
// attribute editor: a NUL-terminated run of four-character Finder types
// ("TEXTSETS" for 'TEXT' and 'SETS') in a block from `Malloc`, or null.
// The next `NavChooseOneFile` filters by it, frees it and resets it to null.
extern char* g_pFileTypes;

// A type list in a new handle (free it with DisposeHandle), or null.
NavTypeListHandle NewNavTypeList(OSType signature, SInt16 count, const OSType* types);

OSErr NavGetDefaultDialogOptions(NavDialogOptions* options);
void NavSetDefaultValues(NavReplyRecord* reply);

// The open dialog for one file. Options, type list and event procedure
// default when null; without a preview procedure previews are off. While
// `g_pFileTypes` is set it alone decides what is shown (folders always,
// files of its types, and names ending ".aiff" when it holds "AIFF"), and
// it is freed and reset to null afterwards. Answers 0 when a file was
// chosen, -1 when the dialog failed or was cancelled.
OSErr NavChooseOneFile(NavReplyRecord* out_NavReplyRecord, NavTypeListHandle in_hFileTypeList,
                       const NavDialogOptions* in_pDialogOptions, const FSSpec* in_pDefaultLocation,
                       NavEventUPP in_EventProc, NavPreviewUPP in_PreviewProc,
                       NavObjectFilterUPP in_FilterProc);

// The save dialog for a file of that type and creator ('????': the
// program's own). Answers 2 when an existing file is to be replaced and the
// options are exactly kNavDontConfirmReplacement, 0 when a file was
// designated, 1 when cancelled or failed.
OSErr NavDesignateFile(NavReplyRecord* out_NavReplyRecord, OSType in_FileType, OSType in_Creator,
                       const FSSpec* in_pDefaultLocation, const NavDialogOptions* in_pDialogOptions,
                       NavEventUPP in_EventProc);

// The first chosen item; paramErr when the reply holds none.
OSErr NavGetFileSpec(FSSpec* out_FSSpec, const NavReplyRecord* in_NavReplyRecord);
// The same for a chosen folder, which must exist.
OSErr NavGetFileSpecForFolder(FSSpec* out_FSSpec, const NavReplyRecord* in_NavReplyRecord);

// The program's own signature.
OSType GetProcessNumber();
// At start-up: the choosers' event procedure, the program's creator code
// (taken once) and `g_FileTypeList`.
void InitNavDialogs();

// Asks for one file with `prompt`, offering `g_FileTypeList` ('TEXT' when
// unset) unless `g_pFileTypes` is set. Nonzero when a file was chosen:
// `file_rec` holds it and `lastFoundType` its type.
short FindFile(const char* prompt, FileRec* file_rec);

// What the caller of `PutFile` does with a file that exists: writes it
// anew (the dialog asks "replace?"), or adds to its end (`PutFile` says
// the file will be appended).
enum PutFileExisting : short { kPutFileReplaces = 0, kPutFileAppends = 1 };

// The save dialog with a length-prefixed prompt and suggested name (empty:
// none). An existing file is confirmed as `existing` says; Cancel at the
// append notice shows the dialog again. Nonzero when a file was
// designated; read it from `reply` with `NavGetFileSpec`. The fourth
// argument changes nothing the user sees.
short PutFile(ConstStr255Param Prompt, NavReplyRecord* reply, ConstStr255Param OrigName,
              short shortCircuitReplaceWarning, PutFileExisting existing = kPutFileReplaces);
