// Stand-in until the designer catalogue lands: the action-type table,
// empty until something fills it.
#include "builder_core/config/DesignerConfiguration.h"

TypeDesc* sbActions = nullptr;
short sbActionCount = 0;
