// Markers and remembered window positions of the editor windows.
//
// Minimal form until the markers and text tools work: no position is
// stored or found, the markers menu is recorded and shows nothing.
#pragma once

#include "platform/base/Types.h"
#include "platform/windows/Window.h"

// The stored frame of position `posRecID` into `frame`; 0: none stored.
short GetEditorWindowPos(short posRecID, Rect* frame);
// Stores the window's frame under `posRecID`.
void PutEditorWindowPos(WindowPtr wind, short posRecID);
// The markers pop-up of the header's markers box.
void DoQorMarker(WindowPtr wind, Point where);
