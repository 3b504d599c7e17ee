// The corpus of scripts under tests/fixtures/scripts, read with that
// folder as the default folder, so that its includes (":lib:...") and data
// files (":data:...") are found beside the scripts.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "script/read/files/ScriptFileFixture.h"

class CorpusTest : public ScriptFileTest {
 protected:
  // tests/fixtures/scripts.
  static std::string CorpusDir() {
    std::filesystem::path tests = std::filesystem::path(MENTOVA_TESTS_DIR);
    return (tests / "fixtures" / "scripts").string();
  }

  // The scripts of the corpus (the files of its top folder), in name order.
  static std::vector<std::filesystem::path> CorpusScripts() {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(CorpusDir()))
      if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  void SetUp() override {
    ScriptFileTest::SetUp();
    HGetVol(nullptr, &savedVol, &savedVolDir);
    ASSERT_EQ(GetPOSIXFolderID(CorpusDir(), &defaultVRefNum, &defaultProjectDir), noErr);
    HSetVol(nullptr, defaultVRefNum, defaultProjectDir);
  }
  void TearDown() override {
    ScriptFileTest::TearDown();
    HSetVol(nullptr, savedVol, savedVolDir);
  }

  SInt16 savedVol = 0;
  SInt32 savedVolDir = 0;
};
