// The set-index dialog (dialog 749): which crossing row a Between or Latin
// set's runs start from, written as one token of the set's "Indices".
#pragma once

#include "script/read/EntryRefs.h"

constexpr short kSetIndexDialogID = 749;

// Dialog 749's items.
enum : short {
  si_OK = 1,
  si_Cancel = 2,
  si_PopUp = 3,
  si_Default = 5,
};

// Runs the dialog on token `pos` of the "Indices" attribute `ref` until the
// user accepts (and the token could be written) or cancels.
void DoCrossingTypeIndexDialog(EntryRef* ref, short pos);
