// The dialog kernel: dialogs built from the attributes of script entries on
// a fixed template ("Custom Template": 1 OK, 2 Cancel, 3 Defaults) to which
// each *part* appends its items. A part reads its value from a script
// attribute, shows it, and writes every change straight back into the
// script while the dialog is open, modal or modeless ("asynchronous").
//
// Flag attributes are on unless their first token is missing, is the false
// word of the string constants (without regard to case) or is exactly "0".
// Numbers are 16-bit; one that does not fit counts as missing.
//
// Files: KernalTemplate.cpp (the template, appended items, layout),
// KernalBuild.cpp (building and running), KernalEvents.cpp (hits, checks,
// Command-keys, freeing), KernalAsync.cpp (the modeless window),
// KernalState.h (live dialog states, closing), KernalAttributes.h (reading
// the attributes), PartKinds.h (the protocol of the part kinds),
// FieldParts.h (the fields kind), ValueChecks.h, ChoiceParts.h (the
// buttons, check-box, pop-up and list kinds). Its caller, the standard
// dialog set, is a run-time extension module
// (runtime/extensions/StandardDialogSet.h).
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"

// Kinds of part (`ItemSet::type`). `_DIALS_` is reserved and never built.
enum : SInt16 { _FIELDS_ = 0, _BUTTONS_ = 1, _CHECKBOXES_ = 2, _POPUP_ = 3, _LIST_ = 4, _DIALS_ = 5 };

// The template's own buttons. Other items are the parts' (or belong to no
// part: the default button's outline, a template's further items).
enum : SInt16 { kKernalOK = 1, kKernalCancel = 2, kKernalDefaults = 3 };

// The template the kernel builds on by default.
inline constexpr const char* kCustomTemplateName = "Custom Template";

// One part of a dialog, kept in a `ZYMList` of these records.
struct ItemSet {
  SInt16 type;            // _FIELDS_ ...
  EntryRef* readVal;      // must stay valid while the dialog is open
  EntryRef* entry;        // the attribute the value is read from and written to
  EntryRef* read;         // the part's own entry with its attributes
  SInt16 itemCount;
  SInt16* itemIds;        // dialog item number of each item
  UInt8 just_one;         // the dialog has a "Position": one token at `local_position`
  SInt16 global_offset;   // the dialog's "Position", 0 without one
  SInt16 local_position;  // token of a one-token value
  SInt16 reflect;         // "Reflect"
  VersionMarker* vm;      // versions the shown value was read from
  void* otherData;        // the kind's own record
};

// The state of a dialog, kept in its window's reference value.
struct KernalInfo {
  ZYMList sets;
  EntryRef* entry;  // the definition entry
  EntryRef* write;  // where reflected values go
  Str255 title;
  // The zone the records came from: a modeless dialog may close while
  // another zone is current.
  struct ExpZoneRec* zone;
};

// The call block; the layout of the attribute editors' block.
struct StdDCODParams {
  char* title;  // the window title, up to 255 characters
  EntryRef* entry;
  SInt16 returnValue;
};

// The template while the parts append their items, before the dialog
// exists: its fields and a private copy of its item list.
struct KernalTemplate {
  DialogTemplate dlog;
  Handle items;
  SInt16 fixedCount;  // items of the template itself
};

// The top of the first item and the right edge of the last item of the part
// laid out last; the vertical one is -1 at the start of every dialog.
extern SInt16 saveLastVerticalPos;
extern SInt16 saveLastHorizontalPos;
// Draw procedure of the default button's outline.
extern UserItemUPP g_OutlineDefaultItemProcUPP;

// Builds the dialog of `params->entry` with the parts in `ItemSets` on the
// template named `dialogID` (or the entry's "DLOG") and runs it. 1 closed
// with OK; 0 cancelled or not built; -1 a modeless dialog stays open (its
// parts then belong to the window). The parts, their references and the
// list are the kernel's from the call on, whatever the answer.
SInt16 DialogKernalMain(StdDCODParams* params, const char* dialogID, ZYMList ItemSets, EntryRef* write);

// Layout operations of the kinds.
//
// The template's height; then its bottom moves down by `amount`.
SInt16 ExtendDialog(KernalTemplate* dial, SInt16 amount);
// Appends an item record of `len` bytes in the item-list format; the new
// item's number, or 0 when memory was short.
SInt16 AddDItem(KernalTemplate* dial, SInt16 len, const void* item);
// Builds that record from its fields (text up to 255 bytes) and appends it.
SInt16 AppendDItem(KernalTemplate* dial, SInt16 type, const Rect& box, const char* text);
// Places a part's block of `length` pixels: "Margin", "width",
// "ExpectColumns", "Placement" and "newline" of `entry`. Any of `left`,
// `top`, `width` may be null.
void GetPlacementSpecs(KernalTemplate* dial, EntryRef* entry, SInt16* left, SInt16* top, SInt16* width,
                       SInt16 length);
// Zeroes `itemIds[0 .. itemCount-1]` and fills them from "PartIds" of the
// part's `entry`; a number outside the template's own items counts as 0.
void GetIdList(ItemSet* set, const KernalTemplate* dial);
// Appends the default button's outline: a user item over item 1.
SInt16 SetUpStandardBorder(KernalTemplate* dial);
// The first part owning item `id`, and the item's index in it (`which` may
// be null); null when no part owns it.
ItemSet* FindSetForItem(DialogPtr dial, SInt16 id, SInt16* which);
// The dialog's state, or null for a window that is not a kernel dialog.
KernalInfo* GetKernalInfo(DialogPtr dial);

// The running dialog.
//
// The modal loop's filter: Command-keys only.
Boolean FilterKernalEvents(WindowPtr window, EventRecord* event, int16_t* hit);
// 2 for Command-period; with a script loaded, the first enabled control of
// the parts whose title begins with `key` (flashed); else 0.
SInt16 CommandKeyEqivalent(DialogPtr dial, unsigned char key);
// The hit to act on: OK that fails its checks becomes 0.
SInt16 DoItemHit(DialogPtr dial, SInt16 hit);
void StoreBasedOnEvent(DialogPtr dial, SInt16 hit);
void CheckAllValues(DialogPtr dial);
// 1 when OK may close the dialog; a refusal has shown its message.
SInt16 CheckStuffValidity(DialogPtr dial);
void DoAllDefaults(DialogPtr dial);
SInt16 ValidateAllRefs(KernalInfo* info);
// The parts, their references, the list and the record.
void FreeAllStructures(KernalInfo* info);

// The modeless dialog's window procedures.
short StdDialogEvents(WindowPtr window, EventRecord* event);
// 0 refuses the close.
short AsyncStdClose(WindowPtr window);
void DoCheckAllValues(WindowPtr window);
// The cancel procedure: disposes of the dialog (`info`) and its parts, as
// nothing returns to the caller after a cancel.
void DisposeOfDialog(LogicalAddress info);

namespace kernal_test {
// Called with each dialog once it is built and shown, before it runs, so
// a test can aim its input at the items; null for none.
void SetBuiltHook(void (*hook)(DialogPtr dial));
}  // namespace kernal_test
