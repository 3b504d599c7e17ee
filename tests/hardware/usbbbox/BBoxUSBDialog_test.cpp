// The setup dialog's parts: the condition's keywords written and read
// back, the remembered settings and their file, serial data, the port text
// and the event loop's turn; the dialog's drawing, its list of lines sent,
// the noise slider and edits made elsewhere while it is open.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "USBBBoxTestSupport.h"
#include "foundations/messages/ErrorRecovery.h"
#include "platform/controls/Control.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/port/Port.h"
#include "platform/lists/List.h"
#include "platform/screen/GoldenImage.h"
#include "platform/screen/Screen.h"
#include "runtime/extensions/DCODParams.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"

namespace {

using Bytes = std::vector<UInt8>;

// Each test gets its own settings folder, reached by pointing XDG_CONFIG_HOME at a fresh temporary
// directory, and at most one condition reference in condition_. UseCondition fills that reference
// from a small script, Words reads the script back as keywords, and TearDown gives both up. A test
// that calls UseCondition a second time must first release the old reference and null it.
class USBBBoxDialogTest : public USBBBoxTest {
 protected:
  void SetUp() override {
    USBBBoxTest::SetUp();
    // mkdtemp overwrites the six X's in place, so it needs the writable buffer of a named string
    // and not a temporary or a literal.
    std::string name = (std::filesystem::temp_directory_path() / "usbbbox-prefs-XXXXXX").string();
    prefs_ = ::mkdtemp(name.data());
    // The old value is copied before setenv runs, since setenv may invalidate the pointer getenv
    // returned. hadConfig_ tells an unset variable from one set to an empty text.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    savedConfig_ = old ? old : "";
    hadConfig_ = old != nullptr;
    ::setenv("XDG_CONFIG_HOME", prefs_.c_str(), 1);
  }
  void TearDown() override {
    // The reference is given up while the base fixture still stands; the base's TearDown comes
    // last, in the reverse of SetUp.
    if (condition_) TrashRef(condition_);
    condition_ = nullptr;
    if (hadConfig_)
      ::setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
    // With an error_code, remove_all reports a failure there instead of throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(prefs_, ec);
    USBBBoxTest::TearDown();
  }

  // Builds a two-entry script whose Resp entry holds the given condition and leaves condition_ on
  // that attribute. The text is kept in the member resp_, so the pointer given to Script stays
  // valid after this function returns.
  void UseCondition(const std::string& condition) {
    resp_ = "Resp::\r Condition: " + condition + "\r";
    Script({"Exp1::\r Format: Original\r", resp_.c_str()}, "Exp1");
    char name[] = "Resp";
    condition_ = LocateAttrib(LocateEntry(name), "Condition");
    ASSERT_NE(condition_, nullptr);
    // Pairs with one TrashRef, made either by TearDown or by a test that goes on to another
    // condition.
    UntrashRef(condition_);
  }
  // Copies each token's text before FreeToks releases the array. A null array gives an empty list,
  // so a comparison fails with a readable difference and not a crash.
  std::vector<std::string> Words() {
    std::vector<std::string> words;
    SInt16 count = 0;
    TokenValue* toks = GetToksWithVersions(condition_, &count, nullptr);
    for (SInt16 i = 0; toks && i < count; ++i) words.emplace_back(toks[i].result.string);
    if (toks) FreeToks(toks, count);
    return words;
  }

  std::string prefs_, savedConfig_, resp_;
  bool hadConfig_ = false;
  EntryRef* condition_ = nullptr;
};

// The mask keeps the buttons in its low byte, port B in bits 16 to 23 and port A in bits 24 to 31.
// The mode is 1 for pressed, which has no suffix, 2 for _UP and 3 for _BOTH.
TEST_F(USBBBoxDialogTest, TheConditionIsWrittenAsKeywordsAndReadBack) {
  struct Case {
    UInt32 mask;
    SInt16 mode;
    std::vector<std::string> words;
  };
  // For example 0x81030080 splits into 0x81 for port A, 0x03 for port B and 0x80 for button 8. All
  // eight buttons shorten to ANY; ports without a button still need NONE in front; mode 0 drops
  // the buttons altogether.
  const std::vector<Case> cases = {
      {0x05, 3, {"BUTTON1_BOTH", "BUTTON3_BOTH"}},
      {0xFF, 2, {"ANY_UP"}},
      {0x01000000, 1, {"NONE", "PORTA[00000001]"}},
      {0x81030080, 1, {"BUTTON8", "PORTA[10000001]", "PORTB[00000011]"}},
      {0x02, 0, {"NONE"}},
  };
  for (const Case& c : cases) {
    // The condition starts with five words, more than any case writes, so words left over from the
    // old condition would show in the comparison.
    UseCondition("BUTTON2 BUTTON4 BUTTON5 BUTTON6 ANY");
    SetOurArgs(condition_, 'A', c.mode, c.mask);
    EXPECT_EQ(Words(), c.words);
    char port = 0;
    SInt16 mode = -1;
    UInt32 mask = 1;
    ASSERT_EQ(GetOurArgs(condition_, &port, &mode, &mask), 1);
    // With mode 0 just the port bits can come back: 0x02 & 0xFFFF0000 is 0.
    EXPECT_EQ(mask, c.mode ? c.mask : c.mask & 0xFFFF0000) << "buttons without a transition are none";
    // NONE and the ports carry no transition.
    if (c.mask & 0xFF && c.mode) {
      EXPECT_EQ(mode, c.mode);
    }
    // The next UseCondition overwrites condition_, so the reference is released first; the null
    // keeps TearDown from releasing it twice.
    TrashRef(condition_);
    condition_ = nullptr;
  }
  // Lower case and the other button names are read too. The two words give one mask, 0x48 or bits
  // 3 and 6, and a single mode for both, 3, although their endings differ.
  UseCondition("voice_both line4_off");
  char port = 0;
  SInt16 mode = 0;
  UInt32 mask = 0;
  ASSERT_EQ(GetOurArgs(condition_, &port, &mode, &mask), 1);
  EXPECT_EQ(mask, 0x48u);
  EXPECT_EQ(mode, 3) << ::testing::PrintToString(Words());
}

// The bits are appended to the text already in the buffer, and just the low eight count: of 0x1281
// the 0x81 becomes 10000001 and the 0x12 is ignored.
TEST_F(USBBBoxDialogTest, PortBitsAreWrittenMostSignificantFirst) {
  char text[32] = "PORTA";
  GetOurPorts(0x1281, text);
  EXPECT_STREQ(text, "PORTA[10000001]");
}

TEST_F(USBBBoxDialogTest, TheSettingsFileKeepsTenSettings) {
  // Setting i has mask i and mode i % 4, so a line can be traced to its setting: number 3 has mask
  // 3 and mode 3.
  for (int i = 1; i <= 11; ++i)
    RememberUSBSetting(("setting " + std::to_string(i)).c_str(), static_cast<UInt32>(i), static_cast<SInt16>(i % 4));
  ASSERT_EQ(USBSettings().size(), 10u);
  EXPECT_EQ(USBSettings().front().text, "setting 2") << "the eleventh drops the first";
  // The index counts from 0, so 9 is the newest of ten.
  EXPECT_EQ(USBSettingShown(), 9);
  // A twelfth setting pushes out "setting 2", which is why the file's first line below is setting
  // 3.
  RememberUSBSetting("a/b\rc\nd", 0x81000005, 3);
  ASSERT_TRUE(SaveToPrefFile());
  // The state in memory is dropped between saving and loading, so the checks that follow look at
  // what the file held.
  usbbbox_test::ResetDialogState();
  GetLatestListValues();
  ASSERT_EQ(USBSettings().size(), 10u);
  EXPECT_EQ(USBSettings().back().text, "a/b c d") << "a text with \"/\" round-trips; line ends become blanks";
  EXPECT_EQ(USBSettings().back().mask, 0x81000005u);
  EXPECT_EQ(USBSettings().back().mode, 3);
  std::ifstream file(USBSettingsPath());
  std::string first;
  std::getline(file, first);
  // A line is a slash, the mask in hexadecimal, the mode and the text. The text comes last and
  // runs to the line's end, which lets it contain slashes.
  EXPECT_EQ(first, "/3/3/setting 3");
  struct stat st{};
  ASSERT_EQ(::stat(USBSettingsPath().c_str(), &st), 0);
  // Only the owner may read or write the file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(USBBBoxDialogTest, TheSettingsFileIsReadSafely) {
  // An ofstream creates a file but not its folders, so the folder has to exist before the settings
  // are written by hand.
  std::filesystem::create_directories(prefs_ + "/Mentova");
  {
    std::ofstream out(USBSettingsPath());
    // Four lines give three settings: an overlong text, a mask with nothing after it, an empty
    // line that is skipped, and a line without its leading slash, which is still read.
    out << "/ff/2/" << std::string(400, 'x') << "\n/10\n\n7/1/plain\n";
  }
  GetLatestListValues();
  ASSERT_EQ(USBSettings().size(), 3u);
  EXPECT_EQ(USBSettings()[0].text.size(), 255u) << "cut at 255";
  EXPECT_EQ(USBSettings()[1].mask, 0x10u);
  EXPECT_EQ(USBSettings()[1].mode, 0) << "a missing mode is 0";
  EXPECT_EQ(USBSettings()[2].text, "plain");

  // A link in the file's place is neither read nor written through.
  const std::string target = prefs_ + "/elsewhere";
  { std::ofstream(target) << "/1/1/kept\n"; }
  std::filesystem::remove(USBSettingsPath());
  std::filesystem::create_symlink(target, USBSettingsPath());
  // The three settings loaded before are gone too: a load replaces the list even when it can read
  // nothing.
  GetLatestListValues();
  EXPECT_TRUE(USBSettings().empty());
  RememberUSBSetting("new", 1, 1);
  ASSERT_TRUE(SaveToPrefFile());
  std::ifstream kept(target);
  std::string line;
  std::getline(kept, line);
  EXPECT_EQ(line, "/1/1/kept") << "the link's target is untouched";
  // Saving put a regular file in the link's place, which is how the settings were stored without
  // touching the target.
  EXPECT_FALSE(std::filesystem::is_symlink(USBSettingsPath()));
}

TEST_F(USBBBoxDialogTest, SerialDataIsCheckedThenSent) {
  std::vector<UInt8> bytes;
  // Blanks and colons both separate the numbers, and a leading blank does no harm.
  EXPECT_TRUE(ParseUSBSerialText("65:66", &bytes));
  EXPECT_EQ(bytes, (Bytes{65, 66}));
  EXPECT_TRUE(ParseUSBSerialText(" 1 2:3 4 5 6 7", &bytes));
  EXPECT_EQ(bytes, (Bytes{1, 2, 3, 4, 5, 6})) << "of seven numbers the first six";
  // Each number must lie in 1 to 255, so 0 is refused as well as 256; a letter anywhere or an
  // empty text refuses the whole input.
  for (const char* bad : {"0", "256", "a", "65:x", "", "12345"}) EXPECT_FALSE(ParseUSBSerialText(bad, &bytes)) << bad;

  EXPECT_EQ(SendUSBSerialText("65:66"), "SerOut[ 65:66 ]");
  // The packet has a fixed size of eight bytes: the letter, the count, then six data bytes filled
  // up with zeros.
  EXPECT_EQ(Sent(), (std::vector<Bytes>{{'S', 2, 65, 66, 0, 0, 0, 0}}));
  EXPECT_EQ(USBSerialLines(), std::vector<std::string>{"SerOut[ 65:66 ]"});
  // A refused text returns an empty line and raises an alert; the count of packets below stays at
  // one because nothing was sent.
  EXPECT_EQ(SendUSBSerialText("256"), "");
  EXPECT_EQ(usb_fixture::Alerts(), std::vector<std::string>{"Data Input Error: Entered data is not valid"});
  EXPECT_EQ(Sent().size(), 1u);
  // No dialog runs in this test to close the box, so the test does it.
  CloseUSBBBoxInterface();
}

TEST_F(USBBBoxDialogTest, ThePortTextAndTheLoopsTurn) {
  ASSERT_TRUE(StartLayer());
  // The box reports its port lines inverted: 0x7F becomes 10000000 and 0xFE becomes 00000001,
  // shown as sixteen digits in one row. With the closing null they fill the buffer of 17.
  usbbbox_standin::SetReply({0, 0, 0x7F, 0xFE});
  char text[17];
  ASSERT_EQ(GetPortValue(text), 1);
  EXPECT_STREQ(text, "1000000000000001");
  // Without a reply the function returns 0, and the text is not looked at.
  usbbbox_standin::DropReplies(1);
  EXPECT_EQ(GetPortValue(text), 0);

  // Closed, the dialog's turn only marks the graph fresh.
  ProcesstheUSBDialog();
  EXPECT_TRUE(USBDialogGraphFresh());
  EXPECT_EQ(FrontWindow(), nullptr);
}

}  // namespace

// ---- The dialog, driven by clicks -----------------------------------------------------------------

namespace {

// The items still to be clicked, in order. Run fills the queue, ClickNext empties it from the
// front, and a driver may refill it while the dialog is open.
std::vector<short>& Clicks() {
  static std::vector<short> clicks;
  return clicks;
}
// Borrowed from the fixture, so that the free functions serving as hooks can click. Each SetUp
// sets it anew, and it must not be used outside a running test.
InputDriver* driverInput = nullptr;

// Clicks the next item once the dialog has handled the one before.
std::vector<short>& Handled() {
  static std::vector<short> handled;
  return handled;
}
// Posts a single click for each item handled, so a click cannot overtake the effect of the one
// before. The first call comes at opening with item 0. With the queue empty nothing is clicked, so
// the last entry has to be one that closes the dialog.
void ClickNext(DialogPtr dial, short handled) {
  Handled().push_back(handled);
  if (Clicks().empty()) return;
  const short item = Clicks().front();
  Clicks().erase(Clicks().begin());
  driverInput->Click(ItemCentre(dial, item), 0, TickCount() + 2, 2);
}

// Opens the real dialog through the module's DCOD message and steers it from the item hook, since
// the call does not return until the dialog closes. Item 2 is OK and item 1 Cancel.
class USBBBoxDialogRun : public USBBBoxDialogTest {
 protected:
  void SetUp() override {
    USBBBoxDialogTest::SetUp();
    driverInput = input.get();
    usbbbox_dcod_test::SetItemHook(ClickNext);
  }
  void TearDown() override {
    // The hook goes first, and clicks left over from a failed run are dropped so that they cannot
    // reach the next test.
    usbbbox_dcod_test::SetItemHook(nullptr);
    Clicks().clear();
    USBBBoxDialogTest::TearDown();
  }
  SInt16 Run(std::vector<short> clicks) {
    Clicks() = std::move(clicks);
    char title[] = "Condition";
    // The result starts at -5, which neither OK (1) nor Cancel (0) gives, so a dialog that sets no
    // result is noticed.
    DCODParams params{title, condition_, -5};
    EXPECT_EQ(SendQORXInGroup(kModule, 0, 1, 'DCOD', 0, &params), kModule);
    EXPECT_EQ(FrontWindow(), nullptr) << "the dialog is gone";
    EXPECT_TRUE(Clicks().empty()) << "every click was handled";
    Handled().clear();
    return params.returnValue;
  }
};

TEST_F(USBBBoxDialogRun, ClicksWriteTheCondition) {
  UseCondition("NONE");
  // Items 21 and 23 are the check boxes of buttons 1 and 3. Item 39 adds "released" to the
  // "pressed" already ticked, and the two together make _BOTH.
  EXPECT_EQ(Run({21, 23, 39, 2}), 1);
  EXPECT_EQ(Words(), (std::vector<std::string>{"BUTTON1_BOTH", "BUTTON3_BOTH"}));
  EXPECT_TRUE(std::filesystem::exists(USBSettingsPath())) << "OK writes the settings file";

  TrashRef(condition_);
  condition_ = nullptr;
  UseCondition("NONE");
  // Cancel returns 0, yet the port bit is in the script: a click writes at once and Cancel does
  // not take it back.
  EXPECT_EQ(Run({10, 1}), 0);
  EXPECT_EQ(Words(), (std::vector<std::string>{"NONE", "PORTA[00000001]"}));

  TrashRef(condition_);
  condition_ = nullptr;
  UseCondition("NONE");
  EXPECT_EQ(Run({43, 2}), 1);
  EXPECT_EQ(Words(), (std::vector<std::string>{"ANY", "PORTA[11111111]", "PORTB[11111111]"})) << "everything";
  // The second run opens on the condition the first one left, with everything selected, so the
  // same item now clears it all.
  EXPECT_EQ(Run({43, 2}), 1);
  EXPECT_EQ(Words(), std::vector<std::string>{"NONE"}) << "then nothing";
}

TEST_F(USBBBoxDialogRun, TryAndRememberSendsThePortsAndKeepsTheSetting) {
  UseCondition("BUTTON1");
  EXPECT_EQ(Run({10, 19, 46, 2}), 1);
  // The bytes go out inverted, as they come in: bit 0 alone, 0x01, is sent as 0xFE for each port.
  EXPECT_EQ(Sent(), (std::vector<Bytes>{{'0', 0xFE}, {'2', 0xFE}}));
  ASSERT_EQ(USBSettings().size(), 1u);
  EXPECT_EQ(USBSettings()[0].text, "BUTTON1 PORTA[00000001] PORTB[00000001]");
  // Port A's bit 0 is 0x01000000, port B's is 0x00010000 and button 1 is 0x01.
  EXPECT_EQ(USBSettings()[0].mask, 0x01010001u);
  EXPECT_FALSE(USBBBoxBundleOpen()) << "the box the dialog opened is closed";
}

TEST_F(USBBBoxDialogRun, TheGraphRunsWhileTheDialogIsOpen) {
  UseCondition("NONE");
  // Static because the hook captures nothing; it starts as true so that a hook that is never
  // called fails the test.
  static bool freshWhileOpen = true;
  usbbbox_dcod_test::SetItemHook([](DialogPtr dial, short) {
    ProcesstheUSBDialog();
    ProcesstheUSBDialog();
    freshWhileOpen = USBDialogGraphFresh();
    ClickNext(dial, 0);
  });
  EXPECT_EQ(Run({2}), 1);
  EXPECT_FALSE(freshWhileOpen);
  // Closing does not mark the graph fresh by itself. The next turn finds no dialog and does so.
  EXPECT_FALSE(USBDialogGraphFresh()) << "until the loop's next turn";
  ProcesstheUSBDialog();
  EXPECT_TRUE(USBDialogGraphFresh());
}

TEST_F(USBBBoxDialogRun, TheClockIsReadWithoutThePollingThread) {
  // Just the driver is opened, not the layer with its polling thread, so the query has to fetch
  // the reply packet itself.
  ASSERT_EQ(InitialiseUSBBBoxBundle(), 0);
  usbbbox_standin::SetReply({0, 0, 0, 0x01, 0x02});
  SDeviceData io{};
  ASSERT_EQ(ReadUSBBBoxForCmd("GETRTC", &io), 0);
  // The four bytes after the first are the clock, highest byte first: 0x01 * 256 + 0x02 = 258.
  EXPECT_EQ(GetTimerValue(&io), 258);
  usbbbox_standin::DropReplies(1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadUSBBBoxForCmd("GETRTC", &io), -1) << "no 'T' packet";
  // A missing packet is waited for, at least 100 milliseconds, before the read fails.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  CloseUSBBBoxInterface();
}

TEST_F(USBBBoxDialogRun, TheArrowsShowTheRememberedSettings) {
  RememberUSBSetting("BUTTON1", 0x01, 1);
  RememberUSBSetting("BUTTON2_UP", 0x02, 2);
  UseCondition("NONE");
  static std::vector<SInt32> shown;
  // A static outlives the test, so it is emptied in case the test is repeated in the same process.
  shown.clear();
  usbbbox_dcod_test::SetItemHook([](DialogPtr dial, short item) {
    if (item == 0) {
      // The newest setting, index 1, is shown at opening. Down goes to 0, down again stays at 0,
      // and up returns to 1.
      spincontrolFunction(nullptr, inDownButton);
      shown.push_back(USBSettingShown());
      spincontrolFunction(nullptr, inDownButton);  // no earlier one
      shown.push_back(USBSettingShown());
      spincontrolFunction(nullptr, inUpButton);
      shown.push_back(USBSettingShown());
    }
    ClickNext(dial, item);
  });
  // A transition click writes the setting shown, with its mode.
  EXPECT_EQ(Run({39, 39, 1}), 0);
  EXPECT_EQ(shown, (std::vector<SInt32>{0, 0, 1}));
  EXPECT_EQ(Words(), std::vector<std::string>{"BUTTON2_UP"});
  EXPECT_EQ(USBSettingShown(), 1) << "Cancel shows the setting shown at opening";
}

}  // namespace

// ---- The dialog's drawing, its list and slider, and outside edits ----------------------------------

namespace {

// A click at a point of the dialog (local), `after` ticks from now,
// pressed and let go in the same tick.
void ClickAt(DialogPtr dial, Point local, UInt32 after = 2) {
  {
    // LocalToGlobal converts by the current port, so the dialog's port is made current for this
    // block alone.
    PortSwitch port(dial);
    LocalToGlobal(&local);
  }
  driverInput->Click(local, 0, TickCount() + after, 0);
}

Rect ItemRect(DialogPtr dial, short item) {
  Rect r{};
  GetDItemRect(dial, item, &r);
  return r;
}

// The item's text is a Pascal string: its length is in byte 0 and its characters start at byte 1.
std::string ItemText(DialogPtr dial, short item) {
  Str255 text{};
  GetDItemText(dial, item, text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// An item without a control counts as not ticked.
bool Ticked(DialogPtr dial, short item) {
  Handle h = GetDItemCtl(dial, item);
  return h && GetControlValue(reinterpret_cast<ControlHandle>(h)) != 0;
}

// The hook of the next test, called after each item the dialog handled.
std::function<void(DialogPtr, short)>& Driver() {
  // The item hook is given functions without captures; going through this std::function lets a
  // test's driver hold references to its own locals.
  static std::function<void(DialogPtr, short)> driver;
  return driver;
}

// Hands each handled item to Driver(). A test must set the driver before Run, because calling an
// empty std::function throws.
class USBBBoxDialogDriven : public USBBBoxDialogRun {
 protected:
  void SetUp() override {
    USBBBoxDialogRun::SetUp();
    usbbbox_dcod_test::SetItemHook([](DialogPtr dial, short item) { Driver()(dial, item); });
  }
  void TearDown() override {
    // The driver refers to locals of the test body, which are gone by now, so it is dropped before
    // anything else.
    Driver() = nullptr;
    USBBBoxDialogRun::TearDown();
  }
};

// An edit made elsewhere while the dialog is open: the dialog follows the
// script and writes nothing back.
TEST_F(USBBBoxDialogDriven, AChangeMadeElsewhereIsReadAndNotWrittenBack) {
  UseCondition("BUTTON1");
  bool followed = false;
  Driver() = [&](DialogPtr dial, short item) {
    if (item == 0) {
      Clicks() = {23};
      ClickNext(dial, 0);
    } else if (item == 23) {
      // The script editor's edit, between two passes of the dialog.
      char word[] = "button2_up";
      // The word is in lower case on purpose: the dialog writes capitals, so a write-back would
      // show as BUTTON2_UP in the last check.
      SetATok(condition_, 0, word);
      // The click on item 23 had added button 3 as a second word; this leaves the new word alone.
      KillAllToksAfter(condition_, 1, 0);
      // OK a while later, so a dialog that misses the edit still closes.
      const Rect ok = ItemRect(dial, 2);
      ClickAt(dial, Point{static_cast<short>(ok.top + 5), static_cast<short>(ok.left + 5)}, 30);
    } else if (item == 212) {
      // Item 212 is no click but what the dialog reports once it has noticed the edit. The flag
      // proves that the checks in this branch ran.
      followed = true;
      EXPECT_EQ(usbbbox_dcod_test::IconOf(30), 573) << "button 2 selected";
      EXPECT_EQ(usbbbox_dcod_test::IconOf(29), 530);
      EXPECT_EQ(usbbbox_dcod_test::IconOf(31), 530) << "button 3 as the script says";
      EXPECT_TRUE(Ticked(dial, 22));
      EXPECT_FALSE(Ticked(dial, 21));
      // Items 37 and 39 are "pressed" and "released"; _UP ticks the second alone.
      EXPECT_FALSE(Ticked(dial, 37));
      EXPECT_TRUE(Ticked(dial, 39));
      EXPECT_EQ(usbbbox_dcod_test::ShownWords(), "button2_up");
    }
  };
  EXPECT_EQ(Run({}), 1);
  EXPECT_TRUE(followed);
  EXPECT_EQ(Words(), std::vector<std::string>{"button2_up"}) << "nothing written back";
}

TEST_F(USBBBoxDialogDriven, SentLinesAreRowsOfTheList) {
  UseCondition("NONE");
  std::vector<std::string> rows;
  Driver() = [&](DialogPtr dial, short item) {
    if (item == 0) {
      // The first byte is the Pascal length. The literal is split because a hexadecimal escape
      // would otherwise take the digits 65 as part of itself.
      SetDItemText(dial, 48, reinterpret_cast<const unsigned char*>("\x05" "65:66"));
      Clicks() = {49};
      ClickNext(dial, 0);
    } else if (item == 49 && rows.empty()) {
      // Reached for the first sending only; once rows is filled, later clicks on item 49 fall to
      // the last branch.
      ListHandle list = GetDialogList(dial, 50);
      ASSERT_NE(list, nullptr);
      ListBounds bounds{};
      GetListDataBounds(list, &bounds);
      for (short row = 0; row < bounds.bottom; ++row) {
        char text[64];
        // The length goes in as the buffer's size and comes back as the cell's, and the row is
        // built from that count and not from a closing null.
        int16_t length = sizeof text;
        LGetCell(text, &length, Cell{row, 0}, list);
        rows.emplace_back(text, static_cast<size_t>(length));
      }
      SetDItemText(dial, 48, reinterpret_cast<const unsigned char*>("\x03" "256"));
      Clicks() = {49, 2};
      ClickNext(dial, 0);
    } else {
      ClickNext(dial, item);
    }
  };
  EXPECT_EQ(Run({}), 1);
  EXPECT_EQ(rows, std::vector<std::string>{"SerOut[ 65:66 ]"});
  EXPECT_EQ(USBSerialLines(), std::vector<std::string>{"SerOut[ 65:66 ]"}) << "256 refused";
  EXPECT_EQ(Sent(), (std::vector<Bytes>{{'S', 2, 65, 66, 0, 0, 0, 0}}));
  // The list was linked to item 50 while the dialog was open; the link must go with the dialog.
  EXPECT_EQ(FindItemLink(nullptr, 50), nullptr);
}

// A cancel unwinding through the open dialog leaves nothing of it behind.
TEST_F(USBBBoxDialogDriven, ACancelLeavesNoListLinkOrLock) {
  UseCondition("NONE");
  static DialogPtr opened;
  static DCODParams* params;
  opened = nullptr;
  Driver() = [](DialogPtr dial, short) {
    opened = dial;
    // Control does not come back here: the cancel unwinds through the dialog to ShelterProc.
    DoCancelStack();
  };
  char title[] = "Condition";
  DCODParams p{title, condition_, -5};
  // The sheltered function captures nothing, so the parameters reach it through a static pointer.
  // The message is sent directly and not by Run, because the cancel must end inside the shelter.
  params = &p;
  const SInt32 outcome = ShelterProc(
      [](Ptr) -> SInt32 {
        SendQORXInGroup(kModule, 0, 1, 'DCOD', 0, params);
        // Reached only if the dialog returned normally, so an outcome of 0 tells that the cancel
        // passed through.
        return 1;
      },
      nullptr);
  EXPECT_EQ(outcome, 0) << "the shelter was left by the cancel";
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(FindItemLink(opened, 50), nullptr);
  EXPECT_FALSE(SemDoesExist("BBoxCommandsClash"));
  EXPECT_EQ(FrontWindow(), nullptr);
  // The loop's turn marks the graph fresh only with no dialog open, so this shows that the
  // dialog's own state was reset as well.
  ProcesstheUSBDialog();
  EXPECT_TRUE(USBDialogGraphFresh()) << "no dialog is taken as open";
}

TEST_F(USBBBoxDialogDriven, TheNoiseSliderAndItsNumberFollowEachOther) {
  UseCondition("NONE");
  struct Seen {
    SInt16 level;
    int slider;
    std::string number;
  };
  std::vector<Seen> seen;
  // Both start at the wrong answer, so a step that is never reached fails the test.
  bool activeWithVoiceOff = true, activeWithVoiceOn = false;
  int step = 0;
  Driver() = [&](DialogPtr dial, short item) {
    auto slider = reinterpret_cast<ControlHandle>(GetDItemCtl(dial, 65));
    ASSERT_NE(slider, nullptr);
    const Rect r = ItemRect(dial, 65);
    const short middle = static_cast<short>((r.top + r.bottom) / 2);
    // The result of one step is recorded at the start of the next call, so seen[0] shows what step
    // 0 did. The opening call has nothing to record.
    if (item != 0) seen.push_back({usbbbox_dcod_test::NoiseLevel(), GetControlValue(slider), ItemText(dial, 66)});
    switch (step++) {
      case 0:  // the right arrow
        ClickAt(dial, Point{middle, static_cast<short>(r.right - 6)});
        break;
      case 1:  // a number past the range
        // 150 lies above the slider's top of 100, and both the level and the slider must stop
        // there.
        SetDItemText(dial, 66, reinterpret_cast<const unsigned char*>("\x03" "150"));
        Clicks() = {66};
        ClickNext(dial, 0);
        break;
      case 2:  // the left arrow
        ClickAt(dial, Point{middle, static_cast<short>(r.left + 6)});
        break;
      case 3:  // the number cleared while typing
        // A length byte of 0 is an empty text. It counts as level 0, but the field stays empty and
        // no "0" is put under the typist's cursor.
        SetDItemText(dial, 66, reinterpret_cast<const unsigned char*>("\x00"));
        Clicks() = {66};
        ClickNext(dial, 0);
        break;
      case 4:  // the voice key off
        Clicks() = {56};
        ClickNext(dial, 0);
        break;
      case 5:  // and on again
        // Read one step after the click, when the dialog has handled it.
        activeWithVoiceOff = IsControlActive(slider);
        EXPECT_EQ(usbbbox_dcod_test::IconOf(55), 138);
        Clicks() = {56};
        ClickNext(dial, 0);
        break;
      default:
        activeWithVoiceOn = IsControlActive(slider);
        EXPECT_EQ(usbbbox_dcod_test::IconOf(55), 137);
        Clicks() = {2};
        ClickNext(dial, 0);
        break;
    }
  };
  EXPECT_EQ(Run({}), 1);
  // The voice key steps add entries of their own, so the sizes are lower bounds, checked before
  // the entries are indexed.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0].level, 1);
  EXPECT_EQ(seen[0].number, "1") << "the slider shows in the number";
  EXPECT_EQ(seen[1].level, 100) << "clamped";
  EXPECT_EQ(seen[1].slider, 100) << "the number shows in the slider";
  EXPECT_EQ(seen[2].level, 99);
  EXPECT_EQ(seen[2].number, "99");
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[3].level, 0);
  EXPECT_EQ(seen[3].slider, 0);
  EXPECT_EQ(seen[3].number, "") << "a number in range is left as typed";
  EXPECT_FALSE(activeWithVoiceOff);
  EXPECT_TRUE(activeWithVoiceOn);
}

TEST_F(USBBBoxDialogDriven, IconsFollowTheButtonsAndSwitches) {
  UseCondition("BUTTON2");
  std::vector<std::vector<short>> icons;
  Driver() = [&](DialogPtr dial, short item) {
    icons.push_back({});
    // The icons are noted before the next click is posted, so each row shows the effect of the
    // click before it.
    for (short i : {29, 30, 36, 55, 58}) icons.back().push_back(usbbbox_dcod_test::IconOf(i));
    // Run starts with an empty queue here, so the clicks are queued at opening. The five before OK
    // and the opening itself make the six rows expected; OK adds none.
    if (item == 0) Clicks() = {36, 30, 58, 55, 40, 2};
    ClickNext(dial, item);
  };
  EXPECT_EQ(Run({}), 1);
  const std::vector<std::vector<short>> want = {
      {530, 573, 530, 137, 135},  // opened
      {530, 573, 579, 137, 135},  // button 8's icon clicked
      {530, 530, 579, 137, 135},  // button 2's icon clicked
      {530, 530, 579, 137, 136},  // optical off
      {530, 530, 579, 138, 136},  // voice key off
      {530, 530, 579, 138, 136},  // the label "Released" clicked
  };
  EXPECT_EQ(icons, want);
  EXPECT_EQ(Words(), std::vector<std::string>{"BUTTON8_BOTH"}) << "the label is a click on its check box";
}

TEST_F(USBBBoxDialogDriven, TheDialogIsDrawnWithItsIconsFramesAndWords) {
  UseCondition("BUTTON1_BOTH BUTTON3_BOTH");
  ScreenImage got;
  Driver() = [&](DialogPtr dial, short) {
    // Everything is drawn and flushed first, so the picture does not depend on which parts the
    // dialog had updated by then.
    DrawDialog(dial);
    FlushScreenRegion(nullptr);
    // The part left of the graph, clock and text fields, which change with time.
    Rect area{4, 4, 312, 436};
    {
      PortSwitch port(dial);
      // A Rect's four numbers are two points in a row, top with left and bottom with right, so
      // each corner is converted in place.
      LocalToGlobal(reinterpret_cast<Point*>(&area.top));
      LocalToGlobal(reinterpret_cast<Point*>(&area.bottom));
    }
    got = ScreenArea(area);
    Clicks() = {1};
    ClickNext(dial, 0);
  };
  EXPECT_EQ(Run({}), 0);
  // Compared after the dialog has closed, from the copy taken while it was open.
  ExpectGolden(got, std::string(MENTOVA_TEST_FIXTURES) + "/usbbbox-dialog.png");
}

}  // namespace
