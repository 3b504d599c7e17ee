// Name editing in the graphic layout (minimal form, see the header).
#include "builder_layout/edit/LayoutNameEdit.h"

void EndLayoutNameEdit(short) {}
