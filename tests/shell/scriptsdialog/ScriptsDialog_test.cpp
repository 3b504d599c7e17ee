// The scripts dialog driven by clicks: Cancel puts the project back byte
// for byte, OK keeps the start-up and current script, the experiment
// buttons and marks, and a refused activation.
#include "ScriptsDialogTestSupport.h"
#include "platform/screen/GoldenImage.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "foundations/messages/StringConstants.h"
#include "platform/controls/Control.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/text/TextDrawing.h"

namespace {

// Dialog item numbers, typed short to match the item arguments of the helpers. kScripts and kExps
// are the two lists, read with Row and clicked with ClickRow; the others are buttons.
enum : short { kOK = 1, kScripts = 5, kExps = 6, kRemove = 7, kAdd = 8, kOff = 9, kOn = 10, kStartup = 13, kCancel = 14 };

// An item that has no control answers false here, the same as a dimmed button, so a false answer
// alone does not show that the button exists.
bool Enabled(DialogPtr dial, short item) {
  auto c = reinterpret_cast<ControlHandle>(GetDItemCtl(dial, item));
  return c && GetControlHilite(c) != kInactiveHilite;
}

// Control titles are Pascal strings: t[0] is the length and the text starts at t + 1. The bytes 2,
// 'O', 'K' give "OK".
std::string Title(DialogPtr dial, short item) {
  Str255 t;
  GetControlTitle(reinterpret_cast<ControlHandle>(GetDItemCtl(dial, item)), t);
  return std::string(reinterpret_cast<char*>(t + 1), t[0]);
}

// Run takes the steps as a list of functions, one per turn of the dialog. A step makes a click and
// the next step looks at the outcome, so a check placed in the same step as its click would still
// see the old state.
TEST_F(ScriptsDialogTest, CancelAfterAddingAndRemovingLeavesTheProjectAsItWas) {
  const SInt16 a = AddScript("a.txt", "One Two");
  const SInt16 b = AddScript("b.txt", "Three");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  // c.txt stays outside the project for now, which is why two CONF resources are counted below and
  // not three.
  Script("c.txt", "Four");
  SetStartup(b);
  NewSetCurExp(1);
  // The snapshot is taken after the start-up and current script are set, so that CONF, EXES and
  // stup are all present. The counts below guard this: without them, comparing nothing with
  // nothing at the end would pass.
  const StoredResources before = Stored();
  ASSERT_EQ(OfType(before, "CONF").size(), 2u);
  ASSERT_EQ(OfType(before, "EXES").size(), 1u);
  ASSERT_EQ(OfType(before, "stup").size(), 1u);

  // Answers are queued before Run because the click on Add uses them up while the dialog is
  // running: c.txt first, then a cancel to end any further asking.
  chooser.QueueChoice(Spec("c.txt"));
  chooser.QueueCancel();
  const short result = Run({
      [&](DialogPtr d) {
        EXPECT_EQ(OfType(Stored(), "TSCN").size(), 2u) << "the restore copies are on disk while the dialog is open";
        // Remove acts on the selected script and is dimmed without one, so row 0 has to be
        // selected a step earlier.
        ClickRow(d, kScripts, 0, kOnName);
      },
      [&](DialogPtr d) { ClickItem(d, kRemove); },
      [&](DialogPtr d) { ClickItem(d, kAdd); },
      [&](DialogPtr d) {
        // Bytes 1 and 2 hold the places of the start-up and current marks when a script has
        // neither. With a gone, b moves up to row 0 and c lands in row 1.
        EXPECT_EQ(Row(d, kScripts, 1), "\x01\x02 c.txt");
        // Two less the removed a plus the added c is two again. The file itself has already
        // changed at this point, so Cancel has real work to undo.
        EXPECT_EQ(OfType(Stored(), "CONF").size(), 2u) << "b and c";
        ClickItem(d, kCancel);
      },
  });
  EXPECT_EQ(result, 0);
  const StoredResources after = Stored();
  // Equal CONF resources mean both halves were undone: the removed a is back and the added c is
  // gone.
  EXPECT_EQ(OfType(after, "CONF"), OfType(before, "CONF"));
  EXPECT_EQ(OfType(after, "EXES"), OfType(before, "EXES"));
  EXPECT_EQ(OfType(after, "stup"), OfType(before, "stup"));
  EXPECT_TRUE(OfType(after, "TSCN").empty());
  EXPECT_EQ(messages.count(), 0u);
}

// A script added after one was removed may take the removed one's id.
TEST_F(ScriptsDialogTest, ARemovedScriptsMarksDoNotPassToTheNextScriptAdded) {
  const SInt16 a = AddScript("a.txt", "One Two");
  AddScript("b.txt", "Three");
  Script("c.txt", "Four");
  // Making a both start-up and current script gives it the two marks that c could wrongly inherit.
  SetStartup(a);
  NewSetCurExp(1);
  chooser.QueueChoice(Spec("c.txt"));
  chooser.QueueCancel();
  const short result = Run({
      [&](DialogPtr d) {
        // The first byte is the start-up mark (0xA5), the second the current mark (0xC3); then
        // come a blank and the name.
        EXPECT_EQ(Row(d, kScripts, 0), "\xA5\xC3 a.txt");
        ClickRow(d, kScripts, 0, kOnName);
      },
      [&](DialogPtr d) { ClickItem(d, kRemove); },
      [&](DialogPtr d) { ClickItem(d, kAdd); },
      [&](DialogPtr d) {
        // If c got a's old id while the marks were still tied to that id, this row would begin
        // with 0xA5 0xC3.
        EXPECT_EQ(Row(d, kScripts, 1), "\x01\x02 c.txt");
        ClickItem(d, kOK);
      },
  });
  EXPECT_EQ(result, 1);
  // The length is passed because a literal starting with a zero byte would otherwise become an
  // empty string. Two zero bytes stand for no start-up script.
  EXPECT_EQ(Stored().at({"stup", 0}).data, std::string("\0\0", 2)) << "no start-up script is left";
}

TEST_F(ScriptsDialogTest, StartupButtonTwiceClearsTheStartupScript) {
  const SInt16 a = AddScript("a.txt", "One");
  const SInt16 b = AddScript("b.txt", "Two");
  // Starting with b marked lets one test cover both uses of the button: the first press moves the
  // mark from b to a, the second, on a, takes it away.
  SetStartup(b);
  NewSetCurExp(1);
  const short result = Run({
      [&](DialogPtr d) {
        // The cast is needed where char is signed: 0xA5 would then read as -91 and never equal
        // 165.
        EXPECT_EQ(static_cast<unsigned char>(Row(d, kScripts, 1)[0]), 0xA5) << "b carries the bullet";
        ClickRow(d, kScripts, 0, kOnName);
      },
      [&](DialogPtr d) {
        // The button's title follows the selected script: one text while a is not the start-up
        // script, another at the later check, once it is.
        EXPECT_EQ(Title(d, kStartup), ConstantString(ZYM_SHELL_MESSAGES, __sgm_msb, "?"));
        ClickItem(d, kStartup);
      },
      [&](DialogPtr d) {
        EXPECT_EQ(static_cast<unsigned char>(Row(d, kScripts, 0)[0]), 0xA5);
        EXPECT_EQ(Row(d, kScripts, 1)[0], '\x01') << "the bullet moved";
        EXPECT_EQ(Title(d, kStartup), ConstantString(ZYM_SHELL_MESSAGES, __sgm_nsb, "?"));
        ClickItem(d, kStartup);
      },
      [&](DialogPtr d) {
        EXPECT_EQ(Row(d, kScripts, 0)[0], '\x01');
        ClickItem(d, kOK);
      },
  });
  EXPECT_EQ(result, 1);
  (void)a;
  const StoredResources after = Stored();
  // Clearing keeps the stup resource and stores zero in it; it does not delete the resource. The
  // assertion also protects the at() call that follows.
  ASSERT_EQ(after.count({"stup", 0}), 1u);
  EXPECT_EQ(after.at({"stup", 0}).data, std::string("\0\0", 2));
  EXPECT_TRUE(OfType(after, "TSCN").empty());
}

TEST_F(ScriptsDialogTest, ExperimentButtonsAndMarksFollowTheSelection) {
  AddScript("a.txt", "One Two");
  NewSetCurExp(1);
  ZYMList list = ExList();
  // Two is made inactive straight in the experiment list before the dialog opens, so its first
  // mark must come from the stored record and not from a click.
  for (SInt16 i = 0; i < list->count; ++i) {
    auto* rec = static_cast<ExpStruct*>(GetFromList(list, i));
    if (std::strcmp(rec->name, "Two") == 0) rec->active = 0;
  }
  PutExList();
  const short result = Run({
      [&](DialogPtr d) {
        // No script is selected when the dialog opens, so there is nothing for Remove or the
        // start-up button to act on.
        EXPECT_FALSE(Enabled(d, kRemove));
        EXPECT_FALSE(Enabled(d, kStartup));
        ClickRow(d, kScripts, 0, kOnName);
      },
      [&](DialogPtr d) {
        EXPECT_TRUE(Enabled(d, kRemove));
        // A star marks an active experiment and 0xD7 an inactive one. These are assertions because
        // the later clicks go by row number; a failed one leaves this step only, not the whole
        // test.
        ASSERT_EQ(Row(d, kExps, 0), " * One");
        ASSERT_EQ(Row(d, kExps, 1), " \xD7 Two");
        ClickRow(d, kExps, 1, kOnName);
      },
      [&](DialogPtr d) {
        // The two buttons are opposites: just the one that would change the selected experiment is
        // enabled. The next step checks the reverse with One, which is active.
        EXPECT_TRUE(Enabled(d, kOn)) << "an inactive experiment can be activated";
        EXPECT_FALSE(Enabled(d, kOff));
        EXPECT_EQ(Row(d, kExps, 1), " \xD7 Two") << "a click on the name only selects";
        ClickRow(d, kExps, 0, kOnName);
      },
      [&](DialogPtr d) {
        EXPECT_TRUE(Enabled(d, kOff));
        EXPECT_FALSE(Enabled(d, kOn));
        ClickRow(d, kExps, 1, kOnMarks);
      },
      [&](DialogPtr d) {
        EXPECT_EQ(Row(d, kExps, 1), " * Two") << "a click on the marks toggles at once";
        EXPECT_TRUE(Enabled(d, kOff));
        // Two is active again after the click on its marks, so this double click on the name must
        // turn it back to inactive.
        ClickRow(d, kExps, 1, kOnName, 2);
      },
      [&](DialogPtr d) {
        EXPECT_EQ(Row(d, kExps, 1), " \xD7 Two") << "so does a double click";
        ClickItem(d, kOK);
      },
  });
  EXPECT_EQ(result, 1);
  GetExList();
  // The low 16 bits of GetExpConfig are the script's id. FindActiveExp gives 1 here, while a
  // script without an active experiment gives 0, as the refusal test below relies on.
  EXPECT_EQ(FindActiveExp(GetExpConfig("One") & 0xFFFF), 1);
  EXPECT_EQ(static_cast<ExpStruct*>(GetFromList(exList, 1))->active, 0);
}

TEST_F(ScriptsDialogTest, ActivatingANameAnotherActiveExperimentHasIsRefused) {
  AddScript("a.txt", "Same");
  // The names differ in case only, so the test also fixes that experiment names are compared
  // without regard to case. The experiment of b is already inactive when the dialog opens.
  const SInt16 b = AddScript("b.txt", "same");
  NewSetCurExp(1);
  // Drops anything reported while the scripts were added, so that the single message counted at
  // the end can only come from the dialog.
  messages.clear();
  const short result = Run({
      [&](DialogPtr d) { ClickRow(d, kScripts, 1, kOnName); },
      [&](DialogPtr d) { ClickRow(d, kExps, 0, kOnName); },
      [&](DialogPtr d) {
        EXPECT_TRUE(Enabled(d, kOn));
        ClickItem(d, kOn);
      },
      [&](DialogPtr d) {
        EXPECT_EQ(Row(d, kExps, 0), " \xD7 same") << "nothing changed";
        ClickItem(d, kOK);
      },
  });
  EXPECT_EQ(result, 1);
  ASSERT_EQ(messages.count(), 1u);
  char want[200];
  // The expected text is built from the program's own message constant, filled with the name as b
  // spells it, so rewording the message does not break the test.
  std::snprintf(want, sizeof want, ConstantString(ZYM_SHELL_MESSAGES, __sgm_sanact, "?"), "same");
  EXPECT_EQ(messages.last().text, want);
  EXPECT_EQ(messages.last().icon, 7);
  EXPECT_EQ(FindActiveExp(b), 0);
}

// a holds Alpha and Beta, b holds Gamma and Delta; a is current. With a's
// two experiments made inactive, b's first record after sorting (Delta, 0)
// differs from its place before sorting (2, which would name Alpha).
TEST_F(ScriptsDialogTest, ChangingTheCurrentScriptNeedsPermissionAndNamesItsFirstExperiment) {
  // The same clicks run twice, first with the permission refused and then with it granted; allow
  // reaches Run as its last argument.
  for (short allow : {0, 1}) {
    SCOPED_TRACE(allow);
    // The steps leave a's experiments inactive, and in the second round change the current script,
    // so a round must not start from the last one's project.
    FreshProject();
    const SInt16 a = AddScript("a.txt", "Alpha Beta");
    AddScript("b.txt", "Gamma Delta");
    NewSetCurExp(1);
    const short result = Run(
        {
            [&](DialogPtr d) { ClickRow(d, kScripts, 0, kOnName); },
            [&](DialogPtr d) { ClickRow(d, kExps, 0, kOnMarks); },
            [&](DialogPtr d) { ClickRow(d, kExps, 1, kOnMarks); },
            [&](DialogPtr d) {
              EXPECT_EQ(Row(d, kExps, 1), " \xD7 Beta");
              // A double click on a script's name asks to make it the current one; a single click
              // would only select it.
              ClickRow(d, kScripts, 1, kOnName, 2);
            },
            [&](DialogPtr d) {
              // The second byte of a row is the current mark. Granted, it moves to row 1 and row 0
              // falls back to byte 2; refused, the two stay as they were.
              EXPECT_EQ(static_cast<unsigned char>(Row(d, kScripts, allow ? 1 : 0)[1]), 0xC3);
              EXPECT_EQ(Row(d, kScripts, allow ? 0 : 1)[1], '\x02');
              ClickItem(d, kOK);
            },
        },
        0, allow);
    EXPECT_EQ(result, 1);
    GetExList();
    const SInt16 pos = CurrentPosition();
    // Both bounds are asserted since the position is used as a list index right after.
    ASSERT_GE(pos, 0);
    ASSERT_LT(pos, exList->count);
    const auto* named = static_cast<ExpStruct*>(GetFromList(exList, pos));
    // The granted round is checked by name, not number. The sorted list runs Delta, Gamma, Alpha,
    // Beta, so a stale position 2 would be in range and yet name the wrong experiment.
    if (allow)
      EXPECT_STREQ(named->name, "Delta");
    else
      EXPECT_EQ(pos, 0) << "unchanged";
    (void)a;
  }
}

}  // namespace

namespace {

// The program dies while the dialog is open, after a script was removed:
// the restore copies it left bring the script and its experiments back.
TEST_F(ScriptsDialogTest, ScriptsOfADialogThatNeverEndedAreRestoredNotLost) {
  AddScript("a.txt", "One Two");
  AddScript("b.txt", "Three");
  NewSetCurExp(1);
  const StoredResources before = Stored();

  // The child has its own copy of memory but shares the project file, so whatever it changed can
  // reach this process through the file alone.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Run({
        [&](DialogPtr d) { ClickRow(d, kScripts, 0, kOnName); },
        [&](DialogPtr d) { ClickItem(d, kRemove); },
        [&](DialogPtr) { raise(SIGKILL); },
    });
    // Reached only if Run returns without the kill. It keeps the child from running the rest of
    // the test, and the signal check in the parent then fails.
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  StoredResources left = Stored();
  ASSERT_EQ(OfType(left, "TSCN").size(), 2u) << "the dialog died with its copies in the file";
  ASSERT_EQ(OfType(left, "CONF").size(), 1u) << "and a removed";
  // Makes sure the removal really changed the experiments on disk; otherwise finding them equal
  // after the restore would prove nothing.
  ASSERT_NE(OfType(left, "EXES"), OfType(before, "EXES"));

  // The file as the next run opens it.
  ForgetExList();
  // The file was opened before the child changed it, so it is closed and opened anew to work from
  // what the child left. The list of open files is kept in step: the old number goes out, the new
  // one in.
  CloseResFile(HomeResource);
  opened.erase(std::find(opened.begin(), opened.end(), HomeResource));
  HomeResource = OpenResFilePath(projectPath.c_str(), fsRdWrPerm);
  ASSERT_GT(HomeResource, 0);
  opened.push_back(HomeResource);
  UseResFile(HomeResource);

  // Both copies count, though only a had been removed: b was copied when the dialog opened too.
  EXPECT_EQ(RestoreScriptCopies(), 2);
  const StoredResources after = Stored();
  EXPECT_EQ(OfType(after, "CONF"), OfType(before, "CONF"));
  EXPECT_EQ(OfType(after, "EXES"), OfType(before, "EXES")) << "a's experiments read again from its file";
  EXPECT_TRUE(OfType(after, "TSCN").empty());
  EXPECT_EQ(RestoreScriptCopies(), 0) << "nothing left to restore";
}

}  // namespace

namespace {

TEST_F(ScriptsDialogTest, MarkBytesAreBlanksOfSevenAndElevenPixels) {
  AddScript("a.txt", "One");
  AddScript("b.txt", "Two");
  // Script a becomes start-up and current while b has no marks, so the picture compared later
  // shows a marked row and an unmarked one together.
  SetStartup(GetExpConfig("One") & 0xFFFF);
  NewSetCurExp(1);
  Run({
      [&](DialogPtr d) {
        SetPort(d);
        FontInfo info{};
        Point n{1, 1}, m{1, 1};
        const unsigned char marked[] = {1, 2, ' ', 'a', 'b'};
        // Byte 1 adds 7 pixels and byte 2 adds 11, so the five bytes measure 18 more than by the
        // standard procedure.
        EXPECT_EQ(SpecTxMeas(5, marked, &n, &m, &info), StdTxMeas(5, marked, &n, &m, &info) + 18);
        struct Case {
          std::string text;
          short advance;  // beyond the standard advance of the bytes above 2
        };
        for (const Case& c : std::vector<Case>{{"\x01x", 7}, {"\x02x", 11}, {"\x01\x02 ab", 18}, {"plain", 0}}) {
          // The mark bytes are taken out to get the text whose standard width is the base. For
          // "\x01x" that leaves "x", and the pen must end at 10 + 7 + the width of "x".
          std::string drawn;
          for (char ch : c.text)
            if (static_cast<unsigned char>(ch) > 2) drawn += ch;
          MoveTo(10, 40);
          SpecText(static_cast<int16_t>(c.text.size()), c.text.data(), Point{1, 1}, Point{1, 1});
          Point pen;
          GetPen(&pen);
          EXPECT_EQ(pen.h, 10 + c.advance + StdTxMeas(static_cast<int16_t>(drawn.size()), drawn.data(), &n, &m, &info))
              << c.text;
        }
        // The lists measure and draw through the dialog's own procedures.
        EXPECT_EQ(TextWidth(marked, 0, 5), SpecTxMeas(5, marked, &n, &m, &info));
        // SpecText has just drawn test strings across the dialog. The whole window is marked for
        // redrawing so that none of them show in the picture.
        InvalWindowRect(d, &d->portRect);
        ClickRow(d, kScripts, 1, kOnName);
      },
      [&](DialogPtr d) {
        // Unmarked rows start their names past the blanks, as marked ones do.
        ExpectGoldenWindow(d, MENTOVA_TEST_FIXTURES, "scripts-dialog-132.png");
        ClickItem(d, kCancel);
      },
  });
}

TEST_F(ScriptsDialogTest, TypeAheadMatchesTheNameAfterTheMarks) {
  struct Case {
    std::string cell, typed;
    int16_t answer;
  };
  // An answer of 0 is a match and 1 is none. Case is ignored, the marks cannot be typed, typing
  // more than the name holds fails, and so does text from the middle of a name.
  for (const Case& c : std::vector<Case>{{"\xA5\xC3 Alpha", "al", 0},
                                         {"\x01\x02 Alpha", "ALPHA", 0},
                                         {" * Beta", "be", 0},
                                         {" * Beta", "*", 1},
                                         {"\x01\x02 Al", "Alpha", 1},
                                         {"\x01\x02 Alpha", "lp", 1}}) {
    // The cases are const, so copies supply the writable pointers passed to MatchStartOfWord.
    std::string cell = c.cell, typed = c.typed;
    EXPECT_EQ(MatchStartOfWord(cell.data(), typed.data(), static_cast<int16_t>(cell.size()),
                               static_cast<int16_t>(typed.size())),
              c.answer)
        << c.cell << " / " << c.typed;
  }
}

}  // namespace

namespace {

TEST_F(ScriptsDialogTest, CommandKeysPressTheirButtons) {
  AddScript("a.txt", "One");
  NewSetCurExp(1);
  auto type = [this](const char* key) { return input->TypeString(key, cmdKey, TickCount() + 2); };
  // The single cancel is meant for Command-O. Once it has been taken, Pending drops to zero, which
  // shows that the key really opened the chooser.
  chooser.QueueCancel();
  const short result = Run({
      [&](DialogPtr d) { ClickRow(d, kScripts, 0, kOnName); },
      [&](DialogPtr) { EXPECT_TRUE(type("m")); },
      [&](DialogPtr d) {
        EXPECT_EQ(static_cast<unsigned char>(Row(d, kScripts, 0)[0]), 0xA5) << "Command-M";
        EXPECT_TRUE(type("n"));
      },
      [&](DialogPtr d) {
        EXPECT_EQ(Row(d, kScripts, 0)[0], '\x01') << "Command-N";
        // Command-H and Command-S act on the selected experiment, so the selection has to move to
        // the experiment list first.
        ClickRow(d, kExps, 0, kOnName);
      },
      [&](DialogPtr) { EXPECT_TRUE(type("h")); },
      [&](DialogPtr d) {
        EXPECT_EQ(Row(d, kExps, 0), " \xD7 One") << "Command-H";
        EXPECT_TRUE(type("s"));
      },
      [&](DialogPtr d) {
        EXPECT_EQ(Row(d, kExps, 0), " * One") << "Command-S";
        EXPECT_TRUE(type("o"));
      },
      [&](DialogPtr) {
        EXPECT_EQ(chooser.Pending(), 0u) << "Command-O asked for a script";
        EXPECT_TRUE(type("."));
      },
  });
  EXPECT_EQ(result, 0) << "Command-period cancels";
}

}  // namespace

namespace {

// In the running dialog typing selects by the name after the marks, and
// toggles nothing.
TEST_F(ScriptsDialogTest, TypingSelectsAnExperimentByName) {
  AddScript("a.txt", "One Two");
  NewSetCurExp(1);
  const short result = Run({
      [&](DialogPtr d) { ClickRow(d, kScripts, 0, kOnName); },
      [&](DialogPtr d) { ClickRow(d, kExps, 1, kOnMarks); },
      [&](DialogPtr d) {
        EXPECT_EQ(Row(d, kExps, 1), " \xD7 Two");
        // Row 1 is selected at this point, so landing on row 0 can only be the work of the typed
        // letter. A modifier of 0 makes it plain typing and not a command.
        EXPECT_TRUE(input->TypeString("o", 0, TickCount() + 90));
      },
      [&](DialogPtr d) {
        EXPECT_EQ(GetDialogListSelect(d, kExps), 0) << "type-ahead found One";
        EXPECT_EQ(Row(d, kExps, 0), " * One");
        EXPECT_EQ(Row(d, kExps, 1), " \xD7 Two");
        ClickItem(d, kOK);
      },
  });
  EXPECT_EQ(result, 1);
}

}  // namespace
