// The builder's designer configuration (neutral form, see the header).
#include "builder_core/config/DesignerConfiguration.h"

void ReadDesignerConfiguration() {}
