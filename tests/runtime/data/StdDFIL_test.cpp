// The standard data file: header block, headings and records as the
// column switches choose them, quoting, statistics, choosing and writing
// back the file, and what happens when the disk fills up.
#include <cstdio>

#include "DataTestSupport.h"
#include "foundations/files/FileChoosers.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "foundations/system/ExpRandom.h"
#include "hardware/usbbbox/BBoxUSBLibrary.h"
#include "hardware/usbbbox/BBoxUSBStandIn.h"
#include "platform/files/FileChooser.h"
#include "runtime/timer/Timer.h"
#include "script/values/AttribLocation.h"
#include "script/values/ValuePools.h"

namespace {

using device_test::Input;
using device_test::MakeInput;
using device_test::MakeOutput;
using device_test::Output;

// Expected when a record write fails, when a flush fails and when the file is redirected to
// /dev/full, so those three tests compare against one string.
constexpr const char* kFull = "Error writing data file.  The disk is probably full.";

// Adds two fake input devices and one fake output device to the data fixture. They are only
// registered here: the inputs put columns in the file once a test calls KeyAndMouse, and the
// output matters only where an event's type names it.
struct StdDataTest : DataTest {
  void SetUp() override {
    // Must run before the fakes are made, because the device fixture's set-up resets the input and
    // output slots and would wipe the tags set below.
    DataTest::SetUp();
    MakeInput<1>("Key1");
    MakeInput<2>("Mouse1");
    MakeOutput<4>("Text1");
    // The number in each ModuleMain has to match the slot given to MakeInput or MakeOutput, since
    // the rows and handlers are stored per module number.
    Register({{"Key1(KEY1:IDEV)", ModuleMain<1>}, {"Mouse1(MOU1:IDEV)", ModuleMain<2>},
              {"Text1(TXT1:ODEV)", ModuleMain<4>}});
  }

  // A key-like device: the key and its name; a mouse-like one: button and
  // position. Each record's text is what the test sets before storing it.
  static void KeyAndMouse() {
    // The fake reads these slots when it is asked to connect, so they are filled before
    // ConnectIDEV. The record is only two bytes because the columns' text comes from dataText, not
    // from these bytes.
    Input(1).dataTemplate = device_test::Template({{"Key", "Integer"}, {"KeyName", "String"}});
    Input(1).data = device_test::Record(SInt16{0});
    Input(1).numFields = 2;
    Input(2).dataTemplate = device_test::Template({{"Button", "Integer"}, {"X", "Integer"}, {"Y", "Integer"}});
    Input(2).data = device_test::Record(SInt16{0});
    Input(2).numFields = 3;
    // The result is the four-character code from the registered name, "Key1(KEY1:IDEV)" giving
    // 'KEY1'. A failed assertion here leaves only this helper, not the calling test.
    ASSERT_EQ(ConnectIDEV("Key1", WARN), SInt32('KEY1'));
    ASSERT_EQ(ConnectIDEV("Mouse1", WARN), SInt32('MOU1'));
  }

  // One whole run: open, each record stored and delivered, close.
  bool Run(const std::vector<DataRecord>& records, const std::function<void(size_t)>& before = nullptr) {
    // Starts the stored records over, so that a second Run in one test holds its own records only.
    // The result is false when something inside cancels, in which case the steps after that point,
    // closing included, are skipped.
    Experiment.Data->count = 0;
    return Completes([&] {
      ConnectExperimentDataFilters(ExperimentEntry());
      OpenDataFilters();
      for (size_t i = 0; i < records.size(); ++i) {
        // Called just ahead of storing record i, so a test can change the device texts or arm a
        // write failure for that record alone.
        if (before) before(i);
        Store(records[i]);
      }
      CloseDataFilters();
    });
  }

  // The lines of the file, split at CR.
  std::vector<std::string> Lines(const std::string& rel = "Exp/data.txt") const { return scratch.Lines(rel); }

  // The heading line and the record lines after it, up to the end of the table.
  std::vector<std::string> Table() const {
    // Collects from the first line that begins with "Trial" and a tab. With no_header there is no
    // such line to start at, so that test reads Lines instead.
    std::vector<std::string> lines = Lines(), out;
    bool in = false;
    for (const std::string& l : lines) {
      if (!in && l.rfind("Trial\t", 0) == 0) in = true;
      if (!in) continue;
      // A line that is empty or starts with a tab closes the table, as the filter ends it with a
      // lone tab. Reading stops there, so in a file with several appended runs only the first
      // table is returned.
      if (l.empty() || l[0] == '\t') break;
      out.push_back(l);
    }
    return out;
  }
};

TEST_F(StdDataTest, TheHeaderBlockGivesStartSeedRestsDevicesAndTimer) {
  ExpRandomRec* savedRandom = scriptRandom;
  // A known seed makes the "Random Seed" line predictable. The previous generator is kept aside
  // and put back at the end, after this one is freed.
  scriptRandom = ExpNewRandom(123);
  ConnectTimer("Macintosh");
  // The fields are year, month, day, hour, minute, second and day of the week. They print as "
  // 3/05/24   9:07:02": the month is padded with a space, while the day, minutes and seconds are
  // padded with a zero.
  Experiment.StartDate = DateTimeRec{2024, 3, 5, 9, 7, 2, 3};
  Experiment.NumRests = 10;
  Experiment.RestPeriod = 3000;
  Experiment1(" DataFile: \"data.txt\"\r");
  EXPECT_TRUE(Run({}));
  // No input device is connected, so the device list is blank and one empty column follows Time.
  // The last line, a single tab, closes a table without records.
  const std::string expected = std::string("\r\r") + std::string(80, '*') + "\r" +
                               "\rMentova started:\t 3/05/24   9:07:02" + "\rScript file:  exp.txt" +
                               "\rRun on:       " + GetCurMacName() + "\rRandom Seed: \t123" +
                               "\rNumber of Trials/Rest Period: 10" + "\rDuration of each Rest Period: 3000.000000" +
                               "\rInput devices active: " + "\rTiming Device: Macintosh\r\r" +
                               "Trial\tCondition\tTime\t\t\r" + "\t\r";
  EXPECT_EQ(Read("Exp/data.txt"), expected);
  DisconnectTimer();
  Free(reinterpret_cast<Ptr>(scriptRandom));
  scriptRandom = savedRandom;
}

TEST_F(StdDataTest, DataFieldsSwitchTheColumnsInEitherCase) {
  KeyAndMouse();
  // The trial starts at 1000 and Target 20 later, at 1020; the file gives the onset as 20 and the
  // trial start as 1000. Response refers to event 1, which is Target, because event 0 is the
  // TrialStart that AddTrial puts in front.
  AddTrial("c1", {{"Target", 20, 0, "tg"}});
  // A device's text already contains the tabs between its fields: "12\tA" fills Key and KeyName,
  // and "1\t5\t6" fills Button, X and Y.
  Input(1).dataText = "12\tA";
  Input(2).dataText = "1\t5\t6";
  const SInt16 slot = make_variable(EM_Variables, "Score", LONGINT, 0);
  ASSERT_GT(slot, 0);
  *static_cast<SInt32*>(EM_Variables[slot].value) = 42;
  // The columns keep the file's own order whatever order the switches are listed in. In the last
  // case relative_to is named second, yet RelativeTo comes after PutUpBy and RemovedBy. Data
  // variables follow the device columns.
  struct Case {
    const char* attributes;
    const char* heading;
    const char* record;
  } cases[] = {
      {" DataVariables: Score\r", "Trial\tCondition\tTime\tKey\tKeyName\tButton\tX\tY\tScore\t",
       "1\tc1\t300\t12\tA\t1\t5\t6\t42\t"},
      {" DataVariables: Score\r DataFields: event_tag during onsets response_label\r",
       "Trial\tCondition\tTag\tDuring\tOnset\tLabel\tTime\tKey\tKeyName\tButton\tX\tY\tScore\t",
       "1\tc1\ttg\tTarget\t20\tleft\t300\t12\tA\t1\t5\t6\t42\t"},
      {" DataFields: EVENT_TAG DURING ONSETS RESPONSE_LABEL\r",
       "Trial\tCondition\tTag\tDuring\tOnset\tLabel\tTime\tKey\tKeyName\tButton\tX\tY\t",
       "1\tc1\ttg\tTarget\t20\tleft\t300\t12\tA\t1\t5\t6\t"},
      {" DataFields: trial_start_time relative_to put_up_by removed_by\r",
       "Trial\tCondition\ttrial start\tPutUpBy\tRemovedBy\tRelativeTo\tTime\tKey\tKeyName\tButton\tX\tY\t",
       "1\tc1\t1000\tTarget\tTarget\tTarget\t300\t12\tA\t1\t5\t6\t"},
  };
  // A record carries its label as an index into ParamStrings. The same label is stored in all four
  // cases, but "left" shows up only where response_label is switched on.
  const SInt16 label = AddToZYMList(Experiment.ParamStrings, "left", 0);
  for (const Case& c : cases) {
    // Runs append to an existing file and Table returns the first table it meets, so without this
    // each later case would be checked against the first case's output.
    std::filesystem::remove(disk + "/Exp/data.txt");
    Experiment1(std::string(" DataFile: \"data.txt\"\r") + c.attributes);
    ASSERT_TRUE(Run({Response(1, 300, label)})) << c.attributes;
    const std::vector<std::string> table = Table();
    ASSERT_EQ(table.size(), 2u) << c.attributes;
    EXPECT_EQ(table[0], c.heading);
    EXPECT_EQ(table[1], c.record);
  }
}

TEST_F(StdDataTest, NoResponseTimeQuotedStimuliAndNoHeader) {
  // An event finds its output device by this reference; -1 would mean none. The Stimulus column
  // needs it, since the device supplies the text.
  const SInt16 type = static_cast<SInt16>(ODEVNameToRef("Text1"));
  ASSERT_GE(type, 0);
  AddTrial("c1", {{"Target", 20, 0, "", type}});
  Experiment1(" DataFile: \"data.txt\"\r DataFields: Stimulus\r");
  Output(4).stimText = "red square";
  // A response time of 0 is written as "No Response". The fake appends the stimulus number to its
  // text, which turns "red square" into "red square 1".
  ASSERT_TRUE(Run({Response(1, 0)}));
  std::vector<std::string> table = Table();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[1], "1\tc1\t\"red square 1\"\tNo Response\t\t") << "a text with a space keeps its quotes";

  std::filesystem::remove(disk + "/Exp/data.txt");
  // The fake answers "dot|rest 1". Cutting at the bar leaves "dot", and with the space gone no
  // quotes are needed.
  Output(4).stimText = "dot|rest";
  ASSERT_TRUE(Run({Response(1, 250)}));
  table = Table();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[1], "1\tc1\tdot\t250\t\t") << "cut at the bar, no space, no quotes";

  std::filesystem::remove(disk + "/Exp/data.txt");
  Experiment1(" DataFile: \"data.txt\"\r DataFields: no_header summary_stats\r");
  // Lines is used because there is no heading for Table to find. The lone tab still closes the
  // records before the statistics begin.
  ASSERT_TRUE(Run({Response(1, 250)}));
  const std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "1\tc1\t250\t\t") << "records come first";
  EXPECT_EQ(lines[1], "\t");
  EXPECT_EQ(lines[2], std::string(55, '=') + "\t") << "statistics stay";
}

TEST_F(StdDataTest, ADataVariableThatDoesNotExistCancelsTheRun) {
  // Nothing creates a variable called Missing, so the run is cancelled with a single message,
  // without any record being delivered.
  Experiment1(" DataFile: \"data.txt\"\r DataVariables: Missing\r");
  EXPECT_FALSE(Run({}));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text,
            "There is no variable named \"Missing\" for the DataVariables of the data file.");
  EXPECT_EQ(messages.last().header, "Data Output Error");
}

TEST_F(StdDataTest, TheButtonBoxPortColumnHasAHeadingWheneverRecordsCarryIt) {
  usbbbox_standin::Reset();
  usbbbox_standin::SetReply({0, 0, 0xFF, 0xFE});
  // The box runs while the run records its port, as its input device
  // starts it.
  ASSERT_EQ(ExUSBBBoxInit(), 0);
  // The fixture leaves Flags at 0, and the tests that keep it so expect no Port column.
  Experiment.Flags = 0x1000;
  AddTrial("c1", {{"Target", 20}});
  Experiment1(" DataFile: \"data.txt\"\r");
  ASSERT_TRUE(Run({Response(1, 300)}));
  std::vector<std::string> table = Table();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0], "Trial\tCondition\tTime\t\tPort\t");
  EXPECT_EQ(table[1], "1\tc1\t300\t\t0000000000000001\t");

  std::filesystem::remove(disk + "/Exp/data.txt");
  // When the box cannot be asked, the run still completes and the field holds "N/A", so the row
  // keeps as many fields as the heading.
  usbbbox_standin::SetFailure(usbbbox_standin::Failure::kSendFails);
  ASSERT_TRUE(Run({Response(1, 300)}));
  table = Table();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[1], "1\tc1\t300\t\tN/A\t");
  ExUSBBBoxEnd();
  usbbbox_standin::Reset();
}

// A text that holds a tab, a quote or a line end must not move a column:
// the table reads back field for field with python's csv module.
TEST_F(StdDataTest, ATableWithAwkwardTextsReadsBackUnchangedWithPythonsCsvModule) {
  if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  KeyAndMouse();
  const SInt16 type = static_cast<SInt16>(ODEVNameToRef("Text1"));
  AddTrial("plain", {{"Target", 20, 0, "", type}});
  AddTrial("tab\there", {{"Target", 20, 0, "", type}});
  AddTrial("say \"hi\"", {{"Target", 20, 0, "", type}});
  // The fake adds " 1" to each of these, as Target is stimulus 1 in its trial. Byte 0x8E should
  // come back as UTF-8 C3 A9 once Python has decoded the file as Mac Roman.
  const std::vector<std::string> stims = {"a\tb", "he said \"no\"", "caf\x8e"};  // Mac Roman e-acute
  const std::vector<std::string> keys = {"12\tA", "13\tB", "14\tC"};
  const std::vector<std::string> mice = {"1\t5\t6", "0\t7\t8", "1\t9\t10"};
  Experiment1(" DataFile: \"data.txt\"\r DataFields: stimulus\r");
  // Store delivers at once, so the texts set here for record i are the ones its row is built from.
  ASSERT_TRUE(Run({Response(1, 300), Response(2, 0), Response(3, 320)}, [&](size_t i) {
    Output(4).stimText = stims[i];
    Input(1).dataText = keys[i];
    Input(2).dataText = mice[i];
  }));

  const std::string script = disk + "/read.py";
  // Opening with newline='' leaves the CR line ends to the csv module. The script skips the header
  // block up to the row whose first field is "Trial", stops at the blank-first row that closes the
  // table, and writes each row as its field count followed by its fields, tabs spelled <TAB>.
  std::ofstream(script) << "import csv, sys\n"
                           "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='mac_roman'),"
                           " delimiter='\\t'))\n"
                           "start = next(i for i, r in enumerate(rows) if r and r[0] == 'Trial')\n"
                           "out = open(sys.argv[2], 'w', encoding='utf-8', newline='')\n"
                           "for r in rows[start:]:\n"
                           "    if not r or r[0] == '': break\n"
                           "    out.write(str(len(r)) + '|' + '|'.join(x.replace('\\t', '<TAB>') for x in r) + '\\n')\n";
  const std::string result = disk + "/rows.txt";
  ASSERT_EQ(std::system(("python3 " + script + " " + disk + "/Exp/data.txt " + result).c_str()), 0);
  std::ifstream in(result);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  // There are nine named columns, and the tab that ends each line adds an empty tenth field. A tab
  // or quote that broke out of its quoting would change the count or the text.
  const std::vector<std::string> expected = {
      "10|Trial|Condition|Stimulus|Time|Key|KeyName|Button|X|Y|",
      "10|1|plain|a<TAB>b 1|300|12|A|1|5|6|",
      "10|2|tab<TAB>here|he said \"no\" 1|No Response|13|B|0|7|8|",
      "10|3|say \"hi\"|caf\xc3\xa9 1|320|14|C|1|9|10|",
  };
  EXPECT_EQ(rows, expected) << "every record has the heading's field count and its texts";
}

// ---- Statistics ---------------------------------------------------------------------------

TEST_F(StdDataTest, StatisticsCountOnlyCompleteTrialsThatRan) {
  // Four trials cover the cases: one with an event that never started, one complete, one marked as
  // not run and one with fewer events. Only the first two enter the averages.
  AddTrial("c1", {{"A", 100, 50}, {"B", 0, 0}});           // B never started: -1
  AddTrial("c1", {{"A", 200, 60}, {"B", 300, 70}});
  AddTrial("c1", {{"A", 1, 1}, {"B", 1, 1}}, 1000, TRIAL_NOT_RUN);
  AddTrial("c1", {{"A", 5, 5}});                            // fewer events
  Experiment1(" DataFile: \"data.txt\"\r DataFields: summary_stats full_stats no_header\r");
  ASSERT_TRUE(Run({}));
  // A averages (100+200)/2 = 150 and (50+60)/2 = 55. B counts its missing onset as -1, so
  // (-1+300)/2 = 149.5 is cut to 149, and its duration is (0+70)/2 = 35. The full table instead
  // shows the raw difference 0-1000 = -1000, and lists all four trials, the last as a shorter row.
  const std::vector<std::string> expected = {
      "\t",
      std::string(55, '=') + "\t",
      " SUMMARY TIMING STATISTICS:\t",
      "Condition\tEvent\tAverage Onset\tAverage Duration\t",
      "c1:\tA\t150\t55\t",
      "c1:\tB\t149\t35\t",
      "Trials averaged:\t2\t",
      "Total trials averaged:\t2\t",
      "Total trials run:\t4\t",
      "Note: only complete trials that ran are averaged.\t",
      "\t",
      "",
      std::string(55, '=') + "\t",
      " FULL TIMING STATISTICS:\t",
      "Condition\tc1\t",
      "Trial\tTrialStart Onset\tTrialStart Duration\tA Onset\tA Duration\tB Onset\tB Duration\t",
      "1\t0\t0\t100\t50\t-1000\t0\t",
      "2\t0\t0\t200\t60\t300\t70\t",
      "3\t0\t0\t1\t1\t1\t1\t",
      "4\t0\t0\t5\t5\t",
      "Note: EventDurations reflect actual stimulus durations\t",
      "      only for stimuli that are cleared by EndEvent.\t",
      "\t",
  };
  EXPECT_EQ(Lines(), expected);
}

TEST_F(StdDataTest, WithoutACountableTrialTheSummarySaysSo) {
  // The only trial did not run, so there is nothing to divide by and the summary ends with a
  // sentence in place of averages.
  AddTrial("c1", {{"A", 100, 50}}, 1000, TRIAL_NOT_RUN);
  Experiment1(" DataFile: \"data.txt\"\r DataFields: summary_stats no_header\r");
  ASSERT_TRUE(Run({}));
  const std::vector<std::string> lines = Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "No trials could be averaged.\t");
}

// ---- The file ---------------------------------------------------------------------------

TEST_F(StdDataTest, RunsAppendToOneFileWithItsTypeAndCreator) {
  AddTrial("c1", {{"A", 100}});
  Experiment1(" DataFile: \"data.txt\"\r DataFileCreator: ab\r");
  ASSERT_TRUE(Run({Response(1, 300)}));
  const std::string first = Read("Exp/data.txt");
  ASSERT_TRUE(Run({Response(1, 301)}));
  const std::string both = Read("Exp/data.txt");
  // The first run's bytes must still be at the front unchanged, which shows that the second run
  // neither truncated nor rewrote them.
  EXPECT_EQ(both.substr(0, first.size()), first);
  EXPECT_NE(both.find("1\tc1\t301\t"), std::string::npos);
  FSSpec spec;
  Str255 name;
  CopyCStringToPascal("data.txt", name);
  ASSERT_EQ(FSMakeFSSpec(vol, expDir, name, &spec), noErr);
  FInfo info;
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdType, OSType('TEXT'));
  // A creator shorter than four characters is filled up with zero bytes.
  EXPECT_EQ(info.fdCreator, OSType('ab\0\0'));
}

TEST_F(StdDataTest, AFileInAFolderBelowTheScriptIsCreated) {
  // The part after " @ " is the folder. Its leading colon makes it relative to the script's
  // folder, so this names Disk:Exp:Sub:d1.txt; Mount has already made Sub.
  Experiment1(" DataFile: \"d1.txt @ :Sub:\"\r");
  ASSERT_TRUE(Run({}));
  EXPECT_FALSE(Read("Exp/Sub/d1.txt").empty());
  FileRec rec{};
  // Sub exists, so the refusal is due to the name's length alone. The next call has a good name
  // but a folder that does not exist; both give 0.
  char text[] = "x @ :Sub:";
  EXPECT_EQ(CreateDataFile(&rec, text), 0) << "a name of one character";
  char missing[] = "d2.txt @ :Nowhere:";
  EXPECT_EQ(CreateDataFile(&rec, missing), 0);
}

TEST_F(StdDataTest, WithoutADataFileTheSaveDialogChoosesOneAndTheScriptRemembersIt) {
  ScriptedFileChooser chooser;
  SetFileChooser(&chooser);
  FSSpec chosen;
  // fnfErr is the wanted answer: the file is not there yet, but the spec is filled in and can be
  // handed to the dialog as the user's choice.
  ASSERT_EQ(MakeFSSpecFromPath(vol, expDir, "chosen.txt", &chosen), fnfErr);
  chooser.QueueSave(chosen);
  FILE* log = std::tmpfile();
  // With a log open, the choice is also written there, which is checked at the end.
  LogFP = log;
  Experiment1(" Trials: 1\r");
  ASSERT_TRUE(Run({}));
  SetFileChooser(nullptr);
  ASSERT_EQ(chooser.saveRequests.size(), 1u);
  EXPECT_EQ(chooser.saveRequests[0].prompt, "Save experiment data as:");
  // The suggested name is the script's file name followed by " Data".
  EXPECT_EQ(chooser.saveRequests[0].defaultName, "exp.txt Data");
  EXPECT_FALSE(Read("Exp/chosen.txt").empty());
  FileRec rec{};
  // The choice is expressed in both forms of FileRec2Str. The script entry must hold the one made
  // with 1, while the log line holds the one made with 0.
  FSSpecToFileRec(&chosen, &rec);
  char reverse[kFileStrSize], plain[kFileStrSize];
  ASSERT_EQ(FileRec2Str(reverse, &rec, 1), noErr);
  ASSERT_EQ(FileRec2Str(plain, &rec, 0), noErr);
  const char* token = GetAttribTok(ExperimentEntry(), "DataFile", 0);
  ASSERT_NE(token, nullptr);
  EXPECT_STREQ(token, reverse);
  // The stream was last written to, so it has to be flushed and repositioned before it can be
  // read.
  std::fflush(log);
  std::rewind(log);
  std::string logText;
  for (int c; (c = std::fgetc(log)) != EOF;) logText += static_cast<char>(c);
  EXPECT_NE(logText.find(std::string("\t\tDataFile: ") + plain + "\r"), std::string::npos) << logText;
  // Cleared before the close because the fixture's TearDown cleans up the filters before it resets
  // LogFP, and they must not find a closed stream there.
  LogFP = nullptr;
  std::fclose(log);
}

TEST_F(StdDataTest, ADataFileThatCannotBeOpenedIsReportedBeforeTheDialog) {
  ScriptedFileChooser chooser;
  SetFileChooser(&chooser);
  chooser.QueueCancel();
  // Without a leading colon the path starts at a volume, and no volume "Nowhere" is mounted. The
  // open error must be the first message, and the dialog is then offered once.
  Experiment1(" DataFile: \"d.txt @ Nowhere:At:All:\"\r");
  EXPECT_FALSE(Run({})) << "a cancelled dialog cancels the run";
  SetFileChooser(nullptr);
  ASSERT_GE(messages.count(), 1u);
  EXPECT_EQ(messages.all()[0].text, "Error opening data file: d.txt @ Nowhere:At:All:");
  EXPECT_EQ(messages.all()[0].header, "Data Output Error");
  EXPECT_EQ(chooser.saveRequests.size(), 1u);
}

// ---- A full disk ------------------------------------------------------------------------

TEST_F(StdDataTest, AWriteFailingAtTheThirdRecordCancelsAndKeepsEverythingBefore) {
  for (int t = 0; t < 3; ++t) AddTrial("c1", {{"A", 100}});
  Experiment1(" DataFile: \"data.txt\"\r");
  // A complete earlier run gives the file contents that the failing run could damage.
  ASSERT_TRUE(Run({Response(1, 200)}));
  const std::string earlier = Read("Exp/data.txt");
  EXPECT_FALSE(Run({Response(1, 301), Response(2, 302), Response(3, 303)}, [](size_t i) {
    // Armed only when the third record is about to be stored, so the header, the headings and the
    // first two rows are written normally and the very next write fails.
    if (i == 2) std_dfil_test::FailNthWrite(1);
  }));
  ASSERT_GE(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, kFull);
  const std::string now = Read("Exp/data.txt");
  EXPECT_EQ(now.substr(0, earlier.size()), earlier) << "the earlier run is intact";
  // Both rows are searched for as one string, so they must be complete and directly follow each
  // other.
  EXPECT_NE(now.find("1\tc1\t301\t\t\r2\tc1\t302\t\t\r"), std::string::npos) << "rows before the failure";
  EXPECT_EQ(now.find("\t303\t"), std::string::npos);
}

TEST_F(StdDataTest, AFlushThatFailsIsReportedAsAFullDisk) {
  AddTrial("c1", {{"A", 100}});
  Experiment1(" DataFile: \"data.txt\"\r");
  // Write, flush of the header; write, flush of the headings; the final flush of 'Dopn'.
  std_dfil_test::FailNthWrite(2);
  // The count is set before the run and includes flushes, so 2 falls on the header's flush and the
  // run is cancelled before its record is stored. Exactly one message means that the clean-up does
  // not report the failure again.
  EXPECT_FALSE(Run({Response(1, 200)}));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, kFull);
}

TEST_F(StdDataTest, TheFullDeviceIsReportedAndCancels) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // On Linux this device opens normally but fails writes with "no space left", which exercises a
  // real error in place of an injected one. TearDown removes the redirection.
  std_dfil_test::OpenPathInstead("/dev/full");
  Experiment1(" DataFile: \"data.txt\"\r");
  EXPECT_FALSE(Run({}));
  ASSERT_GE(messages.count(), 1u);
  EXPECT_EQ(messages.all()[0].text, kFull);
  EXPECT_EQ(messages.all()[0].header, "Data Output Error");
}

TEST_F(StdDataTest, AnAlmostFullVolumeWarnsAndContinueGoesOn) {
  // Mount sets 1 GiB free, so other tests get no warning; one byte under the limit is the largest
  // amount that triggers it.
  volume_space_test::SetFreeBytes(kDataVolumeLowBytes - 1);
  Experiment1(" DataFile: \"data.txt\"\r");
  EXPECT_FALSE(Run({})) << "Cancel is the default";
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text,
            "Volume \"Disk\" is almost full.  If it fills up I won't be able to store data.");
  EXPECT_EQ(messages.last().header, "Data Output Warning");
  EXPECT_EQ(messages.last().icon, 7);

  // The replacement hook answers each message with MSG_OK, standing for Continue. The saved hook
  // is put back before the last run, whose messages are counted.
  const MsgPrintHook capture = MsgPrintStartHook;
  MsgPrintStartHook = [](short* result, char*, short, char*) -> short {
    if (result) *result = MSG_OK;
    return 1;
  };
  EXPECT_TRUE(Run({}));
  EXPECT_FALSE(Read("Exp/data.txt").empty());
  MsgPrintStartHook = capture;

  // The limit itself does not warn: the comparison is strictly "less than".
  volume_space_test::SetFreeBytes(kDataVolumeLowBytes);
  messages.clear();
  EXPECT_TRUE(Run({}));
  EXPECT_EQ(messages.count(), 0u) << "exactly the threshold is enough";
}

TEST_F(StdDataTest, AVolumeThatCannotBeAskedIsReported) {
  // No size and ioErr make the query itself fail. ioErr is -36, the number the message shows, and
  // the run is cancelled instead of going on with an unknown amount of space.
  volume_space_test::SetFreeBytes(std::nullopt, ioErr);
  Experiment1(" DataFile: \"data.txt\"\r");
  EXPECT_FALSE(Run({}));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Error -36 getting info on data file volume.");
}

}  // namespace
