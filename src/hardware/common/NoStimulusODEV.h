// The message table of an output device that shows no stimuli of its own
// (a serial line, an eye tracker): everything a stimulus would be asked to
// do succeeds at once, and play and clear stamp the time they were asked.
#pragma once

#include "runtime/extensions/QORX.h"

// A new table with the device's connect and disconnect and the stimulus
// messages; the device appends its own action messages after them.
CodeFuncPair* NewNoStimulusTable(QORXBlockProc connect, QORXBlockProc disconnect);
