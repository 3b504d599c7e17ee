// The Net Station link on a pty host: the line search and its settings,
// the trial start's clock, commands and records each waiting for their
// acknowledgement, and every way the host can fail a command: a failure
// reply in pieces, silence, vanishing, garbage, a write held by XOFF.
#include <chrono>

#include "EgiTestSupport.h"
#include "hardware/serial/SerialTestSupport.h"

namespace {

using egi_test::Command;
using egi_test::EgiHost;
using egi_test::Piece;
using egi_test::Reply;
using egi_test::ShownTexts;
using std::chrono::milliseconds;

const char kRecoverable[] = "EGIS Connection error -1.\rTry again?";

struct LinkTest : EgiTest {
  EgiHost host;
  void SetUp() override {
    EgiTest::SetUp();
    ASSERT_TRUE(host.Line().Ok());
  }
  void ConnectHost() {
    Connect(&host);
    ASSERT_NE(OutRefNum, 0) << "the line is open";
  }
  // Runs `work` in a shelter, as a run does: true when it was not cancelled.
  bool InRun(const std::function<void()>& work) { return Completes(work); }
};

TEST_F(LinkTest, TheHostIsFoundByItsAnswerAndItsLineSetUp) {
  const termios original = host.Line().SlaveSettings();
  const OConnectParams p = Connect(&host);
  EXPECT_STREQ(p.default_dur, "500");
  EXPECT_EQ(p.handles_own_dur, 0);
  ASSERT_NE(OutRefNum, 0);
  EXPECT_EQ(InRefNum, OutRefNum);
  const std::vector<uint8_t> got = host.Line().Received();
  EXPECT_EQ(std::string(got.begin(), got.end()), "QMAC-");
  const termios t = host.Line().SlaveSettings();
  EXPECT_EQ(cfgetospeed(&t), B57600);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | INPCK | PARMRK), static_cast<tcflag_t>(IXON | IXOFF | INPCK | PARMRK));
  EXPECT_TRUE(egi_test::ShownMessages().empty());

  Send(kODEVDisconnect);
  EXPECT_EQ(host.Letters(), "X");
  EXPECT_EQ(OutRefNum, 0);
  EXPECT_EQ(gSerialHandle, -1);
  EXPECT_TRUE(SameSettings(host.Line().SlaveSettings(), original));
}

// Only 'I' and its byte is the host; anything else shows the alert and
// then the failure, whose "Try Again" searches once more.
TEST_F(LinkTest, ADeviceThatAnswersOtherwiseIsNotTheHost) {
  for (const std::string& answer : {std::string("i\x01"), std::string("Z")}) {
    SCOPED_TRACE(answer);
    egi_test::ShownMessages().clear();
    host.AnswerQueryWith(answer);
    host.Line().ClearReceived();
    AnswerAlert();
    egi_test::Answers() = {MSG_OK};  // "Try Again"
    AnswerAlert();
    Connect(&host);
    EXPECT_EQ(OutRefNum, 0);
    EXPECT_EQ(ShownTexts(),
              (std::vector<std::string>{kRecoverable, "EGIS Connection error -1.\rUnable to try again."}));
    const std::vector<uint8_t> got = host.Line().Received();
    EXPECT_EQ(std::string(got.begin(), got.end()), "QMAC-QMAC-") << "searched twice";
  }
}

TEST_F(LinkTest, ATrialStartSendsTheClockAfterItsAcknowledgedA) {
  ConnectHost();
  const UInt32 before = GetMillisecs();
  Send(kODEVTrialStart);
  const UInt32 after = GetMillisecs();
  ASSERT_EQ(host.Letters(), "AT");
  const Command t = host.Commands()[1];
  ASSERT_EQ(t.body.size(), 4u);
  const UInt32 clock = egi_test::BE(t.body, 0, 4);
  EXPECT_GE(clock, before);
  EXPECT_LE(clock, after);
  EXPECT_TRUE(egi_test::ShownMessages().empty());

  // 'T' waits for the host's answer to 'A' (its clock is read after it),
  // and its own answer is awaited and checked.
  host.Forget();
  host.AnswerWith([](const Command& c) {
    return c.letter == 'A' ? Reply{{"Z", milliseconds(100)}} : Reply{{"F0003", milliseconds(0)}};
  });
  const UInt32 sent = GetMillisecs();
  Send(kODEVTrialStart);
  ASSERT_EQ(host.Letters(), "AT");
  EXPECT_GE(egi_test::BE(host.Commands()[1].body, 0, 4), sent + 100);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"EGIS Connection error 3.\rUnable to try again."});
  EXPECT_EQ(OutRefNum, 0);
}

TEST_F(LinkTest, TheActionSendsBOrEAsItsParameterSays) {
  ConnectHost();
  GetMsgCodeStruct ask{const_cast<char*>("NETSTATION"), 0};
  SendQORXInGroup(id, 0, 1, kQORXStringMessage, 0, &ask);
  EXPECT_EQ(ask.msgCode, SInt32('Eact'));

  const struct {
    std::vector<std::string> params;
    const char* warning;  // null: none
    char sent;            // 0: nothing
  } cases[] = {
      {{"START"}, nullptr, 'B'},
      {{"stop"}, nullptr, 'E'},
      {{"begin"}, "Unrecognized parameter, \"begin\", for EGISAction", 'E'},
      {{"Start", "now"}, "1 too many parameters specified for EGISAction", 'B'},
      {{}, "No parameters specified for EGISAction", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning ? c.warning : c.params[0]);
    egi_test::ShownMessages().clear();
    host.Forget();
    std::vector<SInt16> indexes;
    for (const std::string& p : c.params) indexes.push_back(Label(p.c_str()));
    SInt16 paramc = static_cast<SInt16>(indexes.size());
    GetQORXActionParamParams compile{eActionCode, &paramc, indexes.data(), nullptr, 1, 1};
    Send(kQORXParseParams, 0, &compile);
    EXPECT_EQ(ShownTexts(), c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    QORXActionParams run{paramc, compile.return_params, 1, 1, 1};
    Send(eActionCode, paramc, &run);
    EXPECT_EQ(host.Letters(), c.sent ? std::string(1, c.sent) : std::string());
  }
}

// Responses first, then the events of the current trial tagged "EGI" in
// any case.
TEST_F(LinkTest, AHandOverSendsItsResponsesThenTheTaggedEvents) {
  ConnectHost();
  AddTrial("c", {{"Fix", "egi", 0, 0}, {"Target", "EGI", 100, 0}, {"Mask", "Other", 200, 0}, {"Go", "", 300, 0}});
  const SInt16 label = Label("x");
  Deliver({{1, 2, 2, 2, 0, label, 10, nullptr}, {1, 2, 2, 2, 0, label, 20, nullptr}});
  const std::vector<egi_test::Record> sent = host.Records();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].code, "RESP");
  EXPECT_EQ(sent[0].start, 110);
  EXPECT_EQ(sent[1].start, 120);
  EXPECT_EQ(sent[2].label, "Fix");
  EXPECT_EQ(sent[3].label, "Target");
}

// A failure reply whose digits come a tick apart is read whole; the link
// is closed and later records are not sent.
TEST_F(LinkTest, AFailureReplyInPiecesEndsTheLink) {
  ConnectHost();
  host.AnswerWith([](const Command&) {
    return Reply{{"F", milliseconds(0)}, {"00", milliseconds(17)}, {"12", milliseconds(17)}};
  });
  AddTrial("c", {{"Target", "", 0, 0}});
  Deliver({{1, 1, 1, 1, 0, -1, 10, nullptr}});
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"EGIS Connection error 12.\rUnable to try again."});
  EXPECT_EQ(egi_test::ShownMessages().back().header, "EGIS ODEV");
  EXPECT_EQ(egi_test::ShownMessages().back().icon, 7);
  EXPECT_EQ(OutRefNum, 0);
  Deliver({{1, 1, 1, 1, 0, -1, 20, nullptr}});
  Send(kODEVTrialStart);
  EXPECT_EQ(host.Letters(), "D") << "nothing after the failure";
  EXPECT_EQ(ShownTexts().size(), 1u);
}

TEST_F(LinkTest, BytesBeforeAReplyAreSkipped) {
  ConnectHost();
  host.AnswerWith([](const Command&) { return Reply{{"xy?!", milliseconds(0)}, {"0Z", milliseconds(5)}}; });
  Send(kODEVTrialStart);
  EXPECT_EQ(host.Letters(), "AT");
  EXPECT_TRUE(egi_test::ShownMessages().empty());
  EXPECT_NE(OutRefNum, 0);
}

// A silent host, a vanished one and a write held by XOFF each make the
// command wait 600 ticks and then fail as recoverable; the run's default
// answer cancels, and the link is closed.
TEST_F(LinkTest, ACommandWaitsAtMost600TicksForItsHost) {
  const struct {
    const char* what;
    std::function<void(EgiHost&)> fault;
    const char* received;  // the host's letters
  } cases[] = {
      {"silent", [](EgiHost& h) { h.Silent(); }, "A"},
      {"vanished", [](EgiHost& h) { h.Vanish(); }, ""},
      {"held", [](EgiHost& h) { h.Line().Write({0x13}); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EgiHost peer;
    ASSERT_TRUE(peer.Line().Ok());
    egi_test::ShownMessages().clear();
    Connect(&peer);
    ASSERT_NE(OutRefNum, 0);
    c.fault(peer);
    std::this_thread::sleep_for(milliseconds(20));  // the host's part has reached the line
    clock_test::UseVirtualClock();
    const UInt32 start = TickCount();
    const auto real = std::chrono::steady_clock::now();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(InRun([&] { Send(kODEVTrialStart); })) << "the default answer cancels the run";
    ::testing::internal::GetCapturedStderr();
    const UInt32 waited = TickCount() - start;
    clock_test::UseRealClock();
    EXPECT_GE(waited, kAckTicks);
    EXPECT_LT(waited, kAckTicks + 10);
    EXPECT_LT(std::chrono::steady_clock::now() - real, std::chrono::seconds(3)) << "the close does not hang";
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{kRecoverable});
    EXPECT_EQ(OutRefNum, 0);
    EXPECT_EQ(gSerialHandle, -1);
    if (std::string(c.what) != "vanished") {
      peer.WaitForCommands(std::string(c.received).size(), milliseconds(500));
      EXPECT_EQ(peer.Letters(), c.received);
    }
  }
}

// "Try Again" opens the line once more, as the connect did. The host
// answers the search in real time, which the virtual clock leaves alone.
TEST_F(LinkTest, TryAgainReopensTheLine) {
  ConnectHost();
  host.Silent();
  SInt16 start = 1;
  Ptr flag = reinterpret_cast<Ptr>(&start);
  QORXActionParams run{1, &flag, 1, 1, 1};
  clock_test::UseVirtualClock();
  egi_test::Answers() = {MSG_OK};
  Send(eActionCode, 1, &run);
  clock_test::UseRealClock();
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{kRecoverable});
  ASSERT_NE(OutRefNum, 0) << "open again";
  const std::vector<uint8_t> got = host.Line().Received();
  EXPECT_EQ(std::string(got.begin(), got.end()), "QMAC-BQMAC-");
  host.AnswerWith(nullptr);
  host.Forget();
  Send(kODEVTrialStart);
  EXPECT_EQ(host.Letters(), "AT");
  EXPECT_EQ(ShownTexts().size(), 1u);
}

}  // namespace
