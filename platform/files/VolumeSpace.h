// How much room is left on the volume that holds a folder: the free bytes
// an unprivileged writer may still use, read from the host file system.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/base/Types.h"

// The bytes free for an ordinary user on the file system that holds the
// folder `dirID` of volume `vRefNum`; nsvErr or dirNFErr when there is no
// such folder, ioErr when the host cannot tell.
OSErr GetVolumeFreeBytes(SInt16 vRefNum, SInt32 dirID, uint64_t* freeBytes);

namespace volume_space_test {
// Answers `bytes` instead of asking the host (nothing: ask it again), or,
// with `err` not noErr, fails with that error.
void SetFreeBytes(std::optional<uint64_t> bytes, OSErr err = noErr);
}  // namespace volume_space_test
