// The text type's answers: pairs and their sharing, the attribute
// readers, the device messages, its script procedures and its errors.
#include <cstdio>
#include <cstring>

#include "TextTestSupport.h"
#include "shell/startup/ShellGlobals.h"
#include "stimuli/screen/device/ScreenODEV.h"
#include "stimuli/screen/drawing/ImageEffects.h"

namespace {

// Drives the text type by device message and reads the answers back from the parameter block, the
// lists, the log or the recorded messages. Alloc turns a source and its texts into a reference
// number; Pair and SetOf follow that number to the text and attribute indexes behind it. The
// fixture resets the lists and sends the init message before each test, so reference numbers and
// list counts hold within one test.
class TextType : public TextTest {};

TEST_F(TextType, EqualTextsAndSetsSharePairsAndANamedSetIsTakenWhole) {
  FakeSource plain;
  const SInt32 first = Alloc(plain, "word");
  EXPECT_EQ(Alloc(plain, "word"), first) << "same text, equal attributes";

  FakeSource big;
  big.Set("Size", {"20"});
  // A different size needs a second attribute set and so a second pair, but the word itself is
  // stored once: two pairs, one text entry.
  const SInt32 bigger = Alloc(big, "word");
  EXPECT_NE(bigger, first);
  EXPECT_EQ(Pair(bigger).stim, Pair(first).stim) << "the text entry is shared";
  EXPECT_EQ(Text_StimulusList->count, 1);

  FakeSource named;
  named.Set("AttributeSetLabel", {"Big"}).Set("Size", {"30"}).Set("Color", {"red"});
  const SInt32 labelled = Alloc(named, "one");
  ASSERT_EQ(SetOf(labelled).size, 30);
  FakeSource again;
  // The label differs from the first in case alone and must still find that set. Size 10 and blue
  // are then dropped, so the reused set keeps 30 and red.
  again.Set("AttributeSetLabel", {"big"}).Set("Size", {"10"}).Set("Color", {"blue"});
  const SInt32 reused = Alloc(again, "two");
  EXPECT_EQ(Pair(reused).attribs, Pair(labelled).attribs) << "the earlier set, whole";
  EXPECT_EQ(SetOf(reused).size, 30);
  EXPECT_EQ(SetOf(reused).color, SetOf(labelled).color);
}

TEST_F(TextType, AttributeReaders) {
  struct Case {
    const char* name;
    const char* attrib;
    const char* value;
    // A plain function pointer, so the lambdas in the table can capture nothing and see just the
    // set they are given.
    void (*check)(const TextAttributes&);
  } cases[] = {
      {"style with a font name only", "Style", "Monaco",
       [](const TextAttributes& s) {
         EXPECT_EQ(s.font, kFontIDMonaco);
         EXPECT_EQ(s.size, 12);
         EXPECT_EQ(s.face, 0);
         EXPECT_EQ(s.mode, 0) << "copy, not the default or";
       }},
      {"quoted font name", "Style", "\"New York\" 18",
       [](const TextAttributes& s) {
         EXPECT_EQ(s.font, kFontIDNewYork);
         EXPECT_EQ(s.size, 18);
       }},
      {"font not installed", "Font", "NoSuchFont", [](const TextAttributes& s) { EXPECT_EQ(s.font, 0); }},
      {"flip both ways", "Flip", "Vertical and HORIZONTAL", [](const TextAttributes& s) { EXPECT_EQ(s.flip, 3); }},
      {"flip one way", "Flip", "horizontal", [](const TextAttributes& s) { EXPECT_EQ(s.flip, FLIP_HORIZONTAL); }},
      {"clear type", "ClearType", "mask", [](const TextAttributes& s) { EXPECT_TRUE(s.feature & CLEAR_MASKED); }},
      {"clear type other", "ClearType", "erase", [](const TextAttributes& s) { EXPECT_EQ(s.feature, 0); }},
      {"size kept in 16 bits", "Size", "144", [](const TextAttributes& s) { EXPECT_EQ(s.size, 144); }},
      {"mask character", "Mask", "  *", [](const TextAttributes& s) { EXPECT_EQ(s.mask, '*'); }},
      {"degradation", "Degradation", "0.25 0.5",
       [](const TextAttributes& s) {
         EXPECT_FLOAT_EQ(s.degradation[0], 0.25f);
         EXPECT_FLOAT_EQ(s.degradation[1], 0.5f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSource source;
    source.Set(c.attrib, {c.value});
    TextAttributes set;
    // Each row starts from fresh defaults, so a value left by an earlier row cannot satisfy a
    // later check.
    Text_SetUpDefaultAttribs(&set);
    EXPECT_EQ(Text_AttribAlloc(source.AsSource(), &set), -1);
    c.check(set);
  }

  FakeSource both;
  both.Set("Style", {"Monaco 9"}).Set("Font", {"Geneva"});
  TextAttributes set;
  Text_SetUpDefaultAttribs(&set);
  Text_AttribAlloc(both.AsSource(), &set);
  EXPECT_EQ(set.font, kFontIDMonaco) << "Font is read only without a font from Style";
}

TEST_F(TextType, DeviceMessagesAndTheTwoProcedures) {
  ODEVparams p{};
  TextSwitching(kODEVConnect, 0, &p, 'TEXT');
  EXPECT_STREQ(p.connect.default_dur, "500");
  EXPECT_EQ(ScreenODEV_status.Textconnected, 1);

  CodeFuncPair* table = nullptr;
  // The message takes the address of the pointer and the type stores its table there; the null
  // check must come before the entries are indexed.
  TextSwitching(kQORXFunc, 0, &table, 'TEXT');
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[0].msgCode, kODEVPlay);
  EXPECT_EQ(table[1].msgCode, kODEVClear);

  // The lookup ignores case and writes the code it finds into the second field, which starts at 0
  // so that an unanswered request would show.
  GetMsgCodeStruct name{const_cast<char*>("setFONT"), 0};
  EXPECT_EQ(ScreenODEVmain(kQORXStringMessage, 0, &name, 'TEXT'), 1);
  EXPECT_EQ(name.msgCode, static_cast<SInt32>('osf '));
  GetMsgCodeStruct screens{const_cast<char*>("clearscreen"), 0};
  EXPECT_EQ(ScreenODEVmain(kQORXStringMessage, 0, &screens, 'TEXT'), 1) << "the screen's own procedures too";
  EXPECT_EQ(screens.msgCode, static_cast<SInt32>('ocls'));

  QORXActionParams run{0, nullptr, 0, 0, 1};
  // The code found by name is itself the message that runs the procedure.
  EXPECT_EQ(ScreenODEVmain('osf ', 0, &run, 'TEXT'), 0) << "SetFont does nothing";
  EXPECT_EQ(ScreenODEVmain('ofw ', 0, &run, 'TEXT'), 0) << "FastWrite does nothing";
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(TextType, InitialisingWritesItsLogLineInScreenDebugMode) {
  FILE* log = std::tmpfile();
  ASSERT_TRUE(log);
  FILE* saved = LogFP;
  // The log is a global stream, so it is swapped for a temporary file and put back before that
  // file is closed; otherwise later logging would write to a closed stream.
  LogFP = log;
  screen_debug = 1;
  TextSwitching(kODEVInit, 0, nullptr, 'TEXT');
  screen_debug = 0;
  // The second init runs with debug mode off and must add nothing to the file.
  TextSwitching(kODEVInit, 0, nullptr, 'TEXT');
  LogFP = saved;
  // A stream that was just written must be repositioned before it is read.
  std::rewind(log);
  char line[128] = {0};
  // Up to 127 bytes are read and the line is 41 long, so a second copy would fit and make the
  // comparison fail.
  const size_t n = std::fread(line, 1, sizeof line - 1, log);
  std::fclose(log);
  EXPECT_EQ(std::string(line, n), "\t\t\t--- Screen ODEV v11.0 initialized ---\r") << "once, in debug mode only";
}

TEST_F(TextType, ACountOtherThanOneIsRefusedWithTheEventsEntry) {
  // The entry name in the messages comes from this hook; a fixed answer makes their last line
  // predictable.
  GetClosestEntryName = [](ZYMList, SInt16, char* buffer) { std::strcpy(buffer, "Probe"); };
  FakeSource source;
  // Alloc passes the number of texts as the stimulus count, so these two calls send 2 and 0. Each
  // is refused with one message, in this order.
  Alloc(source, std::vector<std::string>{"a", "b"});
  Alloc(source, std::vector<std::string>{});
  const std::vector<std::string> texts = MessageTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Text event type takes only one stimulus. {SCR22}\r\rEntry: Probe");
  EXPECT_EQ(texts[1], "No stimulus specified for Text type event.{SCR23}\r\rEntry: Probe");
  EXPECT_EQ(TextandAttribsPairList->count, 0) << "no pair was made";
}

TEST_F(TextType, SplitMakeAndRenewReferenceNumbers) {
  FakeSource big;
  big.Set("Size", {"20"});
  const SInt32 ref = Alloc(big, "first");

  char text[kStimStringSize];
  ZYMList refs = InitZYMList(sizeof(SInt16), structure, 4);
  ODEVparams p{};
  // Splitting gives back both halves of a pair: the text goes into the buffer, and the index of
  // its attribute set is appended to the list as a 16-bit value.
  p.splitStimRefNum = OSplitStimRefNumParams{ref, text, refs};
  TextSwitching(kODEVSplitStimRefNum, 0, &p, 'TEXT');
  EXPECT_STREQ(text, "first");
  ASSERT_EQ(refs->count, 1);
  EXPECT_EQ(*static_cast<SInt16*>(GetFromList(refs, 0)), Pair(ref).attribs);

  // Making goes the other way and takes the list just filled by the split, so the new pair must
  // point at the same set. The list can be freed only after this call.
  p.makeStimRefNum = OMakeStimRefNumParams{refs, -1, const_cast<char*>("second")};
  TextSwitching(kODEVMakeStimRefNum, 0, &p, 'TEXT');
  const SInt32 made = p.makeStimRefNum.refNum;
  EXPECT_NE(made, ref);
  EXPECT_EQ(Pair(made).attribs, Pair(ref).attribs);
  KillList(refs);

  ZYMList content = InitZYMList(0, Cstring, 2);
  AddToZYMList(content, "first", 0);
  p.newStimOldAttribs = ONewStimOldAttribsParams{made, content};
  TextSwitching(kODEVNewStimOldAttribs, 0, &p, 'TEXT');
  EXPECT_EQ(p.newStimOldAttribs.refNum, ref) << "the pair of that text and set exists already";
  AddToZYMList(content, "extra", 0);
  // The parameters are filled anew because the previous call replaced the reference number with
  // its result. A refused call leaves the number passed in, here that of the second pair.
  p.newStimOldAttribs = ONewStimOldAttribsParams{made, content};
  TextSwitching(kODEVNewStimOldAttribs, 0, &p, 'TEXT');
  EXPECT_EQ(p.newStimOldAttribs.refNum, made) << "two texts are refused";
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(MessageTexts()[0], "Text event type takes only one stimulus. {SCR22}");
  KillList(content);
}

}  // namespace
