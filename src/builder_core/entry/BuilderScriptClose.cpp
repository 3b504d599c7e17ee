// The builder's script-close hook, which has nothing to let go of.
#include "builder_core/entry/BuilderScriptClose.h"

void DoBuilderScriptClose() {}
