// Whether the save dialog can take a name in a folder, and if not, the
// message that says why: no name, a colon or a slash in it (the colon
// separates path parts, and a slash would be stored as one), a name the
// system keeps or one too long, a folder of that name, a folder or file
// this user may not write, a disk without room.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/Types.h"
#include "platform/files/FileSpec.h"

struct SaveNameVerdict {
  std::string refusal;  // Mac Roman; empty when the name can be saved
  FSSpec file;          // the file designated (the name as on disk when it exists)
  bool exists = false;  // a file of that name is there already
};

// Less room than this on the disk counts as full.
constexpr uint64_t kSaveLeastFreeBytes = 4096;

SaveNameVerdict CheckSaveName(SInt16 vRefNum, SInt32 dirID, std::string_view name);
