// Compiled experiment files: the input read as a whole file by the
// run-time's reader inside a shelter, as a run reads one.
//
// Checked: a file is either refused with one of the reader's two messages
// or read whole, and a read file's trials name only records that exist;
// every list it made, and every file and zone its experiment's opening
// made, is released again. A file naming resource files that do not open
// gets their warning, whose default cancels the read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/files/CompiledExperimentFile.h"
#include "support/FuzzSupport.h"

namespace {

std::string lastMessage;

short AnswerDefault(short*, char*, short, char* text) {
  lastMessage = text ? text : "";
  return 1;
}

bool Ready() {
  static const bool ready = [] {
    fuzz::UseDesktop();
    const std::string rsrc = std::string(MENTOVA_FUZZ_BUILD_DIR) + "/Mentova.rsrc";
    if (OpenResFilePath(rsrc.c_str(), fsRdPerm) <= 0) {
      fprintf(stderr, "ims_file: %s was not built\n", rsrc.c_str());
      return false;
    }
    LoadStringConstants();
    MsgPrintStartHook = &AnswerDefault;
    DoCancelProc = DoCancelStack;
    return true;
  }();
  return ready;
}

// The warning for a resource file the experiment names and that does not open.
bool ResourceFileWarning(const std::string& text) {
  const std::string format = ConstantString(EM_IO_MESSAGES, EMIOMUTORF, "");
  const std::string prefix = format.substr(0, format.find('%'));
  return !prefix.empty() && text.rfind(prefix, 0) == 0;
}

[[noreturn]] void Fault(const char* what) {
  fprintf(stderr, "ims_file: %s\n", what);
  abort();
}

void CheckTrials(ZYMList trials) {
  for (SInt16 i = 0; i < trials->count; ++i) {
    const auto* t = static_cast<const TrialType*>(GetFromList(trials, i));
    if (t->Status != TRIAL_NOT_RUN) Fault("a trial keeps its stored state");
    if (t->Rec < 0) continue;
    const auto* r = static_cast<const TrialRec*>(GetFromList(Experiment.TrialRecs, t->Rec));
    if (!r) Fault("a trial names no record");
    if (r->NumEvents > 0 && t->FirstEvent + r->NumEvents > Experiment.Events->count) Fault("events past the list");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Ready()) return 0;
  FILE* f = std::tmpfile();
  if (!f) return 0;
  if (size > 0 && std::fwrite(data, 1, size, f) != size) {
    std::fclose(f);
    return 0;
  }
  lastMessage.clear();
  Init_ZYM_IMS();
  ZYMList trials = nullptr;
  InitShelter();
  try {
    trials = read_bin_IMS(f);
    KillShelter(SHELTER_COMPLETED);
  } catch (const ShelterEscape&) {
    KillShelter(SHELTER_CANCELED);
  }
  std::fclose(f);
  if (trials) {
    if (!lastMessage.empty() && !ResourceFileWarning(lastMessage)) Fault("a read file left a message");
    CheckTrials(trials);
    IMS = trials;
  } else if (lastMessage.rfind("Incorrect IMS file: ", 0) != 0 && lastMessage != "Incorrect IMS Version" &&
             !ResourceFileWarning(lastMessage)) {
    Fault("a refused file without the reader's message");
  }
  // As a run's end or failed read releases it: resource files, trial
  // zone, devices, lists.
  ReleaseExperiment();
  return 0;
}
