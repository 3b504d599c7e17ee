// The system's print queue: whether CUPS answers with a default
// destination (`lpstat -d`), and sending a finished PDF to it (`lp`). The
// programs are run directly, never through a shell, with the file's path
// as one argument, so no name can change what is run.
#pragma once

#include <string>

#include "platform/base/Types.h"

// True when `lpstat` runs and names a system default destination.
bool PrintQueuePresent();

// Sends the PDF at `path` (absolute) to the default destination: noErr
// when `lp` took it, kPMGeneralError when it refused or did not finish.
OSStatus SendToPrintQueue(const std::string& path);
