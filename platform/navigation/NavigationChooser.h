// The navigation dialogs as the program's file chooser: the chooser in use
// unless another is installed (platform/files/FileChooser.h).
#pragma once

#include "platform/files/FileChooser.h"

FileChooser& NavigationFileChooser();
