// What the file dialogs list of a folder and how they move through
// folders: the open dialog's types and filter, the dimmed files of the
// save and folder dialogs, the name order, going into and up out of
// folders, the enclosing folders, stepping and type-ahead.
#include "NavigationTestSupport.h"
#include "platform/navigation/FolderBrowser.h"
#include "platform/navigation/NavigationChooser.h"
#include "platform/navigation/TypeAhead.h"

namespace {

// Fills the home folder that the base class makes, so every test knows the exact listing: Desktop
// and Documents from the base, and the folders, typed files and invisible file added here. The
// helpers turn a browser's state into plain names that can be compared.
class FolderBrowserTest : public NavigationTest {
 protected:
  void SetUp() override {
    // Must come first: it sets root_ and mounts the volume, and the Dir and File calls below need
    // both.
    NavigationTest::SetUp();
    // Creates Pictures on the way to Old, so cat.pict has a folder to go into.
    Dir("home/Pictures/Old");
    Dir("home/apple");
    File("home/alpha.txt", 'TEXT');
    File("home/Beta.sets", 'SETS');
    File("home/gamma.pict", 'PICT');
    // Its type is not 'AIFF', so the sound filter below can take it only by the end of its name.
    File("home/delta.aiff", 'SFIL');
    File("home/.hidden", 'TEXT');
    File("home/Pictures/cat.pict", 'PICT');
  }

  // Names in the browser's own order. Comparing the full list with the enabled one tells a dimmed
  // item from one that is not listed at all.
  static std::vector<std::string> Listed(const FolderBrowser& b, bool enabledOnly = false) {
    std::vector<std::string> names;
    for (const ChooserItem& item : b.Items())
      if (!enabledOnly || item.enabled) names.push_back(item.name);
    return names;
  }
  static std::string SelectedName(const FolderBrowser& b) {
    return b.SelectedItem() ? b.SelectedItem()->name : std::string("(none)");
  }
  // Gives -1 for a name not listed, the value Selected() has when nothing is selected.
  static int IndexOf(const FolderBrowser& b, const std::string& name) {
    for (size_t i = 0; i < b.Items().size(); ++i)
      if (b.Items()[i].name == name) return static_cast<int>(i);
    return -1;
  }
};

using Names = std::vector<std::string>;

TEST_F(FolderBrowserTest, ListsFoldersAndTheFilesTheDialogTakesByName) {
  ChooseFileRequest texts;
  texts.types = {'TEXT', 'SETS'};
  ChooseFileRequest everything;
  ChooseFileRequest sounds;  // a filter procedure decides instead of the types
  sounds.types = {'TEXT'};
  // The length test comes first because size() - 5 would wrap round for a shorter name. For
  // "delta.aiff", 10 characters, the comparison starts at 5 and finds ".aiff".
  sounds.filter = [](const FSSpec& item, const FInfo& info, bool) {
    const std::string name = PStringToString(item.name);
    return info.fdType == 'AIFF' || (name.size() > 5 && name.compare(name.size() - 5, 5, ".aiff") == 0);
  };
  const struct {
    const char* what;
    ItemJudge judge;
    Names shown;
    Names enabled;
  } cases[] = {
      {"types", OpenDialogJudge(texts),
       {"alpha.txt", "apple", "Beta.sets", "Desktop", "Documents", "Pictures"},
       {"alpha.txt", "apple", "Beta.sets", "Desktop", "Documents", "Pictures"}},
      {"no types", OpenDialogJudge(everything),
       {"alpha.txt", "apple", "Beta.sets", "delta.aiff", "Desktop", "Documents", "gamma.pict", "Pictures"},
       {"alpha.txt", "apple", "Beta.sets", "delta.aiff", "Desktop", "Documents", "gamma.pict", "Pictures"}},
      {"filter", OpenDialogJudge(sounds),
       {"apple", "delta.aiff", "Desktop", "Documents", "Pictures"},
       {"apple", "delta.aiff", "Desktop", "Documents", "Pictures"}},
      {"folders", FolderDialogJudge(),
       {"alpha.txt", "apple", "Beta.sets", "delta.aiff", "Desktop", "Documents", "gamma.pict", "Pictures"},
       {"apple", "Desktop", "Documents", "Pictures"}},
  };
  // An open dialog leaves out the files it refuses, so both lists are equal; the folder dialog
  // still shows them, but dimmed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FolderBrowser browser(c.judge);
    ASSERT_EQ(browser.Show(vol_, FolderID("home")), noErr);
    EXPECT_EQ(Listed(browser), c.shown) << "sorted ignoring case, invisible names left out";
    EXPECT_EQ(Listed(browser, true), c.enabled);
    EXPECT_EQ(browser.FolderName(), "home");
  }
}

// One browser walks down and up again, so each step starts from the folder and selection the step
// before left.
TEST_F(FolderBrowserTest, GoesIntoFoldersAndUpToTheVolume) {
  FolderBrowser browser(OpenDialogJudge({}));
  ASSERT_EQ(browser.Show(vol_, FolderID("home")), noErr);
  EXPECT_FALSE(browser.OpenSelected()) << "nothing selected";
  ASSERT_TRUE(browser.Select(IndexOf(browser, "alpha.txt")));
  EXPECT_FALSE(browser.OpenSelected()) << "a file is no folder";
  ASSERT_TRUE(browser.Select(IndexOf(browser, "Pictures")));
  ASSERT_TRUE(browser.OpenSelected());
  EXPECT_EQ(browser.FolderName(), "Pictures");
  EXPECT_EQ(Listed(browser), (Names{"cat.pict", "Old"}));
  EXPECT_EQ(browser.Selected(), -1);

  // The list runs from the folder shown outwards and ends with the volume.
  std::vector<std::string> enclosing;
  for (const FolderStep& step : browser.EnclosingFolders()) enclosing.push_back(step.name);
  EXPECT_EQ(enclosing, (Names{"Pictures", "home", "Disk"}));

  ASSERT_TRUE(browser.Up());
  EXPECT_EQ(browser.FolderName(), "home");
  EXPECT_EQ(SelectedName(browser), "Pictures") << "the folder left is selected";
  ASSERT_TRUE(browser.Up());
  EXPECT_EQ(browser.FolderName(), "Disk");
  EXPECT_EQ(browser.DirID(), fsRtDirID);
  EXPECT_FALSE(browser.Up()) << "nothing above a volume's root";
  EXPECT_EQ(browser.FolderName(), "Disk");

  // A folder that went away leaves the browser where it was.
  EXPECT_NE(browser.Show(vol_, 99999), noErr);
  EXPECT_EQ(browser.FolderName(), "Disk");
  // A folder that changed is read again, the selection kept by name.
  ASSERT_TRUE(browser.Select(IndexOf(browser, "home")));
  // Sorts before the others and moves "home" from index 1 to 2. A selection kept by index would
  // now be on "config".
  Dir("aardvark");
  ASSERT_EQ(browser.Reload(), noErr);
  EXPECT_EQ(Listed(browser), (Names{"aardvark", "config", "home"}));
  EXPECT_EQ(SelectedName(browser), "home");
}

TEST_F(FolderBrowserTest, ArrowsAndTypeAheadSelectOnlyWhatCanBeChosen) {
  FolderBrowser browser(FolderDialogJudge());
  ASSERT_EQ(browser.Show(vol_, FolderID("home")), noErr);
  // Enabled: apple, Desktop, Documents, Pictures; the files are dimmed.
  EXPECT_FALSE(browser.Select(IndexOf(browser, "alpha.txt"))) << "a dimmed item cannot be selected";
  // Steps count enabled items only: 2 from Desktop passes Documents and the dimmed gamma.pict to
  // reach Pictures. A step beyond either end stays on the end item.
  const struct {
    int delta;
    const char* selected;
  } steps[] = {{1, "apple"}, {1, "Desktop"}, {2, "Pictures"}, {1, "Pictures"}, {-3, "apple"}, {-1, "apple"}};
  for (const auto& s : steps) {
    browser.Step(s.delta);
    EXPECT_EQ(SelectedName(browser), s.selected) << s.delta;
  }
  browser.Select(-1);
  browser.Step(-1);
  EXPECT_EQ(SelectedName(browser), "Pictures") << "up from nothing starts at the last";

  // Case is ignored, and dimmed names are passed over: "de" also begins delta.aiff, which sorts
  // before Desktop.
  const struct {
    const char* word;
    const char* selected;
  } typed[] = {
      {"a", "apple"},  // alpha.txt comes first but is dimmed
      {"DO", "Documents"},
      {"de", "Desktop"},
      {"e", "Pictures"},  // nothing at "e": the next name after it
      {"zz", "Pictures"},  // past the end: the last
  };
  for (const auto& t : typed) {
    EXPECT_TRUE(browser.SelectTyped(t.word)) << t.word;
    EXPECT_EQ(SelectedName(browser), t.selected) << t.word;
  }

  TypeAhead word;
  EXPECT_EQ(word.Add('d', 100), "d");
  // A gap of exactly kPauseTicks still joins the word. The 'p' below comes kPauseTicks + 1 ticks
  // after the 'o', one too many.
  EXPECT_EQ(word.Add('o', 100 + TypeAhead::kPauseTicks), "do") << "keys close together make one word";
  EXPECT_EQ(word.Add('p', 101 + 2 * TypeAhead::kPauseTicks), "p") << "a pause starts the next";
}

}  // namespace
