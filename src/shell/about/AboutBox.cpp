// The about box's hooks (minimal form, see the header).
#include "shell/about/AboutBox.h"

void TovrandRemoveTraps() {}

// Nothing to show until the about box is built.
void DoAboutEasterEggs() {}

DialogPtr splash = nullptr;

void UpdateSplash(DialogPtr, short) {}
