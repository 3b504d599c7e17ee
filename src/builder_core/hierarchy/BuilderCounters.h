// The builder's allocation counters that the debug panel shows: live
// redirection entries, hierarchy records and hierarchy links.
#pragma once

#include "platform/base/Types.h"

extern SInt32 hierRecCount;   // hierarchy records in existence
extern SInt32 hierLinkCount;  // links of their chains

// The redirection entries the builder keeps alive (0 before the first).
SInt32 CountRedirects();
