// The setup dialog, run through the module's 'DCOD' on a condition
// attribute and driven by clicks the test schedules as it goes: what it
// reads, what each edit writes, the port, a change made outside it, and
// the self-test on a pty peer.
#include <functional>

#include "BBoxTestSupport.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/graphics/port/Port.h"
#include "runtime/extensions/DCODParams.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

constexpr SInt32 kBox = 'BBox';

// The test's part of each pass: called with every item the dialog handled.
std::function<void(DialogPtr, short)>& Driver() {
  static std::function<void(DialogPtr, short)> driver;
  return driver;
}
std::vector<short>& Handled() {
  static std::vector<short> handled;
  return handled;
}
void Hook(DialogPtr dial, short item) {
  Handled().push_back(item);
  if (Driver()) Driver()(dial, item);
}

class BBoxDialogTest : public BBoxTest {
 protected:
  void SetUp() override {
    BBoxTest::SetUp();
    Handled().clear();
    Driver() = nullptr;
    bbox_dcod_test::SetItemHook(Hook);
  }
  void TearDown() override {
    Driver() = nullptr;
    BBoxTest::TearDown();
  }

  // The experiment (with `expAttributes`) and the entry "Resp" whose
  // attribute "Condition" holds `condition`.
  void UseCondition(const std::string& condition, const std::string& expAttributes = "") {
    exp_ = "Exp1::\r Format: Original\r" + expAttributes;
    resp_ = "Resp::\r Condition: " + condition + "\r";
    Script({exp_.c_str(), resp_.c_str()}, "Exp1");
    char name[] = "Resp";
    condition_ = LocateAttrib(LocateEntry(name), "Condition");
    ASSERT_NE(condition_, nullptr);
    UntrashRef(condition_);
  }
  void ForgetCondition() {
    if (condition_) TrashRef(condition_);
    condition_ = nullptr;
  }

  // Runs the dialog; the driver clicks its way through.
  SInt16 Run() {
    DCODParams params{title_, condition_, -5};
    EXPECT_EQ(SendQORXInGroup(kBox, 0, 1, 'DCOD', 0, &params), kBox);
    EXPECT_EQ(FrontWindow(), nullptr) << "the dialog is gone";
    ForgetCondition();
    return params.returnValue;
  }

  static std::vector<std::string> Words(EntryRef* ref) {
    std::vector<std::string> words;
    SInt16 count = 0;
    TokenValue* toks = ref ? GetToksWithVersions(ref, &count, nullptr) : nullptr;
    for (SInt16 i = 0; toks && i < count; ++i) words.emplace_back(toks[i].result.string);
    if (toks) FreeToks(toks, count);
    return words;
  }
  std::vector<std::string> ConditionWords() {
    char name[] = "Resp";
    return Words(LocateAttrib(LocateEntry(name), "Condition"));
  }
  static EntryRef* ExpAttrib(const char* name) {
    EntryRef* exp = ExperimentEntry();
    return exp ? LocateAttrib(exp, name) : nullptr;
  }

  // A click on the item, a few ticks on; icon items are held a moment.
  void Click(DialogPtr dial, short item, UInt32 ticksOn = 2) {
    input->Click(ItemCentre(dial, item), 0, TickCount() + ticksOn, 2);
  }
  // Clicks the items one after the other, each once the one before it was
  // handled, then `last` (OK or Cancel).
  void ClickThrough(std::vector<short> items, short last) {
    auto queue = std::make_shared<std::vector<short>>(items);
    queue->push_back(last);
    Driver() = [this, queue](DialogPtr dial, short) {
      if (queue->empty()) return;
      const short next = queue->front();
      queue->erase(queue->begin());
      Click(dial, next);
    };
  }

  static bool Ticked(DialogPtr dial, short item) {
    Handle h = GetDItemCtl(dial, item);
    return h && GetControlValue(reinterpret_cast<ControlHandle>(h)) != 0;
  }
  static std::string Text(DialogPtr dial, short item) {
    Str255 text;
    GetDItemText(dial, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
  }

  char title_[256] = "Condition";
  EntryRef* condition_ = nullptr;
  std::string exp_, resp_;
};

// Two words with different transitions: both boxes ticked, and any edit
// writes both transitions for each line.
TEST_F(BBoxDialogTest, WordsOfBothTransitionsTickBothAndAreWrittenAsBoth) {
  UseCondition("button2_up VOICE");
  bool seen = false;
  auto clicks = std::make_shared<std::vector<short>>(std::vector<short>{kBBoxLine4Box, kBBoxLine4Box, kBBoxOKItem});
  Driver() = [&, clicks](DialogPtr dial, short item) {
    if (item == 0) {
      seen = true;
      EXPECT_EQ(bbox_dcod_test::IconOf(kBBoxButton2Icon), 519) << "button 2 selected";
      EXPECT_EQ(bbox_dcod_test::IconOf(kBBoxVoiceIcon), 521) << "the voice key selected";
      EXPECT_EQ(bbox_dcod_test::IconOf(kBBoxButton1Icon), 530);
      EXPECT_TRUE(Ticked(dial, kBBoxPressBox));
      EXPECT_TRUE(Ticked(dial, kBBoxReleaseBox));
      EXPECT_FALSE(Ticked(dial, kBBoxLine4Box));
      EXPECT_TRUE(IsEnabledDItem(dial, kBBoxTestButton));
      EXPECT_FALSE(IsShownDItem(dial, kBBoxMessageItem));
    }
    if (item == kBBoxLine4Box && clicks->size() == 2) {
      EXPECT_EQ(ConditionWords(), (std::vector<std::string>{"BUTTON2_BOTH", "VOICE_BOTH", "LINE4_BOTH"}));
    }
    Click(dial, clicks->front());
    clicks->erase(clicks->begin());
  };
  EXPECT_EQ(Run(), 1) << "left with OK";
  EXPECT_TRUE(seen);
  EXPECT_EQ(ConditionWords(), (std::vector<std::string>{"BUTTON2_BOTH", "VOICE_BOTH"}));
  EXPECT_EQ(bbox.but_mask, 0x42);
  EXPECT_EQ(bbox.input_mode, 3);
}

TEST_F(BBoxDialogTest, TheWordsFollowTheChoices) {
  const struct {
    const char* condition;
    std::vector<short> clicks;
    std::vector<std::string> words;
  } cases[] = {
      {"BUTTON1",
       {kBBoxButton2Icon, kBBoxButton3Icon, kBBoxVoiceIcon, kBBoxLine4Box, kBBoxLine5Box, kBBoxLine6Box, kBBoxLine8Box},
       {"ANY"}},
      {"ANY", {kBBoxReleaseBox}, {"ANY_BOTH"}},
      {"BUTTON3 LINE8", {kBBoxReleaseIcon, kBBoxPressBox}, {"BUTTON3_UP", "LINE8_OFF"}},
      {"BUTTON3", {kBBoxPressBox}, {"BUTTON3"}},  // no transition left: a press again
      {"LINE5 LINE6 BUTTON1", {kBBoxLine6Box}, {"BUTTON1", "LINE5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.condition);
    UseCondition(c.condition);
    ClickThrough(c.clicks, kBBoxOKItem);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(ConditionWords(), c.words);
  }
}

TEST_F(BBoxDialogTest, NothingChosenIsNoneAndDimsTheTest) {
  UseCondition("BUTTON1 extra words");
  bool dimmed = false;
  auto clicks =
      std::make_shared<std::vector<short>>(std::vector<short>{kBBoxButton1Icon, kBBoxPressBox, kBBoxCancelItem});
  Driver() = [&, clicks](DialogPtr dial, short item) {
    if (item == kBBoxButton1Icon) {
      EXPECT_EQ(ConditionWords(), std::vector<std::string>{"NONE"}) << "written at once";
      EXPECT_EQ(bbox_dcod_test::IconOf(kBBoxButton1Icon), 530);
    }
    if (item == kBBoxPressBox) {
      dimmed = true;
      EXPECT_FALSE(IsEnabledDItem(dial, kBBoxTestButton)) << "no line to test";
    }
    Click(dial, clicks->front());
    clicks->erase(clicks->begin());
  };
  EXPECT_EQ(Run(), 0) << "left with Cancel";
  EXPECT_TRUE(dimmed);
  EXPECT_EQ(ConditionWords(), std::vector<std::string>{"NONE"}) << "taking it back is the runner's";
  EXPECT_EQ(bbox.but_mask, 0);
}

// The printer port creates the experiment's "BBoxPort"; the modem port
// changes one that exists and creates none.
TEST_F(BBoxDialogTest, ThePortChoiceIsTheExperiments) {
  UseCondition("BUTTON1");
  ClickThrough({kBBoxModemRadio, kBBoxLine4Box}, kBBoxOKItem);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(ExpAttrib("BBoxPort"), nullptr) << "the modem port creates none";

  UseCondition("BUTTON1");
  ClickThrough({kBBoxPrinterRadio}, kBBoxOKItem);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Words(ExpAttrib("BBoxPort")), std::vector<std::string>{"Printer"});
  EXPECT_EQ(bbox.port, 'B');

  UseCondition("BUTTON1", " BBoxPort: Printer\r");
  bool readPort = false;
  auto clicks = std::make_shared<std::vector<short>>(std::vector<short>{kBBoxPortAIcon, kBBoxOKItem});
  Driver() = [&, clicks](DialogPtr dial, short item) {
    if (item == 0) {
      readPort = true;
      EXPECT_TRUE(Ticked(dial, kBBoxPrinterRadio));
      EXPECT_FALSE(Ticked(dial, kBBoxModemRadio));
    }
    Click(dial, clicks->front());
    clicks->erase(clicks->begin());
  };
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(readPort);
  EXPECT_EQ(Words(ExpAttrib("BBoxPort")), std::vector<std::string>{"Modem"});
}

// An edit made elsewhere while the dialog is open: the dialog follows the
// script and writes nothing back.
TEST_F(BBoxDialogTest, AChangeMadeElsewhereIsReadAndNotWrittenBack) {
  UseCondition("BUTTON1");
  bool followed = false;
  Driver() = [&](DialogPtr dial, short item) {
    if (item == 0) {
      Click(dial, kBBoxLine4Box);
    } else if (item == kBBoxLine4Box) {
      // The script editor's edit, between two passes of the dialog.
      char name[] = "Resp";
      EntryRef* condition = LocateAttrib(LocateEntry(name), "Condition");
      char word[] = "button3";
      SetATok(condition, 0, word);
      KillAllToksAfter(condition, 1, 0);
    } else if (item == kBBoxScriptChangedHit) {
      followed = true;
      EXPECT_EQ(bbox_dcod_test::IconOf(kBBoxButton3Icon), 520);
      EXPECT_EQ(bbox_dcod_test::IconOf(kBBoxButton1Icon), 530);
      EXPECT_FALSE(Ticked(dial, kBBoxLine4Box));
      Click(dial, kBBoxOKItem);
    }
  };
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(followed);
  EXPECT_EQ(ConditionWords(), std::vector<std::string>{"button3"}) << "nothing written back";
}

// The self-test: the box opens on the line named by the experiment, its
// lamps light, a press shows live, and ending the test closes it.
TEST_F(BBoxDialogTest, TheSelfTestOpensTheBoxAndShowsPresses) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  UseCondition("BUTTON2", " BBOXSerialDev: \"" + peer.SlavePath() + "\"\r");
  peer.WriteWhen({0x00}, bbox_fixture::SearchWaiting);
  int tests = 0;
  bool live = false;
  Driver() = [&](DialogPtr dial, short item) {
    switch (item) {
      case 0:
        Click(dial, kBBoxTestButton);
        // The search's two notes come after the click.
        input->PressKey(kKeyReturn, 0, TickCount() + 20, 0);
        input->PressKey(kKeyReturn, 0, TickCount() + 30, 0);
        break;
      case kBBoxTestButton:
        if (++tests == 1) {
          EXPECT_EQ(Text(dial, kBBoxMessageItem), "Self-Test Successful\r(response mode)");
          EXPECT_EQ(Text(dial, kBBoxTitleItem), "Button Box Test Mode");
          EXPECT_TRUE(IsShownDItem(dial, kBBoxMessageItem));
          EXPECT_FALSE(IsShownDItem(dial, kBBoxOKItem));
          EXPECT_TRUE(IsEnabledDItem(dial, kBBoxLight1Item));
          EXPECT_EQ(ClockStopped, 0);
          EXPECT_EQ(Sent(peer, 1), std::vector<uint8_t>{0x07}) << "the lamps lit";
          peer.Write({0x02});
        } else {
          EXPECT_EQ(ClockStopped, 1) << "ending the test closes the box";
          EXPECT_EQ(Text(dial, kBBoxTitleItem), "Button Box Setup");
          EXPECT_TRUE(IsShownDItem(dial, kBBoxOKItem));
          EXPECT_FALSE(IsEnabledDItem(dial, kBBoxLight1Item));
          Click(dial, kBBoxCancelItem);
        }
        break;
      case kBBoxChangeHit:
        if (!live) {
          live = true;
          EXPECT_EQ(bbox_dcod_test::IconOf(kBBoxButton2Icon), 549) << "button 2 shows pressed";
          Click(dial, kBBoxTestButton);
        }
        break;
      default:
        break;
    }
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(tests, 2);
  EXPECT_TRUE(live);
  EXPECT_EQ(ConditionWords(), std::vector<std::string>{"BUTTON2"}) << "the test writes nothing";
  EXPECT_EQ(ClockStopped, 1);
}

// No box answers: the driver's alert, "Self-Test Failed", and the dialog
// goes on in its normal layout.
TEST_F(BBoxDialogTest, AFailedSelfTestLeavesTheDialogAsItWas) {
  PtyPeer silent;
  ASSERT_TRUE(silent.Ok());
  UseCondition("BUTTON2", " BBOXSerialDev: \"" + silent.SlavePath() + "\"\r");
  bool failed = false;
  Driver() = [&](DialogPtr dial, short item) {
    if (item == 0) {
      Click(dial, kBBoxTestButton);
      input->PressKey(kKeyReturn, 0, TickCount() + 20, 0);
      input->PressKey(kKeyReturn, 0, TickCount() + 30, 0);
    } else if (item == kBBoxTestButton) {
      failed = true;
      EXPECT_EQ(Text(dial, kBBoxTitleItem), "Button Box Setup");
      EXPECT_TRUE(IsShownDItem(dial, kBBoxOKItem));
      EXPECT_EQ(ClockStopped, 1);
      Click(dial, kBBoxOKItem);
    }
  };
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(), 1);
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(failed);
  EXPECT_EQ(bbox_fixture::Alerts(), std::vector<std::string>{"Button Box Error: Can not find the Button Box\n"});
}

}  // namespace
