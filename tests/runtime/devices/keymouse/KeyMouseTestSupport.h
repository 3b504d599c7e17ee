// Shared set-up of the keyboard and mouse device tests: the device
// managers' fixture with the built-in clock started at 0 on the virtual
// counter, keys and the mouse driven through the headless input driver,
// one poll per tick, and every reported match recorded with its time.
//
// A test module 'KEYS' stands for the key-sequence stimulus: it records
// the characters of every 'sqch' block it receives.
#pragma once

#include <algorithm>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/system/Beep.h"
#include "runtime/devices/DeviceTestSupport.h"
#include "runtime/devices/KeyIDEV.h"
#include "runtime/devices/MouseIDEV.h"

class KeyMouseTest : public DeviceTest {
 protected:
  struct Report {
    Ptr ref;
    SInt32 time;
    bool operator==(const Report&) const = default;
    int number() const { return RefNumber(ref); }
    friend void PrintTo(const Report& r, std::ostream* os) { *os << "{Ref(" << r.number() << "), " << r.time << "}"; }
  };
  // The actions of a poll by their numbers n of Ref(n): gtest would print
  // a Ptr as the text it points at, and these point at nothing.
  using Fired = std::vector<int>;
  static inline std::vector<Report> reports;
  static inline std::string echoes;  // the characters 'KEYS' received, in order
  UInt64 origin = 0;                 // the counter when the clock read 0

  void SetUp() override {
    DeviceTest::SetUp();
    reports.clear();
    echoes.clear();
    Module(0).handles = {kKeySequenceChange};
    Module(0).onMessage = [](SInt32 msg, void* data) {
      if (msg != kKeySequenceChange) return;
      const auto* change = static_cast<const KeySeqChange*>(data);
      echoes.append(change->chars, static_cast<size_t>(change->count));
    };
    Register({{"KeySequence(KEYS:ODEV)", ModuleMain<0>}});
    SetIDEVMaskAction([](Ptr ref, SInt32 time) { reports.push_back({ref, time}); });
    NextTick();
    SetMillisecs(0);
    origin = MicrosecondsNow();
  }

  // Connects `device` with the experiment's "DataFields" as given (none
  // when empty) and initialises it.
  void Connect(const char* device, const char* dataFields = "") {
    const std::string entry = std::string("Exp1::\r DataFields: ") + dataFields + "\r";
    if (*dataFields) Script({entry.c_str()}, "Exp1");
    ASSERT_NE(ConnectIDEV(device, WARN), kQORXFirstTaker) << device;
    InitIDEVs();
  }

  static constexpr intptr_t kRefBase = 0x1000;
  static Ptr Ref(int n) { return reinterpret_cast<Ptr>(kRefBase + n); }
  static int RefNumber(Ptr ref) { return static_cast<int>(reinterpret_cast<intptr_t>(ref) - kRefBase); }

  // A mask of `device` with action Ref(n) attached.
  static SInt32 Watch(SInt32 device, const char* condition, int n) {
    SInt32 mask = -1;
    EXPECT_TRUE(Completes([&] { mask = MakeIDEVMask(condition, nullptr, device); })) << condition;
    AddIDEVMaskAction(mask, Ref(n), 0, device);
    return mask;
  }

  static void NextTick() { clock_test::AdvanceToTick(TickCount() + 1); }

  // One turn of the trial loop in the next tick: the actions reported.
  static Fired Poll() {
    NextTick();
    reports.clear();
    PollIDEVs();
    Fired out;
    for (const Report& r : reports) out.push_back(RefNumber(r.ref));
    return out;
  }

  // The key values of the last poll.
  static std::vector<SInt16> Keys() {
    std::vector<SInt16> out;
    for (SInt16 i = 0; i <= kKeysPerPoll && keyData.keys[i]; ++i) out.push_back(keyData.keys[i]);
    return out;
  }

  // The named system sounds played, once their threads have played them.
  static std::vector<std::string> SoundsAfter(size_t expected) {
    for (int i = 0; i < 1000 && beep_test::Beeps().size() < expected; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<std::string> out;
    for (const BeepRecord& b : beep_test::Beeps()) out.push_back(b.name);
    // Each beep plays on a thread of its own, so their order is not fixed.
    std::sort(out.begin(), out.end());
    return out;
  }
};
