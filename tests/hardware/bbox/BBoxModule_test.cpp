// The module through the registry and the run-time's managers: the
// registration and the message table, a run's start and stop on the line,
// conditions and polls, the data column, the experiment attributes, and
// the "BBoxOut" action.
#include <cstdlib>
#include <filesystem>

#include "BBoxTestSupport.h"
#include "platform/serial/SerialDevices.h"

namespace {

constexpr SInt32 kModuleBox = 'BBox';

// Adds to the shared fixture a start through the input-device manager and two readers, one for the
// bound message table and one for the log stream.
class BBoxModuleTest : public BBoxTest {
 protected:
  // Connects the box as an input device and starts it on the peer.
  void StartOn(PtyPeer& peer, const std::string& more = "") {
    // The script must name the peer's line before InitIDEVs runs, because the start takes the
    // device path from it.
    UseExperimentOn(peer, more);
    // Armed in advance because InitIDEVs blocks while it searches. The zero byte goes out once the
    // line is non-canonical at 19200 with VTIME 10, so it cannot arrive before the search is
    // listening.
    peer.WriteWhen({0x00}, bbox_fixture::SearchWaiting);
    AnswerAlerts(2);
    // A failed ASSERT returns from this helper, not from the test that called it.
    ASSERT_EQ(ConnectIDEV("BBox", WARN), kModuleBox);
    ::testing::internal::CaptureStderr();
    InitIDEVs();
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(ClockStopped, 0) << "the box did not open";
  }
  // Walks the table to its terminating row, whose code is 0; a null table gives an empty list.
  static std::vector<SInt32> TableCodes() {
    std::vector<SInt32> codes;
    for (const CodeFuncPair* row = msgTable; row && row->msgCode; ++row) codes.push_back(row->msgCode);
    return codes;
  }
  static std::string LogText() {
    // C requires a flush or a repositioning between writing and reading one stream. Reading to EOF
    // leaves the position at the end, so later log lines still append.
    std::fflush(LogFP);
    std::rewind(LogFP);
    std::string s;
    for (int c; (c = std::fgetc(LogFP)) != EOF;) s.push_back(static_cast<char>(c));
    return s;
  }
};

TEST_F(BBoxModuleTest, TheRegistrationBindsTheModuleWithItsRowsInOrder) {
  EXPECT_EQ(QORXNameToID("BBox"), kModuleBox);
  for (SInt32 group : {'IDEV', 'TIMR', 'ODEV', 'ACTN', 'DCOD'}) EXPECT_EQ(QORXInGroup(kModuleBox, group), 1) << group;
  ASSERT_EQ(LoadQORX("BBox", 0), kModuleBox) << "the resident main is bound by the name";
  // The vectors are compared element by element, so a moved row fails as surely as a missing one;
  // 'SMSG' is expected twice in a row.
  const std::vector<SInt32> expected = {'Icnn', 'Iini', 'Isus', 'Ires', 'Imak', 'Iadd', 'ldel', 'Ipol', 'Iflb', 'Icls',
                                        'Idis', 'Igds', 'Tcon', 'Tdis', 'Tstt', 'Tstp', 'Tget', 'Tset', 'Ocon', 'Odcn',
                                        'Oini', 'Ocls', 'Ots ', 'Ote ', 'Osus', 'Ores', 'Oall', 'Ofre', 'Olod', 'Ould',
                                        'Ospl', 'Omks', 'Onsa', 'Oply', 'Oclr', 'SMSG', 'SMSG', 'PGPP', 'Bout'};
  EXPECT_EQ(TableCodes(), expected);
  ASSERT_NE(bboxStringList, nullptr) << "\"BBoxIDEV Strings\" loaded";
  EXPECT_STREQ(BBoxString(AIK, ""), "ANY");
  EXPECT_STREQ(BBoxString(BABK, ""), "ANY_BOTH");

  SInt32 code = 0;
  // The lower-case spelling shows that the lookup ignores case. An unknown name, tried next,
  // returns 0.
  EXPECT_EQ(GetQORXInGroupMessageCode(kModuleBox, 0, "bboxout", &code), kModuleBox);
  EXPECT_EQ(code, SInt32('Bout'));
  code = 0;
  EXPECT_EQ(GetQORXInGroupMessageCode(kModuleBox, 0, "BBoxIn", &code), 0);

  qorx_test::ResetQORXs();
  EXPECT_EQ(msgTable, nullptr) << "'DINI' frees the table";
  EXPECT_EQ(bboxStringList, nullptr);
}

// A run from its start to its stop, on the line: the settings, the
// initial output, three events, two polls, the data column, the close.
TEST_F(BBoxModuleTest, ARunStartsPollsAndStopsTheBox) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  // Taken before the driver touches the line, to be compared with the settings after the close.
  const termios before = peer.SlaveSettings();
  UseLogFile();
  StartOn(peer);
  const termios t = peer.SlaveSettings();
  EXPECT_EQ(cfgetispeed(&t), B19200);
  EXPECT_EQ(cfgetospeed(&t), B19200);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_TRUE(t.c_cflag & PARODD) << "odd parity (a pty keeps no parity-enable bit)";
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  EXPECT_EQ(t.c_cflag & CRTSCTS, static_cast<tcflag_t>(CRTSCTS));
  // With VMIN 0 and VTIME 1 a read returns after at most a tenth of a second, even with no byte,
  // so a reading thread is never stuck on a quiet line.
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 1);
  // An output writes one byte after setting lines and one after clearing them. The default initial
  // value 7 has no lines to clear, so the same byte appears twice.
  EXPECT_EQ(Sent(peer, 2), (std::vector<uint8_t>{0x07, 0x07})) << "the initial output, set then cleared";

  // Just the addresses matter: NoteMatch records them, which tells the two actions apart.
  static char first, second;
  const SInt32 release1 = MakeIDEVMask("BUTTON1_UP", nullptr, kModuleBox);
  const SInt32 press1 = MakeIDEVMask("button1", nullptr, kModuleBox);
  EXPECT_EQ(MakeIDEVMask("BUTTON1_up", nullptr, kModuleBox), release1) << "equal words are one mask";
  AddIDEVMaskAction(release1, &first, 0, kModuleBox);
  // Adding the same pair again must not register it twice; the single match for the release
  // further down depends on that.
  AddIDEVMaskAction(release1, &first, 0, kModuleBox);
  AddIDEVMaskAction(press1, &second, 0, kModuleBox);

  // Five bytes make three events, since the leading 0x00 and the repeated 0x01 change nothing. The
  // low byte of an event holds the buttons down and the high byte those just released: 0x0001,
  // 0x0003, then 0x0102 when button 1 goes up with button 2 held.
  ASSERT_TRUE(peer.Write({0x00, 0x01, 0x01, 0x03, 0x02}));
  ASSERT_TRUE(WaitForEvents(3));
  // The exact comparison of times works because the fixture's clock does not advance between the
  // arrivals and this read; WaitForEvents measures its timeout on the real clock instead.
  const auto at = static_cast<SInt32>(GetMillisecs());
  using M = bbox_fixture::Match;
  EXPECT_EQ(BBoxPoll(), 1);
  // A null pointer formats the response of the latest poll; the next check passes that response
  // explicitly.
  EXPECT_STREQ(GetBBoxDataString(nullptr, "\t"), "1");
  EXPECT_EQ(BBoxPoll(), 1);
  EXPECT_STREQ(GetBBoxDataString(reinterpret_cast<Ptr>(&last_bbox_response), "\t"), "3");
  EXPECT_EQ(bbox_fixture::Matches(), (std::vector<M>{{&second, at}, {&second, at}}))
      << "the held button matches again; the release mask matches neither";
  EXPECT_EQ(BBoxRingUnread(&g_BBoxRing), 1) << "two polls take two events";
  bbox_fixture::Matches().clear();
  EXPECT_EQ(PollIDEVs(), 1);
  EXPECT_STREQ(GetBBoxDataString(nullptr, ""), "258");
  EXPECT_EQ(bbox_fixture::Matches(), (std::vector<M>{{&first, at}}))
      << "0x0102 holds button 1's release, not its press";
  EXPECT_EQ(BBoxPoll(), 0) << "an empty ring";

  DelIDEVMaskAction(press1, &second, kModuleBox);
  // Deleting a pair that is already gone must do no harm.
  DelIDEVMaskAction(press1, &second, kModuleBox);
  // Button 8 down and up again. The release sets the top bit, 0x8000, which prints as -32768
  // because the state is a signed 16-bit value.
  ASSERT_TRUE(peer.Write({0x80, 0x00}));
  ASSERT_TRUE(WaitForEvents(2));
  bbox_fixture::Matches().clear();
  BBoxPoll();
  BBoxPoll();
  EXPECT_STREQ(GetBBoxDataString(nullptr, ""), "-32768");
  EXPECT_TRUE(bbox_fixture::Matches().empty());

  peer.ClearReceived();
  CloseIDEVs();
  EXPECT_EQ(Sent(peer, 1), std::vector<uint8_t>{0x07});
  EXPECT_EQ(ClockStopped, 1);
  const termios after = peer.SlaveSettings();
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
  EXPECT_NE(LogText().find("\t\t\tBBox: There were 0 serial errors.\n"), std::string::npos) << LogText();
  EXPECT_EQ(SerialErrorList, nullptr);
}

// The second start of the same run (the box is also the timer and the
// output device) neither reopens the box nor sends the output again.
TEST_F(BBoxModuleTest, TheRolesShareOneStartAndOneStop) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  StartOn(peer);
  // Waits for both bytes of the initial output before the record is cleared; a late one would
  // otherwise be taken for output of the second start.
  Sent(peer, 2);
  peer.ClearReceived();
  const int handle = gBBoxHandle;
  EXPECT_EQ(BBoxInitAndStartTimer(), 1);
  BBoxTimerStart();
  EXPECT_EQ(gBBoxHandle, handle);
  // Waiting for 0 bytes still pauses 20 ms, which gives an unwanted byte time to show up.
  EXPECT_TRUE(Sent(peer, 0).empty());
  EXPECT_EQ(BBoxCloseAndStopTimer(), 1);
  EXPECT_EQ(Sent(peer, 1), std::vector<uint8_t>{0x07});
  peer.ClearReceived();
  EXPECT_EQ(BBoxCloseAndStopTimer(), 1);
  BBoxTimerStop();
  EXPECT_TRUE(Sent(peer, 0).empty()) << "stopped once";
}

// The box as the experiment's timer: the run-time's clock is the box clock.
TEST_F(BBoxModuleTest, AsTheTimerTheBoxClockIsTheRunTimesClock) {
  UseExperiment();
  ConnectTimer("BBox");
  ASSERT_EQ(theTimerID, kModuleBox);
  EXPECT_TRUE(BBoxStatusRec.timrConnected.load());
  EXPECT_EQ(theTimer.resolution, 1000);
  SetMillisecs(4000);
  EXPECT_EQ(GetTim(), 4000u);
  // 4000 ms plus 1500 microseconds is 4001.5 ms, and the clock drops the fraction.
  clock_test::AdvanceMicroseconds(1500);
  EXPECT_EQ(GetMillisecs(), 4001u);
  DisconnectTimer();
  EXPECT_FALSE(BBoxStatusRec.timrConnected.load());
}

// No device named: three lines are tried from the last to the first, the
// silent ones a second each, and the one that answers is the box.
TEST_F(BBoxModuleTest, WithoutADeviceTheBoxIsSearchedFor) {
  PtyPeer first, answering, last;
  ASSERT_TRUE(first.Ok() && answering.Ok() && last.Ok());
  std::string pattern = (std::filesystem::temp_directory_path() / "mentova-bbox-XXXXXX").string();
  // mkdtemp replaces the X's inside the string itself, so the root is copied afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string root = pattern;
  std::filesystem::create_directories(root + "/dev");
  std::filesystem::create_symlink(first.SlavePath(), root + "/dev/ttyUSB0");
  std::filesystem::create_symlink(answering.SlavePath(), root + "/dev/ttyUSB1");
  std::filesystem::create_symlink(last.SlavePath(), root + "/dev/ttyUSB2");
  // Makes the search list the links under this directory instead of the machine's own devices. The
  // setting outlives the test body, so it is put back before the directory is removed.
  serial_devices_test::SetDeviceRoot(root);
  UseExperiment();
  answering.WriteWhen({0x00}, bbox_fixture::SearchWaiting);
  AnswerAlerts(2);
  ASSERT_EQ(ConnectIDEV("BBox", WARN), kModuleBox);
  const auto start = std::chrono::steady_clock::now();
  ::testing::internal::CaptureStderr();
  InitIDEVs();
  ::testing::internal::GetCapturedStderr();
  const double took = bbox_fixture::Seconds(start);
  EXPECT_EQ(ClockStopped, 0);
  // The silent ttyUSB2 costs one read timeout of about a second before ttyUSB1 answers. Trying
  // ttyUSB0 as well would add another second and break the upper bound.
  EXPECT_GE(took, 0.95) << "the last line had its second";
  EXPECT_LT(took, 1.9) << "the first line was never tried";
  EXPECT_EQ(Sent(answering, 2), (std::vector<uint8_t>{0x07, 0x07}));
  EXPECT_TRUE(first.Received().empty());
  CloseIDEVs();
  serial_devices_test::SetDeviceRoot("");
  std::filesystem::remove_all(root);
}

// No box at all: the alert, the start's message, and the run goes on
// without the box; its outputs report that it is not running.
TEST_F(BBoxModuleTest, WithoutABoxTheRunGoesOn) {
  PtyPeer silent;
  ASSERT_TRUE(silent.Ok());
  UseExperimentOn(silent);
  AnswerAlerts(2);
  ASSERT_EQ(ConnectIDEV("BBox", WARN), kModuleBox);
  // Drops whatever connecting reported, so that the count below covers the start alone.
  messages.clear();
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(Completes([] { InitIDEVs(); })) << "nothing cancelled the run";
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(bbox_fixture::Alerts(), std::vector<std::string>{"Button Box Error: Can not find the Button Box\n"});
  // One message from the start itself, then one for each half of the initial output, the setting
  // and the clearing.
  ASSERT_EQ(messages.count(), 3u);
  EXPECT_EQ(messages.all()[0].header, "Button Box");
  EXPECT_EQ(messages.all()[0].text, BBoxString(BIE, "?"));
  for (size_t i = 1; i < 3; ++i) EXPECT_EQ(messages.all()[i].text, "The Button Box is not running (in ExOutput).{BB2}");
  EXPECT_TRUE(BBoxStatusRec.inited.load());
  EXPECT_EQ(BBoxPoll(), 0);
  EXPECT_TRUE(Completes([] { CloseIDEVs(); }));
}

TEST_F(BBoxModuleTest, TheExperimentsAttributesAreRead) {
  // In an output word the low byte sets lines and the high byte clears them: LIGHT1 gives 0x0001
  // and LIGHT3_OFF gives 0x0400, together 0x0401. Port names that are not recognised fall back to
  // 'A'.
  const struct {
    std::map<std::string, std::string> attribs;
    SInt32 initial;
    SInt16 noSecond;
    char port;
  } cases[] = {
      {{}, 7, 0, 'A'},
      {{{"BBoxInitialOutput", "LIGHT1 LIGHT3_OFF"}, {"BBoxPort", "Printer"}}, 0x0401, 0, 'B'},
      {{{"BBoxPort", "Modem"}, {"Flags", "KEEP_CURSOR bbox_no_second_test"}}, 7, 1, 'A'},
      {{{"BBoxPort", "b"}}, 7, 0, 'B'},
      {{{"BBoxPort", "port a"}}, 7, 0, 'A'},
      {{{"BBoxPort", "elsewhere"}}, 7, 0, 'A'},
  };
  UseExperiment();
  // The cases share one experiment and run in order, so they also show that a missing attribute
  // restores its default: the third must return from 0x0401 and 'B' to 7 and 'A'.
  for (const auto& c : cases) {
    bbox_fixture::Attribs() = c.attribs;
    GetBBoxExpAttribs(GetSourceForDefaults());
    EXPECT_EQ(BBoxInitValue, c.initial);
    EXPECT_EQ(noSecondTest, c.noSecond);
    EXPECT_EQ(bboxPort, c.port);
  }
}

TEST_F(BBoxModuleTest, TheDevicePathIsTheAttributesOneToken) {
  const struct {
    const char* attribute;
    const char* path;
  } cases[] = {
      {" BBOXSerialDev: \"/dev/ttyUSB3\"\r", "/dev/ttyUSB3"},
      {" BBOXSerialDev: \"/dev/ttyUSB3\", \"/dev/ttyUSB4\"\r", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    UseExperiment(c.attribute);
    // Filled beforehand so that the cases expecting an empty path prove the buffer is overwritten.
    char path[500] = "left over";
    EXPECT_STREQ(GetBBoxSerialDev(path, sizeof path), c.path) << c.attribute;
    DeinitIMSBuilder(0);
  }
  UseExperiment(cases[0].attribute);
  // Room for five characters and the terminator, so the path is cut to "/dev/".
  char small[6];
  EXPECT_STREQ(GetBBoxSerialDev(small, sizeof small), "/dev/") << "cut at the buffer";
  EXPECT_EQ(GetBBoxSerialDev(nullptr, 10), nullptr);
  EXPECT_EQ(GetBBoxSerialDev(small, 0), nullptr);
}

// The "BBoxOut" action, compiled and run on the line.
TEST_F(BBoxModuleTest, TheActionSetsTheLines) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  StartOn(peer);
  Sent(peer, 2);
  // Stores the texts in the experiment's string list and has 'PGPP' turn their indices into
  // parameters. The block points at locals, which is enough for the call; the returned action
  // carries just the count and the resulting parameters.
  auto compile = [](std::vector<const char*> params) {
    std::vector<SInt16> indices;
    for (const char* p : params) indices.push_back(AddToZYMList(Experiment.ParamStrings, p, 0));
    SInt16 count = static_cast<SInt16>(params.size());
    GetQORXActionParamParams block{'Bout', &count, indices.data(), nullptr, 1, 1};
    SendQORXInGroup(kModuleBox, 0, 1, 'PGPP', 0, &block);
    return QORXActionParams{count, block.return_params, 0, 0, 1};
  };
  // Clears the record before sending, so the result holds this action's bytes alone. Pass 0 where
  // no output is expected.
  auto run = [&](QORXActionParams action, size_t bytes = 1) {
    peer.ClearReceived();
    SendQORXInGroup(kModuleBox, 0, 1, 'Bout', 0, &action);
    return Sent(peer, bytes);
  };
  // Gives the modes a known start: 0x07 xor 3 is 0x04, and 0x04 xor 3 is 0x07 again.
  OutState = 0x07;
  const QORXActionParams flip = compile({"3", "xor_mode"});
  EXPECT_EQ(run(flip), std::vector<uint8_t>{0x04});
  EXPECT_EQ(run(flip), std::vector<uint8_t>{0x07}) << "twice restores";
  EXPECT_TRUE(run(compile({"-5"}), 0).empty()) << "copy mode takes no line number";
  EXPECT_EQ(run(compile({"-5", "ASSERT_MODE"})), std::vector<uint8_t>{0x17});
  messages.clear();
  // The unknown mode is reported while compiling. Running the action then copies 1 over 0x17,
  // giving 0x01.
  const QORXActionParams foo = compile({"1", "foo"});
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Button Box Warning");
  EXPECT_EQ(messages.last().icon, 2);
  EXPECT_EQ(messages.last().text, "Unknown BBox Output Mode: foo. COPY_MODE will be used instead.");
  EXPECT_EQ(run(foo), std::vector<uint8_t>{0x01});
  EXPECT_TRUE(run(QORXActionParams{0, nullptr, 0, 0, 1}, 0).empty()) << "no parameters: nothing";
  // Closes while the peer still exists; it is a local and is gone by the time TearDown runs.
  CloseIDEVs();
}

}  // namespace
