// The places the file dialogs offer beside the folder list: the home
// folder, Desktop, Documents, the loaded script's folder and the
// application's folder, each only while it exists. Desktop and Documents
// are the desktop's own (user-dirs.dirs), else ~/Desktop and ~/Documents.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"

enum class PlaceKind { kHome, kDesktop, kDocuments, kScript, kApplication };

struct ChooserPlace {
  PlaceKind kind = PlaceKind::kHome;
  std::string label;  // Mac Roman
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
};

// The places in the order shown.
std::vector<ChooserPlace> ChooserPlaces();

// The Desktop folder (Command-D); false when there is none.
bool ChooserDesktop(SInt16* vRefNum, SInt32* dirID);

// The application's folder, told once at start-up, and the loaded script's
// folder, told whenever it changes; volume 0 for none.
void SetChooserApplicationFolder(SInt16 vRefNum, SInt32 dirID);
void SetChooserScriptFolder(SInt16 vRefNum, SInt32 dirID);
