// The debug panel: the counters text, and the hook inside a real message
// dialog driven item by item: the button reveal, the fold into the panel,
// the memory listing's time window.
#include "shell/debug/DebugPanel.h"

#include <cstring>
#include <deque>
#include <functional>
#include <memory>

#include "builder_core/hierarchy/BuilderCounters.h"
#include "editor/windows/EditorWindows.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "platform/events/EventSource.h"
#include "platform/events/InputDriver.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/ValuePools.h"
#include "shell/ShellFixture.h"
#include "platform/screen/GoldenImage.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/text/MentovaTextEdit.h"

namespace memory_test {
// Fixes the size that the counters text prints as mx, which would otherwise depend on the memory
// of the running process. The tests give 1048576, and Counters passes 0 when it is done.
void SetLargestFreeBlock(Size bytes);
}

namespace {

// The counters the text reads, set for a test and put back after.
struct Counters {
  // The initialisers copy the globals when the object is created, so a Counters must be declared
  // before the test changes any of them. The destructor puts them back even when a failed ASSERT
  // leaves the test early.
  SInt16 ez = expZoneCount;
  SInt32 lst = listAllocCount, inf = infAllocCount, lok = nontrashCounter, tok = tvAlloc, vm = markAllocCount,
         inl = inlineAllocCount, inh = infoAllocCount, adr = addrAllocCount, hid = hiddenAllocCount,
         ref = refAllocCount, hr = hierRecCount, hl = hierLinkCount;
  ~Counters() {
    listAllocCount = lst;
    infAllocCount = inf;
    nontrashCounter = lok;
    expZoneCount = ez;
    tvAlloc = tok;
    markAllocCount = vm;
    inlineAllocCount = inl;
    infoAllocCount = inh;
    addrAllocCount = adr;
    hiddenAllocCount = hid;
    refAllocCount = ref;
    hierRecCount = hr;
    hierLinkCount = hl;
    memory_test::SetLargestFreeBlock(0);
  }
};

TEST(DebugCounters, AlwaysShownCountersAndTheNonzeroOthers) {
  struct Case {
    std::function<void()> set;
    std::string text;
  };
  // The first line holds mx, lst, inf, ref and lok, then ez when it is not zero. The second holds
  // tok and vm and then those of the other counters that are not zero. Each case starts from the
  // same base values, and its setter changes only what it is about.
  const std::vector<Case> cases = {
      {[] {}, " mx=1048576 lst=3 inf=12 ref=40 lok=5\r tok=2 vm=7\r\r"},
      {[] { expZoneCount = 2; }, " mx=1048576 lst=3 inf=12 ref=40 lok=5 ez=2\r tok=2 vm=7\r\r"},
      {[] {
         hiddenAllocCount = 1;
         hierRecCount = 4;
         hierLinkCount = 6;
       },
       " mx=1048576 lst=3 inf=12 ref=40 lok=5\r tok=2 vm=7 hid=1 hr=4 hl=6\r\r"},
      {[] {
         inlineAllocCount = 8;
         infoAllocCount = 9;
         addrAllocCount = 10;
       },
       " mx=1048576 lst=3 inf=12 ref=40 lok=5\r tok=2 vm=7 inl=8 inh=9 adr=10\r\r"},
      // A script of 30,000 entries keeps about 120,000 markers.
      {[] {
         // None of these three numbers fits in a signed 16-bit integer, so a narrower counter or
         // format would show up here.
         markAllocCount = 120000;
         nontrashCounter = 40000;
         hiddenAllocCount = 33000;
       },
       " mx=1048576 lst=3 inf=12 ref=40 lok=40000\r tok=2 vm=120000 hid=33000\r\r"},
  };
  for (const Case& c : cases) {
    Counters saved;
    memory_test::SetLargestFreeBlock(1048576);
    listAllocCount = 3;
    refAllocCount = 40;
    nontrashCounter = 5;
    tvAlloc = 2;
    markAllocCount = 7;
    expZoneCount = inlineAllocCount = infoAllocCount = addrAllocCount = hiddenAllocCount = 0;
    hierRecCount = hierLinkCount = 0;
    c.set();
    infstr inf = newinfstr(500);
    // Set after newinfstr, because the new string is itself counted. The panel test cannot step in
    // at that point and sets 11 instead.
    infAllocCount = 12;
    DebugInfoFillInInfStr(inf);
    EXPECT_EQ(std::string(inftext(inf), static_cast<size_t>(inflength(inf))), c.text);
    tossinfstr(inf);
  }
}

// A message dialog whose items the test hits one by one; each step sees
// the dialog and answers the item hit.
struct PanelTest : ShellTest {
  using Step = std::function<short(DialogPtr)>;
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    StartDesktop();
    input = std::make_unique<InputDriver>();
    debugpanel_test::Reset();
    MsgPrintStartHook = nullptr;  // the dialog itself, not the capture
    // The hook under test: MsgPrint hands it the dialog's item hits, and it decides whether the
    // icon reveals buttons or folds the dialog into the panel.
    MsgPrintDebuggingHook = SecretPanelEvent;
  }
  void TearDown() override {
    MsgPrintDebuggingHook = nullptr;
    editor_test::CloseAllEditors();  // the "Program Data" window among them
    // The window this pointed to has just been closed with the other editors, so the pointer must
    // not outlive it.
    output_data = nullptr;
    debugpanel_test::Reset();
    input.reset();
    // The test for older systems lowers the version; this is the value the other tests run under.
    VelmarEnv.theWorld.systemVersion = 0x1040;
    ShellTest::TearDown();
  }
  // Next is passed to MsgPrint as a plain function without data of its own, so the steps have to
  // be reachable from a static place.
  static std::deque<Step>& Steps() {
    static std::deque<Step> steps;
    return steps;
  }
  // Stands in for the user: each call takes the next step and reports the item it answers. When
  // the steps have run out it answers OK, so that the dialog ends instead of waiting for ever.
  static void Next(short* hit) {
    if (Steps().empty()) {
      *hit = kMsgItemOK;
      return;
    }
    // The step is moved out and removed before it runs, so it is used only once and the queue
    // already stands at the following step.
    Step step = std::move(Steps().front());
    Steps().pop_front();
    *hit = step(FrontWindow());
  }
  short Show(std::deque<Step> steps, unsigned short flags = ALLOW_OK | OK_DEFAULT) {
    Steps() = std::move(steps);
    // USE_EVENT_PROC is added to whatever flags the test gives, since the hits come from Next and
    // not from real events.
    const short result = MsgPrint("Header", 1, "A message.", flags | USE_EVENT_PROC, nullptr, Next);
    // Steps left over mean that the dialog ended sooner than the test planned. They are cleared as
    // well, so that they cannot run in a later dialog.
    EXPECT_TRUE(Steps().empty());
    Steps().clear();
    return result;
  }
  // Hits the icon with `keys` held.
  Step Icon(std::vector<UInt8> keys) {
    // The keys are captured by copy because the step runs later, when the argument is gone. They
    // stay down after the step returns, as the hook looks at them while it handles the hit; a
    // Release with the same keys must come next.
    return [this, keys](DialogPtr) {
      for (UInt8 k : keys) input->HoldKey(k);
      return kPanelIconItem;
    };
  }
  // By the time this step runs, the hook has dealt with the icon hit. So the check sees the dialog
  // as the hook left it, and `hit` is the item pressed next.
  Step Release(std::vector<UInt8> keys, std::function<void(DialogPtr)> check, short hit) {
    return [this, keys, check, hit](DialogPtr d) {
      for (UInt8 k : keys) input->ReleaseKey(k);
      check(d);
      return hit;
    };
  }
  static bool Shown(DialogPtr d, short item) {
    Rect r{};
    GetDItemRect(d, item, &r);
    // The Dialog Manager hides an item by moving it 16384 pixels to the right. A left edge below
    // 8192 therefore means that the item is in view.
    return r.left < 8192;
  }
  std::unique_ptr<InputDriver> input;
};

TEST_F(PanelTest, TheIconRevealsButtonsOnlyWithItsModifier) {
  struct Case {
    std::vector<UInt8> keys;
    bool cancelable;
    bool exit, other, cancel;
  };
  // The icon alone reveals nothing. Option reveals the Exit and extra buttons, and Cancel too if a
  // cancel procedure is waiting. Control held along with Option changes nothing and does not fold
  // the dialog.
  const std::vector<Case> cases = {
      {{}, false, false, false, false},
      {{kVKOption}, false, true, true, false},
      {{kVKOption}, true, true, true, true},
      {{kVKOption, kVKControl}, false, true, true, false},
  };
  for (const Case& c : cases) {
    // Gives each kind of case its own number in a failure: one key with a cancel is 11, two keys
    // without one are 20.
    SCOPED_TRACE(c.keys.size() * 10 + c.cancelable);
    short count = 0;
    auto run = [&] {
      Show({Icon(c.keys), Release(c.keys, [&](DialogPtr d) {
              count = CountDITL(d);
              EXPECT_EQ(Shown(d, kMsgItemExit), c.exit);
              EXPECT_EQ(Shown(d, kMsgItemExtra), c.other);
              EXPECT_EQ(Shown(d, kMsgItemCancel), c.cancel) << "Cancel only where a cancel goes somewhere";
            }, kMsgItemOK)});
    };
    if (c.cancelable) {
      // A cancel stack with something on it.
      DoCancelProc = DoCancelStack;
      PushCancelProc([](LogicalAddress) {}, nullptr);
      run();
      // The stack is emptied and the procedure cleared again, so that the next case has nowhere to
      // cancel to.
      PopCancelProc();
      DoCancelProc = nullptr;
    } else {
      run();
    }
    EXPECT_EQ(count, 11) << "still the message's own items";
    EXPECT_TRUE(debugpanel_test::FoldBands().empty()) << "no fold";
  }
}

TEST_F(PanelTest, ControlClickFoldsTheDialogIntoThePanel) {
  // Declared before the steps run, since the first step overwrites the counters.
  Counters saved;
  std::string listed;
  SInt32 startTick = 0;
  // The steps run in this order: Control-click on the icon, check the panel and hit 21, read the
  // listing and hit 24, check the window's end and hit 23, check the new start and press OK. Each
  // step checks what the hit before it did.
  Show({
      [&](DialogPtr d) {
        // Counters of the example, so the picture is the same in any process.
        memory_test::SetLargestFreeBlock(1048576);
        listAllocCount = 3;
        infAllocCount = 11;  // the panel's own text makes 12
        refAllocCount = 40;
        nontrashCounter = 5;
        tvAlloc = 2;
        markAllocCount = 7;
        expZoneCount = inlineAllocCount = infoAllocCount = addrAllocCount = hiddenAllocCount = 0;
        // The step made by Icon is called at once, so the counters are set and the icon is hit
        // within the same step, before the panel builds its text.
        return Icon({kVKControl})(d);
      },
      Release({kVKControl},
              [&](DialogPtr d) {
                // The message's own 11 items plus 13 that the panel adds.
                EXPECT_EQ(CountDITL(d), 24);
                EXPECT_TRUE(Shown(d, kMsgItemOK));
                EXPECT_FALSE(Shown(d, kMsgItemCancel)) << "the panel offers the message's buttons only";
                // The bands are squares: 9 * 9 = 81 down to 0 while the dialog folds in, then 1 up
                // to 10 * 10 = 100 while the panel folds out.
                const std::vector<short> bands = {81, 64, 49, 36, 25, 16, 9, 4, 1, 0,
                                                  1,  4,  9,  16, 25, 36, 49, 64, 81, 100};
                EXPECT_EQ(debugpanel_test::FoldBands(), bands) << "ten steps in, ten out, over 200 pixels";
                // An ASSERT leaves only this lambda. The step still answers 21, and the remaining
                // steps run.
                ASSERT_NE(value_inf, nullptr);
                EXPECT_EQ(std::string(inftext(value_inf), static_cast<size_t>(inflength(value_inf))),
                          " mx=1048576 lst=3 inf=12 ref=40 lok=5\r tok=2 vm=7\r\r");
                ExpectGoldenWindow(d, MENTOVA_TEST_FIXTURES, "debug-panel.png");
              },
              21),
      [&](DialogPtr) {
        listed = debugpanel_test::ProgramData();
        return short{24};
      },
      [&](DialogPtr) {
        // Item 24 has closed the time window, so its end is no longer the -1 that means open.
        EXPECT_NE(filterMemEnd, -1);
        // Moves the clock on, so that the start set by item 23 cannot be confused with an earlier
        // tick.
        clock_test::AdvanceTicks(5);
        startTick = static_cast<SInt32>(TickCount());
        return short{23};
      },
      [&](DialogPtr) {
        EXPECT_EQ(filterMemStart, startTick);
        EXPECT_EQ(filterMemEnd, -1) << "a new start reopens the window";
        return kMsgItemOK;
      },
  });
  // The listing was made before items 24 and 23 were hit, so it covers the whole range. An open
  // end of -1 reads as 4294967295 when taken as an unsigned 32-bit number.
  EXPECT_EQ(listed.rfind("Current [0-4294967295]:\r", 0), 0u) << listed;
  EXPECT_NE(listed.find("Global [0-4294967295]:\r"), std::string::npos);
  // The listing went into the "Program Data" message window.
  ASSERT_NE(output_data, nullptr);
  MTEHandle te = EditorText(output_data);
  ASSERT_NE(te, nullptr);
  // The text handle is read with the length from MTELength, so nothing depends on a null at its
  // end.
  const std::string shown(*reinterpret_cast<Handle>(MTEGetText(te)), static_cast<size_t>(MTELength(te)));
  EXPECT_NE(shown.find("Global [0-4294967295]:"), std::string::npos) << shown;
}

TEST_F(PanelTest, BeforeSystemSevenThereIsNoPanel) {
  // 0x0650 is system 6.5. The Control-click that folds the dialog on later systems must leave the
  // 11 items as they are.
  VelmarEnv.theWorld.systemVersion = 0x0650;
  Show({Icon({kVKControl}), Release({kVKControl}, [](DialogPtr d) { EXPECT_EQ(CountDITL(d), 11); }, kMsgItemOK)});
  EXPECT_TRUE(debugpanel_test::FoldBands().empty());
}

}  // namespace
