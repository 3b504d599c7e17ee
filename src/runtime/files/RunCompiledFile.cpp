// Choosing and running a compiled experiment file (see the header).
#include "runtime/files/RunCompiledFile.h"

#include <cstdio>

#include "foundations/environment/DefaultFolder.h"
#include "foundations/environment/LoadedState.h"
#include "foundations/environment/LogFile.h"
#include "foundations/environment/RunEnvironment.h"
#include "foundations/environment/RunFlags.h"
#include "foundations/environment/UserOptions.h"
#include "foundations/files/FileChoosers.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/memory/Memory.h"
#include "runtime/ShellHooks.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/files/CompiledExperimentFile.h"

namespace {

constexpr char kChooserPrompt[] = "Run which compiled experiment?";

// The chooser offers compiled files while it lives, then what it offered
// before ('TEXT').
class ChooserTypes {
 public:
  ChooserTypes() : saved_(g_FileTypeList), ims_(NewNavTypeList('****', 1, &kIMSFileType)) {
    if (ims_) g_FileTypeList = ims_;
  }
  ~ChooserTypes() {
    g_FileTypeList = saved_;
    if (ims_) DisposeHandle(reinterpret_cast<Handle>(ims_));
  }
  ChooserTypes(const ChooserTypes&) = delete;
  ChooserTypes& operator=(const ChooserTypes&) = delete;

 private:
  NavTypeListHandle saved_;
  NavTypeListHandle ims_;
};

// `saveExpInfo` and the default folder as they were, on every way out.
class RunSettings {
 public:
  RunSettings()
      : saveExpInfo_(options.saveExpInfo), vRefNum_(defaultVRefNum), dirID_(defaultProjectDir) {}
  ~RunSettings() {
    options.saveExpInfo = saveExpInfo_;
    defaultVRefNum = vRefNum_;
    defaultProjectDir = dirID_;
  }
  RunSettings(const RunSettings&) = delete;
  RunSettings& operator=(const RunSettings&) = delete;

 private:
  short saveExpInfo_;
  SInt16 vRefNum_;
  SInt32 dirID_;
};

void SuspendOnCancel(LogicalAddress) { ZYM_Suspend_Experiment(); }
void SetBreakFlag(LogicalAddress) { break_hit = 1; }

void ReportUnopened(const FileRec* file) {
  char text[300];
  std::snprintf(text, sizeof text, ConstantString(EM_IO_MESSAGES, EMIOMUTOF, "Unable to open the file \"%.200s\"."),
                file->name);
  MsgPrint(ConstantString(EM_GENERAL_MESSAGES, EMGME, "Experiment Error"), 0, text, ALLOW_OK | OK_DEFAULT, LogFP);
}

// Every trial of the file, in one batch. The reader kept nothing of the
// stored preparation, so each trial is prepared first, as a run from the
// script prepares what it built. A break or another cancel closes the
// trials as a run from the script does.
void RunAllTrials() {
  Sheltered([] {
    if (IMS->count == 0 || !ZYM_Init_Trials(IMS, 0, IMS->count)) return;
    if (!ZYM_Resume_Experiment(0)) return;
    PushCancelProc(SuspendOnCancel, nullptr);
    PushCancelProc(SetBreakFlag, nullptr);
    ZYM_Run_Trials(IMS, 0, IMS->count);
    PopCancelProc();
    PopCancelProc();
    ZYM_Suspend_Experiment();
  });
}

}  // namespace

void RunDiskIMS() {
  FileRec file{};
  short chosen = 0;
  {
    ChooserTypes types;
    chosen = FindFile(kChooserPrompt, &file);
  }
  if (chosen) RunDiskIMSFile(&file, static_cast<SInt32>(kUnknownFileType), 0);
}

void RunDiskIMSFile(FileRec* file, SInt32 fileType, SInt16 mustUseIMSInfo) {
  (void)fileType;
  if (!file) return;
  RunSettings saved;
  const bool current = CurrentInChange != 0;
  if (current && !shellHooks.DoDlogList("RunFileStart")) return;
  if (!current || mustUseIMSInfo) options.saveExpInfo = 1;

  VelmarEnv.IMSsource = 0;
  VelmarEnv.trialMode = FULL_RUN;
  Init_ZYM_IMS();
  VelmarEnv.expMode = RUN_MODE;
  // Names in the experiment resolve in the file's folder.
  if (options.useIMSVolumeRef || !current || mustUseIMSInfo) {
    defaultVRefNum = file->vRefNum;
    defaultProjectDir = file->parID;
  }

  FILE* f = Fopen(file, "rb");
  if (!f) {
    ReportUnopened(file);
    ReleaseExperiment();
    return;
  }
  ZYMList trials = nullptr;
  TrialList = nullptr;
  Sheltered([&] { trials = read_bin_IMS(f); });
  std::fclose(f);
  if (!trials) {
    // A device's section that cancels leaves the trial list read.
    if (TrialList) IMS = TrialList;
    ReleaseExperiment();
    return;
  }
  IMS = trials;
  RunAllTrials();
  ZYM_End_Experiment();
}
