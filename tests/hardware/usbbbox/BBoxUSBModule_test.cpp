// The module "USBBBox": its registration and message table, conditions
// and polls, the data column, the shared start and stop, the output
// device, and the action "USBBBoxComm".
#include "USBBBoxTestSupport.h"
#include "hardware/usbbbox/BBoxUSBODEV.h"

namespace {

using Bytes = std::vector<UInt8>;

std::vector<SInt32> TableCodes() {
  std::vector<SInt32> codes;
  for (const CodeFuncPair* row = usbMsgTable; row && row->msgCode; ++row) codes.push_back(row->msgCode);
  return codes;
}

TEST_F(USBBBoxTest, TheRegistrationBindsTheModuleWithItsRowsInOrder) {
  EXPECT_EQ(QORXNameToID("USBBBox"), kModule);
  for (SInt32 group : {'IDEV', 'TIMR', 'ODEV', 'ACTN', 'DCOD'}) EXPECT_EQ(QORXInGroup(kModule, group), 1) << group;
  const std::vector<SInt32> expected = {'Icnn', 'Iini', 'Isus', 'Ires', 'Imak', 'Iadd', 'ldel', 'Ipol', 'Iflb', 'Icls',
                                        'Idis', 'Igds', 'Tcon', 'Tdis', 'Tstt', 'Tstp', 'Tget', 'Tset', 'Ocon', 'Odcn',
                                        'Oini', 'Ocls', 'Ots ', 'Ote ', 'Osus', 'Ores', 'Oall', 'Ofre', 'Olod', 'Ould',
                                        'Ospl', 'Omks', 'Onsa', 'Oply', 'Oclr', 'SMSG', 'SMSG', 'PGPP', 'Bcom'};
  // Vector equality compares order and repeats too, so moving a row or dropping one of the two
  // 'SMSG' rows fails here.
  EXPECT_EQ(TableCodes(), expected);
  ASSERT_NE(USBbboxStringList, nullptr);
  EXPECT_STREQ(USBBBoxString(UAIK, ""), "ANY");
  EXPECT_STREQ(USBBBoxString(UBB8BK, ""), "BUTTON8_BOTH");
  EXPECT_STREQ(USBBBoxString(UBABK, ""), "ANY_BOTH");
  SInt32 code = 0;
  // The all-lower-case name must still find the action "USBBBoxComm".
  EXPECT_EQ(GetQORXInGroupMessageCode(kModule, 0, "usbbboxcomm", &code), kModule);
  EXPECT_EQ(code, SInt32('Bcom'));
}

TEST_F(USBBBoxTest, ConditionsBecomeMaskWords) {
  // Presses fill bits 0-7, releases bits 8-15, PORTB bits 16-23 and PORTA bits 24-31. BUTTON8_UP
  // is bit 7 moved up by 8, giving 0x8000. Words in one text are OR-ed and plain numbers count as
  // bits: "3 BUTTON4" is 0x03 | 0x08 = 0x0B. Unknown text yields 0.
  const std::vector<std::pair<const char*, UInt32>> cases = {
      {"BUTTON1", 0x0001},
      {"button1_up", 0x0100},
      {"BUTTON1_BOTH", 0x0101},
      {"BUTTON1_DOWN", 0x0001},
      {"ANY", 0x00FF},
      {"ANY_UP", 0xFF00},
      {"ANY_BOTH", 0xFFFF},
      {"BUTTON8_UP", 0x8000},
      {"PORTA[10000001]", 0x81000000},
      {"PORTB[00000011]", 0x00030000},
      {"NONE PORTA[00000001]", 0x01000000},
      {"3 BUTTON4", 0x000B},
      {"nothing", 0},
  };
  for (const auto& [text, word] : cases) EXPECT_EQ(USBBBoxMaskWord(text), word) << text;
}

// The release of button 8 is 0x8000. If it were widened as a signed 16-bit value it would become
// 0xFFFF8000, whose top bits overlap the PORTA mask 0x81000000, and action b would fire wrongly.
TEST_F(USBBBoxTest, PollsTakeOneEventAndMatchWithoutSign) {
  Handle templ = nullptr;
  Ptr buffer = nullptr;
  SInt16 fields = 0;
  ASSERT_EQ(USBBBoxIDEVConnect(nullptr, &templ, &buffer, &fields), 1);
  EXPECT_NE(templ, nullptr);
  EXPECT_EQ(fields, 1);
  const SInt32 press = MakeBBoxUSBMask("BUTTON1", nullptr);
  const SInt32 port = MakeBBoxUSBMask("PORTA[10000001]", nullptr);
  const SInt32 release8 = MakeBBoxUSBMask("BUTTON8_UP", nullptr);
  EXPECT_EQ(MakeBBoxUSBMask("button1", nullptr), press) << "equal words are one mask";
  // These addresses serve only as tags to tell the actions apart; NoteMatch stores them without
  // following them.
  Ptr a = reinterpret_cast<Ptr>(0x10), b = reinterpret_cast<Ptr>(0x20), c = reinterpret_cast<Ptr>(0x30);
  AddUSBBBoxMaskAction(press, a, 0);
  // Adding the same pair twice must not double the match: the expected list holds a once.
  AddUSBBBoxMaskAction(press, a, 0);
  AddUSBBBoxMaskAction(port, b, 0);
  AddUSBBBoxMaskAction(release8, c, 0);

  RecordWithoutThread();
  Record({'D', 0, 0, 0});
  // Byte 3 is the button's index from zero, so 7 is button 8 and the event matches release8.
  Record({'U', 0, 0, 7});
  Record({'D', 0, 0, 0});
  EXPECT_EQ(USBBBoxPoll(), 1);
  EXPECT_EQ(USBBBoxPoll(), 1);
  EXPECT_EQ(USBBBoxUnread(), 1) << "two polls take two of three events";
  // The times are copied from the recorded matches, so this comparison decides on the actions,
  // their number and their order.
  const std::vector<usb_fixture::Match> matches = {{a, usb_fixture::Matches()[0].time},
                                                   {c, usb_fixture::Matches()[1].time}};
  EXPECT_EQ(usb_fixture::Matches(), matches) << "0x8000 is no port bit";
  // One delete is enough although the pair was added twice. The press still waiting in the ring
  // then finds no action.
  DelUSBBBoxMaskAction(press, a);
  usb_fixture::Matches().clear();
  EXPECT_EQ(USBBBoxPoll(), 0);
  EXPECT_TRUE(usb_fixture::Matches().empty());
  EXPECT_EQ(USBBBoxPoll(), 0) << "empty";
}

TEST_F(USBBBoxTest, TheDataColumnShowsTheButtonsHeld) {
  RecordWithoutThread();
  Record({'D', 0, 0, 0});
  Record({'D', 0, 0, 2});
  // The leftmost digit is button index 0, so holding 0 and 2 reads "10100000". A release clears
  // only its own digit.
  EXPECT_STREQ(GetUSBBBoxDataString(nullptr, "\t"), "10100000");
  Record({'U', 0, 0, 0});
  EXPECT_STREQ(GetUSBBBoxDataString(nullptr, "\t"), "00100000");
}

TEST_F(USBBBoxTest, TheRolesShareOneStartAndOneStop) {
  EXPECT_EQ(BBoxInitAndStartUSBTimer(), 1);
  EXPECT_EQ(BBoxInitAndStartUSBTimer(), 1);
  EXPECT_EQ(USB_BBOX_ClockStopped, 0);
  // The second start must add no command, since either role may ask for a box that already runs.
  // The start opens all 16 mask bits; the stop below closes them again.
  EXPECT_EQ(Sent(), (std::vector<Bytes>{{'M', 255, 255}, {'R'}}));
  EXPECT_EQ(usbbbox_standin::ClockStarts(), 1);
  EXPECT_EQ(BBoxCloseAndStopUSBTimer(), 1);
  EXPECT_EQ(BBoxCloseAndStopUSBTimer(), 1);
  EXPECT_EQ(USB_BBOX_ClockStopped, 1);
  EXPECT_EQ(Sent(), (std::vector<Bytes>{{'M', 255, 255}, {'R'}, {'M', 0, 0}, {'L', 0, 0}}));
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(USBBBoxTest, AsTheTimerTheBoxClockServes) {
  SInt32 resolution = 0;
  // A non-null start value proves that the connect call itself clears the pointer.
  UInt32* msecs = reinterpret_cast<UInt32*>(1);
  ConnectUSBBBoxTimer(nullptr, &resolution, &msecs);
  EXPECT_EQ(resolution, 1000);
  EXPECT_EQ(msecs, nullptr);
  EXPECT_TRUE(g_USBBBoxIsTimer.load());
  DisconnectUSBBBoxTimer();
  EXPECT_FALSE(g_USBBBoxIsTimer.load());
}

TEST_F(USBBBoxTest, TheOutputDeviceSwitchesPortTwo) {
  ASSERT_EQ(BBoxInitAndStartUSBTimer(), 1);
  // The start sends commands of its own, so the checks below look only at what follows this index.
  const size_t before = Sent().size();
  SInt32 onset = 0, cleared = 0;
  OMakeStimRefNumParams make{nullptr, 0, const_cast<char*>("LIGHT1 LIGHT3")};
  USBBBoxMakeStimRefNum(0, &make, 0);
  OPlayParams play{make.refNum, &onset, 0, nullptr};
  BBoxPlayStimForUSB(&play);
  OClearParams clear{make.refNum, &cleared};
  BBoxClearStimForUSB(&clear);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), before + 2);
  // Lines are driven low for on: LIGHT1 and LIGHT3 are bits 0 and 2, 0x05, sent as the complement
  // 0xFA. Clearing sends 0xFF, all lines off.
  EXPECT_EQ(sent[before], (Bytes{'2', 0xFA}));
  EXPECT_EQ(sent[before + 1], (Bytes{'2', 0xFF}));

  struct Case {
    SInt32 word;
    const char* text;
  };
  // The low byte switches lines on and the high byte switches them off: 0x0103 is LIGHT1 (1),
  // LIGHT2 (2) and LIGHT1_OFF (0x100). Bits 3 and 5 come back as the decimal numbers 8 and 32.
  // Each text must parse back to the same word.
  for (const Case& c : {Case{0x0103, "LIGHT1+LIGHT2+LIGHT1_OFF"}, Case{0x0021, "LIGHT1+32"}, Case{0x0008, "8"}}) {
    char text[kStimStringSize];
    OSplitStimRefNumParams split{c.word, text, nullptr};
    USBBBoxSplitStimRefNum(0, &split, 0);
    EXPECT_STREQ(text, c.text);
    OMakeStimRefNumParams back{nullptr, 0, text};
    USBBBoxMakeStimRefNum(0, &back, 0);
    EXPECT_EQ(back.refNum, c.word) << c.text << " splits at '+'";
  }
  // 0x0001 for LIGHT1, 0x0400 for LIGHT3_OFF and 0x0010 for the number 16 add up to 0x0411.
  EXPECT_EQ(parseUSBBBoxStim("LIGHT1 LIGHT3_OFF 16"), 0x0411);
  EXPECT_EQ(parseUSBBBoxStim("LINE8_OFF"), 0x8000);

  OAllocParams alloc{nullptr, nullptr, 0, 99};
  // refNum begins at 99, so the 0 below shows that the failed call overwrote it.
  USBBBoxODEVAlloc(0, &alloc, 0);
  EXPECT_EQ(alloc.refNum, 0) << "no stimulus";
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "USB Button box events take only one stimulus. 0 specified.");
}

TEST_F(USBBBoxTest, TheActionSendsCommandsWithTheirData) {
  ASSERT_TRUE(StartLayer());
  struct Case {
    const char* command;
    const char* text;
    std::vector<Bytes> sent;
  };
  // A SEROUT packet holds a count and up to six characters, so the 11 of "Hello World" go out as 6
  // and 5, the rest padded with zeros. The count is what separates a NUL sent as data from that
  // padding. A digit other than 0 or 1, or an unknown command, sends nothing.
  const std::vector<Case> cases = {
      {"P2SET", "11110000", {{'2', 0x0F}}},
      {"MSKSET", "1000000000000001", {{'M', 0x01, 0x80}}},
      {"P0XOR", "00000011", {{'X', 0x03}}},
      {"SEROUT", "Hello World", {{'S', 6, 'H', 'e', 'l', 'l', 'o', ' '}, {'S', 5, 'W', 'o', 'r', 'l', 'd', 0}}},
      {"SEROUT", "\\41\\\\42", {{'S', 2, 'A', 'B', 0, 0, 0, 0}}},
      {"SEROUT", "a\\00\\b", {{'S', 3, 'a', 0, 'b', 0, 0, 0}}},  // a NUL byte is data
      {"P2SET", "00000021", {}},
      {"NOSUCH", "1", {}},
  };
  for (const Case& c : cases) {
    // Reset empties the record but also undoes the start, so the layer must be started again
    // before each command.
    usbbbox_standin::Reset();
    ASSERT_TRUE(StartLayer());
    USBBBoxAction(c.command, c.text, nullptr);
    EXPECT_EQ(Sent(), c.sent) << c.command << " " << c.text;
  }
  // The rejected cases above are silent; a hex escape cut short after one digit is what raises a
  // message.
  EXPECT_EQ(messages.count(), 0u);
  USBBBoxAction("SEROUT", "\\4", nullptr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "USB BBox Serial Port error");
  EXPECT_NE(messages.last().text.find("'\\4'"), std::string::npos) << messages.last().text;
}

}  // namespace
