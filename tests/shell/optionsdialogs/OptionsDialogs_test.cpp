// The options dialogs driven by clicks, typing and Command-keys: what each
// shows, what OK stores (read back from the home resource file by an
// independent reader), what OK brings in line, and that Cancel changes
// nothing.
#include "shell/options/OptionsDialogs.h"

#include <cstdlib>
#include <cstring>

#include <deque>
#include <functional>
#include <memory>

#include "builder_layout/palette/ToolPalette.h"
#include "builder_layout/window/GraphicLayoutOpen.h"
#include "platform/controls/Control.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/InputDriver.h"
#include "platform/events/KeyLayout.h"
#include "platform/screen/GoldenImage.h"
#include "shell/ShellFixture.h"
#include "shell/menus/Menus.h"
#include "shell/scriptsdialog/ForkReader.h"
#include "shell/startup/DefaultPaths.h"
#include "shell/startup/Options.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

// The layout calls the dialogs made since the last ClearLaterCalls.
int readsBase = 0, togglesBase = 0;
// The counters are read through functions and never reset here, so the present counts are kept as
// a base and LaterCalls reports the difference.
void ClearLaterCalls() {
  readsBase = builder_test::ExternReadLayoutCount();
  togglesBase = builder_test::TogglePaletteStateCount();
}
// Calls are grouped by kind, layout reads first, so the order between the two kinds is not kept. A
// base of 3 and a count of 5 give "ExternReadLayout" twice.
std::vector<std::string> LaterCalls() {
  std::vector<std::string> calls(static_cast<size_t>(builder_test::ExternReadLayoutCount() - readsBase),
                                 "ExternReadLayout");
  calls.insert(calls.end(), static_cast<size_t>(builder_test::TogglePaletteStateCount() - togglesBase),
               "TogglePaletteState");
  return calls;
}

// Dialogs run here in their own modal loop, which calls the pass hook on its rounds. The hook
// feeds in the steps of a queue one by one, and each step checks the dialog or posts input for the
// loop to handle.
struct OptionsDialogsTest : ShellTest {
  using Step = std::function<void(DialogPtr)>;

  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    StartDesktop();
    input = std::make_unique<InputDriver>();
    homePath = appDir + "/project";
    options = OptionRecord{};
    // Levels 0 and 1 put up a warning at every OK, so the tests start from 3, which shows none.
    options.safetyLevel = 3;
    unsigned char bytes[kOptionRecordSize];
    OptionsToBytes(options, bytes);
    std::string hex = "  hex ";
    char b[4];
    for (unsigned char c : bytes) {
      std::snprintf(b, sizeof b, "%02X", c);
      hex += b;
    }
    // The home file starts with the same values as `options` in memory, so a later difference on
    // disk comes from the test itself.
    WriteResources(homePath, "resource 'OPTN' 0 \"Options\"\n" + hex + "\nend\n");
    settingsPath = appDir + "/settings";
    Settings("resource 'STR ' 1\n  \"x\"\nend\n");
    loadedState = script_loaded;
    ClearLaterCalls();
    options_test::SetPassHook([this](DialogPtr dial, short) { Pass(dial); });
  }
  void TearDown() override {
    // The hook captures this fixture and uses `input`, so it is removed before the driver is
    // destroyed.
    options_test::SetPassHook(nullptr);
    input.reset();
    if (HomeResource > 0) CloseResFile(HomeResource);
    ShellTest::TearDown();
  }

  // A settings file of these resources in place of the one there was.
  // The home file is opened above it, as a loaded project is.
  void Settings(const std::string& text) {
    // Both files are closed before the settings are rewritten, the upper one first. The home file
    // keeps its contents and is reopened even when only the settings change, since it must lie
    // above them.
    if (HomeResource > 0) CloseResFile(HomeResource);
    if (SettingsResource > 0) CloseResFile(SettingsResource);
    WriteResources(settingsPath, text);
    SettingsResource = OpenResFilePath(settingsPath.c_str(), fsRdWrPerm);
    // An assertion returns from this helper alone, and the calling test goes on.
    ASSERT_GT(SettingsResource, 0);
    HomeResource = OpenResFilePath(homePath.c_str(), fsRdWrPerm);
    ASSERT_GT(HomeResource, 0);
  }

  // Runs `dialog`, taking one step each time the input before it was
  // delivered and the dialog went round once.
  short Run(short (*dialog)(), std::deque<Step> steps) {
    // The queue must be filled first, because dialog() does not return until a step has closed the
    // dialog. The last step therefore has to press OK, Cancel or a key that does the same; the
    // tests see 1 for OK and 0 for Cancel.
    pending = std::move(steps);
    const short result = dialog();
    // A dialog that closes too early leaves steps behind. That is reported, and the rest are
    // dropped so they can't run in the next dialog.
    EXPECT_TRUE(pending.empty()) << "every step was taken";
    pending.clear();
    return result;
  }
  void Pass(DialogPtr dial) {
    // Waiting for the driver to run dry means a step sees the effect of the input posted by the
    // step before it.
    if (input->Pending() || pending.empty()) return;
    // The step leaves the queue before it is called, so a pass that comes during the call can't
    // start the same step twice.
    Step step = std::move(pending.front());
    pending.pop_front();
    step(dial);
  }

  Point Global(DialogPtr dial, Point local) {
    return GlobalPoint(dial, local);
  }
  void Click(DialogPtr dial, short item) {
    Rect r{};
    GetDItemRect(dial, item, &r);
    // Aims at mid-height, 6 pixels in from the left edge, where a check box or radio button has
    // its mark. An item at 20 20 36 180 is clicked at v 28, h 26. The event is set two ticks
    // ahead.
    input->Click(Global(dial, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 6)}), 0,
                 TickCount() + 2, 1);
  }
  // Finds the key that types `ch` on the US layout and presses it with Command alone; the
  // modifiers the layout reports are not sent.
  void CommandKey(char ch) {
    UInt8 code = 0;
    UInt16 mods = 0;
    ASSERT_TRUE(USLayoutKeyForCharacter(static_cast<UInt8>(ch), &code, &mods));
    // Released in the same tick, so no input is left over once the press is handled.
    input->PressKey(code, cmdKey, TickCount() + 2, 0);
  }
  void Type(const std::string& text) { input->TypeString(text, 0, TickCount() + 2, 1); }
  Step ClickStep(short item) {
    // The item number is captured by value, because the step runs long after this call has
    // returned.
    return [this, item](DialogPtr d) { Click(d, item); };
  }

  static short Value(DialogPtr dial, short item) {
    return GetControlValue(reinterpret_cast<ControlHandle>(GetDItemCtl(dial, item)));
  }
  static bool Enabled(DialogPtr dial, short item) {
    auto c = reinterpret_cast<ControlHandle>(GetDItemCtl(dial, item));
    // An item without a control counts as not enabled.
    return c && GetControlHilite(c) != kInactiveHilite;
  }
  static std::string Text(DialogPtr dial, short item) {
    Str255 t;
    GetDItemText(dial, item, t);
    return std::string(reinterpret_cast<char*>(t + 1), t[0]);
  }

  // 'OPTN' 0 as the home resource file holds it on disk.
  std::string StoredOptions() {
    // Reading the file and not the loaded resource shows that OK really wrote to disk, not just to
    // memory.
    const StoredResources stored = ReadStoredResources(homePath);
    auto it = stored.find({"OPTN", 0});
    return it == stored.end() ? std::string() : it->second.data;
  }
  // The big-endian 16-bit field at `offset` of the stored record.
  short Stored(size_t offset) {
    const std::string data = StoredOptions();
    // A missing or short record gives -32768, which no test expects, so the comparison fails
    // instead of reading past the end.
    if (data.size() < offset + 2) return -32768;
    // Going through unsigned char keeps the low byte from being sign-extended into the high one:
    // FF FE becomes -2, as a saving mode of -2 is stored.
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(data[at]); };
    return static_cast<short>(byte(offset) << 8 | byte(offset + 1));
  }

  std::unique_ptr<InputDriver> input;
  std::deque<Step> pending;
  std::string homePath, settingsPath;
};

// Offsets of the stored record's fields.
enum : size_t {
  kAutoSaveAt = 0, kInteractiveEditAt = 2, kSafetyAt = 8, kCaseAt = 64, kTypeSuspendAt = 72, kPathNamesAt = 76,
  kTempTimeStepAt = 90, kDesignAt = 96, kNameChangeAt = 110,
};

// The choice starts as PATH_QOR, but with a script loaded the dialog shows item 29 and disables
// all four path items. OK then replaces the old choice with PATH_SP.
TEST_F(OptionsDialogsTest, GeneralWithAScriptLoadedStoresPathNamesOne) {
  options.defPathNames = PATH_QOR;
  const short result = Run(DoGeneralOptions, {
      [&](DialogPtr d) {
        EXPECT_EQ(Value(d, 29), 1);
        for (short item : {29, 30, 31, 32}) EXPECT_FALSE(Enabled(d, item)) << item;
        Click(d, 1);
      },
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(options.defPathNames, PATH_SP);
  EXPECT_EQ(Stored(kPathNamesAt), PATH_SP) << "OK wrote 'OPTN' 0 of the home resource file";
}

// Between them the two runs pair item 32 with full paths, item 30 with PATH_PS and item 31 with
// PATH_QOR.
TEST_F(OptionsDialogsTest, GeneralInAProjectKeepsTheChosenPathNames) {
  loadedState = project_loaded;
  options.defPathNames = PATH_FULL;
  const short result = Run(DoGeneralOptions, {
      [&](DialogPtr d) {
        EXPECT_EQ(Value(d, 32), 1) << "full paths are item 32";
        Click(d, 30);
      },
      ClickStep(1),
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Stored(kPathNamesAt), PATH_PS);

  // A changed choice moves the default folder at once.
  defaultVRefNum = 0;
  // The folder is cleared first, so the checks below can't pass on values left from earlier.
  defaultProjectDir = 0;
  EXPECT_EQ(Run(DoGeneralOptions, {ClickStep(31), ClickStep(1)}), 1);
  EXPECT_EQ(options.defPathNames, PATH_QOR);
  EXPECT_EQ(defaultVRefNum, appVRefNum) << "the application's folder";
  EXPECT_EQ(defaultProjectDir, appDirID);
}

// The level is not touched in any case, so the warning depends on the level in force at OK and not
// on a change to it.
TEST_F(OptionsDialogsTest, SomeOrFewWarningsAreShownAtEveryOK) {
  struct Case {
    short level;
    short slot;  // -1: no warning
    short icon;
  };
  const Case cases[] = {{1, __sgm_somewr, 5}, {0, __sgm_fewwr, 2}, {2, -1, 0}, {3, -1, 0}};
  for (const Case& c : cases) {
    options.safetyLevel = c.level;
    messages.clear();
    EXPECT_EQ(Run(DoGeneralOptions, {ClickStep(1)}), 1) << c.level;
    EXPECT_EQ(options.safetyLevel, c.level) << "unchanged level";
    EXPECT_EQ(Stored(kSafetyAt), c.level);
    if (c.slot < 0) {
      EXPECT_EQ(messages.count(), 0u) << c.level;
    } else {
      ASSERT_EQ(messages.count(), 1u) << c.level;
      EXPECT_EQ(messages.last().text, ConstantString(ZYM_SHELL_MESSAGES, c.slot, "?"));
      EXPECT_EQ(messages.last().icon, c.icon);
    }
  }
}

TEST_F(OptionsDialogsTest, SavingModeButtonsSwitchTheMode) {
  struct Case {
    short stored;
    std::vector<short> clicks;
    short expected;
  };
  // The sign of autoSave is on or off and its size is the mode, 1 or 2; item 6 flips the sign.
  // Items 7 and 8 both switch to the other mode, whichever is clicked. A stored 5 opens as off in
  // mode 1, so item 6 makes it 1 and item 8 then makes it 2.
  const Case cases[] = {
      {1, {7}, 2},      // the selected button switches too
      {1, {8}, 2},
      {2, {8}, 1},
      {-2, {6}, 2},     // on again, keeping the mode
      {2, {6}, -2},
      {0, {}, -1},      // shown as off, mode 1
      {5, {6, 8}, 2},
  };
  for (const Case& c : cases) {
    options.autoSave = c.stored;
    std::deque<Step> steps;
    for (short item : c.clicks) steps.push_back(ClickStep(item));
    steps.push_back(ClickStep(1));
    EXPECT_EQ(Run(DoGeneralOptions, steps), 1);
    EXPECT_EQ(Stored(kAutoSaveAt), c.expected) << c.stored;
  }
  // With saving off, both mode buttons are disabled. The step ends with Cancel, so nothing is
  // stored.
  options.autoSave = -1;
  Run(DoGeneralOptions, {[&](DialogPtr d) {
                           EXPECT_FALSE(Enabled(d, 7)) << "the mode waits while saving is off";
                           EXPECT_FALSE(Enabled(d, 8));
                           Click(d, 2);
                         }});
}

TEST_F(OptionsDialogsTest, DesignModeInsertsTheBuilderMenuWhereItBelongs) {
  for (short id : {300, 304, 502}) {
    MenuHandle m = NewMenu(id, PStr("m"));
    InsertMenu(m, 0);
  }
  // The Builder menu is created but not inserted: putting it in the bar is the dialog's job.
  builderMenu = NewMenu(303, PStr("Builder"));
  // A menu without a title in the bar gives -1, which is left of every real title.
  auto left = [](short id) {
    Rect r{};
    return GetMenuTitleRect(id, &r) ? r.left : -1;
  };
  struct Case {
    short firstScript;
    short after;   // the menu just before 303
    short before;  // the menu just after
  };
  // With a first script menu of 502, menu 303 must land between 304 and 502. With none, it goes
  // after the File menu and before 304.
  const Case cases[] = {{502, 304, 502}, {0, kFileMenu, 304}};
  for (const Case& c : cases) {
    // Takes the menu out of the bar between cases; the handle in `builderMenu` stays usable for
    // the next insertion.
    DeleteMenu(303);
    if (c.firstScript == 0) {
      // A script without menus: its menu is gone from the bar.
      MenuHandle m = GetMenuHandle(502);
      DeleteMenu(502);
      DisposeMenu(m);
    }
    firstScriptMenu = c.firstScript;
    options.designModeOn = 0;
    ClearLaterCalls();
    EXPECT_EQ(Run(DoGeneralOptions, {ClickStep(26), ClickStep(1)}), 1);
    EXPECT_EQ(Stored(kDesignAt), 1);
    ASSERT_NE(GetMenuHandle(303), nullptr);
    EXPECT_LT(left(c.after), left(303)) << c.firstScript;
    EXPECT_LT(left(303), left(c.before)) << c.firstScript;
    EXPECT_TRUE(LaterCalls().empty()) << "the console shows its View button itself";
  }
  // Item 26 turned design mode on in the loop, and item 28 turns it off again.
  EXPECT_EQ(Run(DoGeneralOptions, {ClickStep(28), ClickStep(1)}), 1);
  EXPECT_EQ(GetMenuHandle(303), nullptr) << "design mode off takes the Builder menu out";
  EXPECT_EQ(Stored(kDesignAt), 0);
  firstScriptMenu = 0;
  // The menu is out of the bar by now, so the test disposes of it and clears the globals that the
  // next test would otherwise inherit.
  DisposeMenu(builderMenu);
  builderMenu = nullptr;
}

TEST_F(OptionsDialogsTest, EditorReadsTheTypingPauseAndAsksBeforeTheLiveSwitch) {
  struct Case {
    const char* typed;
    short expected;
  };
  // Numbers are held within 0 to 32767, so -5 becomes 0 and 70000 becomes 32767. Text that is no
  // number keeps the old pause of 7.
  const Case cases[] = {{"-5", 0}, {"12", 12}, {"abc", 7}, {"70000", 32767}, {"-70000", 0}};
  for (const Case& c : cases) {
    options.typeSuspendTime = 7;
    const short result = Run(DoEditorOptions, {
        [&](DialogPtr d) {
          EXPECT_EQ(Text(d, 17), "7");
          Type(c.typed);  // the field is selected whole at opening
        },
        [&](DialogPtr d) {
          if (!input->Pending()) Click(d, 1);
        },
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Stored(kTypeSuspendAt), c.expected) << c.typed;
  }

  // With no script window holding unsaved edits, switching the live window
  // on needs no question.
  options.interactiveEdit = 0;
  // Item 4 switches the live window on and item 9 sets the case option; both are stored by the one
  // OK.
  EXPECT_EQ(Run(DoEditorOptions, {ClickStep(4), ClickStep(9), ClickStep(1)}), 1);
  EXPECT_EQ(Stored(kInteractiveEditAt), 1);
  EXPECT_EQ(Stored(kCaseAt), 1) << "item 9 is ignoring case";
}

// The field shows the stored pause plus 4: a stored 0 appears as "4", and a typed "10" is stored
// as 6. The time step is shown as it is and, left alone, stays 3.
TEST_F(OptionsDialogsTest, BuilderShowsTheNamePauseFromFour) {
  options.nameChangePause = 0;
  options.tempTimeStep = 3;
  const short result = Run(DoBuilderOptions, {
      [&](DialogPtr d) {
        EXPECT_EQ(Text(d, 20), "4");
        EXPECT_EQ(Text(d, 16), "3");
        Click(d, 20);
      },
      [&](DialogPtr d) {
        // The click put the caret into the field; select it whole and type.
        SelectDialogItemText(d, 20, 0, 32767);
        Type("10");
      },
      [&](DialogPtr d) {
        if (!input->Pending()) Click(d, 1);
      },
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Stored(kNameChangeAt), 6);
  EXPECT_EQ(Stored(kTempTimeStepAt), 3);
}

// A typed time step of 0 is kept as the loader would read it back: 1.
TEST_F(OptionsDialogsTest, BuilderTimeStepOfZeroIsStoredAsOne) {
  struct Case {
    const char* typed;
    short expected;
  };
  // A typed "x" is no number and leaves the step at 3, while 0 is raised to 1.
  const Case cases[] = {{"0", 1}, {"5", 5}, {"x", 3}};
  for (const Case& c : cases) {
    options.tempTimeStep = 3;
    // Typing needs no click first, because the time step field is the one selected when the dialog
    // opens.
    EXPECT_EQ(Run(DoBuilderOptions, {[&](DialogPtr) { Type(c.typed); },
                                     [&](DialogPtr d) {
                                       if (!input->Pending()) Click(d, 1);
                                     }}),
              1);
    EXPECT_EQ(Stored(kTempTimeStepAt), c.expected) << c.typed;
  }
}

// The flag is set to 1 beforehand, yet the box opens unchecked, while the box for remembering
// windows does follow its option. Checking the animation box and pressing OK stores 1 in the
// settings file.
TEST_F(OptionsDialogsTest, GraphicAnimationBoxOpensUnchecked) {
  SetAnimateStartup(1);
  options.rememWindows = 1;
  const short result = Run(DoGraphicOptions, {
      [&](DialogPtr d) {
        EXPECT_EQ(Value(d, 7), 0);
        EXPECT_EQ(Value(d, 5), 1);
        Click(d, 7);
      },
      ClickStep(1),
  });
  EXPECT_EQ(result, 1);
  const StoredResources settings = ReadStoredResources(settingsPath);
  ASSERT_EQ(settings.count({"anim", 0}), 1u);
  // The length is given because the data begins with a zero byte, which would otherwise end the
  // string at once.
  EXPECT_EQ(settings.at({"anim", 0}).data, std::string("\0\1", 2));
}

// Every dialog, every box clicked, then Cancel: nothing changes.
TEST_F(OptionsDialogsTest, CancelChangesNothing) {
  struct Case {
    short (*dialog)();
    std::vector<short> clicks;
  };
  const Case cases[] = {
      {DoGeneralOptions, {4, 6, 10, 12, 17, 26}},
      {DoExpOptions, {6, 9, 10, 11, 13}},
      {DoEditorOptions, {4, 5, 7, 8, 9, 11, 13, 14, 20, 22}},
      {DoBuilderOptions, {4, 6, 8, 10, 11, 23, 25}},
      {DoGraphicOptions, {5, 7, 8}},
  };
  options.autoSave = 1;
  // One copy serves for all five dialogs, since none of them may change the record. It is compared
  // as raw memory, so a field that no dialog is known to touch is covered too.
  const OptionRecord before = options;
  const std::string stored = StoredOptions();
  for (const Case& c : cases) {
    std::deque<Step> steps;
    for (short item : c.clicks) steps.push_back(ClickStep(item));
    // Item 2 is Cancel, in each of the five dialogs.
    steps.push_back(ClickStep(2));
    EXPECT_EQ(Run(c.dialog, steps), 0);
    EXPECT_EQ(std::memcmp(&options, &before, sizeof options), 0);
    EXPECT_EQ(StoredOptions(), stored);
  }
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_TRUE(LaterCalls().empty());
}

// The level starts at 1, which would warn at OK. Command-T raises it to 3, so the stored 3 and the
// empty message list both show that the key worked.
TEST_F(OptionsDialogsTest, CommandKeysPressTheirItems) {
  // Command-T picks all warnings, Command-C lands on a line and does nothing,
  // Command-S is OK.
  options.safetyLevel = 1;
  EXPECT_EQ(Run(DoGeneralOptions, {[&](DialogPtr) { CommandKey('t'); },
                                   [&](DialogPtr) { CommandKey('c'); },
                                   [&](DialogPtr d) {
                                     // Looked at one step after Command-C, so this also shows that
                                     // the key on the line did not undo the choice.
                                     EXPECT_EQ(Value(d, 15), 1);
                                     CommandKey('s');
                                   }}),
            1);
  EXPECT_EQ(Stored(kSafetyAt), 3);
  EXPECT_EQ(messages.count(), 0u);

  options.wrapAround = 0;
  EXPECT_EQ(Run(DoEditorOptions, {[&](DialogPtr) { CommandKey('c'); },
                                  [&](DialogPtr) { CommandKey('.'); }}),
            0)
      << "Command-period cancels";
  // Command-W ends this dialog with 0, as Cancel does, while Command-S ends the graphic one with 1
  // after Command-I has set the icon option.
  EXPECT_EQ(Run(DoExpOptions, {[&](DialogPtr) { CommandKey('b'); }, [&](DialogPtr) { CommandKey('w'); }}), 0);
  EXPECT_EQ(Run(DoGraphicOptions, {[&](DialogPtr) { CommandKey('i'); }, [&](DialogPtr) { CommandKey('s'); }}), 1);
  EXPECT_EQ(options.blockStyleIcons, 1);
}

// The name field takes 32 bytes with its closing zero, so 40 typed characters are cut to 31.
TEST_F(OptionsDialogsTest, ExperimentStoresTheFileNameAndFormat) {
  std::snprintf(options.defFileName, sizeof options.defFileName, "data");
  options.imsFileFormat = 0;
  const std::string longName(40, 'n');
  const short result = Run(DoExpOptions, {
      [&](DialogPtr d) {
        Rect frame = GetDialogWindow(d)->portRect;
        {
          // LocalToGlobal works in the current port, so the dialog's port is current for the two
          // conversions and the former one returns at the end of the block. Each call treats a
          // corner of the Rect as a Point.
          PortSwitch port(GetDialogWindow(d));
          LocalToGlobal(reinterpret_cast<Point*>(&frame.top));
          LocalToGlobal(reinterpret_cast<Point*>(&frame.bottom));
        }
        const Rect& screen = VelmarEnv.screen;
        // The sums of the edges are twice the centres, so a difference of 2 allows the window to
        // be one pixel off.
        EXPECT_LE(std::abs((frame.left + frame.right) - (screen.left + screen.right)), 2) << "centred across";
        EXPECT_EQ(Text(d, 5), "data");
        EXPECT_EQ(Value(d, 7), 1) << "any format but 1 shows binary";
        Type(longName);
      },
      [&](DialogPtr d) {
        if (!input->Pending()) Click(d, 6);
      },
      ClickStep(1),
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(std::string(options.defFileName), std::string(31, 'n'));
  EXPECT_EQ(options.imsFileFormat, 1);
  // The name lies at offsets 14 to 45 of the stored record, closing zero included.
  EXPECT_EQ(StoredOptions().substr(14, 32), std::string(31, 'n') + '\0');
}

TEST_F(OptionsDialogsTest, AutoloadBoxWithNothingLoaded) {
  // With nothing loaded, item 4 carries the autoload wording checked below.
  loadedState = none_loaded;
  const std::string word = ConstantString(ZYM_SHELL_MESSAGES, __sgm_donta, "?");
  auto title = [](DialogPtr d) {
    Str255 t;
    GetControlTitle(reinterpret_cast<ControlHandle>(GetDItemCtl(d, 4)), t);
    return std::string(reinterpret_cast<char*>(t + 1), t[0]);
  };
  // Autoload off already: checked, and nothing to change.
  Settings("resource 'auto' 0\n  hex 000000\nend\n");
  // The stored first byte is 0, meaning autoload is off, so the box is checked and disabled.
  // Cancel closes the dialog, and Settings then replaces the file for the second half.
  EXPECT_EQ(Run(DoGeneralOptions, {[&](DialogPtr d) {
                                     EXPECT_EQ(title(d), word);
                                     EXPECT_EQ(Value(d, 4), 1);
                                     EXPECT_FALSE(Enabled(d, 4));
                                     Click(d, 2);
                                   }}),
            0);
  // A script opens at start: checking the box turns that off.
  Settings("resource 'auto' 0\n  hex 01610000\nend\n");
  EXPECT_EQ(Run(DoGeneralOptions, {[&](DialogPtr d) {
                                     EXPECT_EQ(Value(d, 4), 0);
                                     EXPECT_TRUE(Enabled(d, 4));
                                     Click(d, 4);
                                   },
                                   ClickStep(1)}),
            1);
  // Read from disk by the independent reader. Just the first byte is checked, as that is the one
  // that turns autoload off.
  const StoredResources settings = ReadStoredResources(settingsPath);
  ASSERT_EQ(settings.count({"auto", 0}), 1u);
  EXPECT_EQ(settings.at({"auto", 0}).data[0], '\0') << "autoload is off";
}

TEST_F(OptionsDialogsTest, OKBringsTheBuilderAndEditorsInLine) {
  struct Case {
    short (*dialog)();
    short item;
    short factor;   // `currentIsFactor`
    short current;  // `CurrentInChange`
    std::vector<std::string> calls;
    int layoutsOpened;
  };
  // Item 4 opens a layout only when the current entry is a factor. Items 8 and 11 have the layout
  // read again. Item 10 toggles the palette state, but not when CurrentInChange is 0. The
  // remaining clicks make none of the counted calls.
  const Case cases[] = {
      {DoBuilderOptions, 4, 1, 1, {}, 1},
      {DoBuilderOptions, 4, 0, 1, {}, 0},
      {DoBuilderOptions, 11, 0, 1, {"ExternReadLayout"}, 0},
      {DoBuilderOptions, 8, 0, 1, {"ExternReadLayout"}, 0},
      {DoBuilderOptions, 10, 0, 1, {"TogglePaletteState"}, 0},
      {DoBuilderOptions, 10, 0, 0, {}, 0},
      {DoBuilderOptions, 6, 0, 1, {}, 0},
      {DoEditorOptions, 20, 0, 1, {}, 0},  // the editors take the wrap themselves
      {DoEditorOptions, 22, 0, 1, {}, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh record, so its click changes the option from the same state
    // whatever the case before it did.
    options = OptionRecord{};
    options.safetyLevel = 3;
    currentIsFactor = c.factor;
    CurrentInChange = c.current;
    ClearLaterCalls();
    // This counter is not covered by ClearLaterCalls, so its base is taken separately.
    const int before = builder_test::OpenGraphicLayoutCount();
    EXPECT_EQ(Run(c.dialog, {ClickStep(c.item), ClickStep(1)}), 1);
    EXPECT_EQ(LaterCalls(), c.calls) << c.item;
    EXPECT_EQ(builder_test::OpenGraphicLayoutCount() - before, c.layoutsOpened) << c.item;
    // Turning the shared palette on opens it; it would float over the next dialog.
    if (paletteWindow) CloseToolPalette(GetDialogWindow(paletteWindow));
  }
  // The last case clicked item 22, and its record is still in `options`.
  EXPECT_EQ(options.standardEditorKeys, 1);
  // These globals would otherwise carry over into the next test.
  currentIsFactor = 0;
  CurrentInChange = 0;
}

// Each dialog draws its grey lines along the top edges of its listed items;
// the Builder dialog draws none.
TEST_F(OptionsDialogsTest, SeparatorLinesRunAlongTheListedItems) {
  struct Case {
    short (*dialog)();
    std::vector<short> lines;
    std::vector<short> bare;  // items with no line along their top
  };
  const Case cases[] = {
      {DoGeneralOptions, {5, 9, 11, 13, 23, 27}, {}},
      {DoExpOptions, {8, 12}, {}},
      {DoEditorOptions, {6, 18, 10, 12, 15, 21, 23}, {}},
      {DoBuilderOptions, {}, {5}},
      {DoGraphicOptions, {6, 4}, {}},
  };
  // Counts the pixels of one row whose three colour parts are equal and lie between 0x40 and 0xC0,
  // which leaves out black text and a white background.
  auto greyPixels = [](const ScreenImage& image, short v, short left, short right) {
    int grey = 0;
    for (short h = left; h < right; ++h) {
      const uint32_t p = image.At(h, v);
      const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      if (r == g && g == b && r > 0x40 && r < 0xC0) ++grey;
    }
    return grey;
  };
  for (const Case& c : cases) {
    Run(c.dialog, {[&](DialogPtr d) {
      // The picture is taken inside a step, while the dialog is open and drawn.
      const ScreenImage image = WindowImage(GetDialogWindow(d));
      auto check = [&](short item, bool drawn) {
        Rect r{};
        GetDItemRect(d, item, &r);
        // One pixel is left off at each end, so the ends of the line don't affect the count.
        const int grey = greyPixels(image, r.top, static_cast<short>(r.left + 1), static_cast<short>(r.right - 1));
        // A line that greys every second pixel is enough: an item 180 wide needs more than 60 grey
        // pixels and such a line gives about 89. An item without a line must have none.
        if (drawn)
          EXPECT_GT(grey, (r.right - r.left) / 3) << "item " << item;
        else
          EXPECT_EQ(grey, 0) << "item " << item;
        // The row above must be free of grey in both cases, which pins the line to the item's top
        // edge exactly.
        EXPECT_EQ(greyPixels(image, static_cast<short>(r.top - 1), r.left, r.right), 0) << "just above item " << item;
      };
      for (short item : c.lines) check(item, true);
      for (short item : c.bare) check(item, false);
      // Cancel closes the dialog without storing anything, so each case leaves the options as they
      // were.
      Click(d, 2);
    }});
  }
}

}  // namespace
