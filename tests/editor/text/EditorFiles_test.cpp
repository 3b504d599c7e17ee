// Reading files into editor windows and saving them: line ends and tabs
// at the border, a missing file reported and never made, a read-only file
// in a read-only window, refused files, the safe save under failing
// writes, and the changed flag of each kind of save.
#include <sys/stat.h>
#include <unistd.h>

#include "editor/EditorTestSupport.h"
#include "foundations/files/SafeSave.h"

namespace {

// Follows a text from disk into an editor window and back, and checks what each failure leaves
// behind. Opening turns line ends into CR and tabs into bytes that hold their width; saving turns
// those bytes back into tabs but keeps the CRs. Failures are provoked through file modes, a bad
// folder number, and allocation and write hooks that are switched off again after the call. The
// tests then compare the disk, the window's text, its changed flag and the messages shown.
class EditorFilesTest : public EditorTest {};

TEST_F(EditorFilesTest, AFileIsHeldEncodedAndSavedBackByteForByteApartFromLineEnds) {
  // The text mixes all three line ends, CR, LF and CR LF. A tab byte holds the columns to the next
  // stop of four: after "a" it is 3, after "  x" it is 1, and at a stop, as after "last", it is 4.
  const std::string original = "Entry:\r\ta\tb\r\r\n  x\t\ty\nlast\t";
  Make("script.txt", original);
  WindowPtr w = Open("script.txt");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Text(w), "Entry:\r\4a\3b\r\r  x\1\4y\rlast\4");
  // Set by hand because nothing was typed; the save has to clear it and disable the Save command.
  EditorOf(w)->fileDirty = 1;
  ASSERT_EQ(SaveEditorFile(w, REGULAR), 1);
  // Byte-identical apart from the line ends (cmp).
  Make("expected.txt", "Entry:\r\ta\tb\r\r  x\t\ty\rlast\t");
  EXPECT_EQ(std::system(("cmp -s '" + appDir + "/script.txt' '" + appDir + "/expected.txt'").c_str()), 0)
      << ReadFile(appDir + "/script.txt");
  EXPECT_EQ(EditorOf(w)->fileDirty, 0);
  EXPECT_FALSE(Enabled(kFileMenu, Save));
}

TEST_F(EditorFilesTest, AMissingFileIsReportedAndNeverMade) {
  messages.clear();
  EXPECT_EQ(Open("gone.txt"), nullptr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("gone.txt"), std::string::npos) << messages.last().text;
  EXPECT_FALSE(std::filesystem::exists(appDir + "/gone.txt"));
  // The list may not exist yet or may be empty; both mean that no window is open.
  EXPECT_TRUE(!editWindowsList || editWindowsList->count == 0);

  // A text never saved has no file yet: it opens empty, and nothing is made
  // where the program happens to stand.
  FileRec fresh{};
  std::snprintf(fresh.name, sizeof fresh.name, "%s", ConstantString(ZYM_SHELL_MESSAGES, __sgm_untitle, "untitled"));
  messages.clear();
  WindowPtr w = OpenEditor(&fresh, E_STANDARD, 0, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Text(w), "");
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_FALSE(std::filesystem::exists(EditorOf(w)->file.name)) << "nothing made where the program stands";
}

// A file the user may only read opens, in a window that cannot change it.
TEST_F(EditorFilesTest, AReadOnlyFileOpensInAReadOnlyWindow) {
  const std::string path = Make("locked.txt", "Entry:\r\tvalue\r");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // Root passes every mode: the open is tried as nobody then.
  const bool asRoot = geteuid() == 0;
  // The test's folders must let other users through, or the open below would fail at the folder
  // and never reach the file's own mode.
  for (const std::string& d : {root, appDir}) chmod(d.c_str(), 0755);
  messages.clear();
  if (asRoot) {
    ASSERT_EQ(seteuid(65534), 0);
  }
  WindowPtr w = Open("locked.txt");
  // The user is switched back before the checks, since a failing ASSERT leaves the test at once
  // and later tests would then run without root's rights.
  if (asRoot) {
    ASSERT_EQ(seteuid(0), 0);
  }
  ASSERT_NE(w, nullptr) << (messages.count() ? messages.last().text : "");
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_EQ(Text(w), "Entry:\r\4value\r");
  EXPECT_EQ(EditorOf(w)->type, E_READ_ONLY);
  EXPECT_EQ(EditorOf(w)->saveButton, nullptr);
  Type(w, "z");
  EXPECT_EQ(Text(w), "Entry:\r\4value\r") << "typing changes nothing";
  EXPECT_EQ(ReadFile(path), "Entry:\r\tvalue\r");
}

TEST_F(EditorFilesTest, AFileThatCanNeitherBeOpenedNorMadeIsReportedAndOpensNothing) {
  // A folder that is gone: the file can be neither opened nor made.
  FileRec rec = App("missing.txt");
  rec.parID = 987654;
  messages.clear();
  EXPECT_EQ(OpenEditor(&rec, E_STANDARD, 0, 0), nullptr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("missing.txt"), std::string::npos) << messages.last().text;
  EXPECT_TRUE(!editWindowsList || editWindowsList->count == 0) << "nothing is left behind";
}

TEST_F(EditorFilesTest, AReadWithoutMemoryIsReportedAndLeavesTheText) {
  Make("m.txt", "on disk");
  WindowPtr w = Open("m.txt");
  ASSERT_NE(w, nullptr);
  SetText(w, "in memory");
  messages.clear();
  // Makes the next allocation fail; 0 turns the failure off again before the second load.
  memory_test::FailNthAllocation(1);
  EXPECT_EQ(LoadInFile(w, 0, 0, nullptr), 0);
  memory_test::FailNthAllocation(0);
  EXPECT_EQ(Text(w), "in memory");
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("42"), std::string::npos) << messages.last().text;
  int32_t length = 0;
  // Reading from offset 3 of "on disk" leaves "disk" in the window, but length reports all 7 bytes
  // of the file.
  EXPECT_EQ(LoadInFile(w, 3, 0, &length), 1) << "from a start";
  EXPECT_EQ(Text(w), "disk");
  EXPECT_EQ(length, 7) << "the whole file's length";
}

// Bytes 1 to 4 stand for tabs in a window, and a save writes them, and zero bytes, as tabs. A file
// that really holds such bytes would come back altered: "a\1b\0c" would be saved as "a\tb\tc".
// Hence the window is read-only and has no Save button.
TEST_F(EditorFilesTest, ControlBytesOpenReadOnlyWithAWarningSoSavingCannotChangeThem) {
  Make("bin.txt", std::string("a\1b\0c", 5));
  messages.clear();
  WindowPtr w = Open("bin.txt");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(EditorOf(w)->type, E_READ_ONLY);
  EXPECT_EQ(messages.count(), 1u);
  EXPECT_EQ(EditorOf(w)->saveButton, nullptr);
  Type(w, "z");
  EXPECT_EQ(Text(w), std::string("a\1b\0c", 5)) << "typing changes nothing";
  EXPECT_EQ(EditorOf(w)->fileDirty, 0);
}

TEST_F(EditorFilesTest, AFailingWriteKeepsTheOldBytesAndTheChanges) {
  for (short how : {REGULAR, SAVE_AS, SAVE_COPY}) {
    SCOPED_TRACE(how);
    Make("keep.txt", "old\r");
    Make("other.txt", "other\r");
    // A regular save aims at the window's own file, so it opens keep.txt. The other two open
    // other.txt and are sent to keep.txt by the chooser, so in each case keep.txt is the file at
    // risk.
    WindowPtr w = Open(how == REGULAR ? "keep.txt" : "other.txt");
    ASSERT_NE(w, nullptr);
    Select(w, 0, 0);
    Type(w, "new ");
    ASSERT_EQ(EditorOf(w)->fileDirty, 1);
    // Queued only where the chooser is asked; a regular save would leave the answer waiting for a
    // later request.
    if (how != REGULAR) chooser.QueueSave(Spec(appDir, "keep.txt"));
    safe_save_test::FailNthWrite(1);
    messages.clear();
    EXPECT_EQ(SaveEditorFile(w, how), 0);
    safe_save_test::FailNthWrite(0);
    EXPECT_EQ(ReadFile(appDir + "/keep.txt"), "old\r");
    EXPECT_EQ(EditorOf(w)->fileDirty, 1);
    EXPECT_GE(messages.count(), 1u);
    EXPECT_STREQ(EditorOf(w)->file.name, how == REGULAR ? "keep.txt" : "other.txt") << "the window's file stays";
    // The failed save must also clear away its backup of the old file.
    EXPECT_FALSE(std::filesystem::exists(appDir + "/" + SafeSaveBackupName("keep.txt")));
    // The failed save leaves the window open and changed, so it is closed before the next round
    // writes both files anew.
    editor_test::CloseAllEditors();
  }
}

TEST_F(EditorFilesTest, SaveACopyLeavesTheWindowChangedAndSaveAsMakesTheCopyItsFile) {
  Make("a.txt", "a\r");
  WindowPtr w = Open("a.txt");
  Type(w, "x");
  chooser.QueueSave(Spec(appDir, "copy.txt"));
  ASSERT_EQ(SaveEditorFile(w, SAVE_COPY), 1);
  EXPECT_EQ(ReadFile(appDir + "/copy.txt"), "xa\r");
  EXPECT_EQ(ReadFile(appDir + "/a.txt"), "a\r");
  // A copy is not the window's own file, so the change still counts as unsaved and Save stays
  // enabled.
  EXPECT_EQ(EditorOf(w)->fileDirty, 1);
  EXPECT_TRUE(Enabled(kFileMenu, Save));
  EXPECT_STREQ(EditorOf(w)->file.name, "a.txt");

  chooser.QueueSave(Spec(appDir, "b.txt"));
  ASSERT_EQ(SaveEditorFile(w, SAVE_AS), 1);
  EXPECT_EQ(ReadFile(appDir + "/b.txt"), "xa\r");
  EXPECT_STREQ(EditorOf(w)->file.name, "b.txt");
  Str255 title;
  GetWTitle(w, title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "b.txt");
  EXPECT_EQ(EditorOf(w)->fileDirty, 0);

  chooser.QueueCancel();
  // Save As has cleared the flag, so new typing is needed to show that cancelling keeps it set.
  Type(w, "y");
  EXPECT_EQ(SaveEditorFile(w, SAVE_AS), 0) << "cancelled";
  EXPECT_EQ(EditorOf(w)->fileDirty, 1);
}

TEST_F(EditorFilesTest, AnUntitledTextIsSavedAsOnItsFirstSave) {
  WindowPtr w = Untitled();
  ASSERT_NE(w, nullptr);
  Type(w, "q\t");
  chooser.QueueSave(Spec(appDir, "named.txt"));
  ASSERT_EQ(SaveEditorFile(w, REGULAR), 1);
  // A regular save has no file to write to yet, so it must ask for a name exactly once.
  ASSERT_EQ(chooser.saveRequests.size(), 1u);
  EXPECT_EQ(ReadFile(appDir + "/named.txt"), "q\t");
}

}  // namespace
