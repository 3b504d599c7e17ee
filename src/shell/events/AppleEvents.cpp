// The program's own high-level events (see the header).
#include "shell/events/AppleEvents.h"

#include <cstdio>
#include <deque>

#include "foundations/files/FileRec.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/FileSpec.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/Startup.h"

namespace {

bool installed = false;
// The documents of the 'odoc' events posted and not yet handled, in order.
std::deque<std::vector<std::string>> pendingDocuments;

OSErr OpenFinderDoc() {
  if (pendingDocuments.empty()) return paramErr;
  const std::vector<std::string> paths = std::move(pendingDocuments.front());
  pendingDocuments.pop_front();
  if (startingUp) DoStartUpStuff();
  OSErr result = noErr;
  for (const std::string& path : paths) {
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
    HandlePassedInFile(&rec, 0, 1);
  }
  return result;
}

}  // namespace

void InstallAEProcs() { installed = true; }

void PostLaunchEvent(const std::vector<std::string>& paths) {
  EventRecord event{};
  event.what = kHighLevelEvent;
  if (paths.empty()) {
    event.message = kAEOpenApplication;
  } else {
    pendingDocuments.push_back(paths);
    event.message = kAEOpenDocuments;
  }
  PostEventRecord(event);
}

void PostQuitEvent() {
  EventRecord event{};
  event.what = kHighLevelEvent;
  event.message = kAEQuitApplication;
  PostEventRecord(event);
}

OSErr AEProcessAppleEvent(const EventRecord* event) {
  if (!installed || !event || event->what != kHighLevelEvent) return paramErr;
  switch (static_cast<UInt32>(event->message)) {
    case kAEOpenApplication:
      if (startingUp) DoStartUpStuff();
      return noErr;
    case kAEOpenDocuments:
      return OpenFinderDoc();
    case kAEPrintDocuments:
      return noErr;
    case kAEQuitApplication:
      looplooploop = 0;
      return noErr;
    default:
      return paramErr;
  }
}
