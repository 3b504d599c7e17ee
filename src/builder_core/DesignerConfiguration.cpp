// The builder's designer configuration (neutral form, see the header).
#include "builder_core/DesignerConfiguration.h"

void ReadDesignerConfiguration() {}
