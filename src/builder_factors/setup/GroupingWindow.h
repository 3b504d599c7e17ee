// The grouping window of the current experiment's subject information.
//
// Minimal form until that window is built: opening is noted in the
// builder's record of object procedure calls and does nothing else.
#pragma once

// Opens the window, or brings it to the front.
void OpenGroupInfo();
