// Stand-in until the designer catalogue's work lands: the event types,
// none until the catalogue is read.
#include "builder_core/config/DesignerConfiguration.h"

TypeDesc* sbOdevs = nullptr;
short sbOdevCount = 0;
