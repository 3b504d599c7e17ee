// MsgPrint without a user: the LOG bytes, suppression by safety level, the
// hooks, and the Exit and Cancel effects of the answer. Presented messages
// are answered by an event procedure, so no input is needed.
#include <filesystem>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"

namespace {

// The alert's event procedure answers this item and notes what it saw.
struct Answerer {
  static inline short item = kMsgItemOK;
  static inline int calls = 0;
  static inline AlertView view;
  // The value -1 differs from both the 0 and the 1 that the tests expect here and in watch, so a
  // procedure that never ran cannot pass for one that saw a real state.
  static inline short suspendSys = -1;
  static inline short watch = -1;
  static void proc(short* itemHit) {
    ++calls;
    // The alert is up only while MsgPrint runs, so everything a test wants to know about that
    // moment is copied into the statics here and checked after MsgPrint has returned.
    view = ReadAlert(FrontWindow());
    suspendSys = VelmarEnv.suspendSys;
    watch = WatchCursorNesting();
    *itemHit = item;
  }
  // The statics outlive a test, so the count and the answer must be set again before each message
  // whose calls are counted.
  static void reset(short answer) {
    item = answer;
    calls = 0;
    view = {};
    suspendSys = -1;
    watch = -1;
  }
};

struct ExitRecorder {
  static inline int exits = 0;
  static void proc() { ++exits; }
};

// Start hook that takes the message over: returning 1 means no alert appears and MsgPrint goes on
// with the answer stored in *result. On entry *result holds the default MsgPrint would offer,
// which is why it is saved before it is overwritten. The fixture does not reset answer, so a test
// sets it before its first message.
struct TakeOver {
  static inline short answer = MSG_OK;
  static inline short offered = 99;
  static inline std::string header, text;
  static short hook(short* result, char* h, short, char* t) {
    offered = *result;
    header = h;
    text = t;
    *result = answer;
    return 1;
  }
};

class MessageLog : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    log = std::tmpfile();
    // A fatal failure here skips the test body but not TearDown, which therefore checks log before
    // closing it.
    ASSERT_NE(log, nullptr);
    Answerer::reset(kMsgItemOK);
    ExitRecorder::exits = 0;
  }
  void TearDown() override {
    if (log) std::fclose(log);
    AppFixture::TearDown();
  }
  // Two tabs lead the header line and three lead the text and the outcome line. Lines end in a
  // carriage return, not a newline.
  static std::string Head() { return std::string("\t\t") + GlobalString(sc_LogMessageHead) + ":\r"; }
  static std::string NotPresented() {
    return std::string("\t\t\t{*** ") + GlobalString(sc_DialogNotPresented) + " ***}\r";
  }
  static std::string Pressed(const std::string& title) {
    return std::string("\t\t\t{*** ") + GlobalString(sc_LogUserHit) + " \"" + title + "\" ***}\r";
  }
  FILE* log = nullptr;
};

TEST_F(MessageLog, LabelsComeFromTheGlobalStrings) {
  EXPECT_STRNE(GlobalString(sc_LogMessageHead), "");
  EXPECT_STRNE(GlobalString(sc_LogUserHit), "");
  EXPECT_STRNE(GlobalString(sc_DialogNotPresented), "");
}

TEST_F(MessageLog, MessageTakenByTheStartHookIsLoggedAsNotPresented) {
  // Written at the end even when the stream was read from elsewhere.
  std::fputs("before\r", log);
  // Moves the stream to its start, where a plain write would overwrite "before". The expected text
  // still begins with it, so the entry has to go to the end of the file.
  std::rewind(log);
  MsgPrintStartHook = TakeOver::hook;
  TakeOver::answer = MSG_OK;
  MsgPrint("The header", 0, "Some text{TAG1}", ALLOW_OK, log);
  EXPECT_EQ(Contents(log), "before\r" + Head() + "\t\t\t{Some text{TAG1}}\r" + NotPresented());
}

TEST_F(MessageLog, EveryLineAfterTheFirstIsIndentedByFourTabs) {
  log_entry(log, "one\rtwo\nthree\r\n");
  // A carriage return and a newline each count as a break of their own. The closing "\r\n"
  // therefore gives two breaks: four tabs after the \r, then four more after the \n, so the brace
  // stands on an indented line of its own.
  EXPECT_EQ(Contents(log), "\t\t\t{one\r\t\t\t\ttwo\n\t\t\t\tthree\r\t\t\t\t\n\t\t\t\t}\r");
}

// There is no expectation; the test passes when the call returns.
TEST_F(MessageLog, LogEntryWithoutStreamDoesNothing) { log_entry(nullptr, "nothing"); }

TEST_F(MessageLog, PresentedMessageLogsTheButtonTitle) {
  const std::string longText(400, 'x');
  Answerer::reset(kMsgItemOK);
  // The arguments after the stream follow the flags: RENAME_OK takes the title "Sure", then
  // USE_EVENT_PROC takes the procedure. A flag without its argument would shift the ones behind
  // it.
  EXPECT_EQ(MsgPrint("H", 0, longText.c_str(), ALLOW_OK | RENAME_OK | USE_EVENT_PROC, log, "Sure", Answerer::proc),
            MSG_OK);
  EXPECT_EQ(Answerer::calls, 1);
  // The whole text is logged even though the alert shows 255 characters.
  EXPECT_EQ(Answerer::view.text.size(), 255u);
  EXPECT_EQ(Contents(log), Head() + "\t\t\t{" + longText + "}\r" + Pressed("Sure"));
}

TEST_F(MessageLog, TheMessageIsInTheLogFileWhileItsDialogIsUp) {
  std::string path = (std::filesystem::temp_directory_path() / "message_log_XXXXXX").string();
  // mkstemp writes the final name over the X's in place, so it needs the string's own writable
  // buffer. Only the name is wanted, and the descriptor is closed before fopen opens the file
  // again.
  const int fd = mkstemp(path.data());
  ASSERT_GE(fd, 0);
  close(fd);
  FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  static std::string onDisk;
  static const char* reading = nullptr;
  onDisk.clear();
  reading = path.c_str();
  // Captures nothing, because the unary plus below can turn only such a lambda into a plain
  // function pointer. This is why the path and the text read are statics.
  auto peek = [](short* itemHit) {
    // A second stream sees only what has left the buffer of the first one, so an entry that was
    // written but not flushed before the alert would be missing here.
    std::ifstream in(reading, std::ios::binary);
    onDisk.assign(std::istreambuf_iterator<char>(in), {});
    *itemHit = kMsgItemOK;
  };
  MsgPrint("H", 0, "the disk is full", ALLOW_OK | USE_EVENT_PROC, file, +peek);
  std::fclose(file);
  std::remove(path.c_str());
  // The line with the pressed button is absent, since the file was read before the alert was
  // answered.
  EXPECT_EQ(onDisk, Head() + "\t\t\t{the disk is full}\r");
}

// The table of icons and minimum levels, read from the outside.
TEST_F(MessageLog, SafetyLevelDecidesWhichIconsShow) {
  struct Icon {
    short icon;
    short minimum;  // shown from this level up
  };
  const std::vector<Icon> icons = {{1, 3},  {5, 3},  {2, 2},  {7, 1},  {-1, 0}, {-2, 0},
                                   {0, 0},  {10, 0}, {11, 0}, {12, 0}, {3, 0},  {-7, 0}};
  for (short level = 0; level <= 3; ++level) {
    for (const Icon& ic : icons) {
      SCOPED_TRACE("level " + std::to_string(level) + ", icon " + std::to_string(ic.icon));
      options.safetyLevel = level;
      Answerer::reset(kMsgItemOK);
      std::rewind(log);
      // SET_SKIPPED supplies 77 as the result of a suppressed message, which tells it apart from
      // an answered one. At level 1, icon 2 needs level 2, so the procedure is not called and 77
      // comes back; icon 7 needs level 1, so it is shown and gives MSG_OK.
      const short result =
          MsgPrint("H", ic.icon, "text", ALLOW_OK | SET_SKIPPED | USE_EVENT_PROC, log, 77, Answerer::proc);
      const bool shown = level >= ic.minimum;
      EXPECT_EQ(Answerer::calls, shown ? 1 : 0);
      EXPECT_EQ(result, shown ? MSG_OK : 77);
      const std::string logged = Contents(log);
      EXPECT_NE(logged.find(shown ? Pressed("OK") : NotPresented()), std::string::npos) << logged;
    }
  }
}

TEST_F(MessageLog, SuppressedMessageAnswersItsDefaultButton) {
  // Icons 1 and 5 need level 3, so at level 2 both are suppressed and the result comes from the
  // flags alone.
  options.safetyLevel = 2;
  struct Case {
    unsigned short flags;
    short expected;
  };
  const std::vector<Case> cases = {
      {ALLOW_OK | ALLOW_EXTRA, MSG_OK},
      {ALLOW_OK | ALLOW_EXTRA | EXTRA_DEFAULT, MSG_EXTRA},
      {ALLOW_OK | ALLOW_CANCEL | CANCEL_DEFAULT | NULLIFY_CANCEL, MSG_CANCEL},
      // Without a cancel stack Cancel cannot be the default.
      {ALLOW_OK | ALLOW_CANCEL | CANCEL_DEFAULT, MSG_OK},
      {NORMAL_OPTIONS, MSG_OK},
  };
  for (short icon : {1, 5}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("icon " + std::to_string(icon) + ", flags " + std::to_string(c.flags));
      EXPECT_EQ(MsgPrint("H", icon, "text", c.flags, log), c.expected);
    }
  }
  EXPECT_TRUE(beep_test::Beeps().empty()) << "a suppressed message is not sounded either";
}

SInt32 SuppressedCancelUnwinds(Ptr ran) {
  // The procedure gets the address of the caller's bool, which outlives the unwinding because it
  // is declared outside the shelter.
  PushCancelProc([](LogicalAddress info) { *static_cast<bool*>(info) = true; }, ran);
  MsgPrint("H", 1, "text", ALLOW_CANCEL | CANCEL_DEFAULT, nullptr);
  ADD_FAILURE() << "a suppressed Cancel default must unwind";
  // Differs from the 0 that ShelterProc answers after a cancel, so a wrongly completed call shows
  // in the result too.
  return 5;
}

TEST_F(MessageLog, SuppressedCancelDefaultRunsTheCancelProcedure) {
  options.safetyLevel = 0;
  DoCancelProc = DoCancelStack;
  bool ran = false;
  EXPECT_EQ(ShelterProc(SuppressedCancelUnwinds, reinterpret_cast<Ptr>(&ran)), 0);
  EXPECT_TRUE(ran);
}

TEST_F(MessageLog, SuppressedExitDefaultIsShownInsteadOfEndingUnseen) {
  options.safetyLevel = 0;
  DoExitProc = ExitRecorder::proc;
  Answerer::reset(kMsgItemOK);
  // Level 0 would suppress icon 7, but answering the Exit default unseen would end the program, so
  // the alert appears. The procedure picks OK, and no exit follows.
  EXPECT_EQ(MsgPrint("H", 7, "about to end", ALLOW_EXIT | ALLOW_OK | EXIT_DEFAULT | USE_EVENT_PROC, log,
                     Answerer::proc),
            MSG_OK);
  EXPECT_EQ(Answerer::calls, 1);
  EXPECT_EQ(ExitRecorder::exits, 0);

  // When Exit would not end the program, suppression stands.
  Answerer::reset(kMsgItemOK);
  // MORE_NO_EXIT takes the ending away, so the message is suppressed and simply answers MSG_EXIT.
  EXPECT_EQ(MsgPrint("H", 7, "no end", ALLOW_EXIT | EXIT_DEFAULT | MORE_MESSAGES | USE_EVENT_PROC, log,
                     MORE_NO_EXIT, Answerer::proc),
            MSG_EXIT);
  EXPECT_EQ(Answerer::calls, 0);
  EXPECT_EQ(ExitRecorder::exits, 0);
}

TEST_F(MessageLog, ExitAnswerRunsTheExitProcedureUnlessAskedNotTo) {
  DoExitProc = ExitRecorder::proc;
  MsgPrintStartHook = TakeOver::hook;
  TakeOver::answer = MSG_EXIT;
  EXPECT_EQ(MsgPrint("H", 0, "t", ALLOW_EXIT, nullptr), MSG_EXIT);
  EXPECT_EQ(ExitRecorder::exits, 1);
  // The answer is still MSG_EXIT, but with MORE_NO_EXIT the exit procedure is not run and the
  // count stays at 1.
  EXPECT_EQ(MsgPrint("H", 0, "t", ALLOW_EXIT | MORE_MESSAGES, nullptr, MORE_NO_EXIT), MSG_EXIT);
  EXPECT_EQ(ExitRecorder::exits, 1);
  DoExit();
  EXPECT_EQ(ExitRecorder::exits, 2);
  DoExitProc = nullptr;
  DoExit();  // nothing installed: returns
}

TEST_F(MessageLog, HooksSeeTheHeaderCopyAndTheOfferedDefault) {
  MsgPrintStartHook = TakeOver::hook;
  TakeOver::answer = MSG_EXTRA;
  const std::string longHeader(300, 'h');
  // The hook is offered the flags' default, and the header it sees is cut from 300 to 255
  // characters.
  EXPECT_EQ(MsgPrint(longHeader.c_str(), 0, "text", ALLOW_OK | ALLOW_EXTRA | EXTRA_DEFAULT, nullptr), MSG_EXTRA);
  EXPECT_EQ(TakeOver::offered, MSG_EXTRA);
  EXPECT_EQ(TakeOver::header, std::string(255, 'h'));
  // SET_SKIPPED replaces the default offered to the hook with 42. The result is still MSG_EXTRA
  // because the hook's answer wins.
  EXPECT_EQ(MsgPrint("H", 0, "text", ALLOW_OK | SET_SKIPPED, nullptr, 42), MSG_EXTRA);
  EXPECT_EQ(TakeOver::offered, 42);

  static short endSeen;
  endSeen = 0;
  // The end hook runs even when the start hook took the message over, and it sees that hook's
  // answer.
  MsgPrintEndHook = [](short* result, char*, short, char*) -> short {
    endSeen = *result;
    return 0;
  };
  TakeOver::answer = MSG_OK;
  MsgPrint("H", 0, "text", ALLOW_OK, nullptr);
  EXPECT_EQ(endSeen, MSG_OK);
}

TEST_F(MessageLog, CautionsMapTheirAnswers) {
  MsgPrintStartHook = TakeOver::hook;
  DoCancelProc = DoCancelStack;
  struct Case {
    short answer;
    short caution, withCancel;
  };
  // OK maps to 1, both MSG_EXTRA and -2 to 2, and Cancel to 4; an answer outside these, such as 7,
  // passes through unchanged.
  const std::vector<Case> cases = {{MSG_OK, 1, 1}, {MSG_EXTRA, 2, 2}, {-2, 2, 2}, {MSG_CANCEL, 4, 4}, {7, 7, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE("answer " + std::to_string(c.answer));
    TakeOver::answer = c.answer;
    // Cancel of a caution is nullified: nothing unwinds even with a stack.
    PushCancelProc([](LogicalAddress) { ADD_FAILURE() << "a caution's Cancel unwound"; }, nullptr);
    EXPECT_EQ(CautionWithCancel("Go on?"), c.withCancel);
    EXPECT_EQ(CautionWithIcon("Go on?", 5), c.withCancel);
    // No cancel ran the record, so it is taken off here; otherwise one more would pile up with
    // each case.
    PopCancelProc();
    if (c.answer != MSG_CANCEL) {
      EXPECT_EQ(Caution("Go on?"), c.caution);
    }
  }
  EXPECT_EQ(TakeOver::header, GlobalString(sc_WARNING));
}

TEST_F(MessageLog, CautionOffersYesAndNoAndAnswersNoWhenSuppressed) {
  Answerer::reset(kMsgItemExtra);
  // Caution's own flags cannot carry an event procedure, so the alert is
  // answered by key.
  input->TypeString("n", 0, Soon(10));
  static AlertView seen;
  // Reads the titles while the dialog still exists and hands the item back unchanged, so the key
  // press keeps deciding the answer.
  MsgPrintDebuggingHook = [](DialogPtr d, short item) -> short {
    seen = ReadAlert(d);
    return item;
  };
  EXPECT_EQ(Caution("Delete it?"), 2);
  EXPECT_EQ(seen.titles[kMsgItemOK], GlobalString(sc_YES_WORD));
  EXPECT_EQ(seen.titles[kMsgItemExtra], GlobalString(sc_NO_WORD));
  EXPECT_EQ(VisibleButtons(seen), (std::vector<short>{kMsgItemOK, kMsgItemExtra}));
  EXPECT_EQ(seen.defaultItem, kMsgItemOK);

  options.safetyLevel = 1;
  // No key is typed this time. The suppressed caution answers No although Yes is the default
  // button, unlike a suppressed plain message, which answers its default.
  EXPECT_EQ(Caution("Delete it?"), 2);
}

TEST_F(MessageLog, AssertFailureFormatsIntoErrMsgWithinItsSize) {
  MsgPrintStartHook = TakeOver::hook;
  TakeOver::answer = MSG_OK;
  // Leaves no terminator anywhere in the buffer, so a message written without one would fail the
  // comparison.
  std::memset(err_msg, 'z', sizeof err_msg);
  AssertFailure("count > 0", 12, "src/x.cpp");
  EXPECT_STREQ(err_msg, "count > 0 Line 12, in src/x.cpp");
  EXPECT_EQ(TakeOver::header, "Assert Failure");

  // The condition's text may stand in err_msg itself.
  std::snprintf(err_msg, sizeof err_msg, "%s", "index < count");
  // Source and destination are the same buffer here. Formatting straight into it would overwrite
  // the condition while it is still being read.
  AssertFailure(err_msg, 3, "g.cpp");
  EXPECT_STREQ(err_msg, "index < count Line 3, in g.cpp");

  const std::string huge(1000, 'c');
  AssertFailure(huge.c_str(), 7, "f.cpp");
  // The overlong condition is cut so that the text and its terminator fill err_msg exactly, and
  // the message shows that same cut text.
  EXPECT_EQ(std::strlen(err_msg), sizeof err_msg - 1);
  EXPECT_EQ(TakeOver::text, std::string(err_msg));
}

TEST_F(MessageLog, AlertSuspendsTrialsAndPausesTheWatchAroundItself) {
  // Two calls give a nesting of 2. The alert must bring it to 0 while it is up and back to 2
  // afterwards, not just to 1.
  SetUpWatchCursor();
  SetUpWatchCursor();
  Answerer::reset(kMsgItemOK);
  MsgPrint("H", 0, "t", ALLOW_OK | USE_EVENT_PROC, nullptr, Answerer::proc);
  EXPECT_EQ(Answerer::suspendSys, 1);
  EXPECT_EQ(Answerer::watch, 0);
  EXPECT_EQ(VelmarEnv.suspendSys, 0);
  EXPECT_EQ(WatchCursorNesting(), 2);

  // Trials suspended by someone else stay suspended.
  VelmarEnv.suspendSys = 1;
  MsgPrint("H", 0, "t", ALLOW_OK | USE_EVENT_PROC, nullptr, Answerer::proc);
  EXPECT_EQ(VelmarEnv.suspendSys, 1);
  VelmarEnv.suspendSys = 0;
  EndWatchCursor();
  EndWatchCursor();
  EXPECT_EQ(WatchCursorNesting(), 0);
}

TEST_F(MessageLog, AlertBeepsUnlessAskedNot) {
  MsgPrint("H", 0, "t", ALLOW_OK | USE_EVENT_PROC, nullptr, Answerer::proc);
  EXPECT_EQ(beep_test::Beeps().size(), 1u);
  // Without this the first alert's beep would still be counted in the second check.
  beep_test::ClearBeeps();
  MsgPrint("H", 0, "t", ALLOW_OK | USE_EVENT_PROC | MORE_MESSAGES, nullptr, MORE_NO_BEEP, Answerer::proc);
  EXPECT_TRUE(beep_test::Beeps().empty());
}

TEST_F(MessageLog, WithoutItsDialogTheMessageIsNotPresented) {
  ApplicationResource = -1;
  const SInt16 saved = CurResFile();
  // Closing the application's resource file takes the alert's dialog away. The message then
  // answers its default button, as a suppressed one does.
  CloseResFile(appFile);
  appFile = -1;
  EXPECT_EQ(MsgPrint("H", 0, "nobody sees this", ALLOW_OK | ALLOW_EXTRA | EXTRA_DEFAULT, log), MSG_EXTRA);
  EXPECT_EQ(Contents(log), Head() + "\t\t\t{nobody sees this}\r" + NotPresented());
  (void)saved;
  // The fixture's file was closed above, so it is opened again before TearDown.
  appFile = AppStringLists::Reopen();
}

}  // namespace
