// The resource files a script names in its `__sgc_res` entry: opened when
// the current experiment is set up, their extension modules registered,
// and closed again when the script is let go of.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"

struct EntryRef;

// The resource files opened for the current script; null while none.
extern ZYMList ResFileList;

// `ResFileList` becomes the files of the script's `__sgc_res` entry.
void OpenResourcesForScript();
// Opens the resource file each token of `entry` designates, with its
// folder: a list of their 16-bit numbers, each once. A token that names
// no file is passed over; a file that will not open is reported
// (`__sgm_rnoo`) and left out.
ZYMList OpenResFileList(EntryRef* entry);
// Closes the files of `list` and frees it; a file whose module is still
// secured stays open and is reported (`__sgm_ssor`).
void CloseResFileList(ZYMList list);
