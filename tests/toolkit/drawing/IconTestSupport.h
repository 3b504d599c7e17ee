// Icon fixtures compiled from fixtures/icons.r into a resource file of the
// test's own, opened over the application's resource file (which holds the
// colour cursor template and the message icons).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DrawingTestSupport.h"
#include "ResCompiler.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"

class IconTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    savedAppFile_ = ApplicationResource;
    const std::string app = std::string(MENTOVA_BUILD_DIR) + "/Mentova.rsrc";
    appFile_ = OpenResFilePath(app.c_str(), fsRdPerm);
    ASSERT_GT(appFile_, 0) << "the application's resource file is built first";
    ApplicationResource = appFile_;

    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-icons-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::vector<rescomp::CompiledResource> resources;
    std::vector<std::string> errors;
    ASSERT_TRUE(rescomp::CompileDescriptionFile(std::string(MENTOVA_TEST_FIXTURES) + "/icons.r", &resources, &errors))
        << (errors.empty() ? "" : errors.front());
    // A colour icon and a large one-bit family member of 100 bytes, far
    // short of their layouts.
    for (ResType type : {ResType{'cicn'}, ResType{'ICN#'}}) {
      rescomp::CompiledResource cut;
      cut.type = type;
      cut.id = type == 'cicn' ? 321 : 311;
      for (int i = 0; i < 100; ++i) cut.data.push_back(static_cast<uint8_t>(i));
      resources.push_back(cut);
    }
    const std::string path = dir_ + "/icons.rsrc";
    ASSERT_TRUE(rescomp::WriteResourceFile(path, resources, &errors)) << (errors.empty() ? "" : errors.front());
    iconFile_ = OpenResFilePath(path.c_str(), fsRdPerm);
    ASSERT_GT(iconFile_, 0);
  }
  void TearDown() override {
    DrawingTest::TearDown();
    if (iconFile_ > 0) CloseResFile(iconFile_);
    if (appFile_ > 0) CloseResFile(appFile_);
    ApplicationResource = savedAppFile_;
    std::filesystem::remove_all(dir_);
  }

  SInt16 appFile_ = -1;
  SInt16 iconFile_ = -1;
  short savedAppFile_ = -1;
  std::string dir_;
};
