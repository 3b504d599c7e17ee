// The builder's script-close hook (minimal form, see the header).
#include "builder_core/entry/BuilderScriptClose.h"

void DoBuilderScriptClose() {}
