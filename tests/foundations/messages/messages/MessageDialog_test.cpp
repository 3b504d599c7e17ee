// The alert on screen: which buttons show, what each answers, the tag
// items, the key equivalents, and what is put back afterwards. Keys and
// clicks come from the input driver while the modal loop runs.
#include <algorithm>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "foundations/messages/MessageDialog.h"
#include "foundations/messages/Messages.h"
#include "platform/screen/Screen.h"
#include "toolkit/dialogs/DialogUtils.h"

namespace {

// Records what the alert showed, in one of two ways. As the debugging hook it sees each item hit
// while the modal loop runs; as an event procedure it supplies the answer itself, and no input is
// needed. The members are static because both are plain function pointers with no room for state.
struct Seen {
  static inline AlertView view;
  static inline std::vector<short> hits;
  // Leaves `answer` as it was last set.
  static void reset() {
    view = {};
    hits.clear();
  }
  static short hook(DialogPtr d, short item) {
    view = ReadAlert(d);
    hits.push_back(item);
    // Handing the item back unchanged lets the alert act on it as usual.
    return item;
  }
  // As an event procedure: look, then answer `answer`.
  static inline short answer = kMsgItemOK;
  static void proc(short* itemHit) {
    // The alert is the front window at this moment, so it can be found without being passed in.
    view = ReadAlert(FrontWindow());
    *itemHit = answer;
  }
};

// Stands in for the program's exit procedure and counts the calls, so the test lives on after an
// Exit.
struct Exits {
  static inline int count = 0;
  static void proc() { ++count; }
};

class MessageDialog : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    Seen::reset();
    Exits::count = 0;
    // Set after the base fixture is ready; AppFixture::TearDown takes the hook out again.
    MsgPrintDebuggingHook = Seen::hook;
  }
};

// A cancel stack with something on it, for the time of a test case.
struct CancelStack {
  // The procedure pushed does nothing; its presence is what makes a cancel possible.
  CancelStack() {
    DoCancelProc = DoCancelStack;
    PushCancelProc([](LogicalAddress) {}, nullptr);
  }
  ~CancelStack() {
    PopCancelProc();
    DoCancelProc = nullptr;
  }
};

TEST_F(MessageDialog, FlagsChooseTheButtonsAndTheDefault) {
  struct Case {
    const char* name;
    unsigned short flags;
    bool cancelStack;
    std::vector<short> buttons;
    short defaultItem;
  };
  // Buttons are listed by item number: 1 OK, 2 Exit, 6 Cancel, 7 the fourth button. The default is
  // checked apart from them, since it need not be visible: in the third row item 2 shows while the
  // default stays 1.
  const std::vector<Case> cases = {
      {"default set without a cancel stack", NORMAL_OPTIONS, false, {1}, 1},
      {"default set with a cancel stack", NORMAL_OPTIONS, true, {1, 6}, 1},
      {"a default alone names no button", OK_DEFAULT, false, {2}, 1},
      {"cancel only, impossible: OK instead", ALLOW_CANCEL | CANCEL_DEFAULT, false, {1}, 1},
      {"cancel only, possible", ALLOW_CANCEL | CANCEL_DEFAULT, true, {6}, 6},
      {"nullified cancel needs no stack", ALLOW_CANCEL | CANCEL_DEFAULT | NULLIFY_CANCEL, false, {6}, 6},
      {"exit default", ALLOW_EXIT | ALLOW_OK | EXIT_DEFAULT, false, {1, 2}, 2},
      {"fourth button default", ALLOW_OK | ALLOW_EXTRA | EXTRA_DEFAULT, false, {1, 7}, 7},
      {"all four", ALLOW_EXIT | ALLOW_OK | ALLOW_CANCEL | ALLOW_EXTRA | NULLIFY_CANCEL, false, {1, 2, 6, 7}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives for one pass of the loop, so the stack is popped before the next case, also when an
    // ASSERT leaves early.
    std::unique_ptr<CancelStack> stack;
    if (c.cancelStack) stack = std::make_unique<CancelStack>();
    // Cleared so that `seen` proves this case's alert was read, not the one before.
    Seen::view = {};
    if (c.flags == NORMAL_OPTIONS) {
      // Flags of exactly 0: answered by Return, seen by the debugging hook.
      ASSERT_TRUE(input->TypeString("\r", 0, Soon(10)));
      // MsgPrint does not return until the alert is answered, which is why the key had to be
      // scheduled first.
      EXPECT_EQ(MsgPrint("H", 0, "t", c.flags, nullptr), MSG_OK);
    } else {
      // Answers with a button that is showing. Where that is Exit, as in the third row,
      // MORE_NO_EXIT keeps the answer from ending the program.
      Seen::answer = c.buttons.front();
      MsgPrint("H", 0, "t", static_cast<unsigned short>(c.flags | USE_EVENT_PROC | MORE_MESSAGES), nullptr,
               MORE_NO_EXIT, Seen::proc);
    }
    ASSERT_TRUE(Seen::view.seen);
    EXPECT_EQ(VisibleButtons(Seen::view), c.buttons);
    EXPECT_EQ(Seen::view.defaultItem, c.defaultItem);
  }
}

TEST_F(MessageDialog, EachButtonAnswersItsCode) {
  struct Case {
    short item;
    short result;
  };
  const std::vector<Case> cases = {{1, MSG_OK}, {2, MSG_EXIT}, {6, MSG_CANCEL}, {7, MSG_EXTRA}};
  // Installed for the whole test, so a count of 0 after the loop is due to MORE_NO_EXIT and not to
  // a lacking procedure.
  DoExitProc = Exits::proc;
  for (const Case& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.item));
    // ItemCenter opens and disposes a copy of the dialog, so it has to run before the real alert
    // is up.
    const Point at = ItemCenter(kMessageDialogID, c.item);
    input->Click(at, 0, Soon(10), 2);
    const short result = MsgPrint("H", 0, "t",
                                  ALLOW_EXIT | ALLOW_OK | ALLOW_CANCEL | ALLOW_EXTRA | NULLIFY_CANCEL |
                                      MORE_MESSAGES,
                                  nullptr, MORE_NO_EXIT);
    EXPECT_EQ(result, c.result);
  }
  // MORE_NO_EXIT: Exit answered -3 and the program went on.
  EXPECT_EQ(Exits::count, 0);

  input->Click(ItemCenter(kMessageDialogID, kMsgItemExit), 0, Soon(10), 2);
  // Without MORE_NO_EXIT the exit procedure is called once; as it returns here, MsgPrint still
  // gives its result.
  EXPECT_EQ(MsgPrint("H", 0, "t", ALLOW_EXIT | ALLOW_OK, nullptr), MSG_EXIT);
  EXPECT_EQ(Exits::count, 1);
}

TEST_F(MessageDialog, CancelButtonUnwindsUnlessNullified) {
  // Static so that the lambda needs no capture and can convert to a plain function pointer; it is
  // therefore zeroed by hand.
  static int unwound;
  unwound = 0;
  DoCancelProc = DoCancelStack;
  PushCancelProc([](LogicalAddress) { ++unwound; }, nullptr);
  input->Click(ItemCenter(kMessageDialogID, kMsgItemCancel), 0, Soon(10), 2);
  EXPECT_EQ(MsgPrint("H", 0, "t", ALLOW_OK | ALLOW_CANCEL | NULLIFY_CANCEL, nullptr), MSG_CANCEL);
  // The nullified cancel gives the same result but leaves the procedure on the stack, where the
  // second alert finds it.
  EXPECT_EQ(unwound, 0);
  input->Click(ItemCenter(kMessageDialogID, kMsgItemCancel), 0, Soon(10), 2);
  EXPECT_EQ(MsgPrint("H", 0, "t", ALLOW_OK | ALLOW_CANCEL, nullptr), MSG_CANCEL);
  EXPECT_EQ(unwound, 1);
}

TEST_F(MessageDialog, TagIsCutFromTheTextAndShownApart) {
  char formatted[256];
  std::snprintf(formatted, sizeof formatted, "Error getting current level of %s.{FACT15}", "Size");
  char starred[256];
  std::snprintf(starred, sizeof starred, "Error getting current level of %s.{*FACT15}", "Size");
  const std::string longTag = "text{" + std::string(40, 'T') + "}";
  // 260 letters and the 5 characters of the tag make 265. The cut at 255 falls within the letters,
  // so no closing brace is left.
  const std::string tooLong = std::string(260, 'a') + "{TAG}";
  struct Case {
    std::string text;
    std::string shown;
    std::string tag;
    bool plain, label, star;
  };
  // The last three columns are the plain tag item, its label and the starred item. A star swaps
  // the first for the third and keeps the label. An empty pair is cut from the text but shows
  // nothing, a lone closing brace stays in the text, and a tag of 40 characters is shortened to
  // 29.
  const std::vector<Case> cases = {
      {formatted, "Error getting current level of Size.", "FACT15", true, true, false},
      {starred, "Error getting current level of Size.", "FACT15", false, true, true},
      {"No opening brace}", "No opening brace}", "", false, false, false},
      {"Empty pair{}", "Empty pair", "", false, false, false},
      {"Empty starred{*}", "Empty starred", "", false, false, false},
      {longTag, "text", std::string(29, 'T'), true, true, false},
      // Cut at 255 characters, the text no longer ends in its tag.
      {tooLong, std::string(255, 'a'), "", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MsgPrint("Header", 0, c.text.c_str(), ALLOW_OK | USE_EVENT_PROC, nullptr, Seen::proc);
    ASSERT_TRUE(Seen::view.seen);
    EXPECT_EQ(Seen::view.text, c.shown);
    EXPECT_EQ(Seen::view.tag, c.tag);
    EXPECT_EQ(Seen::view.header, "Header");
    EXPECT_EQ(Seen::view.visible[kMsgItemTag], c.plain);
    EXPECT_EQ(Seen::view.visible[kMsgItemTagLabel], c.label);
    EXPECT_EQ(Seen::view.visible[kMsgItemStarredTag], c.star);
  }
}

TEST_F(MessageDialog, KeysPressTheirButtons) {
  struct Case {
    const char* name;
    unsigned short flags;
    const char* title;  // for the one RENAME_ flag, else null
    const char* typed;  // one character every 10 ticks
    EventModifiers modifiers;
    short result;
  };
  // Where two characters are typed, the first should do nothing and the second ends the alert, so
  // the result tells which one worked: with "ex" a live e would give MSG_EXIT instead of
  // MSG_EXTRA. "Qo" tests the lower-casing of "1st": adding 32 to '1' (49) without checking for a
  // capital gives 81, which is 'Q', and Q would then press the fourth button.
  const std::vector<Case> cases = {
      {"o presses OK", ALLOW_OK | ALLOW_EXTRA, nullptr, "o", 0, MSG_OK},
      {"x presses the fourth button", ALLOW_OK | ALLOW_EXTRA, nullptr, "x", 0, MSG_EXTRA},
      {"with Command too", ALLOW_OK | ALLOW_EXTRA, nullptr, "x", cmdKey, MSG_EXTRA},
      {"renamed OK: o is dead, y presses it", ALLOW_OK | ALLOW_EXTRA | RENAME_OK, "Yes", "oy", 0, MSG_OK},
      {"renamed OK: o no longer presses it", ALLOW_OK | ALLOW_EXTRA | RENAME_OK, "Yes", "ox", 0, MSG_EXTRA},
      {"renamed Cancel: s", ALLOW_OK | ALLOW_CANCEL | NULLIFY_CANCEL | RENAME_CANCEL, "Skip", "s", 0, MSG_CANCEL},
      {"renamed Cancel: period stays", ALLOW_OK | ALLOW_CANCEL | NULLIFY_CANCEL | RENAME_CANCEL, "Skip", ".", 0,
       MSG_CANCEL},
      {"renamed Cancel: c is dead", ALLOW_OK | ALLOW_CANCEL | NULLIFY_CANCEL | ALLOW_EXTRA | RENAME_CANCEL, "Skip",
       "cx", 0, MSG_EXTRA},
      {"hidden Exit: e does nothing", ALLOW_OK | ALLOW_EXTRA, nullptr, "ex", 0, MSG_EXTRA},
      {"hidden Cancel: period does nothing", ALLOW_OK | ALLOW_EXTRA, nullptr, ".x", 0, MSG_EXTRA},
      {"case matters", ALLOW_OK | ALLOW_EXTRA, nullptr, "Ox", 0, MSG_EXTRA},
      {"a title's key is its first character made lower case only if a capital", ALLOW_OK | ALLOW_EXTRA |
       RENAME_EXTRA, "1st", "Qo", 0, MSG_OK},
      {"a digit title answers to the digit", ALLOW_OK | ALLOW_EXTRA | RENAME_EXTRA, "1st", "1", 0, MSG_EXTRA},
      {"Return presses the default", ALLOW_OK | ALLOW_EXTRA | EXTRA_DEFAULT, nullptr, "\r", 0, MSG_EXTRA},
      {"the debugger key breaks nothing without a debugger", ALLOW_OK, nullptr, "Do", 0, MSG_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(input->TypeString(c.typed, c.modifiers, Soon(10), 10));
    short result;
    // The title goes along just when its RENAME_ flag is set, because the flags decide which
    // variable arguments MsgPrint expects.
    if (c.flags & RENAME_OK)
      result = MsgPrint("H", 0, "t", c.flags, nullptr, c.title);
    else if (c.flags & RENAME_CANCEL)
      result = MsgPrint("H", 0, "t", c.flags, nullptr, c.title);
    else if (c.flags & RENAME_EXTRA)
      result = MsgPrint("H", 0, "t", c.flags, nullptr, c.title);
    else
      result = MsgPrint("H", 0, "t", c.flags, nullptr);
    EXPECT_EQ(result, c.result);
    // Nothing typed is left over for the next case.
    input = std::make_unique<InputDriver>();
    // The new driver deals with keys still scheduled, this call with those already in the event
    // queue.
    FlushEvents(everyEvent, 0);
  }
  EXPECT_EQ(keyMapping, nullptr) << "the previous key table is put back";
}

TEST_F(MessageDialog, DebuggerItemReachesTheHookAndTheLoopGoesOn) {
  ASSERT_TRUE(input->TypeString("Do", 0, Soon(10), 10));
  EXPECT_EQ(MsgPrint("H", 0, "t", ALLOW_OK, nullptr), MSG_OK);
  // D reports the debugger item and the alert stays up; o then ends it, so the hook is called
  // twice, in that order.
  EXPECT_EQ(Seen::hits, (std::vector<short>{kMsgItemDebugger, kMsgItemOK}));
}

TEST_F(MessageDialog, DebuggingHookChoosesTheItemActedOn) {
  // Replaces Seen::hook. The key o hits OK, but the item returned here is the one that counts, so
  // the answer is MSG_EXTRA.
  MsgPrintDebuggingHook = [](DialogPtr, short item) -> short { return item == kMsgItemOK ? static_cast<short>(kMsgItemExtra) : item; };
  ASSERT_TRUE(input->TypeString("o", 0, Soon(10)));
  EXPECT_EQ(MsgPrint("H", 0, "t", ALLOW_OK | ALLOW_EXTRA, nullptr), MSG_EXTRA);
}

TEST_F(MessageDialog, RenamedButtonsShowTheirTitlesInArgumentOrder) {
  Seen::answer = kMsgItemOK;
  // The optional arguments have a fixed order whatever the order of the flags: first the MORE_
  // options, then the number for SET_SKIPPED, the titles for Exit, the fourth button, Cancel and
  // OK, and last the event procedure. A missing or swapped argument would shift the ones after it.
  MsgPrint("H", 0, "t",
           ALLOW_EXIT | ALLOW_OK | ALLOW_CANCEL | ALLOW_EXTRA | NULLIFY_CANCEL | RENAME_OK | RENAME_CANCEL |
               RENAME_EXIT | RENAME_EXTRA | SET_SKIPPED | MORE_MESSAGES | USE_EVENT_PROC,
           nullptr, MORE_NO_EXIT, 9, "Quit", "Other", "Skip", "Go", Seen::proc);
  EXPECT_EQ(Seen::view.titles[kMsgItemExit], "Quit");
  EXPECT_EQ(Seen::view.titles[kMsgItemExtra], "Other");
  EXPECT_EQ(Seen::view.titles[kMsgItemCancel], "Skip");
  EXPECT_EQ(Seen::view.titles[kMsgItemOK], "Go");
}

TEST_F(MessageDialog, PressedTitleIsLogged) {
  FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  ASSERT_TRUE(input->TypeString("y", 0, Soon(10)));
  EXPECT_EQ(MsgPrint("H", 0, "Really?", ALLOW_OK | RENAME_OK, log, "Yes"), MSG_OK);
  const std::string logged = Contents(log);
  // What is logged is the button's title, not the key typed. A search is used so that other text
  // in the log does not matter.
  EXPECT_NE(logged.find(std::string("\t\t\t{*** ") + GlobalString(sc_LogUserHit) + " \"Yes\" ***}\r"),
            std::string::npos)
      << logged;
  std::fclose(log);
}

TEST_F(MessageDialog, AlertPutsBackTheFrontDialogThePortAndTheKeyTable) {
  // The front dialog comes from the same template as the alert, so the two are told apart by
  // pointer and not by content.
  DialogPtr front = GetNewDialog(kMessageDialogID, nullptr, kFirstWindowOfClass);
  ASSERT_NE(front, nullptr);
  ShowWindow(front);
  SelectWindow(front);
  // A key table is pairs of character and item number, ended by a zero character; this one maps q
  // to item 1.
  static const unsigned char mine[] = {'q', 1, 0, 0};
  keyMapping = mine;
  GrafPtr port = reinterpret_cast<GrafPtr>(front);
  SetPort(port);
  MsgPrint("H", 0, "t", ALLOW_OK | USE_EVENT_PROC, nullptr, Seen::proc);
  EXPECT_EQ(keyMapping, mine);
  GrafPtr now;
  GetPort(&now);
  EXPECT_EQ(now, port);
  EXPECT_TRUE(IsValidWindowPtr(front));
  // The template's 11 items are all still there, so the alert did not change the other dialog's
  // list.
  EXPECT_EQ(CountDITL(front), 11);
  int windows = 0;
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) ++windows;
  EXPECT_EQ(windows, 1) << "the alert is gone";
  // The fixture does not reset this pointer, so the test must, or the next one would start with
  // this table.
  keyMapping = nullptr;
}

TEST(MessageKeys, RenamingReplacesTheButtonsKeyAndKeepsTheTableEnded) {
  MessageKeys keys;
  InitMessageKeys(&keys);
  SetMessageKey(&keys, kMsgItemCancel, "Skip");
  // A zero character stored as a key would end the table early and hide the pairs after it, so the
  // pair has to go altogether.
  SetMessageKey(&keys, kMsgItemOK, "");  // no character: no key
  SetMessageKey(&keys, kMsgItemExit, "\xC9lan");  // not a letter (an ellipsis): as it stands
  // The literal is split because the c of "crire" would otherwise be read as another hex digit. In
  // Mac Roman the capital is 0x83 and its small letter 0x8E.
  SetMessageKey(&keys, kMsgItemExtra, "\x83" "crire");  // a capital E acute: its small letter
  const std::string table(reinterpret_cast<const char*>(keys.pairs));
  std::vector<std::pair<char, int>> pairs;
  // Reads two bytes at a time up to the zero character, so a table that lost its end would show up
  // as extra pairs.
  for (const unsigned char* p = keys.pairs; *p; p += 2) pairs.push_back({static_cast<char>(p[0]), p[1]});
  // Cancel keeps two keys, the new s and the period. OK has no pair left, and D for the debugger
  // item is untouched.
  const std::vector<std::pair<char, int>> expected = {
      {'\xC9', 2}, {'\x8E', 7}, {'s', 6}, {'.', 6}, {'D', 10}};
  EXPECT_EQ(pairs, expected);
}

// The icon item shows the colour icon numbered by the icon's size.
struct IconPixels {
  static inline std::vector<uint32_t> seen;
  static void proc(short* itemHit) {
    DialogPtr d = FrontWindow();
    // The event procedure takes the place of the modal loop, so the dialog is drawn here before
    // the screen is read.
    DrawDialog(d);
    Rect r{};
    GetDItemRect(d, kMsgItemIcon, &r);
    Point tl{r.top, r.left}, br{r.bottom, r.right};
    {
      // LocalToGlobal works in the current port, so the dialog must be it while both corners are
      // converted.
      PortSwitch port(d);
      LocalToGlobal(&tl);
      LocalToGlobal(&br);
    }
    const ScreenImage img = ReadScreenImage();
    seen.clear();
    for (int v = tl.v; v < br.v; ++v)
      for (int h = tl.h; h < br.h; ++h) seen.push_back(img.At(h, v) & 0xFFFFFF);
    *itemHit = kMsgItemOK;
  }
};

TEST_F(MessageDialog, IconItemDrawsTheIconOfTheNumbersSize) {
  std::vector<std::vector<uint32_t>> drawn;
  // 2 and -2 should give the same pixels; 5 is there to show that the number does make a
  // difference.
  for (short icon : {2, -2, 5}) {
    MsgPrint("H", icon, "t", ALLOW_OK | USE_EVENT_PROC | MORE_MESSAGES, nullptr, MORE_NO_BEEP, IconPixels::proc);
    drawn.push_back(IconPixels::seen);
  }
  ASSERT_FALSE(drawn[0].empty());
  // If the white pixels equalled the whole count, the icon's rectangle would be blank, and the
  // comparisons below would prove nothing.
  EXPECT_NE(std::count(drawn[0].begin(), drawn[0].end(), 0xFFFFFFu), static_cast<long>(drawn[0].size()))
      << "something was drawn";
  EXPECT_EQ(drawn[1], drawn[0]) << "icon -2 shows icon 2";
  EXPECT_NE(drawn[2], drawn[0]);
}

}  // namespace
