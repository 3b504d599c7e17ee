// The builder's allocation counters (minimal form, see the header).
#include "builder_core/hierarchy/BuilderCounters.h"

SInt32 hierRecCount = 0;
SInt32 hierLinkCount = 0;

SInt32 CountRedirects() { return 0; }
