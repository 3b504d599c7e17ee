// The keyboard device "Key": conditions to masks, presses and releases from
// the sampled keyboard with the time of each key's own event, the keys of
// a poll as data and as text, and the typed sequence echoed to the
// key-sequence stimulus.
#include <string>
#include <vector>

#include "KeyMouseTestSupport.h"
#include "platform/events/KeyLayout.h"
#include "runtime/extensions/ExtensionRegistry.h"

namespace {

// Drives the keyboard device with a simulated keyboard and a controlled clock. Tests attach
// numbered references to conditions with Watch, feed key events through input and call Poll, which
// returns the references that fired, while Keys gives the codes left in the key record by that
// poll. In such a code the character takes the low bits, 128 marks a release and modifiers stand
// above. Some tests write bufferPos and keyData directly to reach a full sequence without typing
// it, so they depend on the layout of that shared state.
constexpr SInt32 kKey = 'KEY ';
// These are key codes, not characters: A is the key with code 0, while the lowercase constant
// below is the character 97 which that key types.
constexpr UInt8 A = 0, S = 1, D = 2, kShift = 56;
constexpr SInt16 a = 'a';

struct KeyTest : KeyMouseTest {
  void SetUp() override {
    KeyMouseTest::SetUp();
    Connect("Key");
    messages.clear();
  }
};

TEST_F(KeyTest, ConditionsBecomeCodeLists) {
  struct Case {
    const char* condition;
    // Shift adds 0x200 and a letter is stored in lower case, so "SHIFT-a" and "shift-A" both give
    // 0x261. ASCII and CODE forms drop their modifiers, and CODE sets 0x8000, which makes the
    // SInt16 negative. One "any" replaces the whole list by 0x2000.
    std::vector<SInt16> codes;
  } cases[] = {
      {"a", {a}},
      {"SHIFT-a", {0x200 + a}},
      {"shift-A", {0x200 + a}},
      {"CMD-OPT-x", {0x100 + 0x800 + 'x'}},
      {"CTRL-CAPS-b", {0x1000 + 0x400 + 'b'}},
      {"ASCII-225", {225}},
      {"SHIFT-ASCII-27", {27}},
      {"ASCII-27-SHIFT", {27}},  // the number follows its keyword wherever that stands
      {"CODE-36", {static_cast<SInt16>(0x8000 + 36)}},
      {"OPT-CODE-60", {static_cast<SInt16>(0x8000 + 60)}},
      {"SPACE RETURN", {' ', '\r'}},
      {"a any", {0x2000}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<SInt16> codes;
    EXPECT_TRUE(ParseKeyCondition(c.condition, &codes)) << c.condition;
    EXPECT_EQ(codes, c.codes) << c.condition;
  }
  EXPECT_EQ(messages.count(), 0u);

  const SInt32 m = Watch(kKey, "SHIFT-a", 1);
  EXPECT_EQ(Watch(kKey, "shift-A", 2), m) << "equal code lists share a mask";
  EXPECT_NE(Watch(kKey, "a", 3), m);
  // The order of the codes is part of the list, so the same two keys the other way round get a
  // mask of their own.
  EXPECT_NE(Watch(kKey, "RETURN SPACE", 4), Watch(kKey, "SPACE RETURN", 5));
  // Five conditions, four masks: the second Watch reused the first one's.
  EXPECT_EQ(MaskStructList->count, 4);
  EXPECT_EQ(MaskArrayList->count, 4);
}

TEST_F(KeyTest, AnInvalidCharacterValueCancels) {
  struct Case {
    const char* condition;
    // What the message quotes is the text taken as the number, which is empty when nothing usable
    // follows the keyword.
    const char* shown;
  } cases[] = {{"ASCII-300", "300"}, {"SHIFTASCII", ""}, {"ASCII-0", "0"}, {"CODE", ""}, {"SHIFT-ASCII-", ""}};
  for (const Case& c : cases) {
    messages.clear();
    SInt32 mask = 0;
    EXPECT_FALSE(Completes([&] { mask = MakeIDEVMask(c.condition, nullptr, kKey); })) << c.condition;
    ASSERT_EQ(messages.count(), 1u) << c.condition;
    EXPECT_EQ(messages.last().text, std::string("\"") + c.shown + "\" is not a valid ASCII value.{K5}");
    EXPECT_EQ(messages.last().header, "Keyboard Input Device");
  }
  // A condition that fails leaves no half-made mask behind.
  EXPECT_EQ(MaskStructList->count, 0);
}

TEST_F(KeyTest, AHeldKeyIsOnePressAndLettingGoOneRelease) {
  const SInt32 press = Watch(kKey, "a", 1);
  Watch(kKey, "ASCII-225", 2);  // the release of A
  Watch(kKey, "CODE-0", 3);     // either
  Watch(kKey, "SHIFT-a", 4);
  Watch(kKey, "any", 5);
  EXPECT_EQ(press, 0);

  input->KeyDown(A);
  // The press matches the character, the raw code and "any". Reference 4 stays out because its
  // code also needs the Shift bit.
  EXPECT_EQ(Poll(), (Fired{1, 3, 5}));
  EXPECT_EQ(Keys(), std::vector<SInt16>{a});
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Poll().empty()) << "held: no repeat";
  EXPECT_TRUE(Keys().empty());

  input->KeyUp(A);
  EXPECT_EQ(Poll(), (Fired{2, 3})) << "the any-key mask ignores releases";
  // 97 + 128 = 225, which is why "ASCII-225" stands for the release of this key.
  EXPECT_EQ(Keys(), std::vector<SInt16>{a + 128});

  // Within the tick of a poll that saw a change, the keyboard is not read.
  input->KeyDown(A);
  EXPECT_FALSE(Poll().empty());
  input->KeyUp(A);
  reports.clear();
  // PollIDEVs is called directly so that the clock stays in the same tick; the release must not be
  // lost, only postponed to the Poll below.
  EXPECT_EQ(PollIDEVs(), 0);
  EXPECT_EQ(Poll(), (Fired{2, 3})) << "seen at the next tick";

  EXPECT_EQ(messages.count(), 0u);
}

// A key pressed and let go between two samples is a press in the one and
// a release in the next, the press timed by its own event.
TEST_F(KeyTest, ATapBetweenTwoSamplesIsOnePressThenOneRelease) {
  Watch(kKey, "a", 1);
  Watch(kKey, "ASCII-225", 2);
  Poll();
  // Press and release lie 50 microseconds apart, and the clock then passes both, so the next
  // sample finds the key already up. The press must come from the recorded events, not from the
  // key's state.
  input->KeyDownAtMicros(A, origin + 2'000'100);
  input->KeyUpAtMicros(A, origin + 2'000'150);
  clock_test::AdvanceMicroseconds(2'016'000);
  // Compared whole: the references would print as texts.
  EXPECT_EQ(Poll(), Fired{1}) << "the press";
  const SInt32 pressedAt = keyData.time;  // by value: the record is packed
  EXPECT_EQ(pressedAt, 2000) << "the press's time, not the release's or the poll's";
  // No new event has been fed in: the release was held back by the poll before.
  EXPECT_EQ(Poll(), Fired{2}) << "the release";
  EXPECT_TRUE(Poll().empty()) << "once";
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(KeyTest, ModifiersGoWithTheKeysAndAreNoKeysThemselves) {
  Watch(kKey, "a", 1);
  Watch(kKey, "SHIFT-a", 2);
  Watch(kKey, "SHIFT-ASCII-27", 3);
  Watch(kKey, "CODE-60", 4);

  input->KeyDown(kShift);
  EXPECT_TRUE(Poll().empty());
  EXPECT_TRUE(Keys().empty()) << "Shift alone gives no key";
  input->KeyDown(A);
  // The key arrives as 0x261, and a mask for plain 0x61 compares the whole code, modifiers
  // included.
  EXPECT_EQ(Poll(), Fired{2}) << "a does not match A with Shift";
  EXPECT_EQ(Keys(), std::vector<SInt16>{0x200 + a});
  input->KeyUp(A);
  EXPECT_TRUE(Poll().empty());
  EXPECT_EQ(Keys(), std::vector<SInt16>{0x200 + a + 128}) << "Shift held through both";
  input->KeyDown(kVKEscape);
  // The condition was "SHIFT-ASCII-27", but its Shift was dropped when it was parsed. The mask
  // therefore holds plain 27 and misses the shifted key.
  EXPECT_TRUE(Poll().empty()) << "Shift-Escape is not Escape";
  input->KeyUp(kVKEscape);
  input->KeyUp(kShift);
  Poll();

  input->KeyDown(kVKEscape);
  EXPECT_EQ(Poll(), Fired{3});
  input->KeyUp(kVKEscape);
  Poll();
  input->KeyDown(60);
  // Only a key that the device treats as a modifier is left out of the keys; 56 was such a key
  // above, 60 is not.
  EXPECT_EQ(Poll(), Fired{4}) << "code 60 is an ordinary key";
  input->KeyUp(60);
  Poll();

  Watch(kKey, "CODE-36", 5);
  input->KeyDown(kVKReturn, cmdKey | shiftKey);
  // A raw condition compares the key code alone, so neither Command and Shift nor the release bit
  // matters.
  EXPECT_EQ(Poll(), Fired{5}) << "a raw code matches with any modifiers";
  input->KeyUp(kVKReturn);
  EXPECT_EQ(Poll(), Fired{5}) << "and its release";
}

TEST_F(KeyTest, PressesComeBeforeReleasesEachInCodeOrder) {
  // A goes down in an earlier sample so that its release falls into the same sample as the two
  // presses.
  input->KeyDown(A);
  Poll();
  input->KeyUp(A);
  input->KeyDown(D);
  input->KeyDown(S);
  Poll();
  // D was pressed before S, but code 1 comes before code 2, and the release of code 0 still comes
  // last.
  EXPECT_EQ(Keys(), (std::vector<SInt16>{'s', 'd', a + 128}));
}

TEST_F(KeyTest, ElevenKeysInOneSampleCancel) {
  // Codes 0 to 10 make eleven changes, one more than a sample may hold.
  for (UInt8 code = 0; code <= 10; ++code) input->KeyDown(code);
  EXPECT_FALSE(Completes([] { Poll(); }));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "More than ten keys changed at once: the keyboard cannot be read.{K3}");
  EXPECT_EQ(messages.last().header, "Keyboard Input Device");
}

TEST_F(KeyTest, NoMemoryForTheSamplesCancels) {
  // The fixture has already set the device up, so its table must go before KeyInit can be made to
  // allocate again.
  KeyClose();
  EXPECT_FALSE(Completes([] {
    memory_test::FailNthAllocation(1);
    KeyInit();
  }));
  // Turns the forced failure off before the checks, which may allocate memory themselves.
  memory_test::FailNthAllocation(0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Unable to allocate memory for ring buffer {K4}");
  EXPECT_EQ(keybd_state_table, nullptr);
  EXPECT_EQ(KeyPoll(), 0) << "a device without samples reads nothing";
}

TEST_F(KeyTest, EachKeyIsTimedByItsOwnEvent) {
  Watch(kKey, "CODE-0", 1);
  // The event lies at 1234.567 ms and the clock at 1250 ms when the poll runs. The report carries
  // 1234: the event's own time, cut to whole milliseconds.
  input->KeyDownAtMicros(A, origin + 1'234'567, shiftKey);
  clock_test::AdvanceMicroseconds(1'250'000);
  reports.clear();
  // Polled directly, because the reports are compared with their times and not just by reference.
  PollIDEVs();
  EXPECT_EQ(GetMillisecs(), 1250u);
  EXPECT_EQ(reports, (std::vector<Report>{{Ref(1), 1234}})) << "not the poll's 1250";
  const SInt32 time = keyData.time;  // by value: the record is packed
  EXPECT_EQ(time, 1234);

  input->KeyUpAtMicros(A, origin + 1'300'999);
  clock_test::AdvanceMicroseconds(1'316'000 - 1'250'000);
  reports.clear();
  PollIDEVs();
  // 1300.999 ms becomes 1300, so the fraction is cut off and not rounded.
  EXPECT_EQ(reports, (std::vector<Report>{{Ref(1), 1300}}));
}

TEST_F(KeyTest, APollHandsOnTwentyKeysAndTheRestWaitInTheRings) {
  // A full sequence makes the first of ten presses overflow: the other
  // nine stay in the rings.
  ASSERT_NE(SendQORXInGroup(kKey, 0, 1, kKeyStartSequence, 0, nullptr), 0);
  // Sets the sequence to full by hand, so the very next key overflows it.
  bufferPos = kKeySeqMax;
  std::memset(keyData.seqBuf, 'x', kKeySeqMax);
  const UInt8 first[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const UInt8 second[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  for (UInt8 code : first) input->KeyDown(code);
  Poll();
  EXPECT_EQ(Keys(), std::vector<SInt16>{a}) << "the overflowing key ends the poll";
  // Saving must end here, or the keys of the next poll would overflow the sequence as well.
  SendQORXInGroup(kKey, 0, 1, kKeyEndSequence, 0, nullptr);

  // Nine waiting and ten new presses overfill the ring of fourteen; ten
  // releases go to the other ring.
  for (UInt8 code : first) input->KeyUp(code);
  for (UInt8 code : second) input->KeyDown(code);
  Poll();
  // Of the nineteen presses fourteen fit in their ring. With the ten releases that makes 24 keys:
  // this poll hands on the fourteen presses and six releases, and four releases are left for the
  // next one.
  EXPECT_EQ(Keys().size(), 20u);
  // The slot after the last key holds the zero that ends the list, so the array needs one place
  // more than a poll can fill.
  EXPECT_EQ(keyData.keys[kKeysPerPoll], 0);
  EXPECT_EQ(Keys()[0], 's') << "the waiting keys come first";
  Poll();
  EXPECT_EQ(Keys().size(), 4u) << "the rest follow without a new change";
  for (SInt16 k : Keys()) EXPECT_TRUE(k & 0x80) << "releases last";
  EXPECT_TRUE(Poll().empty());
  EXPECT_TRUE(Keys().empty());
  // The first beep belongs to the full sequence, the second to the presses that found no room in
  // the ring.
  EXPECT_EQ(SoundsAfter(2), (std::vector<std::string>{"Incorrect Beep", "Incorrect beep"}));
  EXPECT_EQ(messages.count(), 0u) << "an echo with no key-sequence stimulus loaded goes nowhere, silently";
}

TEST_F(KeyTest, ANewRunAndAFlushForgetTheKeysOfBefore) {
  // Keys held when a run ends are no releases of the next one.
  input->KeyDown(A);
  input->KeyDown(S);
  Poll();
  // Closing and starting again must drop the remembered key states. Otherwise the two keys let go
  // below would show up as releases beside the press of D.
  CloseIDEVs();
  InitIDEVs();
  input->KeyUp(A);
  input->KeyUp(S);
  input->KeyDown(D);
  Poll();
  EXPECT_EQ(Keys(), std::vector<SInt16>{'d'});

  // Keys waiting in the rings are buffered input that a flush discards.
  ASSERT_NE(SendQORXInGroup(kKey, 0, 1, kKeyStartSequence, 0, nullptr), 0);
  bufferPos = kKeySeqMax;
  std::memset(keyData.seqBuf, 'x', kKeySeqMax);
  for (UInt8 code : {A, S}) input->KeyDown(code);
  Poll();
  EXPECT_EQ(Keys(), std::vector<SInt16>{a}) << "the overflowing key ends the poll; S waits";
  // S is still waiting in the ring from the poll that the overflow cut short. Without the flush
  // the next poll would deliver it.
  KeyFlush();
  EXPECT_TRUE(Poll().empty());
  EXPECT_TRUE(Keys().empty());
}

TEST_F(KeyTest, TypedTextIsSavedAndEchoedWhileASequenceIsShown) {
  // The stimulus must be loaded for an echo to have a receiver.
  ASSERT_NE(LoadQORX("KeySequence", 0), 0);
  // Polls after the press and again after the release, so each key goes through as a complete
  // stroke.
  const auto type = [this](UInt8 code) {
    input->KeyDown(code);
    Poll();
    input->KeyUp(code);
    Poll();
  };
  type(A);
  EXPECT_EQ(echoes, "") << "not saving yet";
  ASSERT_NE(SendQORXInGroup(kKey, 0, 1, kKeyStartSequence, 0, nullptr), 0);
  type(kVKDelete);
  EXPECT_EQ(echoes, "") << "a backspace on an empty sequence echoes nothing";
  type(A);
  input->KeyDown(kShift);
  type(S);
  input->KeyUp(kShift);
  type(kVKDelete);
  // The backspace is echoed as a character of its own and also removes the S from the saved text,
  // which leaves "a".
  EXPECT_EQ(echoes, "aS\b");
  EXPECT_STREQ(keyData.seqBuf, "a");

  std::memset(keyData.seqBuf, 'x', kKeySeqMax);
  bufferPos = kKeySeqMax;
  echoes.clear();
  type(D);
  EXPECT_EQ(echoes, "\b") << "the 512th character takes the last one back";
  // The character that does not fit is dropped and the last saved one is removed too, so the
  // position ends one below the maximum.
  EXPECT_EQ(bufferPos, kKeySeqMax - 1);
  EXPECT_EQ(SoundsAfter(1), std::vector<std::string>{"Incorrect Beep"});

  // 'sseq' starts over; 'eseq' ends saving.
  SendQORXInGroup(kKey, 0, 1, kKeyStartSequence, 0, nullptr);
  EXPECT_EQ(bufferPos, 0);
  SendQORXInGroup(kKey, 0, 1, kKeyEndSequence, 0, nullptr);
  // One 'eseq' more than there were starts. If the starts and ends were simply counted below zero,
  // the next 'sseq' would not turn saving on again.
  SendQORXInGroup(kKey, 0, 1, kKeyEndSequence, 0, nullptr);
  echoes.clear();
  type(A);
  EXPECT_EQ(echoes, "") << "saving ends with the last 'eseq'";
  SendQORXInGroup(kKey, 0, 1, kKeyEndSequence, 0, nullptr);
  SendQORXInGroup(kKey, 0, 1, kKeyStartSequence, 0, nullptr);
  type(A);
  EXPECT_EQ(echoes, "a") << "a stray 'eseq' leaves no debt";
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(KeyTest, TheKeysOfAPollAsText) {
  struct Case {
    std::vector<SInt16> keys;
    const char* text;
  } cases[] = {
      {{}, "[N/A]"},
      {{0x200 + 'a'}, "[A]"},
      {{0x200 + 'a' + 128}, "[A]_UP"},
      {{0x200 + ' '}, "[SHIFT-SPACE]"},
      {{0x100 + 0x800 + 'x'}, "[CMD-OPT-x]"},
      {{0x1000 + 0x400 + 'b'}, "[CTRL-B]"},
      {{27}, "[ASCII-27]"},
      {{0x200 + 27 + 128}, "[SHIFT-ASCII-27]_UP"},
      {{'\t', '\r' + 128}, "[TAB][RETURN]_UP"},
      {{'s', 'd', 'a' + 128}, "[s][d][a]_UP"},
  };
  for (const Case& c : cases) {
    // Starts zeroed, so the keys copied in are followed by the zero that ends them.
    KeyDataRec rec{};
    for (size_t i = 0; i < c.keys.size(); ++i) rec.keys[i] = c.keys[i];
    std::strcpy(rec.seqBuf, "ignored");
    EXPECT_STREQ(GetKeyDataString(reinterpret_cast<Ptr>(&rec), "\t"), c.text);
  }
}

TEST_F(KeyTest, WithKeySequenceInTheDataFieldsTheSequenceFollows) {
  // The fixture connected the device without data fields; it has to go before it can be connected
  // again with a list of them.
  DisconnectIDEVs();
  Connect("Key", "Response key_sequence");
  IDEV* rec = idev_internal::At(idev_internal::IndexOf(kKey));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->numFieldsToPrint, 2);
  EXPECT_EQ(rec->dataSize, static_cast<SInt16>(sizeof(KeyDataRec))) << "the template lays the record out";
  // The device hands out its own record as the data buffer, so its layout must match the template.
  EXPECT_EQ(static_cast<void*>(rec->dataBuffer), static_cast<void*>(&keyData));

  KeyDataRec data{};
  EXPECT_STREQ(GetKeyDataString(reinterpret_cast<Ptr>(&data), "|"), "[N/A]|");
  data.keys[0] = 'a';
  std::strcpy(data.seqBuf, "ab\tc\r\x01");
  // The separator is the one passed in. Tab and return are written as names and other control
  // characters as their number, so a typed tab cannot be taken for a field boundary.
  EXPECT_STREQ(GetKeyDataString(reinterpret_cast<Ptr>(&data), "|"), "[a]|ab<tab>c<ret><A1>");

  DisconnectIDEVs();
  Connect("Key", "Response");
  rec = idev_internal::At(idev_internal::IndexOf(kKey));
  EXPECT_EQ(rec->numFieldsToPrint, 1);
  // With the sequence field not asked for, both the text and its separator are left out, although
  // seqBuf is still filled.
  EXPECT_STREQ(GetKeyDataString(reinterpret_cast<Ptr>(&data), "|"), "[a]");
}

}  // namespace
