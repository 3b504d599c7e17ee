// Sound Designer II files: the data fork holds nothing but big-endian
// signed samples; their size, rate and channel count are decimal texts in
// the resource fork's 'STR ' 1000, 1001 and 1002.
#pragma once

#include <string>

#include "platform/sound/files/AiffReader.h"

// The layout of the file at `path` with `size` data-fork bytes, when its
// Finder type is 'Sd2f'; kAudioFileUnsupportedFileTypeError otherwise and
// kAudioFileInvalidFileError when the resources do not describe linear
// samples (1 to 4 bytes, 1 to 32 channels, a positive rate).
OSStatus Sd2Parse(const std::string& path, UInt64 size, AiffLayout* layout);
