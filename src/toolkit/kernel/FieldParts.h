// The fields kind of the script-described dialogs: a column of edit fields,
// each editing one token of the part's value (field i token i plus the
// dialog's "Position"), with optional prompts; or static texts, or a title
// line. Every keystroke writes the field's text into the script. A field
// disabled by "EnableParts" is hidden and its dimmed double is drawn in
// its place. OK checks the texts against "Formats" and "VRange".
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "toolkit/kernel/DialogKernal.h"

// The part's `otherData`. `itemIds` holds the n fields, then their n
// dimmed doubles (user items, hidden while the field is enabled).
struct FieldSetInfo {
  SInt16 realCount;  // n
  UInt8* disabled;   // per field: disabled now
  SInt16 stat;       // the fields are static texts ("TitleLine" or "Static")
};

// The kind's protocol operations.
SInt16 PreSetUpFields(ItemSet* set, KernalTemplate* dial);
SInt16 FieldAcceptToken(ItemSet* set, const char* text);
void SetUpFields(ItemSet* set, DialogPtr dial);
void OutputFieldData(ItemSet* set, DialogPtr dial, SInt16 index);
void CheckFieldData(ItemSet* set, DialogPtr dial);
void DoFieldDefaults(ItemSet* set, DialogPtr dial);
void FreeFieldMemory(ItemSet* set);

// The steps of pre-set-up and set-up.
SInt16 MakeTextItems(ItemSet* set, KernalTemplate* dial);
SInt16 PreSetUpDisableItems(ItemSet* set, KernalTemplate* dial);
void SetUpDisabled(ItemSet* set, DialogPtr dial);

// Shows the value, recording its versions in `vm`; with `selected` 0 the
// first editable field takes the focus with its whole text selected.
void RereadFieldData(ItemSet* set, DialogPtr dial, SInt16 selected);
// Draw procedure of a dimmed double: its field's text, dimmed.
void DrawDisabledItem(DialogPtr dial, int16_t item);
// The OK check: 1 when every field passes; otherwise the field's text is
// selected, the problem shown, and 0.
SInt16 CheckFieldsValidity(ItemSet* set, DialogPtr dial);
