// The dialog service's private state: each dialog's live item list, the
// set of open dialogs, the parameter texts, and the edit-field glue to the
// dialog's text-edit record. Only platform/dialogs/ includes this.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/dialogs/Dialog.h"

struct EventRecord;

struct DialogItem {
  int16_t type = 0;  // with itemDisable
  Rect rect{};
  Handle handle = nullptr;  // control, text bytes, icon or picture, or draw procedure
  int16_t resID = 0;        // icons, pictures and resource controls
  bool ownsText = false;    // the text handle is freed with the item
  bool colorIcon = false;   // the icon is a 'cicn'
};

struct DialogState {
  std::vector<DialogItem> items;
  bool ownsStorage = false;
  int16_t cancelItem = 0;
  bool tracksCursor = false;
};

namespace dialogs_internal {

// Whether the pointer is a dialog made here and not yet disposed.
bool IsKnownDialog(DialogPtr d);
DialogPeek Peek(DialogPtr d);
// The item, or null outside 1..count.
DialogItem* ItemAt(DialogPtr d, int16_t itemNo);
int16_t BaseType(int16_t type);  // without itemDisable
bool IsHidden(const DialogItem& item);
bool IsEnabled(const DialogItem& item);
bool IsControlItem(const DialogItem& item);
ControlHandle ControlOf(const DialogItem& item);

// Parses an item list in the template format and builds its items in the
// dialog, each rectangle offset by (dh, dv). False when the list is
// malformed or memory is short; nothing is added then.
bool BuildItems(DialogPtr d, Handle ditl, int16_t dh, int16_t dv);
// Frees the items from `first` (0-based) on.
void DisposeItemsFrom(DialogPtr d, size_t first);
// Writes the live items back into the dialog's `items` handle.
void SyncTemplate(DialogPtr d);
// The bounding box of the shown items.
Rect ItemsBounds(DialogPtr d, size_t count);

// Item text as bytes, and the text with ^0..^3 replaced.
std::string ItemText(const DialogItem& item);
void SetItemText(DialogItem& item, const unsigned char* bytes, size_t length);
std::string SubstituteParams(const std::string& text);
std::array<std::string, 4>& ParamTexts();

// Finds the dialog and item that own a text handle.
bool FindTextOwner(Handle text, DialogPtr* d, int16_t* itemNo);

// Edit fields and the dialog's text-edit record.
// Gives the focus to edit field itemNo (0: none), moving the record's text
// between the fields; with selectAll the whole text is selected.
void FocusField(DialogPtr d, int16_t itemNo, bool selectAll);
// Copies the focused field's text from the record into its item.
void SyncFocusedText(DialogPtr d);
// Reloads the record from the focused item (after its text was set).
void ReloadFocusedText(DialogPtr d);
// Draws an edit field's text: through the record when it has the focus.
void DrawFieldText(DialogPtr d, int16_t itemNo, const Rect& r);
void ClickInField(DialogPtr d, Point local, bool extend);
// Types a character into the focused field.
void KeyIntoField(DialogPtr d, unsigned char ch);
void ActivateText(DialogPtr d, bool active);
void IdleText(DialogPtr d);
void DisposeText(DialogPtr d);
enum class EditCommand { kCut, kCopy, kPaste, kClear };
void EditField(DialogPtr d, EditCommand command);
// The next enabled, shown edit field after itemNo (wrapping), 0 for none.
int16_t NextEditField(DialogPtr d, int16_t itemNo, int direction);

// Draws text wrapped within r in the current port, lines broken at spaces
// and carriage returns.
void DrawWrappedText(const std::string& text, const Rect& r);
// Draws one item (nothing when hidden).
void DrawItem(DialogPtr d, int16_t itemNo);
// Erases an item's area (edit fields with their frame) and leaves it for
// the next update.
void EraseItemArea(DialogPtr d, const DialogItem& item);

// Moves a template's bounds by its position word (centred, alert position
// or staggered on the main screen; other values leave them).
void PlaceByPosition(Rect* bounds, uint16_t position);

}  // namespace dialogs_internal
