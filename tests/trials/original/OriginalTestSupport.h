// Shared set-up of the Original builder's tests: the compiled-experiment
// fixture with the registry's built-in tables (so "Original" and its other
// names are the real module), a fake output device "Text" (module 4) that
// logs each 'Oall' with its stimulus count and each 'Onsa' with the old
// stimulus, a second one "Tone" (module 5), an input device "Keys" (module 1), scripts held in memory, and
// helpers that prepare a run and build trials through the builder manager.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/devices/DeviceTestSupport.h"
#include "runtime/trials/FunctionTable.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "trials/original/OriginalState.h"

class OriginalTest : public DeviceTest {
 protected:
  SInt16 prepared = 0;

  void SetUp() override {
    DeviceTest::SetUp();
    device_test::MakeInput<1>("Keys");
    device_test::MakeOutput<4>("Text");
    device_test::MakeOutput<5>("Tone");
    // The test row comes first, so "Text" (the default type) is the fake.
    Register({{"Keys(KEYT:IDEV)", ModuleMain<1>}, {"Text(TEXT:ODEV)", ModuleMain<4>}, {"Tone(TONE:ODEV)", ModuleMain<5>}});
  }

  void TearDown() override {
    while (prepared > 0 && IMSBInited > 0) {
      DeinitIMSBuilder(1);
      --prepared;
    }
    DeviceTest::TearDown();
  }

  // The script with its experiment entry "Exp" first.
  static void Open(const std::vector<Slot>& entries) { Script(entries, "Exp"); }

  // Loads the builder for the current experiment (a run window's hold).
  static void Hold() { ASSERT_EQ(InitIMSBuilder(0, 0), 1); }

  // Prepares a run ('BPRE') in `mode`; false when it failed.
  bool Prepare(SInt16 mode = 0) {
    SInt16 ok = 0;
    const bool completed = Completes([&] { ok = InitIMSBuilder(1, mode); });
    if (completed && ok) ++prepared;
    return completed && ok;
  }

  // A run connects its input devices before it builds; conditions need them.
  static void ConnectKeys() { ASSERT_EQ(ConnectIDEV("Keys", WARN), SInt32('KEYT')); }

  // Gives the prepared run back ('BRES').
  void Release() {
    ASSERT_GT(prepared, 0);
    DeinitIMSBuilder(1);
    --prepared;
  }

  // The builder's count through its bound slot; `requested` < 0 for none.
  static SInt16 Count(SInt16 requested = -1, SInt16 mode = 0) {
    SInt16 n = requested;
    return CountTrials(requested < 0 ? nullptr : &n, mode, nullptr);
  }

  // Builds trial `number`; the builder's result (0 also when a cancel
  // unwound the build).
  static SInt16 Build(SInt16 number, TrialType* out = nullptr) {
    TrialType trial{};
    trial.TrialNumber = number;
    SInt16 result = 0;
    if (!Completes([&] { result = BuildOneTrial(&trial, &Experiment, 0); })) result = 0;
    if (out) *out = trial;
    return result;
  }

  static const Qor_EventType& Event(const TrialType& t, SInt16 k) {
    return *static_cast<Qor_EventType*>(GetFromList(Experiment.Events, static_cast<SInt16>(t.FirstEvent + k)));
  }
  static const EventRec& RecOf(const TrialType& t, SInt16 k) {
    return *static_cast<EventRec*>(GetFromList(Experiment.EventRecs, Event(t, k).Rec));
  }
  static const TrialRec& TrialRecOf(const TrialType& t) {
    return *static_cast<TrialRec*>(GetFromList(Experiment.TrialRecs, t.Rec));
  }
  // Item `index` of a string list, "<none>" for -1.
  static std::string Text(ZYMList list, SInt16 index) {
    if (index < 0) return "<none>";
    return static_cast<const char*>(GetFromList(list, index));
  }
  static std::string NameOf(const TrialType& t, SInt16 k) { return Text(Experiment.EventNames, RecOf(t, k).Name); }
  static std::string DurationOf(const TrialType& t, SInt16 k) {
    return Text(Experiment.EventRefStrings, RecOf(t, k).DurationIndex);
  }

  static EntryRef* Entry(const char* name) {
    std::string copy = name;
    return LocateEntry(copy.data());
  }
  // Sets the first value of attribute `attr` of entry `entry`.
  static void SetValue(const char* entry, const char* attr, const char* value) {
    std::string text = value;
    SetOrAddATok(LocateAttrib(Entry(entry), attr), 0, text.data());
  }

  // Every message shown, one a line, for failure reports.
  std::string Shown() const {
    std::string all;
    for (const std::string& text : Texts()) all += text + "\n";
    return all;
  }

  // The lines the fake "Text" device logged, and how many began with `code`.
  static std::vector<std::string> TextLog() { return LogOf("Text"); }
  static int Logged(const std::string& code) {
    int n = 0;
    for (const std::string& line : TextLog())
      if (line.rfind(code, 0) == 0) ++n;
    return n;
  }
};
