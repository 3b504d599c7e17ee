// The call block lives with the extension records in the run-time; this
// name stays for the editors that still include it here.
#pragma once

#include "runtime/extensions/DCODParams.h"
