// The object kinds: plurals, icons, the Build menu's enabling, the Objects
// lists, and new scripts and experiments made from the templates.
#include <filesystem>

#include "BuilderTestSupport.h"
#include "builder_layout/structure/BlockWindow.h"
#include "builder_layout/structure/ExperimentWindow.h"
#include "toolkit/windows/RefWindows.h"
#include "builder_core/tree/LinkCheck.h"
#include "builder_core/entry/ObjectCreation.h"
#include "foundations/files/FileChoosers.h"
#include "foundations/files/FileRec.h"
#include "platform/files/FileChooser.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/Resources.h"
#include "shell/events/EventLoop.h"
#include "shell/menus/Menus.h"
#include "shell/scripts/ExperimentMenu.h"
#include "shell/services/ShellServices.h"

namespace {

// Exercises the rows of objProcRecs through their own procedures, along with the Build menu and
// the making of new scripts and experiments. Several tests address rows by fixed index, such as 4
// for trial types, 7 for the trash and 9 for the experiment, so reordering the table breaks them.
// The current experiment is global state, set by MakeCurrent and by the tests themselves and put
// back in the tear-down. Answers to dialogs and file choosers are queued before the call that
// waits for them.
struct ObjectKindsTest : BuilderTest {
  void TearDown() override {
    CurrentInChange = 0;
    currentIsFactor = 0;
    currentExperimentName[0] = 0;
    // The chooser is a member of the fixture, so it must be uninstalled before the fixture is
    // destroyed, or a dangling pointer would stay behind.
    SetFileChooser(nullptr);
    // Making an experiment current builds the shell's experiment menu.
    if (MenuHandle menu = GetMenuHandle(kExperimentMenuID)) {
      // Taken off the menu bar before it is disposed; the other order would leave the bar holding
      // a freed handle.
      DeleteMenu(kExperimentMenuID);
      DisposeMenu(menu);
    }
    BuilderTest::TearDown();
  }
  static short IconOf(const std::string& path) {
    // The low half of the result is the icon's number; the high half names the resource file it
    // comes from.
    return static_cast<short>(GetIconNumber(Ref(path), nullptr) & 0xFFFF);
  }
  static std::string Plural(const char* type) {
    char out[256];
    GetPluralType(out, type);
    return out;
  }
  void MakeCurrent(const char* name) {
    std::snprintf(currentExperimentName, sizeof currentExperimentName, "%s", name);
    // Only marks an experiment as current. Whether it is a factor experiment is a separate flag,
    // which a test sets itself where it matters.
    CurrentInChange = 1;
  }
  static std::string Template(const char* name) {
    Str255 p;
    // The lookup takes a Pascal string, so the length goes in the first byte and a name may have
    // at most 255 characters.
    p[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(p + 1, name, p[0]);
    Handle h = GetNamedResource('TEXT', p);
    // Resource text has no closing null, so its length must come from the handle.
    return h ? std::string(*h, static_cast<size_t>(GetHandleSize(h))) : "<none>";
  }
  // Answers the one-line dialog with `text` (typed over the proposal).
  void Answer(const std::string& text) {
    Type(text, 4);
    // Return waits for the typing: a start at tick 4, two ticks a character and six to spare.
    // "Other" has 5 characters, so its Return comes at 4 + 10 + 6 = 20.
    Key(kReturnKey, 0, 4 + 2 * static_cast<UInt32>(text.size()) + 6);
  }
  ScriptedFileChooser chooser;
};

TEST_F(ObjectKindsTest, PluralsOfTypeNames) {
  OpenLines({"E:: 1"});
  // The irregular plural is found in either case and comes back capitalised; "Block" simply takes
  // an s.
  EXPECT_EQ(Plural("stimulus"), "Stimuli");
  EXPECT_EQ(Plural("STIMULUS"), "Stimuli");
  EXPECT_EQ(Plural("Block"), "Blocks");
  char list[300];
  CreateListName(list, "Block");
  EXPECT_EQ(std::string(list), "Blocks In Script");
}

TEST_F(ObjectKindsTest, IconsFollowTheRecordedTypeAndTheObjectsAttributes) {
  OpenLines({"F0:: 1", "\tIsList: 0", "F1:: 1", "\tIsList: FALSE", "F2:: 1", "\tIsList: true", "\tListFile: x",
             "F3:: 1", "\tIsList: 1", "\tList: a", "F4:: 1", "\tIsList: 1", "F5:: 1", "TT:: 1", "\tFactorTable: x",
             "T:: 1", "SB:: 1", "\tBlocks: x", "B:: 1", "G:: 1", "L:: 1", "Exp:: 1", "Lone:: 1", "Ev:: 1",
             "\tEventType: NoSuchIcon", "Ev2:: 1",
             "BuilderData:: 0",
             "\tB: 0", "\t\tObjectType:> Block", "\tG: 0", "\t\tObjectType:> Group", "\tL: 0",
             "\t\tObjectType:> Level", "\tEv: 0", "\t\tObjectType:> Event", "\tEv2: 0", "\t\tObjectType:> Event",
             "\tF0: 0", "\t\tObjectType:> Factor", "\tF1: 0", "\t\tObjectType:> Factor", "\tF2: 0",
             "\t\tObjectType:> Factor", "\tF3: 0", "\t\tObjectType:> Factor", "\tF4: 0", "\t\tObjectType:> Factor",
             "\tF5: 0", "\t\tObjectType:> Factor", "\tTT: 0", "\t\tObjectType:> TrialType", "\tT: 0",
             "\t\tObjectType:> TrialType", "\tSB: 0", "\t\tObjectType:> Block"});
  // Exp and Lone are alike in the script and neither has a recorded type. Being current is what
  // gives Exp icon 129 where Lone gets 179.
  MakeCurrent("Exp");
  struct Case {
    const char* object;
    short icon;
  } cases[] = {{"F0", 183}, {"F1", 183}, {"F2", 194}, {"F3", 195}, {"F4", 187}, {"F5", 183},
               {"TT", 188}, {"T", 182},  {"SB", 185}, {"B", 181},  {"G", 180},  {"L", 184},
               {"Exp", 129}, {"Lone", 179}, {"Ev", 179}, {"Ev2", 400}};  // Ev2: the default type's, "Text"
  // Attributes refine the type. A factor whose IsList is missing, "0" or "FALSE" gets 183; a list
  // factor gets 194 with a ListFile, 195 with a List and 187 with neither. A FactorTable turns a
  // trial type from 182 to 188, and Blocks turn a block from 181 to 185. Ev names an icon that
  // does not exist and falls back to 179.
  for (const Case& c : cases) EXPECT_EQ(IconOf(c.object), c.icon) << c.object;
  EXPECT_EQ(GetIconNumber(Ref("Lone"), nullptr) >> 16, ApplicationResource) << "the application's own icon";
  EXPECT_EQ(Messages(), "") << "a missing attribute is no error here";
}

TEST_F(ObjectKindsTest, BuildMenuNeedsACurrentFactorExperiment) {
  OpenLines({"E:: 1"});
  MenuHandle build = GetMenu(kBuildMenuID);
  ASSERT_NE(build, nullptr);
  // Puts the menu in the menu bar, where it can be found by its ID; 0 places it after the others.
  InsertMenu(build, 0);
  struct Case {
    short current, factor;
    bool on;
  } cases[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}};
  for (const Case& c : cases) {
    CurrentInChange = c.current;
    currentIsFactor = c.factor;
    // The answer is 1 in all three cases, so it says nothing about whether the items were enabled.
    EXPECT_EQ(SetBuildMenuEnable(), 1);
    for (short item : {ObjectsItem, CheckLinksItem, ShowTrashItem})
      EXPECT_EQ(IsMenuItemEnabled(build, item), c.on) << item << " " << c.current << c.factor;
    EXPECT_FALSE(IsMenuItemEnabled(build, CleanUpItem));
  }
  DeleteMenu(kBuildMenuID);
  DisposeMenu(build);
}

TEST_F(ObjectKindsTest, EachKindHasOneObjectsListAtATime) {
  OpenLines({"E:: 1"});
  auto windows = [] {
    int n = 0;
    // Walks the whole window list, hidden windows included, so a second list opened out of sight
    // would be counted too.
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) ++n;
    return n;
  };
  auto title = [](WindowPtr w) {
    Str255 t;
    GetWTitle(w, t);
    return PString(t);
  };
  auto button = [](WindowPtr w, short item) {
    int16_t type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(GetDialogFromWindow(w), item, &type, &h, &r);
    Str255 t;
    // For a button the item's handle is its control, hence the cast.
    GetControlTitle(reinterpret_cast<ControlHandle>(h), t);
    return PString(t);
  };
  const int none = windows();
  DoBuildObject(trialTypesInScript);
  // The row itself remembers its open window. That is how the second request finds it, and why
  // closing has to clear the field before a new one can be opened.
  WindowPtr first = objProcRecs[4].wind;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(title(first), "TrialTypes");
  DoBuildObject(trialTypesInScript);
  EXPECT_EQ(windows(), none + 1) << "the second request only brings it to the front";
  EXPECT_EQ(FrontWindow(), first);
  EXPECT_EQ(WindowProcs(first)->CloseProc, CloseBuildObject);
  // Closed through the procedure stored with the window, the way the shell would reach it, and not
  // by calling CloseBuildObject by name.
  WindowProcs(first)->CloseProc(first);
  EXPECT_EQ(objProcRecs[4].wind, nullptr);
  EXPECT_EQ(windows(), none);
  DoBuildObject(trialTypesInScript);
  EXPECT_EQ(windows(), none + 1);

  DoBuildObject(7);
  EXPECT_EQ(windows(), none + 1) << "no kind has the code 7";
  DoBuildObject(otherInScript);
  ASSERT_NE(objProcRecs[5].wind, nullptr) << "the first row of that code: the table templates";
  EXPECT_EQ(title(objProcRecs[5].wind), "Table Templates");
  DoBuildObject(trashInScript);
  WindowPtr trash = objProcRecs[7].wind;
  ASSERT_NE(trash, nullptr);
  EXPECT_EQ(title(trash), BuilderString(_str_TRASH));
  EXPECT_EQ(button(trash, 1), "Recover");
  EXPECT_EQ(button(trash, 2), "Empty");
  EXPECT_NE(Ref("BuilderData>>Trash"), nullptr) << "the trash list is the attribute of its own name";
  EXPECT_NE(Ref("BuilderData>>TrialTypes In Script"), nullptr);
}

TEST_F(ObjectKindsTest, AClickOnEmptyInTheTrashWindowEmptiesTheTrash) {
  OpenLines({"E:: 1", "X:: 1", "BuilderData:: 0", "\tTrash: X", "\tX: 0", "\t\tInTrash:> true"});
  DoBuildObject(trashInScript);
  WindowPtr trash = objProcRecs[7].wind;
  ASSERT_NE(trash, nullptr);
  // The click lands on whatever lies at that point of the screen, so the trash window is brought
  // to the front first.
  SelectWindow(trash);
  ClickAt(ItemCentre(GetDialogFromWindow(trash), 2), 2);
  // No modal loop runs here, so the test moves the virtual clock itself, one tick a pass, for the
  // click due at tick 2 to arrive. It stops once no input is pending and the queue is empty, or
  // after 30 passes, so a lost click fails the test instead of hanging it.
  for (int i = 0; i < 30 && (input->Pending() || EventQueueLength() > 0); ++i) {
    clock_test::AdvanceTicks(1);
    RealMainEvent(1, 0, 0);
  }
  EXPECT_EQ(Values("BuilderData>>Trash"), Strings{}) << "the trash is empty";
  EXPECT_EQ(Ref("X"), nullptr) << "what was in it is gone";
}

TEST_F(ObjectKindsTest, TrialTypesConnectEventsAndFactors) {
  OpenLines({"T:: 1", "Ev:: 1", "F:: 1"});
  const ObjectWindowRec& trials = objProcRecs[4];
  // Guards the fixed index: if the table is reordered the test stops here and does not call
  // another kind's procedure.
  ASSERT_EQ(trials.type, trialTypesInScript);
  // The type word is matched without regard to case, as "event" shows. It also picks the list that
  // is extended, Events or Factors; a type that a trial type cannot hold is refused with -1.
  EXPECT_EQ(trials.ConnectProc(Ref("T"), Ref("Ev"), const_cast<char*>("event")), 1);
  EXPECT_EQ(trials.ConnectProc(Ref("T"), Ref("F"), const_cast<char*>("Factor")), 1);
  EXPECT_EQ(trials.ConnectProc(Ref("T"), Ref("F"), const_cast<char*>("Block")), -1);
  EXPECT_EQ(Values("T>>Events"), (Strings{"Ev"}));
  EXPECT_EQ(Values("T>>Factors"), (Strings{"F"}));
}

TEST_F(ObjectKindsTest, TheExperimentRowOpensItsWindowAndIsNeverRemoved) {
  OpenLines({"Plain:: 1", "Grouped:: 1", "\tGroups: G", "G:: 1"});
  MakeCurrent("Plain");
  const ObjectWindowRec& experiment = objProcRecs[9];
  ASSERT_EQ(experiment.icon, kExperimentIcon);
  // currentIsFactor is still 0, so the row only reports the message and opens nothing.
  experiment.OpenProc(nullptr, nullptr, experiment.data);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, BuilderString(_msg_FACTOR_SCRIPTS_ONLY)) << "only factor experiments";
  currentIsFactor = 1;
  experiment.OpenProc(nullptr, nullptr, experiment.data);
  MakeCurrent("Grouped");
  experiment.OpenProc(nullptr, nullptr, experiment.data);
  // Without groups or blocks the experiment's trial types show in a block
  // window; with groups the experiment window opens.
  WindowPtr blockWindow = GetRefWindow(Ref("Plain"), '!blk', 0);
  EXPECT_NE(blockWindow, nullptr);
  EXPECT_NE(GroupWindow(), nullptr);
  // A failed EXPECT does not end the test, so each window is checked again before it is closed.
  if (GroupWindow()) CloseGroupWindow(GetDialogFromWindow(GroupWindow()));
  if (blockWindow) CloseBlockWindow(blockWindow);
  experiment.TrashProc(Ref("Grouped"), nullptr);
  EXPECT_EQ(seen().back().text, BuilderString(_msg_CANT_REMOVE_WHOLE_EXP));
  EXPECT_NE(Ref("Grouped"), nullptr);
}

TEST_F(ObjectKindsTest, BuildMenuItems) {
  OpenLines({"E:: 1"});
  static std::vector<short> handled;
  // The handler is a plain function pointer and cannot capture, so its record is static and is
  // emptied for a repeated run.
  handled.clear();
  EXPECT_EQ(DoBuild(PutInViewItem), 1) << "no handler installed";
  BuilderMenuItemHandler = [](short which) -> short {
    handled.push_back(which);
    return 7;
  };
  EXPECT_EQ(DoBuild(CleanUpItem), 7);
  EXPECT_EQ(DoBuild(12), 7);
  EXPECT_EQ(handled, (std::vector<short>{CleanUpItem, 12}));
  // These two items are dealt with by DoBuild itself: they answer 1 and not the handler's 7.
  EXPECT_EQ(DoBuild(EmptyTrashItem), 1);
  EXPECT_EQ(DoBuild(CheckLinksItem), 1);
  ASSERT_FALSE(seen().empty());
  EXPECT_EQ(seen().back().text, BuilderString(_msg_NO_OBJ_RELINK)) << "nothing was repaired";
  EXPECT_EQ(warnBeforeLinking, 0);

  // With Option held and the caution confirmed, the data entry goes first
  // so that the check rebuilds it.
  ASSERT_NE(LocateDataEntry("Desk"), nullptr);
  // Run once without Option for contrast: the same item must leave BuilderData in place.
  EXPECT_EQ(DoBuild(CheckLinksItem), 1);
  EXPECT_NE(Ref("BuilderData"), nullptr) << "without Option it stays";
  input->HoldKey(kOptionKeyCode);
  // Set before the call because the caution is shown inside it. The key is released right after,
  // so later code does not see Option as held.
  answer() = 1;
  EXPECT_EQ(DoBuild(CheckLinksItem), 1);
  input->ReleaseKey(kOptionKeyCode);
  EXPECT_EQ(Ref("BuilderData"), nullptr);
}

TEST_F(ObjectKindsTest, ANewScriptFileGetsTheNameForEveryMark) {
  OpenLines({"E:: 1"});
  SetFileChooser(&chooser);
  FSSpec spec{};
  FileRec target = Rec("made.txt");
  ASSERT_EQ(FileRecToFSSpec(&target, &spec), noErr);
  chooser.QueueSave(spec);
  // The name contains the mark itself, which shows that inserted text is not searched again; a
  // replacement that rescanned its own output would never finish.
  Answer("My***Exp");
  EXPECT_EQ(CreateNewScript(), 1);
  std::string expected;
  const std::string tmpl = Template("Script Template");
  // Builds the expected text by searching the template and never the result. Each round copies the
  // stretch before a mark, adds the name and moves 3 past the mark; the last round copies the tail
  // and leaves the loop.
  for (size_t from = 0, at; ; from = at + 3) {
    at = tmpl.find("***", from);
    expected += tmpl.substr(from, at == std::string::npos ? std::string::npos : at - from);
    if (at == std::string::npos) break;
    expected += "My***Exp";
  }
  EXPECT_EQ(std::count(tmpl.begin(), tmpl.end(), '*'), 9) << "three marks in the template";
  EXPECT_EQ(Read("made.txt"), expected);
  EXPECT_STREQ(autoOpenFile.name, target.name);
  EXPECT_EQ(autoOpenAsk, 0);
  EXPECT_EQ(autoOpenIsGeneral, 1);

  // Cleared so that a name found after the cancelled call could only have been put there by it.
  autoOpenFile = FileRec{};
  FileRec other = Rec("cancelled.txt");
  chooser.QueueCancel();
  Answer("Other");
  EXPECT_EQ(CreateNewScript(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/cancelled.txt")) << "a cancelled save writes nothing";
  EXPECT_EQ(autoOpenFile.name[0], 0);
  (void)other;

  // A file that cannot be made is told, not passed over in silence.
  std::filesystem::create_symlink(dir + "/gone/made.txt", dir + "/dangling.txt");
  FileRec dangling = Rec("dangling.txt");
  ASSERT_EQ(FileRecToFSSpec(&dangling, &spec), noErr);
  chooser.QueueSave(spec);
  // Emptied so that the single message counted below belongs to this call.
  seen().clear();
  Answer("Third");
  EXPECT_EQ(CreateNewScript(), 0);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].text, "The new script could not be written.");
  EXPECT_EQ(autoOpenFile.name[0], 0);
}

TEST_F(ObjectKindsTest, ANewExperimentNeedsASoundUnusedName) {
  OpenLines({"Experiments:: Exp", "Exp:: 1", "\tFormat: Factor", "Taken:: 2"});
  MakeCurrent("Exp");
  // The check box (New File) is on at first: turn it off, then offer a
  // taken name, then one with a line end, then cancel.
  later->At(Soon(4), [this] { ClickFrontItem(8, 1); });
  // The steps are spaced so that each refusal is over before the next name goes in: box off at
  // tick 4, "Taken" at 12, the broken name at 24, cancel at 36. Both refusals leave the dialog
  // open, so one call covers them all.
  later->At(Soon(12), [this] {
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    SetDItemText(d, 3, reinterpret_cast<const unsigned char*>("\x05Taken"));
    ClickFrontItem(1, 1);
  });
  later->At(Soon(24), [this] {
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    // The literal is split because A is a hexadecimal digit: written in one piece, \x03A would be
    // read as a single character and the length byte would be lost.
    SetDItemText(d, 3, reinterpret_cast<const unsigned char*>("\x03" "A\rB"));
    ClickFrontItem(1, 1);
  });
  later->At(Soon(36), [this] { Key(kPeriodKey, cmdKey, 1); });
  EXPECT_EQ(CreateNewScript(), 0);
  ASSERT_EQ(seen().size(), 2u);
  EXPECT_EQ(seen()[0].text, BuilderString(_msg_ENTRY_WNAME_EXISTS));
  EXPECT_EQ(seen()[1].text, BuilderString(_msg_SIMPLE_BAD_NAME));
  EXPECT_EQ(Values("Experiments"), (Strings{"Exp"})) << "nothing was made";

  // The box is on again in a newly opened dialog, so it has to be turned off once more for the
  // experiment to go into the open script.
  later->At(Soon(4), [this] { ClickFrontItem(8, 1); });
  // Answer counts from the tick at which this step runs, so the typing starts after the click on
  // the check box has been handled.
  later->At(Soon(10), [this] { Answer("Second"); });
  EXPECT_EQ(CreateNewScript(), 1);
  EXPECT_EQ(Values("Experiments"), (Strings{"Exp", "Second"}));
  EXPECT_EQ(Values("Second>>Format"), (Strings{"Factor"}));
  EXPECT_NE(Saved().find("\rSecond::\r\tFormat: Factor"), std::string::npos);
}

}  // namespace
