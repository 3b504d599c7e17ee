// Files handed to the program (by 'odoc', the command line, or the debug
// panel's test command), dealt with by their Finder type: settings files,
// projects, scripts and other texts, compiled experiments (queued for the
// next plain pass of the event loop) and resource files.
#pragma once

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"

// Deals with `file`; `*noLoadScript` (when given) becomes 1 when it was
// opened as the script. `ask` 1 asks before replacing a loaded script, 0
// only while a project is loaded, -1 never. Only a regular file is taken
// (a link is followed to one): a missing file, a folder, a pipe, a device
// or a socket is reported and answered with its error, at once and
// without being opened.
OSErr HandlePassedInFile(FileRec* file, short* noLoadScript, short ask);
// 1 open as the script, 0 open as text, -1 the script went into the
// project instead.
short AskOpenAsScript(FileRec* file);
// 1 when the text is to be the LOG file.
short AskOpenLog(FileRec* file);
// Lets the user choose any file and queues it as a file handed in.
void TestFileInFromFinder();
