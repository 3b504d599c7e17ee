// The palette's factor kind (minimal form, see the header).
#include "builder_factors/factorlist/PaletteFactorType.h"

short ChangePaletteFactorType(short) { return 0; }
