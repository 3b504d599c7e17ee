// The input face "Sound": end conditions bound to their event's sound and
// reported from the time queue with the poll's time, wrong uses, the
// connect and disconnect order, and the speech road's pending word.
#include <tuple>

#include "SoundDeviceSupport.h"
#include "runtime/devices/DeviceTestSupport.h"
#include "runtime/trials/TrialAccess.h"

namespace {

// One report from the input manager: the address tells which action matched, and the time is the
// one handed over with it. The tests bind actions to a trial's events, play a sound, move the
// virtual clock in small strides with a poll after each, and then read the collected reports.
// NoteMatch gathers them while SetUp has it installed as the manager's mask action.
struct Match {
  Ptr action;
  SInt32 time;
};
// The callback is a plain function with no context argument, so its results live in a static. They
// outlast a test, and SetUp clears them.
std::vector<Match>& Matches() {
  static std::vector<Match> matches;
  return matches;
}
void NoteMatch(Ptr action, SInt32 time) { Matches().push_back({action, time}); }

FakeSource& Defaults() {
  static FakeSource source;
  return source;
}
Ptr DefaultsSource() { return Defaults().AsSource(); }

SInt16 busyAnswer = 0;
SInt16 Busy() { return busyAnswer; }

constexpr SInt32 kSoundIn = 'SNDi';

class SoundConditions : public SoundDeviceTest {
 protected:
  // The second device is made and registered before the extensions are read, so that the read can
  // find it. The hooks and statics set here outlive a test, so TearDown puts the hooks back.
  void SetUp() override {
    SoundDeviceTest::SetUp();
    // A second output device, standing for the screen's "Text".
    device_test::MakeOutput<4>("Text");
    qorx_test::AddTestingQORX("Text(TEXT:ODEV)", ModuleMain<4>);
    ReadAvailableQorExtensions();
    Matches().clear();
    SetIDEVMaskAction(NoteMatch);
    savedDefaults_ = GetSourceForDefaults;
    GetSourceForDefaults = DefaultsSource;
    Defaults() = {};
    busyAnswer = 0;
  }

  // TrialList becomes null after it is freed, since Trial() frees whatever list it finds there.
  // The base class comes last because it closes the sound engine and gives back the real clock.
  void TearDown() override {
    if (TrialList) KillList(TrialList);
    TrialList = nullptr;
    DisconnectIDEVs();
    DisconnectODEVs();
    SetIDEVMaskAction(nullptr);
    GetSourceForDefaults = savedDefaults_;
    sound_test::UseSpeechBusy(nullptr);
    device_test::Output(4) = {};
    SoundDeviceTest::TearDown();
  }

  // Both devices connected as a run connects them, with the experiment's
  // "Flags".
  void ConnectRun(const std::string& flags = "") {
    // The flags have to be in place before the name lookup, because that lookup connects the
    // device and the connect reads them.
    if (!flags.empty()) Defaults().Set("Flags", {flags});
    sound_ = ODEVNameToRef("SoundLabel");
    text_ = ODEVNameToRef("Text");
    ASSERT_GE(sound_, 0);
    ASSERT_GE(text_, 0);
  }

  // A sound event's reference, loaded; `label` empty for none.
  SInt32 Sound(const std::string& label, const std::string& file) {
    FakeSource attribs;
    attribs.Set("SoundFile", {file});
    ZYMList values = InitZYMList(0, Cstring, 2);
    if (!label.empty()) AddToZYMList(values, label.c_str(), 0);
    const SInt32 ref =
        AllocODEVitem(reinterpret_cast<Ptr>(values), attribs.AsSource(), label.empty() ? 0 : 1, sound_);
    // The list is freed right after the allocation, so the device must have taken what it needs
    // from it by then.
    KillList(values);
    SInt32 dur = -7;
    LoadODEVitem(ref, sound_, &dur, 0);
    return ref;
  }

  // Trial 1, the running one, with events of (name, device index, stimulus).
  static void Trial(const std::vector<std::tuple<const char*, SInt32, SInt32>>& events) {
    TrialRec rec{};
    rec.NumEvents = static_cast<SInt16>(events.size());
    const SInt16 recIndex = AddToZYMList(Experiment.TrialRecs, &rec, 0);
    // Events are appended to a shared list, so a trial begins at the count found here: after one
    // earlier event, first is 1.
    const SInt16 first = Experiment.Events->count;
    for (const auto& [name, type, stim] : events) {
      EventRec er{};
      er.Name = AddToZYMList(Experiment.EventNames, name, 0);
      er.Type = type;
      Qor_EventType ev{};
      ev.Rec = AddToZYMList(Experiment.EventRecs, &er, 0);
      ev.Stimulus = stim;
      AddToZYMList(Experiment.Events, &ev, 0);
    }
    // Replaces the running trial. The new list holds one entry, so both trial indices below are 0.
    if (TrialList) KillList(TrialList);
    TrialList = InitZYMList(sizeof(TrialType), structure, 2);
    TrialType t{1, recIndex, first, 0};
    AddToZYMList(TrialList, &t, 0);
    RunStartTrialNum = 0;
    tr = 0;
  }

  // A condition's mask with one action attached for `event`; the action is
  // a distinct address of `actions_`.
  Ptr Watch(const char* condition, SInt16 event) {
    const SInt32 mask = MakeIDEVMask(condition, nullptr, kSoundIn);
    EXPECT_GE(mask, 0) << condition;
    // Each call takes the next slot, so two watches can be told apart by address. The 16 slots
    // limit how many a test may make.
    Ptr action = reinterpret_cast<Ptr>(&actions_[next_++]);
    AddIDEVMaskAction(mask, action, event, kSoundIn);
    return action;
  }

  static std::vector<SInt32> TimesOf(Ptr action) {
    std::vector<SInt32> out;
    for (const Match& m : Matches())
      if (m.action == action) out.push_back(m.time);
    return out;
  }

  // `ms` of the clock in strides of `step`, rendered and polled after each.
  static void Run(int ms, int step = 1) {
    // Rendering comes before polling, so the poll sees the moved clock. A length that is no
    // multiple of the stride is rounded up: 20 ms in strides of 7 runs three times, 21 ms.
    for (int k = 0; k < ms; k += step) {
      Render(step);
      PollIDEVs();
    }
  }

  // A start of 0 stands for a sound that has not begun, so callers check for it before adding to
  // it.
  SInt32 StartOf(SInt32 ref) {
    SInt32 start = 0;
    EXPECT_EQ(GetSoundStartTime(&PairAt(ref), &start), 0);
    return start;
  }

  SInt32 Played(SInt32 ref) {
    SInt32 onset = -1;
    PlayItem(static_cast<SInt16>(sound_), ref, &onset, 0, nullptr);
    return onset;
  }

  // Searches the input face's table, which ends at a zero code, and gives null when the code is
  // absent. The cast is unchecked, so Proc must match the procedure's real type.
  template <SInt32 Code, typename Proc>
  static Proc Entry() {
    for (CodeFuncPair* row = SoundIDEVTable(); row->msgCode; ++row)
      if (row->msgCode == Code) return reinterpret_cast<Proc>(row->Func);
    return nullptr;
  }

  SInt32 sound_ = -1, text_ = -1;
  char actions_[16] = {};
  int next_ = 0;
  GetSourceForDefaultsProc savedDefaults_ = nullptr;
};

// The stride of 1 lets a poll fall on the end itself, while the stride of 7 makes it fall later.
// This tells the poll's own time apart from the computed end.
TEST_F(SoundConditions, AnEndConditionFiresOnceAtTheFirstPollAtOrAfterTheEndWithThatPollsTime) {
  ConnectRun();
  Tone("t.aiff", 4410);  // 100 ms
  for (const int step : {1, 7}) {
    SCOPED_TRACE(step);
    Matches().clear();
    const SInt32 ref = Sound("", "t.aiff");
    Trial({{"Beep", sound_, ref}});
    Ptr end = Watch("", 0);
    Played(ref);
    SInt32 lastPoll = 0, firstDue = 0;
    for (int k = 0; k < 300; k += step) {
      Render(step);
      const SInt32 now = static_cast<SInt32>(GetMillisecs());
      SInt32 start = 0;
      // The due poll is worked out from the start time alone, before polling, and compared with
      // the report afterwards. With strides of 7 and a start on a poll, polls fall 98 and 105 ms
      // later, and the second one is due.
      if (GetSoundStartTime(&PairAt(ref), &start) == 0 && start != 0 && !firstDue && now >= start + 100)
        firstDue = now;
      PollIDEVs();
      // Holds the clock of the poll that first showed a match, not that of the last poll made.
      if (!TimesOf(end).empty() && !lastPoll) lastPoll = now;
    }
    ASSERT_NE(StartOf(ref), 0);
    ASSERT_EQ(TimesOf(end).size(), 1u) << "once";
    EXPECT_EQ(TimesOf(end)[0], firstDue) << "the poll's reading";
    EXPECT_EQ(lastPoll, firstDue) << "not a poll later";
    if (step == 7) {
      EXPECT_GT(TimesOf(end)[0], StartOf(ref) + 100) << "not the computed end";
    }
    EXPECT_EQ(queueHead, nullptr) << "the item is gone once due";
    ClearItem(static_cast<SInt16>(sound_), ref, &lastPoll);
    Run(20);
  }
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(SoundConditions, TwoEndConditionsFireFromTheOneItemAndAnEarlyClearKeepsTheNominalEnd) {
  ConnectRun();
  Tone("t.aiff", 4410);
  const SInt32 ref = Sound("beep", "t.aiff");
  Trial({{"Beep", sound_, ref}});
  Ptr one = Watch("", 0);
  Ptr two = Watch("", 0);
  Played(ref);
  Run(20);
  SInt32 cleared = 0;
  ClearItem(static_cast<SInt16>(sound_), ref, &cleared);
  const SInt32 start = StartOf(ref);
  ASSERT_NE(start, 0);
  // The clock is now 80 ms past the play call, short of the 100 ms end. The next 60 ms carry it
  // past.
  Run(60);
  EXPECT_TRUE(Matches().empty()) << "not at the clear";
  Run(60);
  ASSERT_EQ(TimesOf(one).size(), 1u);
  ASSERT_EQ(TimesOf(two).size(), 1u);
  // Polling every millisecond puts a poll exactly on the end, so equality holds here.
  EXPECT_EQ(TimesOf(one)[0], start + 100);
  EXPECT_EQ(TimesOf(two)[0], start + 100);
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(SoundConditions, ARemovedActionIsNoLongerReported) {
  ConnectRun();
  Tone("t.aiff", 4410);
  const SInt32 ref = Sound("", "t.aiff");
  Trial({{"Beep", sound_, ref}});
  // Watch() would make a new mask for each empty condition; this test needs its actions on one
  // shared mask.
  const SInt32 mask = MakeIDEVMask("", nullptr, kSoundIn);
  Ptr kept = reinterpret_cast<Ptr>(&actions_[0]);
  Ptr removed = reinterpret_cast<Ptr>(&actions_[1]);
  AddIDEVMaskAction(mask, kept, 0, kSoundIn);
  AddIDEVMaskAction(mask, removed, 0, kSoundIn);
  AddIDEVMaskAction(mask, kept, 0, kSoundIn);  // refused as a duplicate
  DelIDEVMaskAction(mask, removed, kSoundIn);
  DelIDEVMaskAction(mask, removed, kSoundIn);  // no longer there: nothing happens
  Played(ref);
  Run(150);
  // Had the duplicate been added, this count would be 2.
  EXPECT_EQ(TimesOf(kept).size(), 1u);
  EXPECT_TRUE(TimesOf(removed).empty());
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(SoundConditions, ItemsWithoutAnEngineObjectNeverFallDue) {
  ConnectRun();
  Tone("t.aiff", 4410);
  FakeSource attribs;
  attribs.Set("SoundFile", {"t.aiff"});
  ZYMList values = InitZYMList(0, Cstring, 2);
  // Allocated but not loaded, so the pair exists without an engine object behind it.
  const SInt32 unloaded = AllocODEVitem(reinterpret_cast<Ptr>(values), attribs.AsSource(), 0, sound_);
  KillList(values);
  Trial({{"Beep", sound_, unloaded}});
  Watch("", 0);
  const SInt16 name = StimOf(unloaded).filename;
  const struct {
    const char* what;
    SInt16 pair;
  } cases[] = {
      {"a pair never loaded", static_cast<SInt16>(unloaded)},
      {"a pair that does not exist, as a compiled file's events name", 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    addQueueItem(0, name, END, c.pair);
    Run(50);
    EXPECT_TRUE(Matches().empty());
    EXPECT_NE(queueHead, nullptr) << "stays queued";
    // The item does not leave by itself, and the next case must start with an empty queue.
    Sound_EmptyQueue();
  }
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(SoundConditions, ANamedConditionIsACueAndNeverFiresOnAnEnd) {
  ConnectRun();
  Tone("t.aiff", 4410);
  // The sound carries the same label as the condition, so a match by name alone would wrongly fire
  // on its end.
  const SInt32 ref = Sound("ding", "t.aiff");
  Trial({{"Beep", sound_, ref}});
  const SInt32 mask = MakeIDEVMask("ding", nullptr, kSoundIn);
  EXPECT_EQ(MakeIDEVMask("ding", nullptr, kSoundIn), mask) << "equal conditions share a mask";
  EXPECT_NE(MakeIDEVMask("", nullptr, kSoundIn), MakeIDEVMask("", nullptr, kSoundIn)) << "empty ones never do";
  AddIDEVMaskAction(mask, reinterpret_cast<Ptr>(&actions_[0]), 0, kSoundIn);
  Played(ref);
  Run(200);
  EXPECT_TRUE(Matches().empty());
  EXPECT_EQ(queueHead, nullptr) << "the end item went unmatched";
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

TEST_F(SoundConditions, AnEndConditionOnATextEventIsRefusedAndStaysUnbound) {
  ConnectRun();
  Tone("t.aiff", 4410);
  const SInt32 ref = Sound("", "t.aiff");
  // Event 0 is the text event. The sound event beside it must not make the binding acceptable.
  Trial({{"Words", text_, 0}, {"Beep", sound_, ref}});
  const SInt32 mask = MakeIDEVMask("", nullptr, kSoundIn);
  // The message offers only Cancel, so the call is abandoned instead of returning.
  EXPECT_FALSE(Completes([&] { AddIDEVMaskAction(mask, reinterpret_cast<Ptr>(&actions_[0]), 0, kSoundIn); }));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Sound Manager Error");
  EXPECT_EQ(LastText(), "Sound IDEV used with wrong event type");
  EXPECT_EQ(messages.last().defaultCode, MSG_CANCEL) << "Cancel only";
  // The mask itself stays in the list, but with name -1 and no actions: the refusal comes before
  // anything is bound.
  EXPECT_EQ(static_cast<SoundMask*>(GetFromList(SoundMaskList, static_cast<SInt16>(mask)))->name, -1);
  EXPECT_EQ(static_cast<SoundMask*>(GetFromList(SoundMaskList, static_cast<SInt16>(mask)))->actions->count, 0);
}

TEST_F(SoundConditions, ConnectingTwiceAndDisconnectingUnconnectedAreAssertions) {
  ConnectRun();
  // The procedures are called directly, because the manager skips the connect of a face already in
  // its list.
  const auto connect = Entry<'Icnn', IDEVConnectProc>();
  const auto disconnect = Entry<'Idis', IDEVProc>();
  Handle templ = nullptr;
  Ptr data = nullptr;
  SInt16 fields = -1;
  messages.clear();
  EXPECT_EQ(connect(nullptr, &templ, &data, &fields), 1);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Assert Failure");
  // Only the prefix is compared, which leaves the line number in the assertion text free to
  // change.
  EXPECT_EQ(LastText().rfind("!SoundMaskList Line ", 0), 0u) << LastText();
  EXPECT_NE(templ, nullptr) << "the 'dfld' template";
  EXPECT_EQ(data, reinterpret_cast<Ptr>(&LastSoundState));
  EXPECT_EQ(fields, 0);
  // The first disconnect frees an existing mask list and is silent; the second finds none and
  // asserts.
  EXPECT_EQ(disconnect(), 0);
  messages.clear();
  EXPECT_EQ(disconnect(), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(LastText().rfind("SoundMaskList Line ", 0), 0u) << LastText();
  const auto dataString = Entry<'Igds', IDEVDataStringProc>();
  EXPECT_STREQ(dataString(nullptr, "\t"), "");
  EXPECT_EQ(connect(nullptr, &templ, &data, &fields), 1) << "connected again for the manager's disconnect";
}

TEST_F(SoundConditions, TheSpeechRoadEndsTheWordWhenTheServiceIsNoLongerBusy) {
  ConnectRun("USE_PLAINTALK");
  ASSERT_TRUE(use_plaintalk);
  sound_test::UseSpeechBusy(Busy);
  FakeSource attribs;
  ZYMList values = InitZYMList(0, Cstring, 2);
  // No sound file is given, so the label is the word to be spoken.
  AddToZYMList(values, "hello", 0);
  const SInt32 ref = AllocODEVitem(reinterpret_cast<Ptr>(values), attribs.AsSource(), 1, sound_);
  KillList(values);
  SInt32 dur = 300;
  LoadODEVitem(ref, sound_, &dur, 0);
  Trial({{"Say", sound_, ref}});
  Ptr first = Watch("", 0);
  Ptr second = Watch("", 0);
  // Set before the play, so the first poll already finds the service busy.
  busyAnswer = 1;
  Played(ref);
  Run(5);
  EXPECT_TRUE(Matches().empty()) << "busy";
  busyAnswer = 0;
  Run(1);
  // Exactly one poll has run since the service fell quiet, so this is the time it must report.
  const SInt32 quiet = static_cast<SInt32>(GetMillisecs());
  Run(5);
  ASSERT_EQ(TimesOf(first).size(), 1u);
  EXPECT_EQ(TimesOf(first)[0], quiet);
  // An end item from the queue fires both watches, as an earlier test shows; the speech road stops
  // at the first.
  EXPECT_TRUE(TimesOf(second).empty()) << "only the first matching mask";
  // The name -1 means that no word is pending, so the later polls have nothing left to report.
  EXPECT_EQ(plainTalkInfo.name, -1) << "the word is cleared";
  EXPECT_EQ(messages.count(), 0u) << LastText();
}

}  // namespace
