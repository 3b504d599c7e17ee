// The editor's text tools: Open Selection, the text statistics and
// occurrence counts (shown in one statistics window), upper and lower
// case, shifting and commenting whole lines, and bracket balancing. Every
// change goes through `MyTEKey`, so it is undoable and reaches the live
// script like typing. Owns `stats`.
#pragma once

#include <cstdint>
#include <string>

#include "platform/windows/Window.h"

extern WindowPtr stats;

void OpenSelection(WindowPtr wind);
void EditorStatistics(WindowPtr wind);
void CountAllOccurrences(WindowPtr wind);
// Words in [start, end): runs of characters other than blanks, tabs,
// commas, line ends and the tab bytes 0 to 4.
int32_t CountWords(int32_t start, int32_t end, const char* text);
// Adds `addTo` to every selected character in [startRange, endRange].
void ChangeCharactersInSelection(WindowPtr wind, short startRange, short endRange, short addTo);
void ShiftEditor(WindowPtr wind, short shiftRight);
void CommentEditor(WindowPtr wind, short comment);
// For each line the selection touches: types `insert` at its start (with
// `dontDouble` not where it begins with a character of `matchDelete`), or
// removes such a first character; then selects the lines whole.
void DoBeginLineThing(WindowPtr wind, short insertSomething, const char* matchDelete, char insert, short dontDouble);
void BalanceEditor(WindowPtr wind);
// The statistics window's close procedure; 0 when the close was refused.
short CloseAndStatsZero(WindowPtr wind);

// The reports as they go into the statistics window.
std::string StatisticsReport(WindowPtr wind);
std::string OccurrenceReport(WindowPtr wind);
