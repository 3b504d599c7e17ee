// The settings file: a resource file of Finder type 'PREF' and creator
// 'vlmr' that keeps the options, the autoload record, the version whose
// start-up message was shown and, while no project is open, the home
// records. One next to the application wins; otherwise it lives in the
// preferences folder, where it is made when missing (see below for what
// happens when neither can be had).
#pragma once

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"

constexpr OSType kSettingsFileType = 'PREF';
constexpr OSType kMentovaCreator = 'vlmr';
constexpr ResType kAutoloadType = 'auto';
constexpr SInt32 kAutoloadRecordSize = 32;

// Creates a missing file that `SetUpSettingsResource` is about to open.
using MakeResourceProc = void (*)(FileRec* resource);

// Fills `SettingsRes` with the settings file's name and folder: beside the
// application when one is there, else the preferences folder, else (when
// that folder cannot be had, said in a message naming it) a folder of the
// temporary folder kept for this session only.
void SetDefaultPrefFile();
// Opens the resource file `resource` designates for reading and writing
// and answers its reference, or -1. With `MakeProc` (the start-up's call)
// the start always goes on: a missing file is made by it; a damaged one is
// moved aside (".damaged" added to its name), said in one message, and a
// new one made with the defaults; a file or folder that cannot be written
// is named in a message and the settings are kept for this session only,
// starting from the user's file when it reads. A file that is in use
// (`__sgm_sao`), or that will not open otherwise (`__sgm_eos`), is reported
// with a quit button only and never replaced; so is every failure without
// `MakeProc`.
SInt16 SetUpSettingsResource(FileRec* resource, MakeResourceProc MakeProc);
// Makes a new settings file: autoload off, and the application's 'OPTN' 128
// as both the defaults ("Default Options") and the options ("Options").
void MakePreferenceFile(FileRec* resource);
// 1 when the designated file exists, else 0.
SInt16 FExists(const FileRec* file);
// Opens the script or project that 'auto' 0 of the settings file names: 1
// when one was started, 0 otherwise.
SInt16 CheckForAutoload();
