// The automatic data-file name dialog of the current experiment's subject information.
//
// Minimal form until that window is built: the call is noted in the
// builder's record of object procedure calls and answers 0 (as a Cancel).
#pragma once

#include "platform/windows/Window.h"

// Runs the dialog for the subject-information window `wind`: 1 after OK,
// 0 after Cancel.
short DoDatafileDialog(WindowPtr wind);

struct EntryRef;

// The entry "AutoDatafile", located or created with its "Dialog" attribute.
EntryRef* GetAutoDataFileEntry();
