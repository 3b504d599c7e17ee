// Where the file dialogs' items lie: their numbers and rectangles (local
// to the dialog), shared by the dialog and by whoever drives it with
// posted clicks. The open and folder dialogs have items 1 to 7; the save
// dialog adds the name's label and field.
#pragma once

#include "platform/base/Types.h"

enum class ChooserKind { kOpen, kSave, kFolder };

enum : int16_t {
  kChooserDefaultItem = 1,  // Open, Save or Choose
  kChooserCancelItem = 2,
  kChooserPromptItem = 3,
  kChooserFolderPopupItem = 4,  // the pop-up of the enclosing folders
  kChooserPlacesItem = 5,       // the places list
  kChooserFilesItem = 6,        // the folder's items, with their scroll bar
  kChooserMessageItem = 7,      // why a name was refused
  kChooserNameLabelItem = 8,
  kChooserNameItem = 9,
};

constexpr int16_t kChooserWidth = 520;
constexpr int16_t kChooserHeight = 340;
constexpr int16_t kChooserCellHeight = 16;
constexpr int16_t kChooserScrollWidth = 16;

// The item's rectangle; the same in every kind of dialog.
Rect ChooserItemRect(int16_t item);
// The list views inside the two list items (the scroll bar lies to the
// right of the file list's view).
Rect ChooserPlacesView();
Rect ChooserFilesView();
