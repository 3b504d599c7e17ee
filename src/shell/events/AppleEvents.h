// The program's own high-level events: 'oapp' runs the start-up work,
// 'odoc' does too when it comes first and then hands in its files, 'quit'
// ends the main loop. The command line stands in for the Finder: its paths
// become one 'odoc' posted in place of the launch 'oapp'.
//
// The events travel through this process's event queue only; events from
// other programs are not taken yet.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/events/Events.h"

enum : UInt32 {
  kAEOpenApplication = 'oapp',
  kAEOpenDocuments = 'odoc',
  kAEPrintDocuments = 'pdoc',
  kAEQuitApplication = 'quit',
};

// Lets the loop take the events; until then they are ignored.
void InstallAEProcs();
// Posts the launch event: 'odoc' with `paths` (POSIX paths) when there are
// any, else 'oapp'.
void PostLaunchEvent(const std::vector<std::string>& paths);
// Posts 'quit'.
void PostQuitEvent();
// Handles one high-level event: noErr, or the error of its handler.
OSErr AEProcessAppleEvent(const EventRecord* event);
