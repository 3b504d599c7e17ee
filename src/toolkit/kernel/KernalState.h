// The lifetime of a dialog's state: the `KernalInfo` records alive now, so
// that a window's reference value is read as one only when it is one, and
// giving a dialog's window up.
#pragma once

#include "toolkit/kernel/DialogKernal.h"

void NoteKernalInfo(KernalInfo* info);
void ForgetKernalInfo(KernalInfo* info);
bool IsLiveKernalInfo(const KernalInfo* info);

// Frees the parts as the dialog's going does, without a dialog: after a
// failed build too, since the caller cannot tell it from a cancel.
void FreeItemSets(ZYMList sets, struct ExpZoneRec* zone);

// Disposes of the dialog without touching its parts; its state is
// forgotten and no port is left naming it.
void CloseKernalDialog(DialogPtr dial);
