// What the data tests share: the device managers' fixture with a scratch
// volume "Disk" whose folder "Exp" holds the open script (so "DataFile: x"
// names Disk:Exp:x), trials the test builds, records delivered the way the
// response-time action delivers them, and the data file read back. Each
// test registers the modules it needs (`Register`).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "foundations/files/FileRec.h"
#include "platform/files/Files.h"
#include "platform/files/VolumeSpace.h"
#include "runtime/data/DFILs.h"
#include "runtime/data/DataQueries.h"
#include "runtime/data/StdDFIL.h"
#include "runtime/devices/DeviceTestSupport.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "script/read/ScriptFiles.h"
#include "shell/startup/DefaultPaths.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/windows/DefaultPath.h"

namespace data_test {

struct EventSpec {
  EventSpec(std::string n, SInt32 on = 0, SInt32 dur = 0, std::string t = "", SInt16 ty = -1)
      : name(std::move(n)), onset(on), duration(dur), tag(std::move(t)), type(ty) {}
  std::string name;
  SInt32 onset;  // from the trial's start; 0 for an event that never started
  SInt32 duration;
  std::string tag;
  SInt16 type;  // output device, -1 none
};

// A scratch volume "Disk" whose folder "Exp" holds the open script
// "exp.txt", so "DataFile: x" names Disk:Exp:x; the run tests use it too.
class ScratchDisk {
 public:
  std::string root;
  SInt16 vol = 0;
  SInt32 expDir = 0;

  // Fatal test failures when the volume cannot be made.
  void Mount() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-data-XXXXXX").string();
    root = mkdtemp(pattern.data()) ? pattern : "";
    ASSERT_FALSE(root.empty());
    std::filesystem::create_directories(root + "/Exp/Sub");
    std::ofstream(root + "/Exp/exp.txt") << "";
    ASSERT_EQ(MountVolume("Disk", root, &vol), noErr);
    SInt16 v = 0;
    ASSERT_EQ(GetPOSIXFolderID(root + "/Exp", &v, &expDir), noErr);
    defaultProjectDir = expDir;
    SetDefaultPath(vol);
    FileRec script{};
    std::snprintf(script.name, sizeof script.name, "exp.txt");
    script.vRefNum = vol;
    script.parID = expDir;
    ASSERT_EQ(SetDefaultURL(&script), noErr);
    Experiment.script_file = script;
    ConfigFile = script;
    volume_space_test::SetFreeBytes(uint64_t{1} << 30);
  }
  void Unmount() {
    volume_space_test::SetFreeBytes(std::nullopt);
    defaultVRefNum = 0;
    defaultProjectDir = 0;
    g_ScriptPath[0] = 0;
    ConfigFile = FileRec{};
    if (vol) UnmountVolume(vol);
    if (!root.empty()) std::filesystem::remove_all(root);
    vol = 0;
    root.clear();
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(root + "/" + rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The file's lines, split at CR.
  std::vector<std::string> Lines(const std::string& rel) const {
    std::vector<std::string> out;
    const std::string text = Read(rel);
    size_t at = 0;
    for (size_t cr; (cr = text.find('\r', at)) != std::string::npos; at = cr + 1) out.push_back(text.substr(at, cr - at));
    if (at < text.size()) out.push_back(text.substr(at));
    return out;
  }
  void Write(const std::string& rel, const std::string& bytes) const {
    std::ofstream(root + "/" + rel, std::ios::binary) << bytes;
  }
};

}  // namespace data_test

class DataTest : public DeviceTest {
 protected:
  data_test::ScratchDisk scratch;
  std::string disk;
  SInt16 vol = 0;
  SInt32 expDir = 0;
  ZYMList trials = nullptr;

  void SetUp() override {
    DeviceTest::SetUp();
    scratch.Mount();
    disk = scratch.root;
    vol = scratch.vol;
    expDir = scratch.expDir;
  }

  void TearDown() override {
    CleanUpDataFilters();
    std_dfil_test::FailNthWrite(0);
    std_dfil_test::OpenPathInstead(nullptr);
    LogFP = nullptr;
    if (trials) KillList(trials);
    TrialList = nullptr;
    scratch.Unmount();
    DeviceTest::TearDown();
  }

  std::string Read(const std::string& rel) const { return scratch.Read(rel); }

  // Appends a trial of these events after its start event (which starts
  // at `start`); its number.
  SInt16 AddTrial(const char* condition, const std::vector<data_test::EventSpec>& events, SInt32 start = 1000,
                  SInt16 status = TRIAL_RAN) {
    if (!trials) trials = InitZYMList(sizeof(TrialType), structure, 4);
    TrialList = trials;
    const SInt16 cond = condition ? AddToZYMList(Experiment.ConditionNames, condition, 1) : SInt16{-1};
    const SInt16 first = Experiment.Events->count;
    EventRec startRec{};
    startRec.Name = AddToZYMList(Experiment.EventNames, "TrialStart", 1);
    startRec.Tag = -1;
    startRec.Type = -1;
    startRec.OnsetRef = startRec.EndRef = startRec.ClearTypeIndex = startRec.DurationIndex =
        startRec.ActionArrayIndex = -1;
    Qor_EventType startEvent{};
    startEvent.Rec = AddToZYMList(Experiment.EventRecs, &startRec, 1);
    startEvent.ActualOnset = start;
    AddToZYMList(Experiment.Events, &startEvent, 0);
    for (size_t k = 0; k < events.size(); ++k) {
      EventRec rec{};
      rec.Name = AddToZYMList(Experiment.EventNames, events[k].name.c_str(), 1);
      rec.Tag = events[k].tag.empty() ? SInt16{-1} : AddToZYMList(Experiment.EventNames, events[k].tag.c_str(), 1);
      rec.Type = events[k].type;
      rec.OnsetRef = rec.EndRef = rec.ClearTypeIndex = rec.DurationIndex = rec.ActionArrayIndex = -1;
      Qor_EventType e{};
      e.EventNumber = static_cast<SInt16>(k + 1);
      e.Rec = AddToZYMList(Experiment.EventRecs, &rec, 1);
      e.Stimulus = static_cast<SInt32>(k + 1);
      e.ActualOnset = events[k].onset ? start + events[k].onset : 0;
      e.ActualDuration = events[k].duration;
      AddToZYMList(Experiment.Events, &e, 0);
    }
    TrialRec tr{static_cast<SInt16>(events.size() + 1), cond, 0, -1, {}};
    TrialType t{static_cast<SInt16>(trials->count + 1), AddToZYMList(Experiment.TrialRecs, &tr, 1), first, status};
    AddToZYMList(trials, &t, 0);
    return t.TrialNumber;
  }

  static DataRecord Response(SInt16 trial, SInt32 time, SInt16 label = -1) {
    DataRecord r{};
    r.Trial = trial;
    r.PutUpByEvent = 1;
    r.DuringEvent = 1;
    r.RemovedByEvent = 1;
    r.RelativeEvent = 1;
    r.Label = label;
    r.time = time;
    // The fake devices print their own texts, but the data is walked device by device.
    static char deviceData[64];
    r.IDEVdata = deviceData;
    return r;
  }

  // Stores a record and delivers it, as the response-time action does.
  static void Store(const DataRecord& r) {
    AddToZYMList(Experiment.Data, &r, 0);
    DeliverStoredData();
  }

  // The experiment entry "Exp1" with these attribute lines.
  static void Experiment1(const std::string& attributes) {
    static std::string entry;
    entry = "Exp1::\r" + attributes;
    Script({entry.c_str()}, "Exp1");
  }
};
