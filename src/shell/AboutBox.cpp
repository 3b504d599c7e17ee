// The about box's hooks (minimal form, see the header).
#include "shell/AboutBox.h"

void TovrandRemoveTraps() {}
