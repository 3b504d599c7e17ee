// The bug report: the application menu's command opens a new untitled
// editor window holding the "Bug Report" form with the program's version,
// the computer, the date, the system, the current script, the use of
// temporary memory and the allocation counters filled in. The user saves
// it like any text; nothing is sent anywhere.
#pragma once

#include <string>

#include "platform/base/Types.h"

// Reports made since start-up, the next one's number; starts at 1.
extern SInt16 bug_reports;

void GenerateBugReport();

// The system version word (binary-coded decimal) as "7.5.3", or "7.6" when
// the bug-fix digit is 0.
std::string BugReportSystemText(SInt16 version);
// Replaces the first occurrence of `placeholder` in `text` with `with`;
// answers its position, or -1 (the text unchanged) when there is none.
long ReplacePlaceholder(std::string* text, const char* placeholder, const std::string& with);
