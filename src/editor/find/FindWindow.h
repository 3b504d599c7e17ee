// The find and replace window.
//
// Minimal form until find and replace: there is no find window, so closing
// it is recorded and does nothing.
#pragma once

void CloseFindWindow();
