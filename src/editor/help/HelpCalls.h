// What the editor windows ask of the help reader for help pages: the
// header's find buttons and chapter menu, help on the selection, the
// page title in the header and the reader's own keys.
//
// Minimal form until the help reader: every call is recorded; no title
// is drawn and no key is taken.
#pragma once

#include "platform/events/Events.h"
#include "platform/windows/Window.h"

void HelpFindPrev(WindowPtr wind);
void HelpFindNext(WindowPtr wind);
void DoHelpOnSelection(WindowPtr wind);
void ChapterMenuSelect(WindowPtr wind, Point where);
void DrawHelpTitle(WindowPtr wind);
void DoHelpKey(WindowPtr wind, EventRecord* event);
