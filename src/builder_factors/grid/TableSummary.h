// The table summary: a read-only text window listing, for every object of
// a template, each attribute that has cells and each cell's levels with the
// values stored there. Opened from the grid window's Summary button; built
// again whenever what it shows changes.
#pragma once

#include <string>

#include "platform/windows/Window.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

// The summary window's code in the window registry and its position record.
constexpr SInt32 kTableSummaryCode = 'TSUM';
constexpr short kTableSummaryPosition = 211;

// One per summary window, in the editor record's `ref`.
struct SummaryRec {
  EntryRef* ref;       // the template, held while the window is open
  VersionMarker* vm;   // everything the last build read
  char oldName[256];   // the template's name in the title
};

// Opens the summary of template `ref`, or brings its open one forward.
void OpenTableSummary(EntryRef* ref);
// The close procedure: 0 when the editor refuses, else 1.
short CloseTableSummary(WindowPtr wind);
// The idle procedure: closes with the template, follows its name and
// rebuilds the text when anything it read changed.
void TableSummaryBackground(WindowPtr wind);
void SetTSWindowTitle(WindowPtr wind);
void ReadSummary(WindowPtr wind);

// The summary record of a summary window, or null.
SummaryRec* GetSummaryRec(WindowPtr wind);
// The levels a cell name stands for: "a1 x b2", or "ALL".
std::string SummaryCellLevels(const char* cellName);
