// The file lists editor: one file straight into its entry, the types its
// choosers offer, and the dialog of file sets driven through the input
// driver, read back from the script.
#include <array>

#include "ListsTestSupport.h"
#include "attributes/AttributeModules.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"

namespace {

// Virtual key codes, not characters. Pressed with Option they step through the sets, one at a
// time.
constexpr UInt8 kUpArrow = 126;
constexpr UInt8 kDownArrow = 125;
// The height of a list row in pixels; a click on row r lands at 16 * r + 8 below the list's top.
constexpr short kRow = 16;

// The dialog's items as the tests use them: 1 OK, 2 the list of files, 4 the pop-up of sets, 5
// Change, 6 Add, 7 Remove, 8 full names, 9 Cancel.
class FileListsTest : public ListsTest {
 protected:
  // A split set of pictures, a set of one text file and a set of folders.
  static void ThreeSets() {
    // Set1 holds a file as two tokens, folder and name, and its type Mult allows several files.
    // Set2 gives no type and so holds one file; Set3 holds a folder.
    Script({"Files:: Set1 Set2 Set3\r",
            "Set1:: \":Pics:\" \"a.pict\"\r SplitName: TRUE\r FileType: Mult\r Title: Pictures\r",
            "Set2:: \"b.txt\"\r", "Set3:: \"Disk:Other:Pics:\"\r FileType: Dir\r"},
           nullptr);
  }
};

TEST_F(FileListsTest, JustOneWritesTheChosenFolderAtItsPosition) {
  struct Case {
    const char* what;
    const char* options;
    const char* folder;  // null: the user cancels
    const char* text;    // the entry as the script then reads
    SInt16 result;
  };
  // Paths are written from the script's folder, Exp: one colon leads down from it, and two lead up
  // one level first, as in "::Other:Pics:". Pos counts values from 0, so Pos 2 replaces c and
  // leaves a and b alone.
  const Case cases[] = {
      {"a folder in the script's folder", "JustOne Directory", "Exp/Pics", "Out:: \":Pics:\" b c\r", 1},
      {"one below it", "JustOne Directory", "Exp/Sub/Deep", "Out:: \":Sub:Deep:\" b c\r", 1},
      {"one elsewhere", "JustOne Directory", "Other/Pics", "Out:: \"::Other:Pics:\" b c\r", 1},
      {"at Pos 2", "JustOne Directory Pos 2", "Exp/Pics", "Out:: a b \":Pics:\"\r", 1},
      {"a negative Pos counts as 0", "JustOne Directory Pos -3", "Exp/Pics", "Out:: \":Pics:\" b c\r", 1},
      {"cancelled", "JustOne Directory", nullptr, "Out:: a b c\r", 0},
  };
  for (const Case& c : cases) {
    // The script is set anew for each case, so that one case's folder does not show up in the next
    // one's text.
    Script({"Out:: a b c\r"}, nullptr);
    if (c.folder)
      chooser.QueueChoice(Folder(c.folder));
    else
      chooser.QueueCancel();
    EXPECT_EQ(RunMain(FilesMain, "Out", c.options), c.result) << c.what;
    // Cancelling still counts as answering the message; the outcome is in returnValue, which is 0
    // then.
    EXPECT_EQ(answered, 1) << c.what;
    EXPECT_EQ(Text("Out"), c.text) << c.what;
    ASSERT_FALSE(chooser.folderRequests.empty()) << c.what << ": the folder chooser came up at once";
    EXPECT_EQ(chooser.folderRequests.back().prompt, "Set Out");
    EXPECT_TRUE(chooser.openRequests.empty() && chooser.saveRequests.empty()) << c.what;
  }
}

TEST_F(FileListsTest, AnItemTooLongToDesignateIsReportedAndNothingWritten) {
  Script({"Out:: a\r"}, nullptr);
  // The designation "::Other:", two names of 130 and their colons would come to 8 + 131 + 131 =
  // 270 characters. Two nested folders are used because usual file systems refuse a single name
  // that long.
  chooser.QueueChoice(Folder("Other/" + std::string(130, 'f') + "/" + std::string(130, 'g')));
  EXPECT_EQ(RunMain(FilesMain, "Out", "JustOne Directory"), 0);
  EXPECT_EQ(Values("Out"), std::vector<std::string>{"a"});
  EXPECT_EQ(Texts(), std::vector<std::string>{"The chosen item cannot be written as a file designation."});
}

TEST_F(FileListsTest, TheOpenChooserOffersTheTypesAsked) {
  struct Case {
    const char* what;
    const char* entry;
    const char* options;
    const char* title;
    std::vector<OSType> types;
  };
  // Types are four characters long, blanks included, as in 'jB1 '. In "'SETS ab TEXT" the unclosed
  // quote is passed over and "ab" is dropped as too short, leaving two types. The title "Choose
  // SoundFile" outweighs the types asked for in the options.
  const Case cases[] = {
      {"two types back to back", "Out:: x\r", "JustOne MacType TEXTPICT", nullptr, {'TEXT', 'PICT'}},
      {"quoted, back to back", "Out:: x\r", "JustOne MacType 'TEXT''PICT'", nullptr, {'TEXT', 'PICT'}},
      {"one type", "Out:: x\r", "JustOne MacType TEXT", nullptr, {'TEXT'}},
      {"after a colon, ended by a blank", "Out:: x\r", "JustOne MacType: PICT Pos 0", nullptr, {'PICT'}},
      {"the set's attribute wins", "Out:: x\r MacType: 'SETS ab TEXT\r", "JustOne MacType PICT", nullptr,
       {'SETS', 'TEXT'}},
      {"a sound file's types", "Out:: x\r", "JustOne MacType TEXT", "Choose SoundFile",
       {'FSSD', 'jB1 ', 'Sd2f', 'AIFC', 'AIFF'}},
      {"no type list: every file", "Out:: x\r", "JustOne", nullptr, {}},
  };
  for (const Case& c : cases) {
    Script({c.entry}, nullptr);
    // Cancelling leaves the entry at "x", so each case shows just what the chooser was asked for.
    chooser.QueueCancel();
    EXPECT_EQ(RunMain(FilesMain, "Out", c.options, c.title), 0) << c.what;
    ASSERT_FALSE(chooser.openRequests.empty()) << c.what;
    EXPECT_EQ(chooser.openRequests.back().types, c.types) << c.what;
    EXPECT_EQ(Values("Out"), std::vector<std::string>{"x"}) << c.what;
  }

  // A "Put" set asks the save chooser, with no default name.
  Script({"Out:: x\r"}, nullptr);
  // No type is passed, so Spec makes the folder but not the file, as fits a name still to be
  // saved. A file in the script's own folder is then written by its bare name.
  chooser.QueueSave(Spec("Exp/new.txt"));
  EXPECT_EQ(RunMain(FilesMain, "Out", "JustOne Put"), 1);
  ASSERT_EQ(chooser.saveRequests.size(), 1u);
  EXPECT_EQ(chooser.saveRequests[0].defaultName, "");
  EXPECT_EQ(chooser.saveRequests[0].fileType, kUnknownFileType);
  EXPECT_EQ(Values("Out"), std::vector<std::string>{"new.txt"});
}

TEST_F(FileListsTest, ASplitSetAddsAndRemovesPairs) {
  ThreeSets();
  // Giving a type makes Spec create the file and mark it with that type.
  const FSSpec pict = Spec("Exp/Pics/b.pict", 'PICT');
  chooser.QueueChoice(pict);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::vector<std::string>> values;
  std::vector<std::array<bool, 3>> shown;
  // Each step notes the state before its own input takes effect, so the entries at index n show
  // what step n - 1 did. The three flags are for Change, Add and Remove.
  auto note = [&](DialogPtr dial) {
    rows.push_back(Rows(dial, 2));
    values.push_back(Values("Set1"));
    shown.push_back({IsShownDItem(dial, 5) != 0, IsShownDItem(dial, 6) != 0, IsShownDItem(dial, 7) != 0});
  };
  // One step runs for each item the dialog handles, and its input brings on the next. A key that
  // changes nothing still counts as handled; otherwise the steps after it would not run.
  steps = {
      [&](DialogPtr d) { note(d), Click(d, 6); },                     // Add
      [&](DialogPtr d) { note(d), SavePNG(d, "filelists-split-set.png"), Click(d, 7); },  // Remove the new row
      [&](DialogPtr d) { note(d), Click(d, 8); },                     // full names off
      [&](DialogPtr d) { note(d), Key(kUpArrow, optionKey); },        // before the first: nothing
      [&](DialogPtr d) { note(d), Key(kDownArrow, optionKey); },      // set 2
      [&](DialogPtr d) { note(d), Key(kDownArrow, optionKey); },      // set 3
      [&](DialogPtr d) { note(d), Key(kDownArrow, optionKey); },      // after the last: nothing
      [&](DialogPtr d) { note(d), Click(d, 8); },                     // full names on
      [&](DialogPtr d) { note(d), Click(d, 1); },
  };
  EXPECT_EQ(RunMain(FilesMain, "Files"), 1);
  // Nine steps must have left nine notes before they are read by index.
  ASSERT_EQ(rows.size(), 9u);
  using V = std::vector<std::string>;
  // The pair ":Pics:" and "a.pict" is shown as one row but stays two values in the script, as the
  // values noted after Add make plain.
  EXPECT_EQ(rows[0], (V{":Pics:a.pict"})) << "full names at opening: the pair joined";
  EXPECT_EQ(shown[0], (std::array<bool, 3>{true, true, true}));
  EXPECT_EQ(rows[1], (V{":Pics:a.pict", ":Pics:b.pict"}));
  EXPECT_EQ(values[1], (V{":Pics:", "a.pict", ":Pics:", "b.pict"})) << "Add inserts two tokens";
  // The added row is the selected one, so Remove takes b.pict and its folder and leaves the first
  // pair.
  EXPECT_EQ(values[2], (V{":Pics:", "a.pict"})) << "Remove removes both";
  EXPECT_EQ(rows[3], (V{"a.pict"})) << "short names: the second token";
  EXPECT_EQ(rows[4], (V{"a.pict"})) << "Option-up on the first set";
  EXPECT_EQ(rows[5], (V{"b.txt"}));
  EXPECT_EQ(shown[5], (std::array<bool, 3>{true, false, false})) << "one file: no Add or Remove";
  EXPECT_EQ(rows[6], (V{"Pics:"})) << "a folder's last name with its colon";
  EXPECT_EQ(rows[7], (V{"Pics:"})) << "Option-down on the last set";
  // With full names on again, the same folder is shown by its whole path.
  EXPECT_EQ(rows[8], (V{"Disk:Other:Pics:"}));
  // Add is the one action here that asks for a file, and the prompt uses the set's Title rather
  // than its name.
  EXPECT_EQ(chooser.openRequests.size(), 1u);
  EXPECT_EQ(chooser.openRequests[0].prompt, "Set Pictures");
}

TEST_F(FileListsTest, ThePopUpChoosesASet) {
  ThreeSets();
  std::vector<std::string> rows;
  // The menu opens with item 1 over the control, so item 3 lies (3 - 1) * 16 + 8 = 40 pixels below
  // the top of the first.
  steps = {[&](DialogPtr d) { ChoosePopUp(d, 4, 1, 3); },
           [&](DialogPtr d) {
             rows = Rows(d, 2);
             Click(d, 1);
           }};
  EXPECT_EQ(RunMain(FilesMain, "Files"), 1);
  EXPECT_EQ(rows, std::vector<std::string>{"Disk:Other:Pics:"});
}

TEST_F(FileListsTest, ChangeReplacesTheSelectedFile) {
  ThreeSets();
  // Choices are handed out in the order queued: c.txt goes to the Change button, d.txt to the
  // double click.
  chooser.QueueChoice(Spec("Exp/c.txt", 'TEXT'));
  chooser.QueueChoice(Spec("Exp/Sub/d.txt", 'TEXT'));
  std::vector<std::string> first, second;
  steps = {
      [&](DialogPtr) { Key(kDownArrow, optionKey); },
      [&](DialogPtr d) { Click(d, 5); },
      [&](DialogPtr d) {
        first = Values("Set2");
        // A double click on the row acts as Change.
        ClickRow(d, 2, 0, kRow);
        // Eight ticks after the first click, so the two make a double click.
        ClickRow(d, 2, 0, kRow, 0, 10);
      },
      [&](DialogPtr) {},  // the first click of the two
      [&](DialogPtr d) {
        second = Values("Set2");
        Click(d, 1);
      },
  };
  EXPECT_EQ(RunMain(FilesMain, "Files"), 1);
  // A file beside the script is written by name alone, one in a folder below with its path from
  // the script.
  EXPECT_EQ(first, std::vector<std::string>{"c.txt"});
  EXPECT_EQ(second, std::vector<std::string>{":Sub:d.txt"});
}

TEST_F(FileListsTest, ALockedSetHidesItsButtonsAndCancelKeepsTheScript) {
  // The type Mult would show all three buttons; Enable: FALSE is what hides them.
  Script({"Files:: Set1\r", "Set1:: \"a.txt\"\r FileType: Mult\r Enable: FALSE\r"}, nullptr);
  std::array<bool, 3> shown{};
  steps = {[&](DialogPtr d) {
    shown = {IsShownDItem(d, 5) != 0, IsShownDItem(d, 6) != 0, IsShownDItem(d, 7) != 0};
    Click(d, 9);
  }};
  EXPECT_EQ(RunMain(FilesMain, "Files"), 0);
  EXPECT_EQ(shown, (std::array<bool, 3>{false, false, false}));

  ThreeSets();
  const std::string before = Text("Set1");
  chooser.QueueChoice(Spec("Exp/Pics/c.pict", 'PICT'));
  steps = {[&](DialogPtr d) { Click(d, 6); }, [&](DialogPtr d) { Click(d, 9); }};
  // This part goes through the runner, because undoing a cancelled dialog's changes is the
  // runner's work: the added pair is gone again afterwards.
  EXPECT_EQ(RunDCODCommand(Ref("Files"), "FileLists", nullptr), 0);
  EXPECT_EQ(Text("Set1"), before) << "the runner undoes what the dialog wrote";
  // RunMain checks this for the other tests; a call to the runner has to check it here.
  EXPECT_TRUE(steps.empty());
}

// A set of one file per token that holds none yet can still be given its
// file: Change stays enabled for it.
TEST_F(FileListsTest, AnEmptySetOfOneFileTakesItsFirstFileThroughChange) {
  Script({"Files:: Set1\r", "Set1::\r"}, nullptr);
  chooser.QueueChoice(Spec("Exp/a.txt", 'TEXT'));
  bool enabled = false;
  steps = {[&](DialogPtr d) {
             // Read before the click, while the set is still empty.
             enabled = IsEnabledDItem(d, 5) != 0;
             Click(d, 5);
           },
           [&](DialogPtr d) { Click(d, 1); }};
  EXPECT_EQ(RunMain(FilesMain, "Files"), 1);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(Values("Set1"), std::vector<std::string>{"a.txt"});
}

TEST_F(FileListsTest, NotationsOptionsAndCommandKeys) {
  // The entry is its own set; "Reverse" writes name @ folder.
  Script({"Files:: \"x.txt\"\r FileType: Mult\r"}, nullptr);
  // Reverse puts the name first and the folder after the @, so this file becomes "c.txt @ :Sub:".
  chooser.QueueChoice(Spec("Exp/Sub/c.txt", 'TEXT'));
  std::vector<std::string> full, brief;
  steps = {[&](DialogPtr) { Key(0, cmdKey); },  // Command-A: Add
           [&](DialogPtr d) {
             full = Rows(d, 2);
             Key(3, cmdKey);  // Command-F: full names off
           },
           [&](DialogPtr d) {
             brief = Rows(d, 2);
             Key(47, cmdKey);  // Command-period: Cancel
           }};
  // Cancel gives 0, yet the added file is still in the script below, since the editor is called
  // here without the runner.
  EXPECT_EQ(RunMain(FilesMain, "Files", "OnlyOneSet Reverse"), 0);
  EXPECT_EQ(Values("Files"), (std::vector<std::string>{"x.txt", "c.txt @ :Sub:"}));
  EXPECT_EQ(full, (std::vector<std::string>{"x.txt", "c.txt @ :Sub:"}));
  EXPECT_EQ(brief, (std::vector<std::string>{"x.txt", "c.txt"})) << "short names: the text before the @";

  // A set in "Create" mode asks the save chooser.
  Script({"Files:: Set1\r", "Set1:: \"old.txt\"\r Mode: Create\r"}, nullptr);
  chooser.QueueSave(Spec("Exp/new.txt"));
  // Change is the same button as for an existing file; the set's Mode decides that the save
  // chooser comes up.
  steps = {[&](DialogPtr d) { Click(d, 5); }, [&](DialogPtr d) { Click(d, 1); }};
  EXPECT_EQ(RunMain(FilesMain, "Files"), 1);
  EXPECT_EQ(Values("Set1"), std::vector<std::string>{"new.txt"});
  ASSERT_EQ(chooser.saveRequests.size(), 1u);
  // This set has no Title, so the prompt falls back on the entry's name.
  EXPECT_EQ(chooser.saveRequests[0].prompt, "Set Set1");
}

TEST_F(FileListsTest, AnEntryNamingNoSetIsNotAnswered) {
  Script({"Files:: 12\r"}, nullptr);
  EXPECT_EQ(RunMain(FilesMain, "Files"), 0);
  // "12" is a number and names no entry, so the editor declines the message itself; a cancelled
  // dialog would have answered 1.
  EXPECT_EQ(answered, 0);
  EXPECT_TRUE(handled.empty()) << "no dialog";
}

TEST_F(FileListsTest, LongSetTitlesAreCutForTheMenu) {
  const std::string title(60, 'T');
  const std::string set = "Set1:: \"a.txt\"\r Title: " + title + "\r";
  Script({"Files:: Set1\r", set.c_str()}, nullptr);
  std::string item;
  steps = {[&](DialogPtr d) {
    // The menu is looked up from inside the step because it exists while the dialog is open and is
    // gone afterwards.
    MenuHandle menu = GetMenuHandle(480);
    ASSERT_NE(menu, nullptr);
    Str255 text;
    GetMenuItemText(menu, 1, text);
    item = PStringToString(text);
    Click(d, 1);
  }};
  EXPECT_EQ(RunMain(FilesMain, "Files"), 1);
  // Of the 60 T's the menu keeps 48, followed by one blank.
  EXPECT_EQ(item, std::string(48, 'T') + " ");
  EXPECT_EQ(GetMenuHandle(480), nullptr) << "the set menu is gone with the dialog";
}

}  // namespace
