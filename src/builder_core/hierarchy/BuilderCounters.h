// The builder's allocation counters that the debug panel shows: live
// redirection entries, hierarchy records and hierarchy links.
//
// Minimal form until the builder core's own work: no builder records exist
// yet, so every counter is 0.
#pragma once

#include "platform/base/Types.h"

extern SInt32 hierRecCount;   // hierarchy records in existence
extern SInt32 hierLinkCount;  // links between them

// The redirection entries the builder keeps alive.
SInt32 CountRedirects();
