// The save dialog's question before it designates a file that exists:
// Replace or Cancel, Cancel on Return and Escape, so a key pressed twice
// does not lose the file.
#pragma once

#include <string>

// True when the person chose Replace. Names are Mac Roman.
bool AskToReplace(const std::string& fileName, const std::string& folderName);
