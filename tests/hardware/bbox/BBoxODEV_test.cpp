// The box as output device, through the output-device manager: its
// connection, stimulus words from the builder's texts, and the lines that
// showing and clearing set on the wire.
#include "BBoxTestSupport.h"

namespace {

constexpr SInt32 kOdevBox = 'BBox';

// The builder's stimulus texts, by index.
std::vector<std::string>& StimTexts() {
  static std::vector<std::string> texts;
  return texts;
}
char* StimValue(ZYMList, SInt16 which) {
  return which >= 0 && which < static_cast<SInt16>(StimTexts().size()) ? StimTexts()[which].data() : nullptr;
}

class BBoxODEVTest : public BBoxTest {
 protected:
  void SetUp() override {
    BBoxTest::SetUp();
    StimTexts().clear();
    for (CodeFuncPair& row : Module(0).rows)
      if (row.msgCode == 'BVAL') row.Func = device_test::P(StimValue);
    ReadAvailableQorExtensions();
  }
};

TEST_F(BBoxODEVTest, TheDeviceConnectsWithItsDefaultDuration) {
  UseExperiment();
  bbox_fixture::Attribs() = {{"BBoxPort", "Printer"}};
  const SInt32 type = ODEVNameToRef("BBox");
  ASSERT_GE(type, 0);
  EXPECT_EQ(ODEVtypeToQORX(static_cast<SInt16>(type)), kOdevBox);
  EXPECT_STREQ(GetODEVDuration(type), "500");
  EXPECT_EQ(ODEVHandlesOwnDuration(static_cast<SInt16>(type)), 0);
  EXPECT_EQ(bboxPort, 'B') << "the experiment's attributes are read";

  const struct {
    std::vector<std::string> texts;
    SInt32 word;
    bool warned;
  } cases[] = {{{"LIGHT2"}, 0x0002, false}, {{"LIGHT1", "LIGHT3"}, 0x0001, true}, {{}, 0, true}};
  for (const auto& c : cases) {
    StimTexts() = c.texts;
    messages.clear();
    EXPECT_EQ(AllocODEVitem(nullptr, nullptr, static_cast<SInt16>(c.texts.size()), type), c.word);
    ASSERT_EQ(messages.count(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(messages.last().header, "Button Box Output Error");
      EXPECT_EQ(messages.last().text,
                "Button box events take only one stimulus. " + std::to_string(c.texts.size()) + " specified.{BB15}");
    }
  }

  ZYMList content = InitZYMList(4, Cstring, 2);
  AddToZYMList(content, "LIGHT1_OFF+8", 0);
  EXPECT_EQ(NewStimOldAttribs(type, 0x0001, content), 0x0108);
  KillList(content);
  char text[kStimStringSize];
  EXPECT_STREQ(SplitStimRefNum(type, 0x0108, nullptr, text), "LIGHT1_OFF+8");
}

TEST_F(BBoxODEVTest, ShowingSetsAndClearsLinesAndClearingReversesIt) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  UseExperimentOn(peer);
  const SInt32 type = ODEVNameToRef("BBox");
  ASSERT_GE(type, 0);
  ASSERT_TRUE(OpenOn(peer));
  BBoxStatusRec.inited.store(true);

  // LIGHT1 LINE5_OFF with line 5 on: the show sets line 1 and clears 5.
  OutState = 0x10;
  SInt32 onset = 0, actual = 0, cleared = 0;
  SetMillisecs(700);
  PlayItem(type, parseBBoxStim("LIGHT1 LINE5_OFF"), &onset, 500, &actual);
  EXPECT_EQ(Sent(peer, 2), (std::vector<uint8_t>{0x11, 0x01}));
  EXPECT_EQ(onset, 700);
  peer.ClearReceived();
  clock_test::AdvanceMicroseconds(20000);
  ClearItem(type, parseBBoxStim("LIGHT1 LINE5_OFF"), &cleared);
  EXPECT_EQ(Sent(peer, 2), (std::vector<uint8_t>{0x00, 0x10}));
  EXPECT_EQ(cleared, 720);

  // Two lights shown at once stay on together; clearing one leaves the other.
  OutState = 0x00;
  peer.ClearReceived();
  PlayItem(type, parseBBoxStim("LIGHT1"), &onset, 500, &actual);
  PlayItem(type, parseBBoxStim("LIGHT2"), &onset, 500, &actual);
  ClearItem(type, parseBBoxStim("LIGHT1"), &cleared);
  EXPECT_EQ(Sent(peer, 6), (std::vector<uint8_t>{0x01, 0x01, 0x03, 0x03, 0x02, 0x02}));
  EXPECT_EQ(OutState, 0x02);
  EXPECT_EQ(messages.count(), 0u);
}

// With the box not open every show and clear reports the driver's error
// and the assertion twice, and the run goes on.
TEST_F(BBoxODEVTest, WithoutTheBoxShowingReportsAndGoesOn) {
  UseExperiment();
  const SInt32 type = ODEVNameToRef("BBox");
  ASSERT_GE(type, 0);
  SInt32 onset = -1, actual = 0;
  messages.clear();
  EXPECT_TRUE(Completes([&] { PlayItem(type, 0x0001, &onset, 500, &actual); }));
  ASSERT_EQ(messages.count(), 4u);
  EXPECT_EQ(messages.all()[0].text, "The Button Box is not running (in ExOutput).{BB2}");
  EXPECT_EQ(messages.all()[1].header, "Assert Failure");
  EXPECT_NE(messages.all()[1].text.find("!err"), std::string::npos);
  EXPECT_EQ(onset, static_cast<SInt32>(GetMillisecs())) << "the onset is still given";
}

}  // namespace
