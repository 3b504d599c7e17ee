// The tools of the graphic layout: what a click does with the selected
// palette tool, and the tool's special cursor.
//
// Minimal form until the tools work: the special cursor is never shown,
// so switching it off does nothing.
#pragma once

void LayoutToolCursorOff();
