// Running a compiled experiment file: choosing one, reading it with the
// option `saveExpInfo` and the default folder set for the run, then the
// life cycle's resume, run, suspend and end without a trials builder.
//
// The shell's callers: the menu's task calls `RunDiskIMS`; a file handed
// in or queued runs with `RunDiskIMSFile(&file, type, 1)`; an experiment
// naming a compiled file for a run mode clears `saveExpInfo` around
// `RunDiskIMSFile(&file, type, 0)`.
#pragma once

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"

// The Finder type of compiled experiment files.
constexpr OSType kIMSFileType = 'IMS_';

// Asks for a compiled experiment file and runs it; nothing when cancelled.
void RunDiskIMS();

// Reads `file` and runs all its trials. With an experiment current its
// "RunFileStart" dialog list comes first (cancelled: nothing runs) and the
// option `saveExpInfo` decides whose experiment information is used; with
// none current, or with `mustUseIMSInfo`, the file's own is. The file's
// folder is the default folder for the run when the option
// `useIMSVolumeRef` is set, no experiment is current or `mustUseIMSInfo`
// is set. `saveExpInfo` and the default folder are restored afterwards.
// A file that does not open or is refused runs nothing and leaves nothing
// connected. `fileType` is not used.
void RunDiskIMSFile(FileRec* file, SInt32 fileType, SInt16 mustUseIMSInfo);
