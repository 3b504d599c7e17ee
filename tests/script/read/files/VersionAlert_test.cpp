// The version alert as the user sees it: which buttons it shows for an
// older, an older but short, and a newer header, and what the Update
// button does to the file.
#include <filesystem>
#include <fstream>

#include "foundations/messages/messages/AppFixture.h"
#include "platform/files/FileSpec.h"
#include "script/model/ScriptStrings.h"
#include "script/read/ScriptFiles.h"
#include "shell/startup/DefaultPaths.h"

namespace {

// The script is opened with the real alert, which simulated keys and clicks answer. A hook notes
// what the alert shows on the way, and the tests compare that and the file's bytes afterwards.
class VersionAlert : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-alert-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so the pattern must be a string of its own that
    // can be changed.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // The default folder is global. It is pointed at the temporary folder so that the bare name
    // main.txt is found there, and is put back in TearDown.
    savedVRefNum = defaultVRefNum;
    savedDir = defaultProjectDir;
    ASSERT_EQ(GetPOSIXFolderID(dir, &defaultVRefNum, &defaultProjectDir), noErr);
    seen = {};
    // The hook gives the item back unchanged, so the user's answer stands. It has no captures,
    // which is why the record it fills is static.
    MsgPrintDebuggingHook = [](DialogPtr d, short item) -> short {
      seen = ReadAlert(d);
      return item;
    };
  }
  void TearDown() override {
    if (script) CloseScript(script);
    defaultVRefNum = savedVRefNum;
    defaultProjectDir = savedDir;
    std::error_code ec;
    // The form with an error code does not throw, so a failed removal cannot end the test run.
    std::filesystem::remove_all(dir, ec);
    AppFixture::TearDown();
  }

  // Binary mode keeps the CRs as they are. The stream closes at the end of the statement, so the
  // file is complete before the script is opened.
  void Write(const std::string& text) { std::ofstream(dir + "/main.txt", std::ios::binary) << text; }
  std::string Read() {
    std::ifstream in(dir + "/main.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void OpenMain() {
    FileRec rec{};
    ASSERT_EQ(Str2FileRec(&rec, "main.txt"), noErr);
    script = OpenScript(&rec, 80000);
  }

  static inline AlertView seen;
  std::string dir;
  ScriptRec* script = nullptr;
  SInt16 savedVRefNum = 0;
  SInt32 savedDir = 0;
};

TEST_F(VersionAlert, OffersTheUpdateOnlyForAnOlderHeaderWithRoom) {
  // The headers in the table are chosen for version 1.0 and would mean something else with another
  // one.
  ASSERT_STREQ(GlobalString(sc_Version), "1.0");
  struct Case {
    const char* header;
    std::vector<short> buttons;
  };
  // 0.9 is older and has the three places that 1.0 needs. 1 is older too but has a single place,
  // so Update is not offered. 2.0 is newer, and there the button has no use.
  const Case cases[] = {
      {"#Mentova Script 0.9\r", {kMsgItemOK, kMsgItemExit, kMsgItemExtra}},
      {"#Mentova Script 1\r", {kMsgItemOK, kMsgItemExit}},
      {"#Mentova Script 2.0\r", {kMsgItemOK, kMsgItemExit}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    Write(std::string(c.header) + "A:: 1\r");
    // The record is cleared for each case, so an alert that does not appear cannot pass with the
    // buttons of the one before.
    seen = {};
    // The key is given before the script is opened, because OpenMain does not return until the
    // alert is answered. Return presses the default button.
    ASSERT_TRUE(input->TypeString("\r", 0, Soon(10)));
    OpenMain();
    ASSERT_NE(script, nullptr);
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(VisibleButtons(seen), c.buttons);
    EXPECT_EQ(seen.defaultItem, kMsgItemOK);
    if (c.buttons.size() == 3) {
      EXPECT_EQ(seen.titles[kMsgItemExtra], ScriptMessage(__cfs_UBUT));
    }
    EXPECT_EQ(Read(), std::string(c.header) + "A:: 1\r");  // OK reads, and leaves the file alone
    CloseScript(script);
    // TearDown closes a script that is still set, so the pointer is cleared to keep it from being
    // closed twice.
    script = nullptr;
  }
}

// The old version has five places, so 1.0 is written with two blanks behind it and the CR stays
// where it was.
TEST_F(VersionAlert, TheUpdateButtonRewritesTheHeader) {
  Write("#Mentova Script 0.9b1\rA:: 1\r");
  input->Click(ItemCenter(kMessageDialogID, kMsgItemExtra), 0, Soon(10), 2);
  OpenMain();
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(Read(), "#Mentova Script 1.0  \rA:: 1\r");
}

}  // namespace
