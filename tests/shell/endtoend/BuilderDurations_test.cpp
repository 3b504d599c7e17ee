// The durations the graphical builder writes, run by the program: an event
// lasting to the end of the schedule and one that lasts "Never" run for
// the lengths the builder's trial window shows for them.
#include "EndToEndFixture.h"
#include "builder_core/codecs/TimingCodecs.h"
#include "runtime/timer/Timer.h"
#include "runtime/trials/EventLookup.h"
#include "runtime/trials/TrialAccess.h"
#include "script/read/EntryTable.h"

namespace {

// A lasts 300 ms, S lasts to the end of the schedule, F follows S for 100
// ms, and N lasts "Never"; the onsets, and the durations of S and N, are
// the builder's to write.
std::string DurationsScript() {
  const char* lines[] = {
      "Experiments:: Exp",
      "Exp::",
      " Format: Factor",
      " Timer: Macintosh",
      " InputDevices: Key",
      " DataFile: \"data.txt\"",
      " Blocks: B",
      "B::",
      " FixedCycles: 1",
      " Events: A S F N",
      "A::",
      " EventType: Text",
      " Stimulus: a",
      " Duration: 300",
      "S::",
      " EventType: Text",
      " Stimulus: s",
      "F::",
      " EventType: Text",
      " Stimulus: f",
      " Duration: 100",
      "N::",
      " EventType: Text",
      " Stimulus: n",
  };
  std::string text = std::string("#Mentova Script ") + GlobalString(sc_Version) + "\r";
  for (const char* line : lines) text += std::string(line) + "\r";
  return text;
}

EntryRef* Event(const char* name) {
  std::string n = name;
  return LocateEntry(n.data());
}

// The length the builder's trial window shows for the event.
SInt32 Shown(const char* name, short* kind) {
  short menu = 0;
  return ReadEvtDuration(1, Event(name), nullptr, &menu, kind, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         0);
}

TEST_F(EndToEnd, TheBuildersScheduleEndAndNeverDurationsRunForTheLengthsItsTrialWindowShows) {
  WriteFile(appDir + "/exp.txt", DurationsScript());
  PostLaunchEvent({appDir + "/exp.txt"});
  for (int i = 0; i < 10 && startingUp; ++i) RealMainEvent(1, 0, 1);
  ASSERT_EQ(loadedState, script_loaded);
  // As the trial window writes them: A, S and N from the trial's start, F
  // from S's end; S's bar ends with A, N's with F.
  for (const char* name : {"A", "S", "N"}) WriteOnsetString(1, Event(name), 0, "", 0, nullptr);
  WriteOnsetString(1, Event("F"), 0, "S", 0, nullptr);
  WriteEvtDuration(1, Event("S"), 300, d_sched_end, nullptr, 0, -1, nullptr, 0);
  WriteEvtDuration(1, Event("N"), 400, d_input_mask, nullptr, 0, -1, nullptr, 0);
  short kind = 0;
  const SInt32 shownS = Shown("S", &kind);
  ASSERT_EQ(kind, d_sched_end);
  const SInt32 shownN = Shown("N", &kind);
  ASSERT_EQ(kind, d_input_mask);
  RealMainEvent(1, 0, 1);

  // The events as the trial's last turn of the loop finds them; what ends
  // with the trial ends at that turn's time.
  struct Seen {
    Qor_EventType s{}, f{}, n{};
    SInt32 now = 0;
  };
  static Seen seen;
  seen = {};
  trialTurnHook = [] {
    clock_test::AdvanceMicroseconds(100);
    TrialType* trial = trial_access::CurrentTrial();
    for (SInt16 k = 1; k < trial_access::NumEvents(trial); ++k) {
      const std::string name = EventName(trial, k);
      Qor_EventType* e = trial_access::EventOf(trial, k);
      if (name == "S") seen.s = *e;
      if (name == "F") seen.f = *e;
      if (name == "N") seen.n = *e;
    }
    seen.now = static_cast<SInt32>(GetMillisecs());
  };
  // Stimuli show at the display's retraces: from one the run's 300 ms end
  // just before the 18th frame after it.
  AlignToRetrace();
  InputDriver input;
  input.PressKey(kKeyR, cmdKey);
  for (int i = 0; i < 20 && input.Pending(); ++i) RealMainEvent(1, 0, 1);
  for (const CapturedMessage& m : messages.all()) ADD_FAILURE() << m.header << ": " << m.text;

  EXPECT_EQ(seen.s.Status, ENDED);
  EXPECT_EQ(seen.s.ActualDuration, shownS) << "S lasts to the end of the schedule";
  EXPECT_EQ(seen.f.ActualOnset - seen.s.ActualOnset, shownS) << "F starts at S's end";
  EXPECT_EQ(seen.n.Status, SHOWING) << "N is up until the trial ends";
  EXPECT_EQ(seen.now - seen.n.ActualOnset, shownN) << "N lasts to the trial's end";
}

}  // namespace
