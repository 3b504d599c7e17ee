// Reading back what the standard data file holds of a run: the LOG's note
// on a run that ended without its end tells how many of its rows were kept.
#pragma once

#include <string>

#include "platform/base/Types.h"

// The records of the last run in the text of a data file: the lines that
// begin with a trial number right under the last run's column headings;
// for a file written without header blocks, those at its end.
SInt32 LastRunRecordCount(const std::string& text);
