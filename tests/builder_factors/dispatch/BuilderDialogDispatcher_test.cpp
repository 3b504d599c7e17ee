// The builder editors' module: its registration, the messages it answers,
// the saved message codes, and what each editor code reports.
#include <cstring>
#include <string>
#include <vector>

#include "DispatchTestSupport.h"
#include "builder_factors/dispatch/BuilderDialogDispatcher.h"
#include "builder_layout/actions/ActionListWindow.h"
#include "builder_layout/events/EventDurationDialog.h"
#include "builder_layout/trial/StimuliWindow.h"
#include "runtime/extensions/DCODParams.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/QORX.h"
#include "runtime/extensions/RegistrationTables.h"

namespace {

// Drives the builder editors through their single entry point, DoBuilderExtPatch, in the way an
// extension is called: a message, a parameter record and a four-letter code for the editor. Send
// passes an attribute of a one-entry script and hands back both the answer and the returnValue
// left in the record, so a refused message can be told from an editor that reported zero. Code
// asks for the number under which a text message is saved, and that number can then be sent as a
// message itself. The last test goes through the dialog runner instead of calling the entry point
// directly.
constexpr SInt16 kUntouched = 77;

class DispatcherTest : public DispatchTest {
 protected:
  void SetUp() override {
    DispatchTest::SetUp();
    Script({"E::\r Stim: A\r"}, nullptr);
  }
  SInt32 Code(const char* text, SInt32 who) {
    // The extra byte copies the terminator too, since the request carries only a pointer and no
    // length.
    std::vector<char> t(text, text + std::strlen(text) + 1);
    GetMsgCodeStruct ask{t.data(), 0};
    EXPECT_EQ(DoBuilderExtPatch(kQORXStringMessage, 0, &ask, who), 1);
    return ask.msgCode;
  }
  // The main's answer to `msg` under `who`, and the returnValue it left.
  std::pair<SInt16, SInt16> Send(SInt32 msg, SInt32 who) {
    char title[] = "E";
    // returnValue starts at 77, a value none of the tested editors reports, so finding it
    // afterwards means nothing wrote to it.
    DCODParams params{title, Attr("E", "Stim"), kUntouched};
    const SInt16 answer = DoBuilderExtPatch(msg, 0, &params, who);
    return {answer, params.returnValue};
  }
};

TEST_F(DispatcherTest, ItIsOneRowOfTheInCodeTable) {
  // The table ends with a row whose name is null. The search stops there or at the wanted
  // procedure, so a null name afterwards means the module is not registered.
  const QORXTestingEntry* row = InCodeQORXs;
  while (row->name && row->proc != DoBuilderExtPatch) ++row;
  ASSERT_NE(row->name, nullptr);
  // One row serves fourteen editors; the code in brackets after each name is what the other tests
  // pass as the editor.
  EXPECT_STREQ(row->name,
               "Stimuli(STMI)/Actions(ACTS)/ActionList(ACTL)/GetAction(GACT)/Events(EVTS)/EventDuration(EDUR)/"
               "InputDevices(INPD)/Timers(TMRS)/DoNewListDialog(ITMS)/DoNumberTypeDialog(DNTD)/SetOfCells(SofC)/"
               "EntryName(ENTN)/SubjectInfoIndex(DSII)/SequentialAccessParams(SEQP)");
}

TEST_F(DispatcherTest, ProtocolMessages) {
  EXPECT_EQ(DoBuilderExtPatch(kQORXFunc, 0, nullptr, 'STMI'), 0) << "no message table";
  EXPECT_EQ(DoBuilderExtPatch(kQORXInit, 0, nullptr, 'STMI'), 1);
  EXPECT_EQ(DoBuilderExtPatch(kQORXDeinit, 0, nullptr, 'STMI'), 1);
}

TEST_F(DispatcherTest, SavedMessageCodes) {
  const SInt32 flags = Code("Flags", 'INPD');
  // The upper half of a saved code is the fixed tag 0x536D and the lower half is an index, so a
  // new text raises the code by one.
  EXPECT_EQ(static_cast<UInt32>(flags) & 0xFFFF0000u, 0x536D0000u);
  EXPECT_EQ(Code("Flags", 'INPD'), flags) << "the same code for the same text";
  const SInt32 other = Code("DFILs", 'INPD');
  EXPECT_EQ(other, flags + 1) << "the next index";
  // A code stored under another editor is no text of this one.
  EXPECT_EQ(Send(flags, 'TMRS'), std::make_pair(SInt16{0}, kUntouched));
  // An index that was never handed out is refused in the same way: answer 0 and the record left
  // alone.
  EXPECT_EQ(Send(0x536D0000 + 999, 'INPD'), std::make_pair(SInt16{0}, kUntouched));
}

// The answer is 1 for each code here, even one that names no editor; only returnValue tells the
// outcomes apart.
TEST_F(DispatcherTest, WhatEachCodeReports) {
  struct Case {
    SInt32 who;
    SInt16 returnValue;
  } cases[] = {
      {'SEQP', 0}, {'SofC', 0}, {'DSII', 0}, {'XXXX', 0},  // no editor
      {'GACT', 1},                                         // an editor without a result
      {'ACTS', 0},                                         // "A" is no condition => action triple: refused
      {'ACTL', -1}, {'EDUR', -1},                          // modeless windows opened
      // Last: the stimuli window (no result) drops "A", which names no entry.
      {'STMI', 1},
  };
  for (const Case& c : cases) {
    // Unpacks the code from its highest byte down, so 'STMI' prints as STMI when a case fails.
    const char code[5] = {static_cast<char>(c.who >> 24), static_cast<char>(c.who >> 16),
                          static_cast<char>(c.who >> 8), static_cast<char>(c.who), 0};
    EXPECT_EQ(Send(kQORXDialogCode, c.who), std::make_pair(SInt16{1}, c.returnValue)) << code;
  }
  // The windows opened go, as the user would close them.
  std::vector<WindowPtr> opened;
  // The windows are collected before the first is closed, because closing changes the list being
  // walked.
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) opened.push_back(w);
  for (WindowPtr w : opened) {
    if (GetActionListWindow(w)) CloseActionsListDialog(w);
    if (GetDurationWindow(w)) DurationClose(w);
    if (GetStimulusWindowData(w)) CloseStimuliDialog(w);
  }
}

TEST_F(DispatcherTest, EventNamesCancelledWriteNothing) {
  const std::string before = Text("E");
  // The key is queued before the call, since Send comes back only after the dialog has ended.
  Then([&](DialogPtr) { Key(dispatch_test::kKeyPeriod); });
  EXPECT_EQ(Send(kQORXDialogCode, 'EVTS'), std::make_pair(SInt16{1}, SInt16{0}));
  EXPECT_EQ(Text("E"), before);
}

TEST_F(DispatcherTest, TheEntryNameEditorCancelledReportsNothing) {
  const std::string before = Text("E");
  std::string title;
  Then([&](DialogPtr d) {
    title = Title(d);
    Key(dispatch_test::kKeyPeriod);
  });
  EXPECT_EQ(Send(kQORXDialogCode, 'ENTN'), std::make_pair(SInt16{1}, SInt16{0}));
  EXPECT_EQ(title, "Link to Entry");
  EXPECT_EQ(Text("E"), before);
}

TEST_F(DispatcherTest, ListWithoutAMessageEditsNothing) {
  const std::string before = Text("E");
  // No step is queued here: with no message to describe the list, the call returns without waiting
  // for input.
  EXPECT_EQ(Send(kQORXDialogCode, 'ITMS'), std::make_pair(SInt16{1}, SInt16{0}));
  EXPECT_EQ(Text("E"), before);
}

TEST_F(DispatcherTest, TheRunnerReachesTheEditorWithItsMessage) {
  Script({"E::\r Devices: Mouse\r"}, nullptr);
  std::string title;
  Then([&](DialogPtr d) {
    title = Title(d);
    Key(dispatch_test::kKeyO);
  });
  // The message has to travel the whole way for the title to be Settings; without one this editor
  // shows its device list.
  EXPECT_EQ(Run(Attr("E", "Devices"), "InputDevices", "Settings Flags"), 1);
  EXPECT_EQ(title, "Settings");
  EXPECT_TRUE(Texts().empty());
}

}  // namespace
