// The builder's script-close hook (minimal form, see the header).
#include "builder_core/BuilderScriptClose.h"

void DoBuilderScriptClose() {}
