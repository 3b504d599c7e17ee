// A LOG whose last run opened and never reached its end line: the program
// was killed or crashed during that run. The next program start notes it
// in the LOG with the rows the run's data file kept.
#pragma once

#include <cstdio>

// Appends the note to `log` (open for reading and appending) when its last
// run has its opening line and neither its end line nor the note.
void NoteUnfinishedRun(FILE* log);
