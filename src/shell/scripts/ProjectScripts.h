// The scripts of a project: each is a 'CONF' resource named with the
// script file's name, holding its designation (a 1000-byte block of
// NUL-terminated text); the id is the `confRef` of its experiments.
// Adding one scans it for experiments; a moved one can be located again.
#pragma once

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"

constexpr ResType kConfigType = 'CONF';
constexpr SInt32 kConfigBlockSize = 1000;

// Fills `config` with script `ID`'s designation: 1 when the script was
// located (found, or found again by the user), 0 otherwise.
SInt16 FigureConfigFile(SInt16 ID, FileRec* config);
// Lets the user find a moved script and records its new place in `rsrc`
// (or the 'CONF' named with `config`'s name): 1 located, -1 not.
SInt16 UpdateConfigLocation(Handle rsrc, FileRec* config);
// Adds the script `in_addme` (asked for when null) to the project: the new
// 'CONF' id, 0 on failure. With `putEx` the list is written.
SInt16 NewAddConfig(FileRec* in_addme, SInt16 putEx);
// Removes the script named `name` and its experiments.
void RemoveConfig(const char* name);
// In a project, the 'CONF' record named after `oldFile` takes `newFile`'s
// name and designation (written with the project's folder as the default
// folder): the script was saved under a new name.
void RenameProjectConfig(const FileRec* oldFile, const FileRec* newFile);
