// The navigation dialogs as the program's file chooser: the chooser in use
// unless another is installed (platform/files/FileChooser.h).
#pragma once

#include "platform/files/FileChooser.h"
#include "platform/navigation/FolderListing.h"

FileChooser& NavigationFileChooser();

// What the dialogs list: the open dialog folders and the files the request
// shows, leaving out the rest; the save and folder dialogs folders, with
// the files dimmed so a person sees what the folder holds.
ItemJudge OpenDialogJudge(const ChooseFileRequest& request);
ItemJudge FolderDialogJudge();
