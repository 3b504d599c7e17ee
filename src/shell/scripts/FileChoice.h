// Choosing the script or project to open: the chooser offers 'TEXT' and
// 'SETS' files; a chosen file is taken when it is of type 'TEXT' (any
// creator) or of the program's creator. The type decides: 'TEXT' is a
// script, anything else a project.
#pragma once

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"

// 1 when `file` may be opened as a script or project; otherwise the stop
// alert "Choose Script or Project" / "This document is not in the required
// format." and 0. `*type` gets its Finder type ('????' unreadable).
short AcceptScriptOrProjectFile(const FileRec* file, OSType* type);
// Asks for a file with `prompt`: nonzero when one was chosen and accepted;
// `lastFoundType` then holds its type.
short FindScriptOrProjectFile(const char* prompt, FileRec* rec);
