// Reading compiled experiment files: the stored layout decoded field by
// field, the output devices and their sections, and every damaged file
// refused with a message before anything runs.
#include "runtime/files/CompiledExperimentFile.h"

#include <cstdio>
#include <random>

#include "ExperimentFileWriter.h"
#include "runtime/data/DFILs.h"
#include "runtime/devices/DeviceTestSupport.h"
#include "runtime/experiment/ExperimentAttribs.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/experiment/RunTrials.h"
#include "runtime/timer/Timer.h"

namespace {

using device_test::MakeOutput;
using device_test::Output;
using ims_file::Bytes;
using ims_file::FileImage;

// Each test alters a FileImage, lays it out as bytes and passes them to Read. The numbers in
// MakeOutput, ModuleMain and Output tie one fake module together: Out1 is 4, Out2 is 5, Keys is 1
// and the data filter Tally is 6.
struct FileTest : DeviceTest {
  void SetUp() override {
    DeviceTest::SetUp();
    MakeOutput<4>("Out1");
    MakeOutput<5>("Out2");
    device_test::MakeInput<1>("Keys");
    // A data filter that takes every record: no data file is written.
    Module(6).handles = {'Dopn', 'Ddat', 'Dcls'};
    Register({{"Out1(OUT1:ODEV)", ModuleMain<4>},
              {"Out2(OUT2:ODEV)", ModuleMain<5>},
              {"Keys(KEYT:IDEV)", ModuleMain<1>},
              {"Tally(TALY)", ModuleMain<6>}});
  }
  void TearDown() override {
    DisconnectTimer();
    CleanUpDataFilters();
    Close_EM_ResFiles();
    // What a run would make `IMS`, so the release frees it.
    if (TrialList && !IMS) IMS = TrialList;
    // From here just `IMS` holds the list, so the release does not meet the same list under two
    // names.
    TrialList = nullptr;
    DeviceTest::TearDown();
  }

  // A fresh experiment, as each run of a file starts with.
  static void Fresh() {
    // The list of an earlier read is handed over before the clean-up. Pointers a test took from
    // that read are therefore invalid after the next one.
    if (TrialList && !IMS) IMS = TrialList;
    TrialList = nullptr;
    DisconnectODEVs();
    IMSCleanUp();
    Init_ZYM_IMS();
  }

  // Reads the bytes as a file inside a shelter; the trial list or null.
  ZYMList Read(const Bytes& bytes) {
    Fresh();
    FILE* f = std::tmpfile();
    // An empty vector may have a null data pointer, hence the test. The stream is passed on
    // without rewinding and so stands at its end; read_bin_IMS has to find the beginning itself.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    ZYMList result = nullptr;
    Completes([&] { result = read_bin_IMS(f); });
    std::fclose(f);
    return result;
  }

  // The read refused: one cancelling message, and no trial list.
  void ExpectRefused(const Bytes& bytes, const std::string& text, const std::string& context = "") {
    // Older messages are dropped so that the count of one belongs to this read. The ASSERT leaves
    // just this helper, so a caller's loop goes on with its next case.
    messages.clear();
    EXPECT_EQ(Read(bytes), nullptr) << context;
    ASSERT_EQ(messages.count(), 1u) << context;
    EXPECT_EQ(messages.last().text, text) << context;
    EXPECT_EQ(messages.last().header, ConstantString(EM_GENERAL_MESSAGES, EMGME, "")) << context;
    EXPECT_EQ(messages.last().icon, 0) << context;
    EXPECT_EQ(messages.last().defaultCode, MSG_CANCEL) << context;
  }

  // The damage tests below cannot predict which check fails first, so they accept either the
  // version message or any text with this beginning; rfind from position 0 tests the beginning
  // alone.
  static bool IsRefusal(const std::string& text) {
    return text.rfind("Incorrect IMS file: ", 0) == 0 || text == "Incorrect IMS Version";
  }
};

TEST_F(FileTest, AMinimalFileRestoresTheExperimentAndItsTrials) {
  FileImage image;
  image.numRests = 10;
  image.restPeriod = 3000;
  image.logFile = 0;
  image.instruction = 1;
  ZYMList trials = Read(image.Layout());
  ASSERT_NE(trials, nullptr);
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_EQ(trials, TrialList);
  ASSERT_EQ(trials->count, 1);
  auto* t = static_cast<TrialType*>(GetFromList(trials, 0));
  EXPECT_EQ(t->TrialNumber, 1);
  EXPECT_EQ(t->Rec, 2);
  EXPECT_EQ(t->FirstEvent, 0);

  EXPECT_STREQ(Experiment.Title, "Lexical Decision");
  EXPECT_STREQ(Experiment.script_file.name, "Script");
  EXPECT_EQ(Experiment.script_file.parID, 7);
  EXPECT_EQ(Experiment.NumRests, 10);
  EXPECT_EQ(Experiment.RestPeriod, 3000);
  EXPECT_EQ(Experiment.log_file.index, 0);
  EXPECT_EQ(Experiment.instruction_file, 1);
  EXPECT_EQ(Experiment.debrief_file, -1);

  // The stored indices form a chain. The trial's Rec 2 leads to this record with two events,
  // FirstEvent 0 makes them events 0 and 1, event 1 has Rec 1, and that event record's Name 1 is
  // "Word".
  auto* rec = static_cast<TrialRec*>(GetFromList(Experiment.TrialRecs, 2));
  EXPECT_EQ(rec->NumEvents, 2);
  EXPECT_EQ(rec->MinLoadTime, 100);
  auto* ev = static_cast<Qor_EventType*>(GetFromList(Experiment.Events, 1));
  EXPECT_EQ(ev->Rec, 1);
  EXPECT_EQ(ev->Duration, 500);
  EXPECT_EQ(ev->Stimulus, 0x11111111);
  auto* er = static_cast<EventRec*>(GetFromList(Experiment.EventRecs, 1));
  EXPECT_EQ(er->Name, 1);
  EXPECT_STREQ(static_cast<char*>(GetFromList(Experiment.EventNames, er->Name)), "Word");
  SInt16 n = 0;
  SInt16* params = GetIndexArrayFromList(Experiment.ParamIndexLists, 0, &n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(params[0], 0) << "index arrays hold host shorts";

  // The lists of the kinds the file does not carry are the set-up ones, and
  // the restored ones compare as their kinds do.
  EXPECT_NE(Experiment.InputMasks, nullptr);
  EXPECT_NE(Experiment.Data, nullptr);
  EXPECT_EQ(IsInList(Experiment.EventNames, "word"), 1) << "event names ignore case";
  EXPECT_EQ(IsInList(Experiment.FileNames, "lex.log"), -1) << "file names keep case";
  // The copy lies at another address, so finding it at index 2 takes a comparison of contents.
  TrialRec same = *rec;
  EXPECT_EQ(IsInList(Experiment.TrialRecs, &same), 2) << "trial records compare by their procedure";
}

TEST_F(FileTest, WithSaveExpInfoOffTheScriptsTitleLogRestsAndFlagsReplaceTheFilesWhileItsTrialsStay) {
  Script({"Exp::\r Title: Scripted\r Flags: PRELOAD_ALL_STIMULI\r NumRests: 4\r RestPeriod: 2000\r"
          " Timer: Macintosh\r InputDevices: Keys\r DataFilters: Tally\r",
          "LogFile:: SessionLog\r"},
         "Exp");
  FileImage image;
  image.numRests = 10;
  image.restPeriod = 3000;
  image.logFile = 0;
  image.instruction = 1;
  // A stored flags value is an index into flagStrings, here the string "SKIP_INSTRUCTIONS"; it is
  // not a set of bits.
  image.flags = 0;
  image.flagStrings = ims_file::Strings({"SKIP_INSTRUCTIONS"});
  // The same bytes are read twice: with 1 the file's own title, log, rests and flags must win,
  // with 0 the script's. File and script differ in each of them, so a value from the wrong source
  // shows.
  for (short save : {short{1}, short{0}}) {
    options.saveExpInfo = save;
    // Cleared for each pass, so that the Keys log tells whether this read connected the input
    // device.
    device_test::Log().clear();
    messages.clear();
    ASSERT_NE(Read(image.Layout()), nullptr) << save << ::testing::PrintToString(Texts());
    EXPECT_EQ(messages.count(), 0u) << save;
    const char* log = static_cast<const char*>(GetFromList(Experiment.FileNames, Experiment.log_file.index));
    ASSERT_NE(log, nullptr) << save;
    EXPECT_EQ(experimentFlagsDecoded, 1) << "the initialisation decoded the flags";
    if (save) {
      EXPECT_STREQ(Experiment.Title, "Lexical Decision");
      EXPECT_STREQ(log, "Lex.LOG");
      EXPECT_EQ(Experiment.NumRests, 10);
      EXPECT_EQ(Experiment.RestPeriod, 3000);
      // Masking with both flags shows that the expected one is set and also that the other
      // source's flag did not get mixed in.
      EXPECT_EQ(Experiment.Flags & (kExpFlagNoDocuments | kExpFlagPreload), kExpFlagNoDocuments);
      EXPECT_TRUE(LogOf("Keys").empty()) << "no attributes read, nothing more connected";
    } else {
      EXPECT_STREQ(Experiment.Title, "Scripted");
      EXPECT_STREQ(log, "SessionLog");
      EXPECT_EQ(Experiment.NumRests, 4);
      EXPECT_EQ(Experiment.RestPeriod, 2000);
      EXPECT_EQ(Experiment.Flags & (kExpFlagNoDocuments | kExpFlagPreload), kExpFlagPreload);
      EXPECT_EQ(LogOf("Keys").front(), "Icnn");
      EXPECT_EQ(device_test::Input(1).defaultsSeen, nullptr) << "no builder: connected without defaults";
    }
    // The file's trials, events and documents either way.
    EXPECT_EQ(TrialList->count, 1) << save;
    EXPECT_EQ(Experiment.Events->count, 2) << save;
    EXPECT_STREQ(static_cast<char*>(GetFromList(Experiment.EventNames, 1)), "Word") << save;
    EXPECT_EQ(Experiment.instruction_file, 1) << save;
    EXPECT_STREQ(static_cast<char*>(GetFromList(Experiment.FileNames, 1)), "Intro") << save;
    EXPECT_EQ(Experiment.ResourceFiles->count, 0) << save;
    // Fresh disconnects the output devices but not the input devices, the timer or the data
    // filters, so each pass has to undo those itself.
    DisconnectIDEVs();
    DisconnectTimer();
    CleanUpDataFilters();
  }
}

TEST_F(FileTest, WithSaveExpInfoOffTheScriptsNumRestPeriodsDividesTheFilesTrials) {
  struct Case {
    int trials;
    const char* periods;
    SInt16 between;
  };
  // Read as trials between rests: two rests in six trials come after trials 2 and 4, giving 2.
  // Seven trials need 3, with rests after 3 and 6, since a spacing of 2 would add a third rest
  // after trial 6. Zero rest periods give 0.
  for (const Case& c : {Case{6, "2", 2}, Case{7, "2", 3}, Case{7, "0", 0}}) {
    const std::string exp = std::string("Exp::\r NumRestPeriods: ") + c.periods +
                            "\r RestPeriod: 2000\r Timer: Macintosh\r InputDevices: Keys\r DataFilters: Tally\r";
    Script({exp.c_str()}, "Exp");
    FileImage image;
    std::vector<Bytes> trials;
    // Each trial uses trial record 2 and first event 0, so the file needs no further events
    // however many trials it holds.
    for (int n = 1; n <= c.trials; ++n) trials.push_back(ims_file::Trial(n, 2, 0));
    image.trials = ims_file::Records(8, trials);
    options.saveExpInfo = 0;
    messages.clear();
    ASSERT_NE(Read(image.Layout()), nullptr) << c.trials << ::testing::PrintToString(Texts());
    EXPECT_EQ(Experiment.NumRests, c.between) << c.trials << " trials, " << c.periods << " rest periods";
    DisconnectIDEVs();
    DisconnectTimer();
    CleanUpDataFilters();
  }
}

TEST_F(FileTest, TitleOfLengthZeroIsEmpty) {
  FileImage image;
  image.title = "";
  ASSERT_NE(Read(image.Layout()), nullptr);
  EXPECT_STREQ(Experiment.Title, "");
}

TEST_F(FileTest, OnlyVersionSevenIsRead) {
  // The first value has a seven in its upper half and still must be refused, so the lower half
  // counts too.
  for (int64_t version : {int64_t{0x00070001}, int64_t{0x00060000}, int64_t{0}}) {
    FileImage image;
    image.version = version;
    // A valid device is named so that connecting it would be noticed: the version has to be
    // checked before any device is touched.
    image.devices = {"Out1"};
    ExpectRefused(image.Layout(), "Incorrect IMS Version", std::to_string(version));
    EXPECT_EQ(odevs ? odevs->count : 0, 0) << "no device connected";
  }
}

TEST_F(FileTest, ParamIndexListsComeBeforeFileNames) {
  // Both index kinds differ, and so do their contents: a swapped order
  // reads a string archive as index arrays and is refused.
  FileImage image;
  image.paramIndexLists = ims_file::IndexArrays({{0, 0}, {0}});
  image.fileNames = ims_file::Strings({"A.LOG"});
  ASSERT_NE(Read(image.Layout()), nullptr);
  EXPECT_EQ(Experiment.ParamIndexLists->count, 2);
  EXPECT_STREQ(static_cast<char*>(GetFromList(Experiment.FileNames, 0)), "A.LOG");

  std::swap(image.paramIndexLists, image.fileNames);
  ExpectRefused(image.Layout(), "Incorrect IMS file: list kind");
}

TEST_F(FileTest, StoredRunStateAndAddressesAreCleared) {
  FileImage image;
  // The trial is stored as already run. It must come back as not run, or a new run would start
  // from the state of an old one.
  image.trials = ims_file::Records(8, {ims_file::Trial(1, 2, 0, TRIAL_RAN)});
  // The last argument, 0x80, sets a stored flag bit that has to be clear after reading; the events
  // and event records below carry the same bit.
  image.trialRecs = ims_file::Records(
      11, {ims_file::TrialRecord(0, -1, 0, -1), ims_file::TrialRecord(0, -1, 0, -1),
           ims_file::TrialRecord(2, 0, 100, 0, 0x80)});
  image.events = ims_file::Records(23, {ims_file::Event(SHOWING, 0, 0, 0, 0x80), ims_file::Event(ENDED, 1, 1, 7, 0x80)});
  image.eventRecs = ims_file::Records(25, {ims_file::EventRecord({.flags = 0x80}), ims_file::EventRecord({.name = 1})});
  // A stored address means nothing in the process that reads the file. It and the mask fields are
  // given non-zero values here, so that the nulls and zeros checked below cannot be mere leftovers
  // of the file.
  image.actions = ims_file::Records(40, {ims_file::ActionRecord({.name = 0, .maskIndices = 3, .numMasks = 2,
                                                                 .address = 0x7FFF1234})});
  ASSERT_NE(Read(image.Layout()), nullptr);
  EXPECT_EQ(static_cast<TrialType*>(GetFromList(TrialList, 0))->Status, TRIAL_NOT_RUN);
  EXPECT_EQ(static_cast<TrialRec*>(GetFromList(Experiment.TrialRecs, 2))->Flags.Inited, 0);
  EXPECT_EQ(static_cast<EventRec*>(GetFromList(Experiment.EventRecs, 0))->Flags.Inited, 0);
  for (SInt16 i = 0; i < 2; ++i) {
    auto* ev = static_cast<Qor_EventType*>(GetFromList(Experiment.Events, i));
    EXPECT_EQ(ev->Flags.expr_duration, 0);
    EXPECT_EQ(ev->DurationExpr, nullptr);
    // One event was stored as SHOWING and the other as ENDED; both must return to the same
    // starting status.
    EXPECT_EQ(ev->Status, ON_DECK);
  }
  auto* a = static_cast<Action*>(GetFromList(Experiment.Actions, 0));
  EXPECT_EQ(a->qf.ptr, nullptr);
  EXPECT_EQ(a->qf.params, nullptr);
  EXPECT_EQ(a->masks, nullptr);
  EXPECT_EQ(a->numMasks, 0);
  EXPECT_EQ(a->maskIndicesIndex, -1) << "the file has no input masks: no conditions";
  EXPECT_EQ(a->start, -1);
}

TEST_F(FileTest, EvenRoundedItemSizesAreRead) {
  FileImage image;
  // The odd sizes 11, 23 and 25 become 12, 24 and 26, with one byte of padding after each item.
  image.trialRecs = ims_file::Records(12, {ims_file::TrialRecord(0, -1, 0, -1), ims_file::TrialRecord(0, -1, 0, -1),
                                           ims_file::TrialRecord(2, 0, 100, 0)});
  image.events = ims_file::Records(24, {ims_file::Event(0, 0, 0, 0), ims_file::Event(0, 1, 1, 500)});
  image.eventRecs = ims_file::Records(26, {ims_file::EventRecord({}), ims_file::EventRecord({.name = 1})});
  ASSERT_NE(Read(image.Layout()), nullptr);
  // Item 1 is the one to check: item 0 begins at the same place under either size, while a wrong
  // step would shift item 1 by a byte.
  EXPECT_EQ(static_cast<Qor_EventType*>(GetFromList(Experiment.Events, 1))->Duration, 500);
  EXPECT_EQ(static_cast<EventRec*>(GetFromList(Experiment.EventRecs, 1))->Name, 1);
}

TEST_F(FileTest, DevicesConnectBeforeTheListsAndReadTheirSectionsAfterTheTrials) {
  FileImage image;
  image.devices = {"Out2", "Out1"};
  // An event record's type is an index into the device names, so 1 means Out1 in this file.
  image.eventRecs = ims_file::Records(25, {ims_file::EventRecord({}), ims_file::EventRecord({.name = 1, .type = 1})});
  image.deviceSections = {1, 2, 3};
  const Bytes bytes = image.Layout();
  // Read is not used here, because it closes the file, and the test still needs the stream to
  // compare it with what the devices saw and to ask for its position.
  FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  ZYMList result = nullptr;
  Completes([&] { result = read_bin_IMS(f); });
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(odevs->count, 2);
  EXPECT_EQ(ODEVtypeToQORX(0), SInt32('OUT2')) << "in the names' order";
  EXPECT_EQ(ODEVtypeToQORX(1), SInt32('OUT1'));
  EXPECT_EQ(Output(5).fileSeen, f);
  EXPECT_EQ(Output(4).fileSeen, f);
  // The fake devices read nothing from their sections, so the stream must still stand just before
  // the three section bytes.
  EXPECT_EQ(std::ftell(f), static_cast<long>(bytes.size() - 3)) << "the sections follow the trial list";
  std::vector<std::string> order;
  for (const std::string& line : device_test::Log())
    if (line.find("Ordb") != std::string::npos || line.find("Ocon") != std::string::npos) order.push_back(line);
  // Both connections come before the first section is read, and each step follows the order of the
  // names in the file.
  EXPECT_EQ(order, (std::vector<std::string>{"Out2 Ocon", "Out1 Ocon", "Out2 Ordb", "Out1 Ordb"}));
  EXPECT_EQ(Output(5).expAttribsSeen, nullptr) << "connected without defaults";
  // The reader connects without defaults, so this setting has to be back at 1 afterwards or later
  // connections would lack them as well.
  EXPECT_EQ(odevs_connect_with_defaults, 1) << "restored";
  std::fclose(f);
}

TEST_F(FileTest, BadIndicesAndSizesAreRefusedNamingWhatFailed) {
  using ims_file::ActionRecord;
  using ims_file::EventRecord;
  using ims_file::Records;
  struct Case {
    const char* what;
    void (*damage)(FileImage&);
  };
  // Each row spoils one thing in a sound image and gives the text the refusal must end with. Most
  // indices are one past the end or below the allowed -1. For "NumEvents" the start is valid but
  // the span is not: trial record 2 has two events, so starting at event 1 needs events 1 and 2,
  // and the file holds 0 and 1. Trials of 10 bytes are refused because 8 is already even and
  // leaves nothing to round.
  const Case cases[] = {
      {"Flags", [](FileImage& i) { i.flags = 1; }},
      {"log_file", [](FileImage& i) { i.logFile = 2; }},
      {"instruction_file", [](FileImage& i) { i.instruction = -2; }},
      {"Name", [](FileImage& i) { i.eventRecs = Records(25, {EventRecord({}), EventRecord({.name = 2})}); }},
      {"OnsetRef", [](FileImage& i) { i.eventRecs = Records(25, {EventRecord({}), EventRecord({.onsetRef = 5})}); }},
      {"DurationIndex",
       [](FileImage& i) { i.eventRecs = Records(25, {EventRecord({}), EventRecord({.durationIndex = 1})}); }},
      {"Type", [](FileImage& i) { i.eventRecs = Records(25, {EventRecord({}), EventRecord({.type = 0})}); }},
      {"event Rec", [](FileImage& i) { i.events = Records(23, {ims_file::Event(0, 0, 9, 0)}); }},
      {"Condition",
       [](FileImage& i) { i.trialRecs = Records(11, {ims_file::TrialRecord(0, 1, 0, -1)}); }},
      {"action name", [](FileImage& i) { i.actions = Records(40, {ActionRecord({.name = 1})}); }},
      {"action index", [](FileImage& i) { i.actionIndexArrays = ims_file::IndexArrays({{1}}); }},
      {"trial Rec", [](FileImage& i) { i.trials = Records(8, {ims_file::Trial(1, 3, 0)}); }},
      {"FirstEvent", [](FileImage& i) { i.trials = Records(8, {ims_file::Trial(1, 2, 2)}); }},
      {"NumEvents", [](FileImage& i) { i.trials = Records(8, {ims_file::Trial(1, 2, 1)}); }},
      {"item size", [](FileImage& i) { i.events = Records(22, {}); }},
      {"item size", [](FileImage& i) { i.trials = Records(10, {ims_file::Trial(1, 2, 0)}); }},
      {"item count", [](FileImage& i) { ims_file::Set16(i.events, 4, 3); }},
      {"list length", [](FileImage& i) { i.eventNames.push_back(0); }},
      {"list kind", [](FileImage& i) { i.conditionNames = ims_file::IndexArrays({}); }},
      {"list kind", [](FileImage& i) { i.events = ims_file::Strings({"x"}); }},
      {"index array",
       [](FileImage& i) {
         i.actionIndexArrays = ims_file::IndexArrays({{0}});
         // An index takes two bytes, so a block of one byte cannot hold a whole one.
         ims_file::Set16(i.actionIndexArrays, 42, 1);  // a block of one byte
       }},
      {"output device", [](FileImage& i) { i.devices = {"Nothing"}; }},
  };
  for (const Case& c : cases) {
    FileImage image;
    c.damage(image);
    ExpectRefused(image.Layout(), std::string("Incorrect IMS file: ") + c.what, c.what);
  }
}

TEST_F(FileTest, EveryTruncationIsRefused) {
  FileImage image;
  image.devices = {"Out1"};
  image.eventRecs = ims_file::Records(25, {ims_file::EventRecord({}), ims_file::EventRecord({.name = 1, .type = 0})});
  const Bytes whole = image.Layout();
  // The cuts run from the empty file to one byte short of the whole, so each stored field is
  // broken off at each of its bytes.
  for (size_t n = 0; n < whole.size(); ++n) {
    messages.clear();
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(Read(cut), nullptr) << n;
    // A null result alone would not do: a cut must also be reported, and reported once, whichever
    // check meets it.
    ASSERT_EQ(messages.count(), 1u) << n;
    EXPECT_TRUE(IsRefusal(messages.last().text)) << n << ": " << messages.last().text;
  }
}

TEST_F(FileTest, MutatedFilesAreRefusedOrReadWhole) {
  FileImage image;
  image.devices = {"Out1"};
  const Bytes whole = image.Layout();
  for (unsigned seed = 1; seed <= 400; ++seed) {
    // The generator is seeded with the loop number, so a failure can be repeated from the seed in
    // its message.
    std::mt19937 rng(seed);
    Bytes b = whole;
    const int changes = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < changes; ++k) {
      // Places are drawn independently, so two changes may fall on the same byte.
      const size_t at = rng() % b.size();
      switch (rng() % 3) {
        case 0: b[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        case 1: b[at] = static_cast<uint8_t>(rng()); break;
        default:  // a size, count or index pushed far out
          // Set16 writes two bytes, so a draw of the last byte changes nothing. About one draw in
          // three writes -1, the others the largest positive short.
          if (at + 1 < b.size()) ims_file::Set16(b, at, static_cast<int>(rng() % 3) == 0 ? -1 : 0x7FFF);
      }
    }
    messages.clear();
    ZYMList result = Read(b);
    // A successful read is allowed, since a change may hit something harmless such as a letter of
    // the title. What is ruled out is a failure without exactly one proper refusal.
    if (!result) {
      ASSERT_EQ(messages.count(), 1u) << "seed " << seed;
      EXPECT_TRUE(IsRefusal(messages.last().text)) << "seed " << seed << ": " << messages.last().text;
    }
  }
}

}  // namespace
