// Stand-in until the builder core's catalogue lands: the input device,
// timer, data filter and flag tables stay empty until a test fills them.
#include "builder_core/config/DesignerConfiguration.h"

InDevRec* sbIdevs = nullptr;
short sbIdevCount = 0;
TimerDesc* sbTimers = nullptr;
short sbTimerCount = 0;
DfilDesc* sbDfils = nullptr;
short sbDfilCount = 0;
FlagDesc* sbFlags = nullptr;
short sbFlagCount = 0;
