// Shared set-up of the catalogue tests: a resource file compiled from the
// builder's string list and a description given by the test, opened alone
// (the application's own catalogue stays out of it), messages captured,
// and the LOG stream written to a scratch file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "builder_core/config/DesignerConfiguration.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "platform/resources/Resources.h"
#include "shell/startup/ShellGlobals.h"
#include "ResCompiler.h"

namespace catalogue_test {

struct Message {
  std::string header;
  short icon;
  std::string text;
  short defaultCode;
};

// Resource description helpers: a quoted text, and one 'attr' definition.
inline std::string Q(const std::string& s) { return "\"" + s + "\""; }
inline std::string Attr(int id, const std::string& name, const std::string& flags = "",
                        const std::string& editor = "Field", const std::string& message = "",
                        const std::string& def = "") {
  return "resource 'attr' " + std::to_string(id) + " " + Q(name) + "\n  pstring " + Q(editor) + " " + Q(message) +
         " " + Q(def) + " \"\" " + Q(flags) + "\nend\n";
}
// An 'othr' set of no attributes.
inline std::string EmptySet(int id, const std::string& name) {
  return "resource 'othr' " + std::to_string(id) + " " + Q(name) +
         "\n  pstring \"\" \"\" \"\" \"\"\n  short 0 0 0\n  pstring \"\"\n  short 0\nend\n";
}
// The six sets every configuration has, empty, except those the test gives.
inline std::string EmptySetsBut(const std::vector<std::string>& given) {
  std::string out;
  int id = 900;
  for (const char* name : {"Event", "TrialType", "Experiment", "Action", "Misc", "DataTypes"}) {
    bool skip = false;
    for (const auto& g : given) skip |= g == name;
    if (!skip) out += EmptySet(id, name);
    id++;
  }
  return out;
}

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-catalogue-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    seen().clear();
    MsgPrintStartHook = &Hook;
    logPath = dir + "/LOG";
    LogFP = std::fopen(logPath.c_str(), "w+");
    ForgetDesignerConfiguration();
  }
  void TearDown() override {
    ForgetDesignerConfiguration();
    if (file > 0) CloseResFile(file);
    file = -1;
    MsgPrintStartHook = nullptr;
    if (LogFP) std::fclose(LogFP);
    LogFP = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Compiles the builder strings and `description` into one file and
  // opens it.
  void Open(const std::string& description) {
    std::vector<rescomp::CompiledResource> res;
    std::vector<std::string> errors;
    const std::string strings = std::string(MENTOVA_TESTS_DIR) + "/../resources/strings/builder-strings.r";
    ASSERT_TRUE(rescomp::CompileDescriptionFile(strings, &res, &errors)) << errors[0];
    ASSERT_TRUE(rescomp::CompileDescription(description, "test.r", &res, &errors)) << errors[0];
    const std::string path = dir + "/catalogue.rsrc";
    ASSERT_TRUE(rescomp::WriteResourceFile(path, res, &errors)) << errors[0];
    file = OpenResFilePath(path.c_str(), 1);
    ASSERT_GT(file, 0);
  }

  std::string Log() {
    std::fflush(LogFP);
    std::ifstream in(logPath);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static std::vector<Message>& seen() {
    static std::vector<Message> m;
    return m;
  }
  static short Hook(short* result, char* header, short icon, char* text) {
    seen().push_back({header, icon, text, *result});
    return 1;
  }

  std::string dir, logPath;
  SInt16 file = -1;
};

inline std::string Pascal(const char* p) { return std::string(p + 1, static_cast<unsigned char>(p[0])); }

}  // namespace catalogue_test
