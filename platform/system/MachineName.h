// The computer's name, taken from the host name and given as Mac Roman
// text (at most 255 characters), as the original machine's sharing name
// was.
#pragma once

#include <string>

#include "platform/base/Types.h"

// The name now; empty when the host has none. Not cached: callers that
// want one name for the program's life keep their own copy.
std::string CopyMachineName();

// The same as a length-prefixed string; false when there is no name.
Boolean GetMachineNameString(Str255 name);

namespace machine_name_test {
// Replaces the host name source (UTF-8); null restores gethostname.
using HostNameProc = std::string (*)();
void SetHostNameSource(HostNameProc source);
}  // namespace machine_name_test
