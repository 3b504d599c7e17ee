// The hierarchy counters; the hierarchy code keeps them, the redirection
// code counts its own records (TableRedirection.cpp).
#include "builder_core/hierarchy/BuilderCounters.h"

SInt32 hierRecCount = 0;
SInt32 hierLinkCount = 0;
