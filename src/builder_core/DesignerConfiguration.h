// The builder's designer configuration, read once at start-up.
//
// Neutral form until the builder's own work: there is nothing to read yet.
#pragma once

void ReadDesignerConfiguration();
