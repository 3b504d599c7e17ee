// Key sequences: the keyboard device is told to collect typed characters
// from play to clear only while it is loaded; typed characters and
// backspaces reach the record once, however many showing events share it;
// ending a sequence that is not active is a consistency failure that
// reads nothing.
#include "DocTestSupport.h"

namespace {

// Sends key-sequence events through allocate, load, play and clear, and watches the globals
// saveKeySeq and keySeqList and the text of the record. Play enters the event in keySeqList and
// clear takes it out; between the two, Type sends characters that find their records through that
// list, not through a reference number. Since the 'KEY ' device and saveKeySeq outlive a test,
// they are reset both before and after it.
class KeySequence : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    Register({});
    PurgeQORX('KEY ');
    saveKeySeq = 0;
  }
  void TearDown() override {
    PurgeQORX('KEY ');
    saveKeySeq = 0;
    DocTest::TearDown();
  }

  // Empty text is passed as no value at all, not as one empty value, so the event is allocated
  // without any content entry.
  SInt32 Sequence(const std::string& text = "") {
    FakeSource attrs;
    SetPort(attrs, "0 300 0 100 0");
    return AllocAs(kKeySequenceType, text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text},
                   attrs);
  }
  // Sends one 'sqch' message per character, with a count of 1 and a buffer that has no closing
  // zero. The block names no sequence, so what changes depends on what is playing.
  static void Type(const std::string& chars) {
    for (char c : chars) {
      char one[1] = {c};
      KeySeqCharParams block{1, one};
      EXPECT_EQ(SendTo(kKeySequenceType, 'sqch', &block), 1);
    }
  }
  // An entry takes two elements of the list, so two showing events give a length of 4 and the
  // answer 2. A null list counts as 0.
  static SInt32 Entries() { return keySeqList ? inflength(keySeqList) / 2 : 0; }
};

TEST_F(KeySequence, TheKeyboardIsToldOnlyWhileItIsLoaded) {
  const SInt32 ref = Sequence();
  ASSERT_GE(ref, 0);
  ASSERT_TRUE(LoadAs(kKeySequenceType, ref));
  ASSERT_FALSE(IsQORXUnpurged('KEY '));
  PlayAs(kKeySequenceType, ref);
  EXPECT_EQ(saveKeySeq, 0) << "no keyboard device, no 'sseq'";
  EXPECT_EQ(Entries(), 1);
  ClearAs(kKeySequenceType, ref);
  EXPECT_EQ(keySeqList, nullptr) << "discarded when the last sequence ends";

  // The device is the one thing that differs from the first round, so the change in saveKeySeq
  // must come from it.
  ASSERT_NE(LoadQORX(nullptr, 'KEY '), 0);
  PlayAs(kKeySequenceType, ref);
  EXPECT_EQ(saveKeySeq, 1) << "'sseq' at play";
  ClearAs(kKeySequenceType, ref);
  EXPECT_EQ(saveKeySeq, 0) << "'eseq' at clear";
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(KeySequence, TypedCharactersAndBackspacesEditTheShownText) {
  struct Case {
    const char* start;
    std::string typed;
    const char* shown;
  };
  // Backspace is \x08: "ab\x08" goes a, ab, a. On empty text it is ignored, so "\x08x" still gives
  // "x", and the third backspace after "Hi" does no harm. The starting text can be erased like
  // typed text.
  for (const Case& c : {Case{"", "ab\x08", "a"}, Case{"", "\x08", ""}, Case{"", "\x08x", "x"},
                        Case{"Name: ", "Jo", "Name: Jo"}, Case{"Hi", "\x08\x08\x08", ""}}) {
    const SInt32 ref = Sequence(c.start);
    ASSERT_TRUE(LoadAs(kKeySequenceType, ref));
    PlayAs(kKeySequenceType, ref);
    Type(c.typed);
    EXPECT_EQ(RecordText(ref), c.shown) << "after \"" << c.start << "\"";
    ClearAs(kKeySequenceType, ref);
    UnloadAs(kKeySequenceType, ref);
  }
  // Typing reaches no sequence once all have ended.
  const SInt32 ref = Sequence("still");
  // Loaded but not played, the record has its text and no list entry, so the two characters must
  // leave it alone.
  ASSERT_TRUE(LoadAs(kKeySequenceType, ref));
  Type("zz");
  EXPECT_EQ(RecordText(ref), "still");
}

TEST_F(KeySequence, TypedCharactersShowOnScreen) {
  const SInt32 ref = Sequence();
  ASSERT_TRUE(LoadAs(kKeySequenceType, ref));
  const Rect r = PortAt(DocSet(DocPair(ref))->port).rect;
  PlayAs(kKeySequenceType, ref);
  EXPECT_EQ(CountNot(WindowPixels(r), kWhite), 0);
  // No second play follows, so typing itself has to redraw: ink after "W", plain white again after
  // the backspace.
  Type("W");
  EXPECT_GT(CountNot(WindowPixels(r), kWhite), 0);
  Type("\x08");
  EXPECT_EQ(CountNot(WindowPixels(r), kWhite), 0);
}

TEST_F(KeySequence, TwoShowingEventsSharingARecordTakeEachCharacterOnce) {
  const SInt32 a = Sequence("x");
  const SInt32 b = Sequence("x");
  ASSERT_EQ(a, b) << "same text and attributes: one record";
  ASSERT_TRUE(LoadAs(kKeySequenceType, a));
  PlayAs(kKeySequenceType, a);
  // Both entries now lead to the same record. Were each character applied once per entry, "yz"
  // would turn "x" into "xyyzz".
  PlayAs(kKeySequenceType, b);
  EXPECT_EQ(Entries(), 2);
  Type("yz");
  EXPECT_EQ(RecordText(a), "xyz");
  ClearAs(kKeySequenceType, a);
  EXPECT_EQ(Entries(), 1) << "each clear removes one entry";
  Type("!");
  EXPECT_EQ(RecordText(a), "xyz!");
  ClearAs(kKeySequenceType, b);
  EXPECT_EQ(keySeqList, nullptr);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(KeySequence, EndingASequenceThatIsNotActiveIsAConsistencyFailure) {
  const SInt32 a = Sequence("a");
  const SInt32 b = Sequence("b");
  ASSERT_TRUE(LoadAs(kKeySequenceType, a));
  ASSERT_TRUE(LoadAs(kKeySequenceType, b));
  // Nothing has played yet, so the list is null and the check on the list itself fails. Searching
  // the message with rfind from position 0 tests that it begins with that expression.
  ClearAs(kKeySequenceType, a);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Assert Failure");
  EXPECT_EQ(messages.last().text.rfind("keySeqList", 0), 0u) << messages.last().text;

  PlayAs(kKeySequenceType, a);
  messages.clear();
  // With one sequence playing the list exists, so this clear gets as far as the search and fails
  // because b is not in it.
  ClearAs(kKeySequenceType, b);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text.rfind("found", 0), 0u) << messages.last().text;
  EXPECT_EQ(Entries(), 1) << "the active sequence stays";
  Type("!");
  EXPECT_EQ(RecordText(a), "a!");
}

}  // namespace
