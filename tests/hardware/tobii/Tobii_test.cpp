// The eye-tracker link against a loopback ClearView host: attributes,
// transaction numbers, answers matched, refused, late, never given, in
// pieces or with data; a host that closes or stalls; the error count at
// the end of the run.
#include <netinet/in.h>
#include <sys/socket.h>

#include "TobiiTestSupport.h"

namespace {

using tobii_test::Answer;
using tobii_test::Attribs;
using tobii_test::ClearViewHost;
using std::chrono::milliseconds;

// The number the first command after the program started carries.
const uint32_t kFirstTransactionId = CVTransactionId;

TEST_F(TobiiTest, TheAttributesDecideWhetherAndWhereToConnect) {
  const struct {
    const char* name;
    const char* value;  // null: left out
    const char* message;  // null: none
  } cases[] = {
      {"TobiiPing", "Enabled", "Bad 'TobiiPing' attribute value: must be 'enabled' or 'disabled'"},
      {"TobiiSwitch", "On", "Bad 'TobiiSwitch' attribute value: must be 'on' or 'off'"},
      {"TobiiHost", nullptr, "'TobiiHost' attribute undefined: no host name specified for connection"},
      {"TobiiSwitch", "off", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    Attribs() = {{"TobiiHost", "127.0.0.1"}};
    if (c.value)
      Attribs()[c.name] = c.value;
    else
      Attribs().erase(c.name);
    OConnectParams p{nullptr, nullptr, 0};
    SendQORXInGroup(id, 0, 1, kODEVConnect, 0, &p);
    EXPECT_EQ(g_TobiiSwitchedOn, 0);
    EXPECT_EQ(g_TobiiSocket, -1);
    EXPECT_EQ(Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    if (c.message) {
      EXPECT_EQ(messages.last().header, "Tobii Eye Tracker error");
    }
    Do({"START"});  // switched off: nothing is sent, nothing shown
    EXPECT_EQ(messages.count(), c.message ? 1u : 0u);
  }
}

TEST_F(TobiiTest, AHostThatIsNotThereIsAConnectionFailureAndSendsFail) {
  ClearViewHost gone;
  tobii_test::SetServicePort(gone.Port());
  {
    ClearViewHost closing;  // the port of a listener that has gone
    tobii_test::SetServicePort(closing.Port());
  }
  input->PressKey(36, 0, TickCount() + 2, 0);
  OConnectParams p{nullptr, nullptr, 0};
  ::testing::internal::CaptureStderr();
  SendQORXInGroup(id, 0, 1, kODEVConnect, 0, &p);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("_BindTobiiService - Error connecting to socket [127.0.0.1:"), std::string::npos) << err;
  EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to bind service: connection failed"});
  EXPECT_EQ(g_TobiiSwitchedOn, 1) << "still on, without a connection";

  const uint32_t before = CVTransactionId;
  messages.clear();
  Do({"START"});
  // Without a connection there is no reader either, nor its command list.
  EXPECT_EQ(Texts(), std::vector<std::string>{"[Trial 1, Event '']\nFailed to create stuff for response"});
  EXPECT_EQ(CVTransactionId, before) << "a failed send uses no number";
}

TEST_F(TobiiTest, AConnectionTheHostNeverAcceptsTimesOut) {
  ClearViewHost full(0);
  const int first = socket(AF_INET, SOCK_STREAM, 0);  // takes the only place in the queue
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(full.Port()));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(first, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  std::this_thread::sleep_for(milliseconds(20));
  tobii_test::SetServicePort(full.Port());
  tobii_test::SetConnectTimeout(300);
  input->PressKey(36, 0, TickCount() + 2, 0);
  OConnectParams p{nullptr, nullptr, 0};
  const auto start = std::chrono::steady_clock::now();
  ::testing::internal::CaptureStderr();
  SendQORXInGroup(id, 0, 1, kODEVConnect, 0, &p);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_NE(err.find("(Connection timed out)"), std::string::npos) << err;
  EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to bind service: connection failed"});
  close(first);
}

TEST_F(TobiiTest, CommandsCarryTheirTransactionNumbersAndTexts) {
  EXPECT_EQ(kFirstTransactionId, 0u) << "numbers start at 0";
  ClearViewHost host;
  Connect(&host);
  ASSERT_GE(g_TobiiSocket, 0);
  EXPECT_EQ(g_TobiiReceiver_Status.load(), TOBII_RECEIVER_RUNNING);
  const uint32_t first = CVTransactionId;
  Do({"STARTNAME", "rec1"});
  Do({"EVENT", "ignored"});
  Do({"LOG", "abc"});
  Do({"STOP"});
  ASSERT_TRUE(host.WaitForQuestions(4));
  const std::vector<tobii_test::Question> q = host.Questions();
  const uint32_t commands[] = {CV_CMD_START_USING_NAME, CV_CMD_GENERIC_EVENT, CV_CMD_LOG, CV_CMD_STOP};
  const char* texts[] = {"rec1", "", "abc", ""};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(q[i].words[0], 81u);
    EXPECT_EQ(q[i].Id(), first + i);
    EXPECT_EQ(q[i].Command(), commands[i]);
    EXPECT_EQ(q[i].text, texts[i]);
  }
  EXPECT_EQ(q[2].words[5], 4u);
  EXPECT_EQ(q[1].words[5], 0u);
  for (uint32_t i = 0; i < 4; ++i) host.Send(Answer(first + i));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (_TobiiCommandCount() > 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(milliseconds(2));
  EXPECT_EQ(_TobiiCommandCount(), 0);
  EXPECT_EQ(g_TobiiResponseErrs.load(), 0);
  EXPECT_TRUE(messages.all().empty());
  Disconnect();
  EXPECT_TRUE(messages.all().empty()) << "no errors to report";
  EXPECT_EQ(LogText().find("TOBII ERROR"), std::string::npos);
}

TEST_F(TobiiTest, TheCompileRefusesWhatCannotBeSent) {
  const struct {
    std::vector<std::string> params;
    const char* message;
  } cases[] = {
      {{"START", "a", "b"}, "[Trial 1, Event '']\nBad data parameters"},
      {{}, "[Trial 1, Event '']\nNULL action command param "},
      {{"start"}, "[Trial 1, Event '']\nstart unknown action command"},
      {{"LOG"}, "[Trial 1, Event '']\nLOG action command need not empty data field"},
      {{"ERRORS", ""}, "[Trial 1, Event '']\nERRORS action command need not empty data field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    messages.clear();
    SInt16 paramc = 0;
    EXPECT_EQ(Compile(c.params, &paramc), nullptr);
    EXPECT_EQ(paramc, 0);
    EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(messages.last().icon, 2);
  }
  GetMsgCodeStruct ask{const_cast<char*>("tobiieyetracker"), 0};
  SendQORXInGroup(id, 0, 1, kQORXStringMessage, 0, &ask);
  EXPECT_EQ(ask.msgCode, SInt32('Toby'));
}

TEST_F(TobiiTest, AnAnswerThatIsNotOKIsLoggedAndCounted) {
  ClearViewHost host;
  Connect(&host);
  const uint32_t n = CVTransactionId;
  Do({"START"});
  ASSERT_TRUE(host.WaitForQuestions(1));
  host.Send(Answer(n, 'R', CV_PROTOCOL_ERR_NO_CALIB_SET));
  ASSERT_TRUE(WaitForLog("UNEXPECTED DATA"));
  EXPECT_NE(LogText().find("> UNEXPECTED DATA: msgtype = R, seqnum " + std::to_string(n) +
                           ", msg is 'There is no calibration set'\r"),
            std::string::npos)
      << LogText();
  host.Send(Answer(n + 100));
  ASSERT_TRUE(WaitForLog("UNMATCHED RESPONSE"));
  ASSERT_TRUE(WaitForErrors(2));
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(g_TobiiResponseErrs.load(), 2);

  // "ERRORS" puts the count into a variable and sends nothing.
  ASSERT_GT(make_variable(EM_Variables, "nErr", LONGINT, 0), 0);
  Do({"ERRORS", "nErr"});
  const SInt32 var = GetVariableByName("nErr");
  EXPECT_EQ(*static_cast<SInt32*>(EM_Variables[var].value), 2);
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(host.Questions().size(), 1u);
  EXPECT_EQ(CVTransactionId, n + 1);
}

// A command without an answer times out when the first answer to any
// command comes more than 3000 ms after it was posted; its own answer, later
// still, matches nothing.
TEST_F(TobiiTest, AnUnansweredCommandTimesOutAtTheNextAnswer) {
  ClearViewHost host;
  Connect(&host);
  const uint32_t n = CVTransactionId;
  Do({"START"});
  clock_test::AdvanceMicroseconds(3001 * 1000);
  Do({"STOP"});
  ASSERT_TRUE(host.WaitForQuestions(2));
  host.Send(Answer(n + 1));
  ASSERT_TRUE(WaitForLog("TIMEOUT ON RESPONSE"));
  EXPECT_NE(LogText().find("Event '', Cmd posted at "), std::string::npos);
  EXPECT_NE(LogText().find("> TIMEOUT ON RESPONSE: response id " + std::to_string(n) + "\r"), std::string::npos);
  host.Send(Answer(n));
  ASSERT_TRUE(WaitForLog("UNMATCHED RESPONSE"));
  ASSERT_TRUE(WaitForErrors(2));
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(g_TobiiResponseErrs.load(), 2);
}

TEST_F(TobiiTest, CommandsStillWaitingAtTheEndAreLostAndReported) {
  ClearViewHost host;
  Connect(&host);
  Do({"START"});
  Do({"STOP"});
  ASSERT_TRUE(host.WaitForQuestions(2));
  Disconnect();
  EXPECT_EQ(Count(LogText(), "LOST RESPONSE"), 2u) << LogText();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Tobii manager detect 2 errors on responses! See log file..."});
  EXPECT_EQ(messages.last().icon, 2);
  EXPECT_EQ(g_TobiiSocket, -1);
  EXPECT_EQ(g_TobiiReceiver_Status.load(), TOBII_RECEIVER_OFF);
}

// A header that comes in two pieces is one answer, and an answer's data is
// read past, so the next header is read from its own first byte.
TEST_F(TobiiTest, AnswersAreReadWholeWhateverPiecesTheyComeIn) {
  ClearViewHost host;
  Connect(&host);
  const uint32_t n = CVTransactionId;
  Do({"START"});
  Do({"STOP"});
  Do({"START"});
  ASSERT_TRUE(host.WaitForQuestions(3));
  host.SendSplit(Answer(n), 10, milliseconds(50));
  host.Send(Answer(n + 1, 'R', 0, "12345"));
  host.Send(Answer(n + 2));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (_TobiiCommandCount() > 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(milliseconds(2));
  EXPECT_EQ(_TobiiCommandCount(), 0);
  EXPECT_EQ(g_TobiiResponseErrs.load(), 0);
  EXPECT_EQ(LogText().find("TOBII ERROR"), std::string::npos) << LogText();
}

TEST_F(TobiiTest, AnAnswerAnnouncingTooMuchDataEndsTheReader) {
  ClearViewHost host;
  Connect(&host);
  std::vector<uint8_t> huge = Answer(CVTransactionId);
  huge[21] = 0x01;  // data_len 65536 + 1
  huge[23] = 0x01;
  host.Send(huge);
  ASSERT_TRUE(WaitForLog("RESPONSE READER STOPPED"));
  EXPECT_EQ(g_TobiiReceiver_Status.load(), TOBII_RECEIVER_ERROR);
}

// A host that closes the connection ends the reader; the next send fails
// with a message, and the program gets no SIGPIPE.
TEST_F(TobiiTest, AHostThatClosesEndsTheLink) {
  ClearViewHost host;
  Connect(&host);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!host.Connected() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(milliseconds(1));
  host.CloseConnection();
  ASSERT_TRUE(WaitForLog("RESPONSE READER STOPPED: the host closed the connection\r"));
  EXPECT_EQ(Count(LogText(), "RESPONSE READER STOPPED"), 1u);
  EXPECT_EQ(g_TobiiReceiver_Status.load(), TOBII_RECEIVER_ERROR);
  const uint32_t before = CVTransactionId;
  Do({"START"});
  EXPECT_EQ(Texts(), std::vector<std::string>{"[Trial 1, Event '']\nFailed to send msg (Broken pipe)"});
  EXPECT_EQ(CVTransactionId, before);
}

// A host that stops reading: every send gives up within its half second.
// One that could send only part of its message ends the link, so that the
// host never reads the rest as the start of another.
TEST_F(TobiiTest, AStalledHostHoldsNoSendPastItsTimeOut) {
  ClearViewHost host(1, 4096);
  Connect(&host);
  host.StopReading();
  const int small = 4096;
  setsockopt(g_TobiiSocket, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  const auto start = std::chrono::steady_clock::now();
  Do({"LOG", std::string(30000, 'x')});
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(900));
  EXPECT_EQ(Texts(), std::vector<std::string>{"[Trial 1, Event '']\nFailed to send msg (Connection timed out)"});
  messages.clear();
  Do({"LOG", "after"});
  EXPECT_EQ(Texts(), std::vector<std::string>{"[Trial 1, Event '']\nFailed to send msg (Broken pipe)"});
}

}  // namespace
