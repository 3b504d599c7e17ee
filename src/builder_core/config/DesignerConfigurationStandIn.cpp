// Stand-in until the designer configuration lands: no event types.
#include "builder_core/config/DesignerConfiguration.h"

TypeDesc* sbOdevs = nullptr;
short sbOdevCount = 0;
