// The resource fork of a sound file, as other machines store it: entry 2
// of the AppleDouble sidecar "._name" beside the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/files/FileSpec.h"

// Opens the file's resource fork read-only, at the top of the resource
// chain, and answers its reference number; -1 when the file has no
// sidecar, the sidecar holds no resource fork or the fork is damaged.
SInt16 FSpOpenResFork(const FSSpec* spec);
SInt16 OpenResForkPath(const std::string& path);

// The bytes of one resource of the file's fork, read without the resource
// chain (so any thread may ask); false when there is none.
bool ReadForkResource(const std::string& path, ResType type, SInt16 id, std::vector<uint8_t>* bytes);

namespace sound_fork_test {
// Writes the sidecar of `path` holding Finder type and creator and, when
// `fork` is not empty, the resource fork `fork` (the bytes of a resource
// file).
bool WriteSidecar(const std::string& path, OSType type, OSType creator, const std::vector<uint8_t>& fork);
}  // namespace sound_fork_test
