// The builder's upward calls, empty until the layout and the factor
// builder set them.
#include "builder_core/entry/BuilderWindowHooks.h"

BuilderWindowHooks builderWindowHooks;
