// The USB Button Box queries of expressions, against the box's stand-in
// driver with scripted replies. The box starts stopped: the first query
// starts it, which sends MSKSET and RESRTC first.
#include <string>
#include <vector>

#include "hardware/usbbbox/BBoxUSBLibrary.h"
#include "runtime/variables/RunTimeTestSupport.h"

namespace {

using ExprUsbQueries = RunTimeTest;
using usbbbox_standin::Failure;

TEST_F(ExprUsbQueries, RepliesBecomeLongIntegers) {
  struct Case {
    const char* text;
    std::vector<UInt8> reply;
    double value;
    const char* sent;
  };
  const std::vector<Case> cases = {
      {"USBBBOXCOMM GetMsk", {0, 0, 0x01, 0x80}, 0x8001, "MSKSET RESRTC GETMSK"},
      {"USBBBOXCOMM Getlog", {0, 0, 0xFE, 0xFF}, 256, "MSKSET RESRTC GETLOG"},
      {"USBBBOXCOMM GetPx", {0, 0, 0x00, 0xFF}, 0xFF00, "MSKSET RESRTC GETPX"},
      // Byte 0 is the packet's letter: the clock is data bytes 1 to 4.
      {"USBBBOXCOMM GetRtc", {0, 0x00, 0x01, 0x02, 0x03, 0xAA, 0xBB, 0xCC}, 66051, "MSKSET RESRTC GETRTC"},
      // The clock's bytes are unsigned: the top bit is the value's sign bit.
      {"usbbboxcomm getrtc", {0, 0x80, 0x00, 0x00, 0x01}, -2147483647.0, "MSKSET RESRTC GETRTC"},
  };
  for (const Case& c : cases) {
    usbbbox_standin::Reset();
    usbbbox_standin::SetReply(c.reply);
    Variable* r = Eval(c.text);
    ASSERT_NE(r, nullptr) << c.text << ": " << LastText();
    EXPECT_EQ(r->type, LONGINT) << c.text;
    EXPECT_EQ(NumberOf(r), c.value) << c.text;
    EXPECT_TRUE(r->read_only) << c.text;
    EXPECT_EQ(usbbbox_standin::Sent(), c.sent) << c.text;
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ExprUsbQueries, TheKeyIsReadOnceAndThePrefixBindsLooserThanComparisons) {
  g_CurrentKey = 71;
  Variable* r = Eval("(USBBBOXCOMM GetKey) == 71");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(NumberOf(r), 1);
  EXPECT_EQ(g_CurrentKey, 0);
  EXPECT_EQ(NumberOf(Eval("(USBBBOXCOMM GetKey) == 71")), 0);
  // Without parentheses the query applies to the comparison's 0 or 1,
  // which names no query.
  g_CurrentKey = 71;
  r = Eval("USBBBOXCOMM GetKey == 71");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(NumberOf(r), 0);
  EXPECT_EQ(LastText(), "EMVMUSBF code 1");
  EXPECT_EQ(g_CurrentKey, 71);
  EXPECT_EQ(usbbbox_standin::Sent(), "MSKSET RESRTC") << "the start's commands, no query";
}

TEST_F(ExprUsbQueries, SerialInput) {
  Variable* r = Eval("USBBBOXCOMM SerIn");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->type, SERIALIN);
  EXPECT_STREQ(static_cast<char*>(r->value), "N/A");
  EXPECT_EQ(NumberOf(Eval("USBBBOXCOMM SerialIn_Now")), 0);
  usbbbox_standin::SetSerialText("AB");
  EXPECT_STREQ(static_cast<char*>(Eval("USBBBOXCOMM SEROUT")->value), "AB");
  EXPECT_EQ(NumberOf(Eval("USBBBOXCOMM SerialIn_Now")), 1);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ExprUsbQueries, AStoppedClockIsStartedFirst) {
  usbbbox_standin::SetReply({0, 0, 0, 0, 7});
  ASSERT_EQ(USB_BBOX_ClockStopped, 1);
  EXPECT_EQ(NumberOf(Eval("USBBBOXCOMM GetRtc")), 7);
  EXPECT_EQ(usbbbox_standin::ClockStarts(), 1);
  EXPECT_EQ(USB_BBOX_ClockStopped, 0);
  EXPECT_EQ(messages.count(), 0u);
}

// A query that gives no value is reported and gives 0; the trial goes on.
TEST_F(ExprUsbQueries, QueriesWithoutAValueGiveZero) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* text;
    const char* message;
    size_t reports = 0;  // the box's own reports before the query's
  };
  const std::vector<Case> cases = {
      {"send fails", [] { usbbbox_standin::SetFailure(Failure::kSendFails); }, "USBBBOXCOMM GetMsk",
       "EMVMUSBF GETMSK"},
      {"negative length", [] { usbbbox_standin::SetFailure(Failure::kNegativeLength); }, "USBBBOXCOMM Getlog",
       "EMVMUSBF GETLOG"},
      // The box reports its failed start and then the query sent to a
      // stopped box, before the query's own report.
      {"clock stays stopped", [] { usbbbox_standin::SetClockStartFails(true); }, "USBBBOXCOMM GetRtc",
       "EMVMUSBF GETRTC", 2},
      {"VCKGet", [] {}, "USBBBOXCOMM VCKGet", "EMVMUSBF VCKGET"},
      {"not a query", [] {}, "USBBBOXCOMM 5", "EMVMUSBF code 5"},
  };
  for (const Case& c : cases) {
    usbbbox_standin::Reset();
    usbbbox_standin::SetReply({1, 2, 3, 4});
    c.arrange();
    messages.clear();
    Variable* r = Eval(c.text, nullptr, "When");
    ASSERT_NE(r, nullptr) << c.what;
    EXPECT_EQ(r->type, LONGINT) << c.what;
    EXPECT_EQ(NumberOf(r), 0) << c.what;
    ASSERT_EQ(messages.count(), 1u + c.reports) << c.what;
    EXPECT_EQ(LastText(), std::string(c.message) + " (in When)") << c.what;
    EXPECT_EQ(messages.last().header, "Experiment Warning") << c.what;
  }
}

}  // namespace
