// Running compiled experiment files end to end headless: a file read and
// its trials run through the life cycle on fake devices and the virtual
// clock, the settings a run changes put back, and refused or missing
// files leaving nothing open or connected.
#include "runtime/files/RunCompiledFile.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ExperimentFileWriter.h"
#include "foundations/files/FileChoosers.h"
#include "platform/files/FileChooser.h"
#include "platform/files/Files.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/experiment/RunTrials.h"
#include "runtime/trials/LoopTestSupport.h"
#include "shell/startup/DefaultPaths.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/extensions/DialogModules.h"

namespace {

using ims_file::Bytes;
using ims_file::FileImage;

// Gives each test its own temporary folder, mounted as the volume "Runs", so that the records made
// by `Write` lead to real files on disk.
class RunFile : public LoopTest {
 protected:
  std::string dir;
  SInt16 vol = 0;

  void SetUp() override {
    LoopTest::SetUp();
    // A data filter that takes every record: these runs write no file.
    Module(6).handles = {'Dopn', 'Ddat', 'Dcls'};
    // Tally is the name that the scripts in the tests below give under DataFilters.
    qorx_test::AddTestingQORX("Tally(TALY)", ModuleMain<6>);
    ReadAvailableQorExtensions();
    // The command-period test ends with this at 1, which must not carry over into the next test.
    break_hit = 0;
    VelmarEnv.suspendSys = SYSTEM_ENABLE;
    // Each run makes its own compiled experiment and trial zone.
    IMSCleanUp();
    CloseTrialZone();
    // `mkdtemp` replaces the six X's in the string itself, so `pattern` holds the real path
    // afterwards. On failure `dir` stays empty and the assertion stops the set-up before anything
    // is mounted.
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-imsrun-XXXXXX").string();
    dir = mkdtemp(pattern.data()) ? pattern : "";
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(MountVolume("Runs", dir, &vol), noErr);
  }
  void TearDown() override {
    UnmountVolume(vol);
    std::filesystem::remove_all(dir);
    // These globals outlive the fixture, and the tests set the first two to marks of their own, so
    // they go back to zero here.
    defaultVRefNum = 0;
    defaultProjectDir = 0;
    VelmarEnv.expMode = 0;
    VelmarEnv.trialMode = 0;
    VelmarEnv.suspendSys = 0;
    Init_ZYM_IMS();
    LoopTest::TearDown();
  }

  // One trial whose event "Word" shows on "Out" for 50 ms from the trial's
  // start; stored as run and with an expression duration, which a run
  // prepares afresh.
  static FileImage Minimal() {
    FileImage image;
    image.devices = {"Out"};
    // "50" is entry 1, which the event record below names with durationIndex = 1; onsetRef = 0
    // names "START".
    image.eventRefStrings = ims_file::Strings({"START", "50"});
    image.trialRecs = ims_file::Records(11, {ims_file::TrialRecord(0, -1, 0, -1), ims_file::TrialRecord(0, -1, 0, -1),
                                             ims_file::TrialRecord(2, 0, 100, -1)});
    // The stored duration of 7 differs from the expression's 50 on purpose: a run that trusted the
    // stored value would show 7 in the log.
    image.events = ims_file::Records(23, {ims_file::Event(SHOWING, 0, 0, 0, 0x80), ims_file::Event(ENDED, 1, 1, 7, 0x80)});
    image.eventRecs = ims_file::Records(
        25, {ims_file::EventRecord({}), ims_file::EventRecord({.name = 1, .type = 0, .onsetRef = 0, .durationIndex = 1})});
    // The trial is marked as already run, so it is only shown again if the run resets that status.
    image.trials = ims_file::Records(8, {ims_file::Trial(1, 2, 0, TRIAL_RAN)});
    return image;
  }

  // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
  // before the file is looked up and given its type.
  FileRec Write(const std::string& name, const Bytes& bytes, OSType type = kIMSFileType) const {
    std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
    FSSpec spec;
    EXPECT_EQ(MakeFSSpecFromPath(vol, fsRtDirID, "Runs:" + name, &spec), noErr);
    FInfo info{};
    info.fdType = type;
    info.fdCreator = 'vlmr';
    EXPECT_EQ(FSpSetFInfo(&spec, &info), noErr);
    FileRec rec{};
    EXPECT_EQ(FSSpecToFileRec(&spec, &rec), noErr);
    return rec;
  }

  // Nothing of the run is left: no device connected, no compiled
  // experiment, no trial list.
  static void ExpectReleased(const std::string& context) {
    // A list that was never made counts as no devices, so this check also suits runs refused
    // before any device was connected.
    EXPECT_EQ(odevs ? odevs->count : 0, 0) << context;
    EXPECT_EQ(Experiment.EventNames, nullptr) << context;
    EXPECT_EQ(Experiment.InputMasks, nullptr) << context;
    EXPECT_EQ(IMS, nullptr) << context;
    EXPECT_EQ(TrialList, nullptr) << context;
    EXPECT_EQ(imsZone, nullptr) << context;
    EXPECT_EQ(EM_ResFileList, nullptr) << context;
    EXPECT_EQ(EM_TrialZone, nullptr) << context;
  }

  // A line missing from the log makes the answer false, so a passing check also proves that both
  // calls took place.
  static bool Before(const std::string& a, const std::string& b) {
    const int pa = Position(a), pb = Position(b);
    return pa >= 0 && pb >= 0 && pa < pb;
  }
};

// Each pair shares a line with the next, so the seven comparisons fix one order for all eight
// calls, from connecting the device to disconnecting it.
TEST_F(RunFile, AFileRunsItsTrialsPreparedAfreshThenEndsWithEverythingReleased) {
  FileRec file = Write("Lex", Minimal().Layout());
  // Zero differs from the 1 that such a run uses while it lasts, as the folder test below shows,
  // so the check at the end can tell that the old value came back.
  options.saveExpInfo = 0;
  RunDiskIMSFile(&file, kIMSFileType, 0);
  EXPECT_EQ(messages.count(), 0u) << ::testing::PrintToString(Texts());
  for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{{"Out Ocon", "Out Ordb"},
                                                                          {"Out Ordb", "Out Oini"},
                                                                          {"Out Oini", "Out Oply"},
                                                                          {"Out Oply", "Out Oclr"},
                                                                          {"Out Oclr", "Out Ocls"},
                                                                          {"Out Ocls", "Out Ofre"},
                                                                          {"Out Ofre", "Out Odcn"}})
    EXPECT_TRUE(Before(a, b)) << a << " before " << b << ::testing::PrintToString(device_test::Log());
  const std::vector<std::string> shown = Lines("Out", "Oply");
  const std::vector<std::string> cleared = Lines("Out", "Oclr");
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(cleared.size(), 1u);
  EXPECT_EQ(shown[0].rfind("Oply 50 at ", 0), 0u) << shown[0] << ": the duration read afresh";
  // 11 and 8 are the lengths of "Oply 50 at " and "Oclr at ", after which the times begin. Only
  // their difference is compared, since the trial's start is not fixed.
  const long on = std::stol(shown[0].substr(11)), off = std::stol(cleared[0].substr(8));
  EXPECT_EQ(off - on, 50);
  EXPECT_EQ(options.saveExpInfo, 0) << "restored";
  EXPECT_EQ(VelmarEnv.suspendSys, SYSTEM_ENABLE);
  ExpectReleased("after the run");
}

// With no device there is no event to log, so the proof that the trial ran is the count of loop
// turns. The default trial record names action array 0, which holds action 0, the one replaced
// here.
TEST_F(RunFile, AFileWithoutDevicesRunsItsTrial) {
  FileImage image;  // one trial; its event has no device, the trial an action that quits it
  image.paramStrings = ims_file::Strings({"QuitTrial"});
  image.actions = ims_file::Records(40, {ims_file::ActionRecord({.name = 0})});
  image.eventRecs = ims_file::Records(25, {ims_file::EventRecord({}), ims_file::EventRecord({.name = 1, .onsetRef = 0})});
  FileRec file = Write("Bare", image.Layout());
  RunDiskIMSFile(&file, kIMSFileType, 1);
  EXPECT_EQ(messages.count(), 0u) << ::testing::PrintToString(Texts());
  EXPECT_TRUE(device_test::Log().empty()) << ::testing::PrintToString(device_test::Log());
  EXPECT_GT(loop_test::S().turns, 0) << "the trial loop ran";
  ExpectReleased("after the run");
}

TEST_F(RunFile, ItsEndReleasesNoBuilderSinceItLoadedNone) {
  // A compiled file's opening loads no builder. Ending it must not release
  // one: with no holder that fails an assertion, with another holder (the
  // run window) it takes that holder's hold away.
  for (SInt16 held : {SInt16{0}, SInt16{1}}) {
    // Set by hand to act as the number of holders: 0 for none, 1 for another holder whose hold
    // must survive the end of the experiment.
    IMSBInited = held;
    Init_ZYM_IMS();
    ZYM_End_Experiment();
    EXPECT_EQ(IMSBInited, held);
    EXPECT_EQ(messages.count(), 0u) << held << ": " << ::testing::PrintToString(Texts());
    ExpectReleased(std::to_string(held));
    // Without this, a message from the first pass would also be counted against the second.
    messages.clear();
  }
  IMSBInited = 0;
}

// Each case loads the same script and changes only whether its experiment is current and the two
// settings that choose the folder.
TEST_F(RunFile, TheFilesFolderResolvesNamesWhenNoExperimentIsCurrentOrTheFileMustBeUsed) {
  struct Case {
    const char* what;
    bool current;
    short useIMSVolumeRef;
    SInt16 mustUseIMSInfo;
    bool filesFolder;
  };
  const Case cases[] = {
      {"no current experiment", false, 0, 0, true},
      {"a current experiment", true, 0, 0, false},
      {"useIMSVolumeRef", true, 1, 0, true},
      {"mustUseIMSInfo", true, 0, 1, true},
  };
  FileRec file = Write("Lex", Minimal().Layout());
  for (const Case& c : cases) {
    Script({"Exp::\r Timer: Macintosh\r InputDevices: Keys\r DataFilters: Tally\r"}, c.current ? "Exp" : nullptr);
    options.useIMSVolumeRef = c.useIMSVolumeRef;
    options.saveExpInfo = 0;
    // 77 and 88 are marks that show whether the run replaced the default folder and whether it put
    // it back afterwards.
    defaultVRefNum = 77;
    defaultProjectDir = 88;
    SInt16 seenVol = 0;
    SInt32 seenDir = 0;
    // Neither expected value is -1, so a hook that never ran fails the check instead of passing by
    // chance.
    short seenSave = -1;
    // The run restores these values before it returns, so they have to be sampled while the trial
    // loop is turning.
    loop_test::S().during = [&] {
      seenVol = defaultVRefNum;
      seenDir = defaultProjectDir;
      seenSave = options.saveExpInfo;
    };
    device_test::Log().clear();
    messages.clear();
    RunDiskIMSFile(&file, kIMSFileType, c.mustUseIMSInfo);
    EXPECT_EQ(messages.count(), 0u) << c.what << ::testing::PrintToString(Texts());
    EXPECT_EQ(seenVol, c.filesFolder ? file.vRefNum : 77) << c.what;
    EXPECT_EQ(seenDir, c.filesFolder ? file.parID : 88) << c.what;
    // The folder and the experiment information are chosen apart: with useIMSVolumeRef the file's
    // folder is used, yet the current experiment's 0 stays; with mustUseIMSInfo both come from the
    // file.
    EXPECT_EQ(seenSave, (c.current && !c.mustUseIMSInfo) ? 0 : 1) << c.what << ": whose experiment information";
    EXPECT_EQ(defaultVRefNum, 77) << c.what << ": restored";
    EXPECT_EQ(defaultProjectDir, 88) << c.what;
    EXPECT_EQ(options.saveExpInfo, 0) << c.what;
    EXPECT_EQ(Lines("Out", "Oply").size(), 1u) << c.what;
    ExpectReleased(c.what);
  }
  options.useIMSVolumeRef = 0;
}

TEST_F(RunFile, WithAnExperimentCurrentItsRunFileStartListComesFirstAndItsCancelRunsNothing) {
  Script({"Exp::\r Timer: Macintosh\r InputDevices: Keys\r DataFilters: Tally\r", "RunFileStart:: Ask\r", "Ask:: x\r Dialog: Ask\r"},
         "Exp");
  FileRec file = Write("Lex", Minimal().Layout());
  // The dialog function below captures nothing, so what it records and what it answers must be
  // static.
  static std::vector<std::string> asked;
  asked.clear();
  // An answer of 0 cancels and 1 goes on, so the first pass must leave the device log without a
  // connection and the second must show the stimulus once.
  for (SInt16 answer : {SInt16{0}, SInt16{1}}) {
    static SInt16 given;
    given = answer;
    dialog_modules::UseDialogModules({"Ask"}, [](EntryRef*, const char* name, const char*) -> SInt16 {
      asked.push_back(name);
      return given;
    });
    device_test::Log().clear();
    messages.clear();
    // The last argument is 1, which makes the file's own information win, and the current
    // experiment's start list is still asked.
    RunDiskIMSFile(&file, kIMSFileType, 1);
    dialog_modules::ForgetDialogModules();
    EXPECT_EQ(messages.count(), 0u) << answer << ::testing::PrintToString(Texts());
    EXPECT_EQ(Lines("Out", "Oply").size(), answer ? 1u : 0u) << answer;
    EXPECT_EQ(Position("Out Ocon") >= 0, answer == 1) << answer << ": cancelled, nothing is read";
    ExpectReleased(std::to_string(answer));
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"Ask", "Ask"}));
}

// `connected` tells how far the reading got: the version is the file's first word and is refused
// before any device, while the cut file's device list is read in full before the damage is met.
TEST_F(RunFile, RefusedOrMissingFilesRunNothingAndLeaveNothingConnected) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::string text;
    bool connected;  // a device was connected before the refusal
  };
  FileImage later = Minimal();
  later.version = 0x00070001;
  FileImage earlier = Minimal();
  earlier.version = 0x00060000;
  Bytes cut = Minimal().Layout();
  // With one trial the archive is 42 bytes: 30 of header, 4 of block length and 8 of record.
  // Losing 20 removes the record, its length and the last 8 bytes of the header.
  cut.resize(cut.size() - 20);  // inside the trial list
  const std::vector<Case> cases = {
      {"0x00070001", later.Layout(), "Incorrect IMS Version", false},
      {"0x00060000", earlier.Layout(), "Incorrect IMS Version", false},
      {"cut short", cut, "Incorrect IMS file: list size", true},
  };
  for (const Case& c : cases) {
    FileRec file = Write("Bad", c.bytes);
    device_test::Log().clear();
    messages.clear();
    RunDiskIMSFile(&file, kIMSFileType, 1);
    // An assertion and not an expectation, because the next line reads the last message.
    ASSERT_EQ(messages.count(), 1u) << c.what;
    EXPECT_EQ(messages.last().text, c.text) << c.what;
    EXPECT_TRUE(Lines("Out", "Oini").empty()) << c.what << ": nothing ran";
    EXPECT_EQ(Position("Out Odcn") >= 0, c.connected) << c.what;
    ExpectReleased(c.what);
  }

  // A device whose section cancels, after the experiment was initialised.
  FileImage sections = Minimal();
  sections.deviceSections = {1, 2};
  FileRec damaged = Write("Sections", sections.Layout());
  auto answer = Module(4).onMessage;
  // The wrapper adds its message on 'Ordb' alone and passes everything on to the old handler, so
  // the device still answers and logs as usual.
  Module(4).onMessage = [answer](SInt32 msg, void* data) {
    if (msg == 'Ordb') MsgPrint("Out", 0, "Damaged section", ALLOW_CANCEL | CANCEL_DEFAULT, nullptr);
    answer(msg, data);
  };
  device_test::Log().clear();
  messages.clear();
  RunDiskIMSFile(&damaged, kIMSFileType, 1);
  // Put back before the assertions, because one that fails leaves the test at once and would keep
  // the wrapper installed.
  Module(4).onMessage = answer;
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Damaged section");
  EXPECT_TRUE(Lines("Out", "Oini").empty());
  EXPECT_GE(Position("Out Odcn"), 0);
  ExpectReleased("a damaged device section");

  // Written first and then deleted, so that the run gets a well-formed record for a file that no
  // longer exists.
  FileRec missing = Write("Gone", {});
  std::filesystem::remove(dir + "/Gone");
  messages.clear();
  RunDiskIMSFile(&missing, kIMSFileType, 1);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Unable to open the file \"Gone\".");
  ExpectReleased("a missing file");
}

TEST_F(RunFile, APreloadFlagInTheFileLoadsEveryStimulusBeforeTheFirstTrial) {
  FileImage image = Minimal();
  image.flagStrings = ims_file::Strings({"PRELOAD_ALL_STIMULI"});
  // The index of the file's flags in `flagStrings`; the default of -1 names none, so the string
  // alone would change nothing.
  image.flags = 0;
  FileRec file = Write("Lex", image.Layout());
  RunDiskIMSFile(&file, kIMSFileType, 1);
  EXPECT_EQ(messages.count(), 0u) << ::testing::PrintToString(Texts());
  EXPECT_TRUE(Before("Out Olod", "Out Oply")) << ::testing::PrintToString(device_test::Log());
  EXPECT_TRUE(Before("Out Oclr", "Out Ould"));
}

TEST_F(RunFile, TheFilesRestSettingsGiveRestsAndItsDocumentsResolveInItsFolder) {
  FileImage image = Minimal();
  // All three trials share trial record 2 and the same two events, so each must be prepared afresh
  // for the stimulus to appear three times.
  image.trials = ims_file::Records(8, {ims_file::Trial(1, 2, 0), ims_file::Trial(2, 2, 0), ims_file::Trial(3, 2, 0)});
  image.numRests = 1;
  image.restPeriod = 160;
  // The index into the image's default file names, {"Lex.LOG", "Intro"}.
  image.instruction = 1;  // "Intro", beside the file
  std::ofstream(dir + "/Intro", std::ios::binary) << "Read this first.";
  FileRec file = Write("Lex", image.Layout());
  // One press ends the instructions, a later one the rest before the
  // third trial (none before the first two).
  input->PressKey(0, 0, Soon(10), 2);
  // The presses are queued before the run because it does not return until both waits are over.
  input->PressKey(0, 0, Soon(90), 2);
  RunDiskIMSFile(&file, kIMSFileType, 1);
  EXPECT_EQ(messages.count(), 0u) << ::testing::PrintToString(Texts());
  ASSERT_EQ(Lines("Out", "Oply").size(), 3u) << ::testing::PrintToString(device_test::Log());
  std::vector<std::string> order;
  // Only the call names of these two kinds are kept, so the comparison does not depend on times or
  // on the other calls.
  for (const std::string& line : LogOf("Out"))
    if (line.rfind("Oply", 0) == 0 || line.rfind("Osus", 0) == 0) order.push_back(line.substr(0, 4));
  EXPECT_EQ(order, (std::vector<std::string>{"Osus", "Oply", "Oply", "Osus", "Oply"}))
      << "the instructions, then a rest before the third trial";
  ExpectReleased("after the run");
}

// Tries every length from an empty file up to one byte short of the whole, so each point where a
// read can run out is met. The full length is left out because that file runs.
TEST_F(RunFile, EveryTruncationOfARunnableFileIsRefusedAndLeavesNothingOpen) {
  const Bytes whole = Minimal().Layout();
  for (size_t n = 0; n < whole.size(); ++n) {
    FileRec file = Write("Cut", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
    device_test::Log().clear();
    messages.clear();
    RunDiskIMSFile(&file, kIMSFileType, 1);
    ASSERT_EQ(messages.count(), 1u) << n;
    const std::string text = messages.last().text;
    // Both texts are accepted, since a cut may fall in the version word or after it.
    EXPECT_TRUE(text.rfind("Incorrect IMS file: ", 0) == 0 || text == "Incorrect IMS Version") << n << ": " << text;
    EXPECT_TRUE(Lines("Out", "Oini").empty()) << n;
    // Compares two yes-or-no answers: a short cut connects nothing and disconnects nothing, while
    // a later one must do both.
    EXPECT_EQ(Position("Out Ocon") >= 0, Position("Out Odcn") >= 0) << n << ": what was connected is disconnected";
    ExpectReleased(std::to_string(n));
  }
}

TEST_F(RunFile, CommandPeriodsStopEndsTheRunAndTheExperimentWithNothingLeftOpen) {
  FileRec file = Write("Lex", Minimal().Layout());
  // Both keys are down before the run starts and stay down until it returns, so the break does not
  // depend on the moment at which the keys are read.
  input->HoldKey(kCommandKeyCode);
  input->HoldKey(kPeriodKeyCode);
  // The break question's default is its second button, which stops.
  RunDiskIMSFile(&file, kIMSFileType, 1);
  input->ReleaseKey(kCommandKeyCode);
  input->ReleaseKey(kPeriodKeyCode);
  EXPECT_EQ(break_hit, 1);
  EXPECT_EQ(VelmarEnv.suspendSys, SYSTEM_ENABLE) << "the trials were closed";
  EXPECT_TRUE(Before("Out Ocls", "Out Odcn")) << ::testing::PrintToString(device_test::Log());
  ExpectReleased("after the break");
}

TEST_F(RunFile, TheChooserOffersCompiledFilesAndThenTextAgain) {
  ScriptedFileChooser scripted;
  ScopedFileChooser installed(&scripted);
  InitNavDialogs();
  FileRec file = Write("Lex", Minimal().Layout());
  FSSpec spec;
  // The chooser hands back an FSSpec, while `Write` returns a FileRec, hence the conversion.
  ASSERT_EQ(FileRecToFSSpec(&file, &spec), noErr);

  scripted.QueueChoice(spec);
  RunDiskIMS();
  ASSERT_EQ(scripted.openRequests.size(), 1u);
  EXPECT_EQ(scripted.openRequests[0].types, (std::vector<OSType>{kIMSFileType}));
  EXPECT_EQ(Lines("Out", "Oply").size(), 1u) << ::testing::PrintToString(Texts());
  ASSERT_NE(g_FileTypeList, nullptr);
  // The list of types is shared, so a run that left it at compiled files would have the next open
  // dialog offer those instead of scripts.
  EXPECT_EQ((*g_FileTypeList)->osType[0], OSType('TEXT'));

  // The first run filled the log; only after clearing it does an empty log show that the cancel
  // started nothing.
  device_test::Log().clear();
  scripted.QueueCancel();
  RunDiskIMS();
  EXPECT_TRUE(device_test::Log().empty()) << "cancelled: nothing";
}

}  // namespace
