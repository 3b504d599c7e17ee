// The stimuli window (minimal form, see the header).
#include "builder_layout/trial/StimuliWindow.h"

void DoStimuliDialog(EntryRef*) {}
