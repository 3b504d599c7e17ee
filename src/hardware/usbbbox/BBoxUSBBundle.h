// Loading the USB Button Box's driver module, BBoxUSB_Driver.so, and
// opening the box through it.
//
// The module is found by name in the application's own folder only: the
// folder of the program (or the one above it, where the build tree keeps
// the resource file), never a path from a script, the working directory
// or a search path. A module that is not a plain file of ours or root's,
// or that others may write, counts as missing: loading it would run
// anyone's code.
#pragma once

#include <string>

#include "hardware/usbbbox/driver/BBoxUSBDriver.h"
#include "platform/base/Types.h"

constexpr const char* kUSBBBoxDriverName = "BBoxUSB_Driver.so";
constexpr const char* kUSBBBoxErrorHeader = "USB Button Box Error";

// The loaded module's `DeviceComm`, null until the box was opened.
extern DeviceCommProc g_DeviceComm;

// Loads the module and opens the box: 0, or -1 after a stop alert (no
// module; the box was not closed properly; no box). Nothing when the box
// is open already.
SInt16 InitialiseUSBBBoxBundle();
// Closes the box and unloads the module.
void CloseUSBBBoxInterface();
// True while the box is open.
bool USBBBoxBundleOpen();

// The folder the module is looked for in.
std::string USBBBoxDriverFolder();
// The application's folder: the program's, or the one above it when the
// module lies there (the build tree's top).
std::string USBBBoxApplicationFolder();
// The module's entry `name`, null when it is not loaded or has none.
void* USBBBoxDriverEntry(const char* name);

namespace usbbbox_test {
// Looks for the module in `folder` instead (empty: the application's).
void SetDriverFolder(const std::string& folder);
// Sees the title and text of every alert the layer shows, before it
// shows; a hook that answers true has answered it, and nothing is shown.
using AlertHook = bool (*)(const char* title, const char* text);
void SetAlertHook(AlertHook hook);
// Shows a stop alert through the hook and the platform.
void ShowStopAlert(const char* title, const char* text);
}  // namespace usbbbox_test
