// The settings file: a resource file of Finder type 'PREF' and creator
// 'vlmr' that keeps the options, the autoload record, the version whose
// start-up message was shown and, while no project is open, the home
// records. One next to the application wins; otherwise it lives in the
// preferences folder, where it is made when missing.
#pragma once

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"

constexpr OSType kSettingsFileType = 'PREF';
constexpr OSType kMentovaCreator = 'vlmr';
constexpr ResType kAutoloadType = 'auto';
constexpr SInt32 kAutoloadRecordSize = 32;

// Creates a missing file that `SetUpSettingsResource` is about to open.
using MakeResourceProc = void (*)(FileRec* resource);

// Fills `SettingsRes` with the settings file's name and folder.
void SetDefaultPrefFile();
// Opens the resource file `resource` designates for reading and writing
// and answers its reference, or -1. A missing file is made first by
// `MakeProc` when one is given; a file that exists but cannot be opened is
// reported (busy: `__sgm_sao`; else `__sgm_eos`) with a quit button only,
// and is never replaced.
SInt16 SetUpSettingsResource(FileRec* resource, MakeResourceProc MakeProc);
// Makes a new settings file: autoload off, and the application's 'OPTN' 128
// as both the defaults ("Default Options") and the options ("Options").
void MakePreferenceFile(FileRec* resource);
// 1 when the designated file exists, else 0.
SInt16 FExists(const FileRec* file);
// Opens the script or project that 'auto' 0 of the settings file names: 1
// when one was started, 0 otherwise.
SInt16 CheckForAutoload();
