// Reading the LOG file back: lines up to the first CR or LF, and their
// fields split at white space, a quoted field running to the next quote.
#pragma once

#include <cstdio>
#include <string>

// The next line, without its line end, into `line`; false at the end.
// Only the first 255 characters of a longer line are kept; its rest is
// passed over, so it cannot pose as a line of its own.
bool ReadLogLine(FILE* log, std::string& line);

// Field `which` (from 0) of `line`, empty when there is none.
std::string LogField(const std::string& line, int which);
