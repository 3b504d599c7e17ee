// The frame every editor shares: the registry's messages, option texts as
// saved codes, and editors still to come.
#include "attributes/AttributeModules.h"
#include "attributes/EditorFrame.h"

#include "runtime/extensions/ExtensionMessages.h"
#include "shell/dialogs/DialogTestSupport.h"

namespace {

using EditorFrameTest = DialogTest;

TEST_F(EditorFrameTest, FuncIsNotAnsweredSoMessagesReachTheMain) {
  // The same four messages go to six editors: INIT and DINI are accepted with 1, while FUNC and an
  // unknown message come back as 0.
  for (QORXMain main : {MouseMain, FilesMain, LogInfoMain, GetSubjNumMain, StyleMain, VarDCODMain}) {
    CodeFuncPair* table = nullptr;
    EXPECT_EQ(main('FUNC', 0, &table, 0), 0);
    EXPECT_EQ(main('INIT', 1, nullptr, 0), 1);
    EXPECT_EQ(main('DINI', 0, nullptr, 0), 1);
    EXPECT_EQ(main('ZZZZ', 0, nullptr, 0), 0);
  }
}

TEST_F(EditorFrameTest, OptionTextsBecomeCodesPerEditor) {
  char text[] = "Modeless";
  GetMsgCodeStruct ask{text, 0};
  ASSERT_EQ(StyleMain('SMSG', 0, &ask, 0), 1);
  const SInt32 code = ask.msgCode;
  // The upper 16 bits mark a saved option text. The unsaved code tried further down, 0x536D7FFF,
  // carries the same mark, so it fails for want of a text and not for its form.
  EXPECT_EQ(static_cast<UInt32>(code) & 0xFFFF0000u, 0x536D0000u);
  // Cleared so that an equal code afterwards can come from the second call alone.
  ask.msgCode = 0;
  ASSERT_EQ(StyleMain('SMSG', 0, &ask, 0), 1);
  EXPECT_EQ(ask.msgCode, code) << "the same text to the same editor";
  ask.msgCode = 0;
  ASSERT_EQ(FilesMain('SMSG', 0, &ask, 0), 1);
  EXPECT_NE(ask.msgCode, code) << "the same text to another editor";
  EXPECT_EQ(LogInfoMain('SMSG', 0, &ask, 0), 0) << "an editor without options";

  DCODParams params{nullptr, Entry("E", "x"), 5};
  EXPECT_EQ(PositionsMain(code, 0, &params, 0), 0) << "another editor's saved code";
  // The style editor is built: a code it never saved opens nothing.
  EXPECT_EQ(StyleMain(0x536D7FFF, 0, &params, 0), 0) << "a code with no stored text";
  // The 5 set at the start is still there, so neither refused call wrote a result.
  EXPECT_EQ(params.returnValue, 5);
}

TEST_F(EditorFrameTest, BoundedCopyEndsWithANul) {
  char to[4] = {'x', 'x', 'x', 'x'};
  // The limit of 4 counts the NUL: three characters are copied. The array starts full of x, so a
  // missing end would show.
  nstrcpy_(to, "abcdef", 4);
  EXPECT_STREQ(to, "abc");
  nstrcpy_(to, "", 4);
  EXPECT_STREQ(to, "");
}

}  // namespace
