// The keyboard mask editor driven through the input driver and the dialog
// runner: key names recorded, the equivalents on and off, the list's
// buttons, and its Edit menu commands keeping rows and tokens in step.
#include "attributes/style/KeyMaskEditor.h"

#include <filesystem>
#include <functional>

#include "foundations/messages/WindowRegistry.h"
#include "platform/clipboard/Scrap.h"
#include "platform/events/EventSource.h"
#include "platform/events/LaterSteps.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/screen/Screen.h"
#include "runtime/experiment/ExperimentTestSupport.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/services/DialogRunner.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

// Checks which key names the keyboard mask dialog writes into an attribute and how its list treats
// rows. A test makes a one-entry script with Use, queues keys, clicks and later steps, then calls
// Run, which returns 1 for an accept and 0 for a cancel; Values reads the tokens back. Queuing
// must come first, since Run holds the test until the dialog has closed. The helpers share the
// counter `at`, which keeps the input in order and is set back to 5 before another run.
constexpr short kMaskDialogID = 9121;
enum : UInt8 {
  kA = 0, kB = 11, kC = 8, kD = 2, kW = 13, kReturnKey = 36, kTabKey = 48, kBackspaceKey = 51, kPeriodKey = 47,
};

class KeyMaskTest : public ExperimentTest {
 public:
  void SetUp() override {
    ExperimentTest::SetUp();
    Register({});
    // The dialog leaves its last equivalents setting in this global, so it is put back to on both
    // before and after a test.
    keymask::equivs = 1;
    keymask_test::HideLayout(false);
    at = 5;
  }
  void TearDown() override {
    keymask_test::HideLayout(false);
    keymask::equivs = 1;
    ExperimentTest::TearDown();
  }
  // Builds a script whose entry Resp has `keys` as the tokens of its Keys attribute, and answers
  // that attribute, or null if the entry is not found. The text is static so that the pointer
  // given to Script stays valid after the return, until the next call rewrites it.
  static EntryRef* Use(const std::string& keys) {
    static std::string text;
    text = "Resp::\r Keys: " + keys + "\r";
    Script({text.c_str()}, nullptr);
    char name[] = "Resp";
    EntryRef* e = LocateEntry(name);
    EXPECT_NE(e, nullptr);
    return e ? LocateAttrib(e, "Keys") : nullptr;
  }
  static std::vector<std::string> Values(EntryRef* ref) {
    SInt16 n = 0;
    TokenValue* toks = GetToksWithVersions(ref, &n, nullptr);
    std::vector<std::string> out;
    for (SInt16 i = 0; toks && i < n; ++i) out.emplace_back(toks[i].result.string ? toks[i].result.string : "");
    if (toks) FreeToks(toks, n);
    return out;
  }
  static SInt16 Run(EntryRef* ref) { return RunDCODCommand(ref, "KeyState", nullptr); }

  // Input in order, a few ticks apart.
  void Key(UInt8 code, EventModifiers mods = 0) {
    input->PressKey(code, mods, Soon(at), 1);
    at += 4;
  }
  void Click(short item) {
    input->Click(ItemCenter(kMaskDialogID, item), 0, Soon(at), 1);
    at += 10;
  }
  // Rows are taken as 16 pixels high and clicked in the middle: row 2 is 2 * 16 + 8 = 40 below the
  // list's top. This holds only while the list is not scrolled.
  void ClickRow(short row, EventModifiers mods = 0) {
    const Point list = ItemCenter(kMaskDialogID, kKeyList);
    const Point top = At(kKeyList);
    input->Click(Point{static_cast<short>(top.v + row * 16 + 8), list.h}, mods, Soon(at), 1);
    at += 40;  // never a double click
  }
  // The top-left of an item where the dialog opens.
  static Point At(short item) {
    // Positions are needed before the dialog runs, so one is opened just to be measured and
    // disposed of at once. The inner block ends the PortSwitch while its window still exists.
    DialogPtr d = GetNewDialog(kMaskDialogID, nullptr, kFirstWindowOfClass);
    Rect r{};
    GetDItemRect(d, item, &r);
    Point p{r.top, r.left};
    {
      PortSwitch port(d);
      LocalToGlobal(&p);
    }
    DisposeDialog(d);
    return p;
  }

  static bool doScrapNow(const char* text) {
    doScrap(text);
    return true;
  }


  UInt32 at = 5;
  LaterSteps later;
};

TEST_F(KeyMaskTest, KeysAreNamedByTheirModifiersAndCharacter) {
  struct Case {
    const char* name;
    std::function<void(KeyMaskTest*)> input;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {"shift-a", [](KeyMaskTest* t) { t->Key(kA, shiftKey); }, {"SHIFT-a"}},
      {"command-shift-return", [](KeyMaskTest* t) { t->Key(kReturnKey, cmdKey | shiftKey); }, {"CMD-SHIFT-RETURN"}},
      {"option-tab", [](KeyMaskTest* t) { t->Key(kTabKey, optionKey); }, {"OPT-ASCII-9"}},
      {"return and enter are keys", [](KeyMaskTest* t) {
         t->Key(kReturnKey);
         // New gives the next key a row of its own; without it Enter would replace the RETURN just
         // recorded, which is still selected. Enter's character is 3, hence ASCII-3.
         t->Click(kKeyNew);
         t->Key(76);
       }, {"RETURN", "ASCII-3"}},
      {"key codes", [](KeyMaskTest* t) {
         t->Click(kKeyCodes);
         t->Key(kReturnKey);
       }, {"CODE-36"}},
      {"equivalents off", [](KeyMaskTest* t) {
         // With equivalents off, Backspace and Command-period are recorded instead of deleting and
         // cancelling. This case has to stay last, because the setting it leaves at 0 is checked
         // after the loop.
         t->Click(kKeyEquivalents);
         t->Key(kBackspaceKey);
         t->Click(kKeyNew);
         t->Key(kPeriodKey, cmdKey);
       }, {"ASCII-8", "CMD-."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keymask::equivs = 1;
    EntryRef* keys = Use("");
    at = 5;
    c.input(this);
    // OK is clicked because Return would be recorded as one more key.
    Click(kKeyOK);
    EXPECT_EQ(Run(keys), 1);
    EXPECT_EQ(Values(keys), c.keys);
  }
  EXPECT_EQ(keymask::equivs, 0) << "the last setting is kept for the next run";
}

TEST_F(KeyMaskTest, EquivalentsDeleteCancelAndAccept) {
  EntryRef* keys = Use("a b c");
  // Row 0 starts selected: Backspace deletes it, Command-W accepts.
  Key(kBackspaceKey);
  Key(kW, cmdKey);
  EXPECT_EQ(Run(keys), 1);
  EXPECT_EQ(Values(keys), (std::vector<std::string>{"b", "c"}));

  at = 5;
  Key(kD);
  Key(kPeriodKey, cmdKey);
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Values(keys), (std::vector<std::string>{"b", "c"})) << "Command-period cancels: the script as before";
}

TEST_F(KeyMaskTest, TheListsButtonsKeepRowsAndTokensInStep) {
  // New then OK: the placeholder goes.
  EntryRef* keys = Use("a b");
  Click(kKeyNew);
  Click(kKeyOK);
  EXPECT_EQ(Run(keys), 1);
  EXPECT_EQ(Values(keys), (std::vector<std::string>{"a", "b"}));

  // Up on a, then on UP-a again: once only; Any replaces the selected key.
  at = 5;
  Click(kKeyUp);
  Click(kKeyUp);
  ClickRow(1);
  Click(kKeyAny);
  Click(kKeyOK);
  EXPECT_EQ(Run(keys), 1);
  EXPECT_EQ(Values(keys), (std::vector<std::string>{"UP-a", "Any"}));

  // Deleting a and c of a, b, c, d leaves b and d.
  keys = Use("a b c d");
  at = 5;
  // Row 0 starts selected and the command key adds row 2 to it, so one Delete has to remove two
  // rows that are not adjacent.
  ClickRow(2, cmdKey);
  Click(kKeyDelete);
  Click(kKeyOK);
  EXPECT_EQ(Run(keys), 1);
  EXPECT_EQ(Values(keys), (std::vector<std::string>{"b", "d"}));
}

TEST_F(KeyMaskTest, AKeyWithNothingSelectedIsAppendedAndRepeatsReplaceIt) {
  EntryRef* keys = Use("x");
  ClickRow(0, cmdKey);  // deselects the first row
  Key(kB);
  // Holding the key: its repeats reach the dialog while it runs.
  for (int i = 0; i < 2; ++i) {
    later.At(Soon(at), [] {
      EventRecord repeat{};
      repeat.what = autoKey;
      // A key event's message has the character in its low byte and the key code in the next: 11
      // << 8 with 'b' gives 0x0B62. The record is made inside the step so that its time is the
      // tick of posting.
      repeat.message = (UInt32{kB} << 8) | 'b';
      repeat.when = TickCount();
      PostEventRecord(repeat);
    });
    at += 4;
  }
  Click(kKeyOK);
  EXPECT_EQ(Run(keys), 1);
  EXPECT_EQ(Values(keys), (std::vector<std::string>{"x", "b"})) << "appended once, then replaced";
}

TEST_F(KeyMaskTest, EditCommandsWorkOnTheSelectedRows) {
  // Pasting "a b c" over row 2 of five: seven tokens in list order.
  EntryRef* keys = Use("k0 k1 k2 k3 k4");
  ASSERT_TRUE(doScrapNow("a b c"));
  ClickRow(2);
  later.At(Soon(at), [] { editProc(FrontWindow(), edit_Paste, 0); });
  at += 10;
  // The Edit menu offers Paste only while the clipboard holds text.
  std::vector<bool> offered;
  later.At(Soon(at), [&] {
    Str255 title = {4, 'E', 'd', 'i', 't'};
    MenuHandle edit = NewMenu(301, title);
    for (int i = 0; i < 8; ++i) {
      Str255 item = {1, 'x'};
      AppendMenu(edit, item);
      // Each item starts disabled, so one found enabled was turned on by editProc.
      DisableMenuItem(edit, static_cast<SInt16>(i + 1));
    }
    editProc(FrontWindow(), edit_EnableItems, reinterpret_cast<intptr_t>(edit));
    for (short i : {3, 4, 5, 6}) offered.push_back(IsMenuItemEnabled(edit, i));
    // Emptying the clipboard has to wait until the paste step has used it. Item 5 is still on from
    // the first call, so the second call must turn it off itself.
    ZeroScrap();
    editProc(FrontWindow(), edit_EnableItems, reinterpret_cast<intptr_t>(edit));
    offered.push_back(IsMenuItemEnabled(edit, 5));
    DisposeMenu(edit);
  });
  at += 10;
  std::vector<short> selected;
  later.At(Soon(at), [&] {
    for (short r = 0; r < (**keymask::keyList).dataBounds.bottom; ++r) {
      // With false, LGetSelect answers for this one cell and does not search on for the next
      // selected one. The list is read here because it is gone once the dialog closes.
      Cell c{r, 0};
      if (LGetSelect(false, &c, keymask::keyList)) selected.push_back(r);
    }
  });
  at += 10;
  Click(kKeyOK);
  EXPECT_EQ(Run(keys), 1);
  EXPECT_EQ(Values(keys), (std::vector<std::string>{"k0", "k1", "a", "b", "c", "k3", "k4"}));
  EXPECT_EQ(selected, std::vector<short>{2}) << "the first pasted word is selected";
  EXPECT_EQ(offered, (std::vector<bool>{true, true, true, true, false}));

  // Copy: each text and a blank, ended by a zero byte; Cut and Clear delete.
  keys = Use("a b c d");
  at = 5;
  ClickRow(2, cmdKey);
  later.At(Soon(at), [] { editProc(FrontWindow(), edit_Copy, 0); });
  at += 10;
  later.At(Soon(at), [] { editProc(FrontWindow(), edit_Cut, 0); });
  at += 10;
  // Cut has taken a and c, so row 1 is now d, and Clear leaves b alone.
  ClickRow(1);
  later.At(Soon(at), [] { editProc(FrontWindow(), edit_Clear, 0); });
  at += 10;
  Click(kKeyOK);
  EXPECT_EQ(Run(keys), 1);
  EXPECT_EQ(Values(keys), std::vector<std::string>{"b"});
  Handle h = NewHandle(0);
  int32_t offset = 0;
  const int32_t n = GetScrap(h, 'TEXT', &offset);
  // Two letters, a blank after each and the zero byte make 5. The text is still the one from
  // before Clear, so clearing d did not touch the clipboard.
  ASSERT_EQ(n, 5);
  EXPECT_EQ(std::string(*h, 5), std::string("a c \0", 5));
  DisposeHandle(h);
}

TEST_F(KeyMaskTest, WithoutALayoutTheDialogStillOpens) {
  keymask_test::HideLayout(true);
  // The message offers Cancel as its default; the user goes on with OK.
  static std::vector<std::string> shown;
  shown.clear();
  MsgPrintStartHook = [](short* result, char*, short, char* text) -> short {
    if (!result) return 1;
    shown.emplace_back(text ? text : "");
    *result = MSG_OK;
    return 1;
  };
  EntryRef* keys = Use("");
  Key(kA, shiftKey);
  const std::string shot = (std::filesystem::path(MENTOVA_BUILD_DIR) / "test-output").string();
  std::filesystem::create_directories(shot);
  // Starts at 1, which is not noErr, so the last check fails if the step never ran.
  OSErr saved = 1;
  later.At(Soon(at), [&] { saved = SaveScreenPNG((shot + "/keyboard-mask.png").c_str()); });
  at += 5;
  Click(kKeyOK);
  EXPECT_EQ(Run(keys), 1);
  EXPECT_EQ(Values(keys), std::vector<std::string>{"SHIFT-a"}) << "named by the built-in layout";
  EXPECT_EQ(shown, std::vector<std::string>{"KCHR resource not found"});
  EXPECT_EQ(saved, noErr) << "the dialog was open";
}

TEST_F(KeyMaskTest, ACancelFromInsideClosesTheDialogAndUndoesItsChanges) {
  EntryRef* keys = Use("a");
  Key(kB);
  // This cancel is raised from a step inside the dialog's loop and not by its button, so that way
  // out must also close the window, reset keyList and bring back the a that B replaced.
  later.At(Soon(at), [] { DoCancelStack(); });
  at += 10;
  Click(kKeyOK);  // never reached
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(FrontWindow(), nullptr) << "no dialog left behind";
  EXPECT_EQ(keymask::keyList, nullptr);
  EXPECT_EQ(Values(keys), std::vector<std::string>{"a"});
  input.reset();  // the OK click is not for the next test
}

}  // namespace
