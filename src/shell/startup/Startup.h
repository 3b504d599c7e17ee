// The life cycle of the process: the fixed start-up order, the start-up
// work that opens the script or project used last (or an empty script),
// the start-up messages, the extensions folder scan, and the shut-down
// through `CloseAllWindows` and `MentovaExit`.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"

struct InfStrRec;

// The folder beside the application whose files are opened as resource
// files at start.
constexpr const char* kExtraResourcesFolder = "(Mentova Extra Resources)";

// The program: start-up, the main loop, shut-down. `documents` are the
// command line's paths, handed in as one 'odoc'. Never returns.
[[noreturn]] void MentovaMain(const std::vector<std::string>& documents);

// Start-up steps 1 to 21, up to the main loop (tests run them headless).
void MentovaStartUp(const std::vector<std::string>& documents);
// The main loop: ends only when every window closed; answers then.
void MentovaMainLoop();

// The process's globals, the list zone, the exit and cancel procedures,
// `VelmarEnv`, the application's folder and its extra resource files.
void MentovaInit();
void OpenMentovaApplicationResources();
// The extensions folder scan, drawing the start-up icons.
void OpenMentovaExtensions(SInt16 vref);
void AddMovieResources();
void DoMandatoryStartupMessage();
void DoStartupMessage();
// The start-up work; runs once, from the first 'oapp' or 'odoc'.
void DoStartUpStuff();
// Asks every window but the console to close, then closes what is loaded:
// 0 when anything refused.
short CloseAllWindows();
// Closes the settings file, removes the patches and ends the process with
// `status`: 0 for a normal quit.
[[noreturn]] void MentovaExit(int status);
// The exit procedure of fatal errors (the message dialog's quit button):
// MentovaExit(1).
void MentovaFatalExit();

// Appends a listing of every list record of `listZone` to `inf`.
void ShowAllListInfo(InfStrRec** inf);
// The script reader's standard error mask.
void SetStandardErrMask();
void InstallSysErrorPatch();
// The short version text of 'vers' 1, NUL-terminated ("" without one).
void GetVersionNumber(char* buffer);

namespace shell_test {
// The icon codes drawn by the extensions scan since the last reset.
const std::vector<SInt32>& StartupIconsDrawn();
// How often the once-per-version start-up message was shown.
int StartupMessagesShown();
void ResetStartup();
// While set, MentovaExit answers by throwing `ExitRequest` instead of
// ending the process, so a test can see the status.
struct ExitRequest {
  int status;
};
void SetExitThrows(bool throws);
}  // namespace shell_test
