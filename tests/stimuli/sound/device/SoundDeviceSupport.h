// Shared set-up of the sound device's tests: the registry with the
// built-in modules, the headless audio device at 44.1 kHz under the
// virtual clock, a temporary default folder for sound files, and a fake
// attribute source standing for the trials builder.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/FileSpec.h"
#include "platform/resources/ResourceFormat.h"
#include "platform/sound/output/HeadlessAudio.h"
#include "platform/sound/files/SoundFileFork.h"
#include "platform/sound/SoundFixtures.h"
#include "platform/speech/SpeechSynthesis.h"
#include "platform/system/Gestalt.h"
#include "platform/time/Clock.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/ExperimentTestSupport.h"
#include "runtime/timer/Timer.h"
#include "shell/startup/DefaultPaths.h"
#include "shell/startup/ShellGlobals.h"
#include "stimuli/screen/ScreenTestSupport.h"
#include "stimuli/sound/SoundODEV.h"
#include "stimuli/sound/SoundStuff.h"

namespace sound_device_test {

// One resource of a fixture's fork.
struct Res {
  ResType type;
  SInt16 id;
  std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> Fork(const std::vector<Res>& resources) {
  std::vector<ResourceToWrite> list;
  for (const Res& r : resources) {
    ResourceToWrite w;
    w.type = r.type;
    w.id = r.id;
    w.data = r.bytes.data();
    w.size = r.bytes.size();
    list.push_back(w);
  }
  std::vector<uint8_t> out;
  EXPECT_EQ(BuildResourceFile(list, 0, &out), noErr);
  return out;
}

// A length-prefixed text.
inline std::vector<uint8_t> PStr(const std::string& s) {
  std::vector<uint8_t> v{static_cast<uint8_t>(s.size())};
  v.insert(v.end(), s.begin(), s.end());
  return v;
}

// A length-prefixed name in a slot of `slot` bytes; `lengthByte` may lie.
inline void PutName(std::vector<uint8_t>* rec, size_t at, const std::string& name, size_t slot, int lengthByte = -1) {
  (*rec)[at] = static_cast<uint8_t>(lengthByte >= 0 ? lengthByte : static_cast<int>(name.size()));
  for (size_t i = 0; i < name.size() && i + 1 < slot; ++i) (*rec)[at + 1 + i] = static_cast<uint8_t>(name[i]);
}

inline void Put32(std::vector<uint8_t>* v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) (*v)[at + i] = static_cast<uint8_t>(x >> (24 - 8 * i));
}

struct Region {
  std::string name;
  uint32_t start, stop;
  int lengthByte = -1;
};

// 'ddRL' 1000: the 18-byte header, then 56-byte regions.
inline std::vector<uint8_t> Regions(const std::vector<Region>& regions) {
  std::vector<uint8_t> v(18 + 56 * regions.size(), 0);
  for (size_t i = 0; i < regions.size(); ++i) {
    const size_t at = 18 + 56 * i;
    Put32(&v, at, static_cast<uint32_t>(i + 1));
    Put32(&v, at + 4, regions[i].start);
    Put32(&v, at + 8, regions[i].stop);
    PutName(&v, at + 24, regions[i].name, 32, regions[i].lengthByte);
  }
  return v;
}

}  // namespace sound_device_test

class SoundDeviceTest : public ExperimentTest {
 protected:
  static constexpr double kRate = 44100;

  void SetUp() override {
    ExperimentTest::SetUp();
    ASSERT_TRUE(dir_.ok());
    clock_test::UseVirtualClock();
    SetMillisecs(1000);
    audio_test::UseHeadlessAudio(kRate);
    gestalt_test::ResetGestaltTable();
    speech_test::UseAbsentSpeech(false);
    fake_builder::Bind();
    GetClosestEntryName = [](ZYMList, SInt16, char* buffer) { std::strcpy(buffer, "Beep"); };
    savedVRefNum_ = defaultVRefNum;
    savedDir_ = defaultProjectDir;
    std::string folder = dir_.File("");
    folder.pop_back();
    ASSERT_EQ(GetPOSIXFolderID(folder, &defaultVRefNum, &defaultProjectDir), noErr);
    sound_test::ResetSoundODEV();
    Register({});
    messages.clear();
  }

  void TearDown() override {
    for (ZYMList list : lists_) KillList(list);
    // A connect leaves the input face "Sound" in the manager's list, and a
    // later connect finds it there and skips the face's own connect.
    DisconnectIDEVs();
    DisconnectODEVs();
    sound_test::ResetSoundODEV();
    SoundStuff_Close();
    audio_test::WaitRendered();
    defaultVRefNum = savedVRefNum_;
    defaultProjectDir = savedDir_;
    gestalt_test::ResetGestaltTable();
    speech_test::UseAbsentSpeech(false);
    if (LogFP) std::fclose(LogFP);
    LogFP = nullptr;
    clock_test::UseRealClock();
    ExperimentTest::TearDown();
  }

  static SInt16 Send(SInt32 msg, ODEVparams* p, SInt32 ID = 'SNDo') { return SoundODEVmain(msg, 0, p, ID); }

  // Connects with the experiment's "Flags" (none when empty).
  OConnectParams Connect(const std::string& flags = "") {
    FakeSource exp;
    if (!flags.empty()) exp.Set("Flags", {flags});
    ODEVparams p{};
    p.connect.exp_attribs = exp.AsSource();
    EXPECT_EQ(Send('Ocon', &p), 1);
    return p.connect;
  }

  // 'Oall' with the stimulus texts and the event's attributes.
  SInt32 Alloc(const std::vector<std::string>& values, FakeSource& attribs) {
    ZYMList list = InitZYMList(0, Cstring, 5);
    for (const std::string& v : values) AddToZYMList(list, v.c_str(), 0);
    ODEVparams p{};
    p.alloc.values = reinterpret_cast<Ptr>(list);
    p.alloc.attribs = attribs.AsSource();
    p.alloc.count = static_cast<SInt16>(values.size());
    p.alloc.refNum = -99;
    lists_.push_back(list);  // a cancelled allocation does not come back to free it
    Send('Oall', &p);
    return p.alloc.refNum;
  }
  SInt32 Alloc(const std::string& label, const std::string& file, std::map<std::string, std::string> more = {}) {
    FakeSource attribs;
    attribs.Set("SoundFile", {file});
    for (auto& [k, v] : more) attribs.Set(k, {v});
    return Alloc(label.empty() ? std::vector<std::string>{} : std::vector<std::string>{label}, attribs);
  }

  SInt32 Load(SInt32 ref, SInt32 duration = 1000) {
    ODEVparams p{};
    p.load.refNum = ref;
    p.load.dur = &duration;
    Send('Olod', &p);
    return duration;
  }

  static SInt32 Play(SInt32 ref) {
    SInt32 onset = -1;
    OPlayParams p{ref, &onset, 0, nullptr};
    playSoundStim(&p);
    return onset;
  }
  static SInt32 Clear(SInt32 ref) {
    SInt32 at = -1;
    OClearParams p{ref, &at};
    clearSoundStim(&p);
    return at;
  }

  // A file in the default folder; typed through its sidecar (with a
  // resource fork when given) unless `type` is 0.
  std::string File(const std::string& name, const std::vector<uint8_t>& bytes, OSType type = 0,
                   const std::vector<uint8_t>& fork = {}) {
    const std::string path = dir_.Write(name, bytes);
    if (type) {
      EXPECT_TRUE(sound_fork_test::WriteSidecar(path, type, 'test', fork));
    }
    return path;
  }
  std::string Tone(const std::string& name, uint32_t frames = 4410, uint16_t channels = 1, OSType type = 0) {
    return File(name, sound_fixtures::Aiff16(channels, frames, kRate, [](uint32_t, uint16_t) { return 8000; }),
                type);
  }

  SoundandAttribsPair& PairAt(SInt32 ref) { return *static_cast<SoundandAttribsPair*>(GetFromList(Sound_PairList, static_cast<SInt16>(ref))); }
  Sound_t& StimOf(SInt32 ref) { return *Sound_StimOf(&PairAt(ref)); }
  SoundAttributes& SetOf(SInt32 ref) { return *Sound_SetOf(&PairAt(ref)); }

  // Renders `ms` milliseconds of the headless device.
  static void Render(double ms) { audio_test::AdvanceAndRender(static_cast<UInt64>(ms * 1000)); }

  std::string LastText() const { return messages.count() ? messages.last().text : std::string(); }

  sound_fixtures::TempDir dir_;
  std::vector<ZYMList> lists_;
  SInt16 savedVRefNum_ = 0;
  SInt32 savedDir_ = 0;
};
