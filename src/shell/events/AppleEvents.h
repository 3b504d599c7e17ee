// The program's high-level events: 'oapp' runs the start-up work, 'odoc'
// does too when it comes first and then hands in its files in order,
// 'pdoc' does nothing, 'quit' ends the main loop, and the program's own
// 'Mrun' and 'Mevl' run the current experiment (true: practice). The
// command line stands in for the Finder (its paths become one 'odoc');
// other programs of the same user reach the program through the socket
// of AppleEventSocket.h.
//
// Each event travels as a high-level event whose message is the serial
// number of its record here; the record holds the class, the ID, the
// parameters and where the answer goes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/events/Events.h"

enum : UInt32 {
  kCoreEventClass = 'aevt',
  kOwnEventClass = 'vlmr',
  kAEOpenApplication = 'oapp',
  kAEOpenDocuments = 'odoc',
  kAEPrintDocuments = 'pdoc',
  kAEQuitApplication = 'quit',
  kAERunScript = 'Mrun',
  kAEEvaluateScript = 'Mevl',
};

// Result codes an event's sender sees besides noErr.
enum : OSErr {
  errAEParamMissed = -1701,      // the Boolean of a run event is missing or unreadable
  errAEEventNotHandled = -1708,  // no handler for the class and ID
  errAEBusy = -1712,             // the event queue is full: nothing was done, send it again later
};

struct AppleEventRec {
  UInt32 eventClass = kCoreEventClass;
  UInt32 eventID = 0;
  std::vector<std::string> paths;  // 'odoc': POSIX paths, in order
  short boolParam = -1;            // run events: 0 false, 1 true, -1 missing
  // Called with the handler's result once the event was handled.
  std::function<void(OSErr)> reply;
};

using AEHandlerProc = OSErr (*)(const AppleEventRec& event);

// Installs the six handlers; until then events are answered
// `errAEEventNotHandled`.
void InstallAEProcs();
// Queues `event` and posts its high-level event; when the queue has no
// room the reply gets `errAEBusy` at once.
void PostAppleEvent(AppleEventRec event);
// Posts the launch event: 'odoc' with `paths` (POSIX paths) when there are
// any, else 'oapp'.
void PostLaunchEvent(const std::vector<std::string>& paths);
// True from the launch event's posting until it was handled: the start-up
// work and the files given at launch are not done yet.
bool LaunchEventPending();
// Posts 'quit'.
void PostQuitEvent();
// Handles one high-level event: noErr, or the error of its handler, which
// also goes to the sender.
OSErr AEProcessAppleEvent(const EventRecord* event);

namespace shell_test {
// Forgets the handlers and every queued event.
void ResetAppleEvents();
}  // namespace shell_test
