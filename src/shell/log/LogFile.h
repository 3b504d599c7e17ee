// The LOG file's own lines: opening it (tag line for a new file, the
// program-start block when the file differs from the last one opened in
// this run), the experiment-loaded line, and closing it. The stream is the
// shared `LogFP` (shell/startup/ShellGlobals.h); `LogFile` is its
// designation. Lines end in CR; the reader of subject numbers depends on
// the "Application::" and "ExperimentLoaded:" keywords.
#pragma once

#include "foundations/files/FileRec.h"

extern FileRec LogFile;  // the designation of the LOG file last chosen

// Opens `logFile` for appending and reading, in place of the open LOG
// file. A file that did not exist gets the tag line and its designation in
// the script's `__sgc_lf` entry. Failure is reported (`__sgm_errolog`) and
// leaves `LogFP` null.
void OpenLog(FileRec* logFile);
// Closes the LOG file; `LogFP` becomes null.
void CloseLog();
// Writes the experiment-loaded line for the experiment `name` and flushes;
// nothing while no LOG file is open.
void LogExperimentLoaded(const char* name);
// The LOG part of setting up an experiment: the file the script's
// `__sgc_lf` entry names, else the default LOG name in the script's
// folder; a token that names no usable file is reported (`__sgm_bdlog`)
// and the default name in the preferences folder is taken. Opens it.
void OpenScriptLog();
// The running program's file name, as the program-start line shows it.
const char* LogApplicationName();

namespace log_test {
// Forgets the LOG file opened last, as at a fresh program start.
void ForgetLastLog();
}  // namespace log_test
