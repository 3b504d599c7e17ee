// The program's high-level events (see the header).
#include "shell/events/AppleEvents.h"

#include <cstdio>
#include <map>
#include <utility>

#include "foundations/files/FileRec.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/FileSpec.h"
#include "platform/menus/MenuBar.h"
#include "shell/about/Splash.h"
#include "shell/events/FilesHandedIn.h"
#include "shell/menus/Commands.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/Startup.h"

namespace {

// Splits an event in two: a small record in the event queue carries a serial number, while the
// full event waits in `pending` under that number. PostAppleEvent stores and posts it; when the
// loop hands the record back, AEProcessAppleEvent takes the event out, runs the handler found by
// class and ID, and passes the result to the event's reply. The handlers steer the shell through
// shared globals such as `startingUp` and `looplooploop`.
std::map<std::pair<UInt32, UInt32>, AEHandlerProc> handlers;
// The events posted and not yet handled, by serial number.
std::map<UInt32, AppleEventRec> pending;
UInt32 nextSerial = 1;
bool launchPending = false;

// The splash greets the user once, whichever start-up event comes first.
// Marked shown before it opens: an event served while its movie plays
// must not open a second one.
void ShowSplashOnce() {
  if (s_bSplashIsShown) return;
  s_bSplashIsShown = 1;
  OpenSplash();
}

OSErr OpenApplicationStuff(const AppleEventRec&) {
  ShowSplashOnce();
  // Start-up work runs once, however many 'oapp' arrive.
  if (startingUp) DoStartUpStuff();
  startingUp = 0;
  InvalMenuBar();
  return noErr;
}

OSErr OpenFinderDoc(const AppleEventRec& event) {
  ShowSplashOnce();
  if (startingUp) {
    // With a state already loaded the start-up work is skipped, yet `startingUp` is still cleared,
    // so a later 'oapp' does not run it either.
    if (loadedState == none_loaded) DoStartUpStuff();
    startingUp = 0;
  }
  OSErr result = noErr;
  // One bad path does not stop the rest, and a later success does not clear `result`. With three
  // paths and the second missing, the first and third are handed in and the sender gets the
  // second's error.
  for (const std::string& path : event.paths) {
    FSSpec spec;
    FileRec rec{};
    OSErr err = FSPathMakeFSSpec(path, &spec);
    if (err == noErr) err = FSSpecToFileRec(&spec, &rec);
    if (err != noErr) {
      std::snprintf(err_msg, sizeof err_msg,
                    ConstantString(ZYM_SHELL_MESSAGES, __sgm_autonf, "\"%.200s\" can't be found."), path.c_str());
      MsgPrint(GlobalString(sc_FILE_ERROR), 7, err_msg, NORMAL_OPTIONS, LogFP);
      result = err;
      continue;
    }
    // Makes the file's own folder the default one before the file is handed in.
    HSetVol(nullptr, rec.vRefNum, rec.parID);
    short opened = 0;
    if (const OSErr refused = HandlePassedInFile(&rec, &opened, 1); refused != noErr) result = refused;
  }
  InvalMenuBar();
  CloseSplashIfShown();
  return result;
}

OSErr DoNothing(const AppleEventRec&) { return noErr; }

OSErr SetUpQuitMessage(const AppleEventRec&) {
  // Only lowers the flag; the handler returns normally, so the sender still gets its answer.
  looplooploop = 0;
  return noErr;
}

// True asks for a practice run; a missing Boolean runs nothing.
OSErr RunScriptAE(const AppleEventRec& event) {
  if (event.boolParam != 0 && event.boolParam != 1) return errAEParamMissed;
  DoRunItem(event.boolParam);
  return noErr;
}

}  // namespace

void InstallAEProcs() {
  handlers[{kCoreEventClass, kAEOpenApplication}] = OpenApplicationStuff;
  handlers[{kCoreEventClass, kAEOpenDocuments}] = OpenFinderDoc;
  handlers[{kCoreEventClass, kAEPrintDocuments}] = DoNothing;
  handlers[{kCoreEventClass, kAEQuitApplication}] = SetUpQuitMessage;
  handlers[{kOwnEventClass, kAERunScript}] = RunScriptAE;
  handlers[{kOwnEventClass, kAEEvaluateScript}] = RunScriptAE;
}

void PostAppleEvent(AppleEventRec event) {
  const UInt32 serial = nextSerial++;
  // The serial after 0xFFFFFFFF would be 0; it becomes 1, so 0 never names an event.
  if (nextSerial == 0) nextSerial = 1;
  pending[serial] = std::move(event);
  EventRecord record{};
  record.what = kHighLevelEvent;
  record.message = serial;
  if (const OSErr err = PostEventRecord(record); err != noErr) {
    // Taken out of `pending` before the reply runs, so no record is left that nothing in the queue
    // refers to.
    AppleEventRec lost = std::move(pending[serial]);
    pending.erase(serial);
    if (lost.reply) lost.reply(err == evtQueueFull ? errAEBusy : errAEEventNotHandled);
  }
}

void PostLaunchEvent(const std::vector<std::string>& paths) {
  AppleEventRec event;
  event.eventID = paths.empty() ? kAEOpenApplication : kAEOpenDocuments;
  event.paths = paths;
  event.reply = [](OSErr) { launchPending = false; };
  // Set before posting: a full queue calls the reply at once, and setting the flag afterwards
  // would leave it true for good.
  launchPending = true;
  PostAppleEvent(std::move(event));
}

bool LaunchEventPending() { return launchPending; }

void PostQuitEvent() {
  AppleEventRec event;
  event.eventID = kAEQuitApplication;
  PostAppleEvent(std::move(event));
}

OSErr AEProcessAppleEvent(const EventRecord* event) {
  if (!event || event->what != kHighLevelEvent) return paramErr;
  auto it = pending.find(static_cast<UInt32>(event->message));
  if (it == pending.end()) return paramErr;
  AppleEventRec ae = std::move(it->second);
  // Erased before the handler runs, so a nested pass cannot handle the same serial twice.
  pending.erase(it);
  auto handler = handlers.find({ae.eventClass, ae.eventID});
  const OSErr result = handler == handlers.end() ? OSErr{errAEEventNotHandled} : handler->second(ae);
  if (ae.reply) ae.reply(result);
  return result;
}

namespace shell_test {
// `nextSerial` keeps counting, so a record still in the queue cannot match an event posted later.
void ResetAppleEvents() {
  handlers.clear();
  pending.clear();
  launchPending = false;
}
}  // namespace shell_test
