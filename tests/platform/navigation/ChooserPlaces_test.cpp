// The places list: home, the desktop's own Desktop and Documents folders,
// the script's and the application's folders, each only while it exists.
#include "NavigationTestSupport.h"
#include "platform/navigation/ChooserPlaces.h"

namespace {

class ChooserPlacesTest : public NavigationTest {
 protected:
  void TearDown() override {
    SetChooserApplicationFolder(0, 0);
    SetChooserScriptFolder(0, 0);
    NavigationTest::TearDown();
  }
  // Each place as "label=folder path below the temporary root".
  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    for (const ChooserPlace& p : ChooserPlaces()) {
      std::string path;
      GetFolderPOSIXPath(p.vRefNum, p.dirID, &path);
      shown.push_back(p.label + "=" + path.substr(root_.size()));
    }
    return shown;
  }
};

using Places = std::vector<std::string>;

TEST_F(ChooserPlacesTest, OffersTheFoldersThatExist) {
  EXPECT_EQ(Shown(), (Places{"Home=/home", "Desktop=/home/Desktop", "Documents=/home/Documents"}));

  Dir("Experiments/Stroop");
  Dir("Mentova");
  SetChooserScriptFolder(vol_, FolderID("Experiments/Stroop"));
  SetChooserApplicationFolder(vol_, FolderID("Mentova"));
  EXPECT_EQ(Shown(), (Places{"Home=/home", "Desktop=/home/Desktop", "Documents=/home/Documents",
                             "Script Folder=/Experiments/Stroop", "Application Folder=/Mentova"}));

  // The desktop's own names win; one that names home itself means none.
  Dir("home/Schreibtisch");
  std::ofstream(At("config/user-dirs.dirs")) << "# written by the desktop\n"
                                             << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                             << "XDG_DOCUMENTS_DIR=\"$HOME/\"\n";
  std::filesystem::remove_all(At("Experiments"));
  EXPECT_EQ(Shown(), (Places{"Home=/home", "Desktop=/home/Schreibtisch", "Application Folder=/Mentova"}))
      << "a folder that went is no place";
  SInt16 v = 0;
  SInt32 id = 0;
  ASSERT_TRUE(ChooserDesktop(&v, &id));
  EXPECT_EQ(id, FolderID("home/Schreibtisch"));

  std::filesystem::remove_all(At("home/Schreibtisch"));
  EXPECT_FALSE(ChooserDesktop(&v, &id)) << "no Desktop: Command-D has nowhere to go";
}

}  // namespace
