// The movie module connected as a run connects it: through the registry
// (its 'QorX' resource), the output-device manager and the input-device
// manager, with the experiment window on the headless screens, a fake
// builder that hands over stimulus texts and attributes, movies made at
// test time by ffmpeg in the default folder, and the matches the input
// device reports.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "platform/movies/MovieTestSupport.h"
#include "runtime/devices/DeviceTestSupport.h"
#include "runtime/trials/TrialAccess.h"
#include "runtime/variables/VarTable.h"
#include "shell/startup/DefaultPaths.h"
#include "stimuli/movie/MovieActions.h"
#include "stimuli/movie/MovieDevice.h"
#include "stimuli/screen/ScreenTestSupport.h"

namespace movie_module_test {

struct Match {
  Ptr action;
  SInt32 time;
};
inline std::vector<Match>& Matches() {
  static std::vector<Match> matches;
  return matches;
}
inline void NoteMatch(Ptr action, SInt32 time) { Matches().push_back({action, time}); }

// The file name of `path` in the default folder.
inline std::string BareName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace movie_module_test

class MovieModuleTest : public DeviceTest {
 protected:
  static constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

  void SetUp() override {
    DeviceTest::SetUp();
    ResetScreens();
    movie_test::ResetMovieModule();
    fake_builder::Bind();
    movie_module_test::Matches().clear();
    savedVRefNum_ = defaultVRefNum;
    savedDir_ = defaultProjectDir;
    ASSERT_EQ(GetPOSIXFolderID(movie_test::FixtureFolder(), &defaultVRefNum, &defaultProjectDir), noErr);
    redBlue_ = movie_test::RedBlueMovie();
    ASSERT_FALSE(redBlue_.empty()) << "ffmpeg is needed";
    Script({"Exp::\r Format: Original\r"}, "Exp");
    Register({});
    SetIDEVMaskAction(movie_module_test::NoteMatch);
    messages.clear();
  }

  void TearDown() override {
    if (TrialList) KillList(TrialList);
    TrialList = nullptr;
    DisconnectIDEVs();
    DisconnectODEVs();
    movie_test::ResetMovieModule();
    ExitMovies();
    CloseExpWindow();
    ShutDownExpWindow();
    ResetScreens();
    defaultVRefNum = savedVRefNum_;
    defaultProjectDir = savedDir_;
    FillVelmarEnvFromSystem();
    DeviceTest::TearDown();
  }

  static void ResetScreens() {
    screen_test::ResetExperimentWindow();
    screen_test::ResetWorkPorts();
    screen_test::ForgetRunTimeWindows();
    screen_test::ForgetMouseLines();
    toolkit_test::ForgetWorldRect();
  }

  // Connects the device (and its input side) and opens the window.
  void Connect() {
    type_ = ODEVNameToRef("Movie");
    ASSERT_GE(type_, 0);
    InitODEVs();
    InitIDEVs();
  }

  // 'Oall' of one event with these stimulus texts and attributes; -1 when
  // the allocation cancelled the run.
  SInt32 Alloc(const std::vector<std::string>& values, FakeSource attribs = {}) {
    ZYMList list = InitZYMList(0, Cstring, 2);
    for (const std::string& v : values) AddToZYMList(list, v.c_str(), 0);
    SInt32 ref = -1;
    const bool done = Completes([&] {
      ref = AllocODEVitem(reinterpret_cast<Ptr>(list), attribs.AsSource(), static_cast<SInt16>(values.size()), type_);
    });
    KillList(list);
    return done ? ref : -1;
  }
  SInt32 AllocMovie(FakeSource attribs = {}) { return Alloc({movie_module_test::BareName(redBlue_)}, attribs); }

  // 'Olod'; false when it cancelled the run.
  bool Load(SInt32 ref, SInt32* dur = nullptr) {
    SInt32 own = 1000;
    return Completes([&] { LoadODEVitem(ref, type_, dur ? dur : &own, 0); });
  }
  void Play(SInt32 ref) { PlayItem(type_, ref, &onset_, 0, &actual_); }
  void Clear(SInt32 ref) { ClearItem(type_, ref, &cleared_); }

  // `ms` milliseconds of the virtual clock, polled after each.
  static void Run(int ms) {
    for (int k = 0; k < ms; ++k) {
      clock_test::AdvanceMicroseconds(1000);
      PollIDEVs();
    }
  }

  static MMovieStr* Stim(SInt32 ref) { return MovieStim(ref); }

  // A pixel of the experiment window at an experiment point, as 0xRRGGBB.
  static uint32_t At(int h, int v) {
    const int gh = h + ExperimentWindow.origin.h, gv = v + ExperimentWindow.origin.v;
    for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
      const Rect& r = (**gd).gdRect;
      if (gh < r.left || gh >= r.right || gv < r.top || gv >= r.bottom) continue;
      return ReadDeviceImage(gd).At(gh - r.left, gv - r.top);
    }
    return 0xDEADBEEF;
  }
  static uint32_t CentreOf(const MMovieStr* m) {
    return At((m->MvBounds.left + m->MvBounds.right) / 2, (m->MvBounds.top + m->MvBounds.bottom) / 2);
  }

  // Trial 1, the running one, with events of (name, device index, stimulus).
  static void Trial(const std::vector<std::tuple<const char*, SInt32, SInt32>>& events) {
    TrialRec rec{};
    rec.NumEvents = static_cast<SInt16>(events.size());
    const SInt16 recIndex = AddToZYMList(Experiment.TrialRecs, &rec, 0);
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
    if (TrialList) KillList(TrialList);
    TrialList = InitZYMList(sizeof(TrialType), structure, 2);
    TrialType t{1, recIndex, first, 0};
    AddToZYMList(TrialList, &t, 0);
    RunStartTrialNum = 0;
    tr = 0;
  }

  std::string LastText() const { return messages.count() ? messages.last().text : ""; }

  std::string redBlue_;
  SInt32 type_ = -1;
  SInt32 onset_ = 0, actual_ = 0, cleared_ = 0;
  SInt16 savedVRefNum_ = 0;
  SInt32 savedDir_ = 0;
};
