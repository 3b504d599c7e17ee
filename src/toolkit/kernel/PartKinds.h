// The protocol through which the dialog kernel drives the kinds of part:
// one row of procedures per kind, chosen by the part's `type`.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "toolkit/kernel/DialogKernal.h"

struct PartKind {
  // While the template is built: makes the kind's record, sets `itemCount`
  // and `itemIds` and appends the items; 0 ends the build.
  SInt16 (*preSetUp)(ItemSet* set, KernalTemplate* dial);
  // Nonzero when the part takes `text` as (part of) its value.
  SInt16 (*acceptToken)(ItemSet* set, const char* text);
  // After the dialog exists, before it shows: the value and "EnableParts".
  void (*setUp)(ItemSet* set, DialogPtr dial);
  // The part's `index`-th item was hit: update and write the value.
  void (*output)(ItemSet* set, DialogPtr dial, SInt16 index);
  // Rereads and shows the value when the script changed under it.
  void (*check)(ItemSet* set, DialogPtr dial);
  // The Defaults button: "Default" or "Defaults".
  void (*defaults)(ItemSet* set, DialogPtr dial);
  // Releases the kind's record, lists and `vm`; also for a part whose
  // pre-set-up failed or never ran, whose record may be missing.
  void (*free)(ItemSet* set);
};

// The row of kind `type`, or null for a kind that is not built.
const PartKind* KindOfPart(SInt16 type);
