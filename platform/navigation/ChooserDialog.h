// The navigation dialogs: open one file, save under a name, choose a
// folder. Each is a modal dialog of the dialog service with the prompt, a
// pop-up of the folders enclosing the one shown, the places list, the
// folder's items (folders, and the files the dialog takes; the others
// dimmed or left out) and, to save, the name field with the suggested name
// selected.
//
// Keys: typing selects by name (type-ahead) wherever the list has the
// keyboard, which in the save dialog Tab gives and takes back; the up and
// down arrows step the selection; Return and Enter press the default
// button, or open the folder selected in the open dialog and in the save
// dialog's list while it has the keyboard; Escape and
// Command-period cancel; Command-up shows the enclosing folder,
// Command-down opens the selected one, Command-D shows the Desktop;
// Command-X, C, V and A edit the name field.
//
// A name the save dialog cannot take is refused in the dialog with the
// reason (SaveNameCheck.h); an existing file is replaced only after the
// replace question, unless the caller asks its own.
#pragma once

#include <optional>
#include <string>

#include "platform/files/FileSpec.h"
#include "platform/navigation/ChooserLayout.h"
#include "platform/navigation/FolderListing.h"

struct ChooserSetup {
  ChooserKind kind = ChooserKind::kOpen;
  std::string prompt;       // Mac Roman
  std::string defaultName;  // the save dialog's suggested name
  ItemJudge judge;          // what the list shows of each item
  std::optional<FSSpec> startAt;  // a folder, or a file to show in its folder
  bool confirmReplacement = true;
};

struct ChooserAnswer {
  FSSpec chosen;           // the file, the folder, or the name to save under
  bool replacing = false;  // the save dialog designated a file that exists
};

// userCanceledErr when the person cancels; memFullErr, with nothing shown,
// when the dialog cannot be made.
OSErr RunChooserDialog(const ChooserSetup& setup, ChooserAnswer* answer);
