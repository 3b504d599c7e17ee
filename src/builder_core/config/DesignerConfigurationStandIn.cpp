// Stand-in until the designer configuration catalogue lands: an empty data
// type set (tests fill it).
#include "builder_core/config/DesignerConfiguration.h"

TypeDesc dataTypes{};
