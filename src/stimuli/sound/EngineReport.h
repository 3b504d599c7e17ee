// The engine's diagnostic line: each failing audio-platform call writes
// "Error: %ld (%X) (%.*s) ->  %s: %d\n" to the standard output (status in
// decimal, in hexadecimal and as its bytes, source file and line) and the
// status is passed up. The engine shows no dialog.
#pragma once

#include "platform/base/Types.h"

// Writes the line for a 32-bit status and returns it.
OSStatus SoundEngineReport(OSStatus status, const char* file, int line);
// The same for a 16-bit status: four hexadecimal digits and two bytes.
OSErr SoundEngineReport16(OSErr status, const char* file, int line);

#define SD_REPORT(status) SoundEngineReport((status), __FILE__, __LINE__)
#define SD_REPORT16(status) SoundEngineReport16((status), __FILE__, __LINE__)
