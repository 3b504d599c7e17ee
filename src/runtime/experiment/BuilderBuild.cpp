// Building trials through the bound builder: a set of trials under a
// progress display, one trial with its timing and memory checks, and the
// lookup that lets a builder re-use a trial compiled before.
#include <cstdio>

#include "foundations/environment/RunEnvironment.h"
#include "foundations/environment/UserOptions.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/system/TimingRecords.h"
#include "runtime/ShellHooks.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "script/read/EntryRefs.h"

namespace {

// Compiles trials one at a time through the `ActualBuildOneTrial` slot and gathers them in a list.
// `BuildTrials` appends an item, has `BuildOneTrial` fill a local copy, writes the copy back and,
// when asked, initialises the item. Cleanup for a cancel sits on a stack of cancel procedures, so
// pushes and pops must stay paired on each way out. `SetTrialEqual` stands apart and searches the
// global `IMS` list, not a list passed in.
constexpr SInt32 kCompileTiming = 'COMP';
constexpr SInt16 kPurgeEvery = 5;  // compiles skipped between purges

void KillTimeBarOnCancel(LogicalAddress info) { KillTimeBar(static_cast<TimeBarRec*>(info)); }
void KillListOnCancel(LogicalAddress info) { KillList(static_cast<ZYMList>(info)); }
// During a build the last item is the trial being compiled. The count test keeps an empty list
// from giving index -1.
void RemoveLastTrial(LogicalAddress info) {
  auto list = static_cast<ZYMList>(info);
  if (list->count > 0) RemoveListItem(list, static_cast<SInt16>(list->count - 1));
}
void EndCompileTiming(LogicalAddress) { EndTimedProcedure(0, kCompileTiming); }

}  // namespace

ZYMList BuildTrials(SInt16 count, SInt16 start, SInt16 initialize, ZYMList ims, TimeBarRec* tb_in, char*) {
  char prompt[70];
  const bool checking = (VelmarEnv.expMode & CHECK_MODE) != 0;
  // The prompts end in the single ellipsis character (0xC9) of the text encoding.
  if (options.showTrialCount || checking)
    std::snprintf(prompt, sizeof prompt, "%s %hd trials\xC9", checking ? "Checking" : "Preparing", count);
  else
    std::snprintf(prompt, sizeof prompt, "Preparing trials\xC9");

  TimeBarRec local{};
  TimeBarRec* tb = tb_in ? tb_in : &local;
  OpenTimeBar(tb, count, prompt, tb_in ? 1 : 0);
  PushCancelProc(KillTimeBarOnCancel, tb);

  const bool madeHere = ims == nullptr;
  if (madeHere) {
    ims = InitZYMList(sizeof(TrialType), structure, count);
    if (!ims) {
      PopCancelProc();
      KillTimeBar(tb);
      return nullptr;
    }
    PushCancelProc(KillListOnCancel, ims);
  }

  bool stopped = false;
  for (SInt16 i = 0; i < count; ++i) {
    if (!NewItem(ims)) {
      stopped = true;
      break;
    }
    // A caller's list may already hold trials, so the index comes from the count and not from `i`:
    // with 4 trials there before, the first pass works on index 4.
    const auto index = static_cast<SInt16>(ims->count - 1);
    // Built in a copy: the list's block may move while the builder works.
    TrialType trial{};
    trial.TrialNumber = static_cast<SInt16>(start + i + 1);
    *static_cast<TrialType*>(GetFromList(ims, index)) = trial;
    PushCancelProc(RemoveLastTrial, ims);
    if (!BuildOneTrial(&trial, &Experiment, 1)) {
      // The cancel procedure comes off first, so the failed trial is removed once only, by the
      // next line.
      PopCancelProc();
      RemoveListItem(ims, index);
      stopped = true;
      break;
    }
    PopCancelProc();
    *static_cast<TrialType*>(GetFromList(ims, index)) = trial;
    SetTBValue(tb, static_cast<short>(i + 1));
    if (!CheckTBEvents(tb) || (initialize && !ZYM_Init_Trials(ims, index, 1))) {
      stopped = true;
      break;
    }
  }

  // Popped in reverse order of pushing: the list's procedure, if one was pushed, then the time
  // bar's.
  if (madeHere) PopCancelProc();
  PopCancelProc();
  if (stopped) {
    if (madeHere) KillList(ims);
    // After a stop a caller's time bar is left open for the caller; success closes whichever bar
    // was used.
    if (!tb_in) KillTimeBar(tb);
    return nullptr;
  }
  KillTimeBar(tb);
  return ims;
}

SInt16 BuildOneTrial(TrialType* trial, ExperimentType* exp, SInt16 alertMinorMemory) {
  if (!interId) {
    AssertFailure("interId", __LINE__, __FILE__);
    return 0;
  }
  // From 5, five compiles count down to 0; the sixth purges and sets 5 again.
  if (countDownToPurge) {
    --countDownToPurge;
  } else {
    PurgeRefs();
    countDownToPurge = kPurgeEvery;
  }
  StartTimedProcedure(0, kCompileTiming);
  PushCancelProc(EndCompileTiming, nullptr);
  const SInt16 built = ActualBuildOneTrial(trial, exp);
  PopCancelProc();
  EndTimedProcedure(0, kCompileTiming);
  ++numberOfCompiles;
  if (!options.backgroundTimebar) shellHooks.CheckMemoryUsage(alertMinorMemory ? 0 : -1);
  return built;
}

SInt16 SetTrialEqual(TrialType* trial, SInt16 toWhich) {
  if (!IMS) return 0;
  // Runs from the end so that the latest of several equal numbers wins. An empty list starts at -1
  // and falls through to 0.
  for (SInt16 i = static_cast<SInt16>(IMS->count - 1); i >= 0; --i) {
    const auto* t = static_cast<TrialType*>(GetFromList(IMS, i));
    if (t->TrialNumber != toWhich) continue;
    trial->Rec = t->Rec;
    trial->FirstEvent = t->FirstEvent;
    return 1;
  }
  return 0;
}
