// What the eye-tracker module's tests share: an open compiled experiment,
// experiment attributes the test sets, the LOG file in a scratch file the
// test reads beside the module's reader thread, the messages shown, the
// module reached through the registry by its resource registration, and
// its compiled and run actions. The service's port is the test host's.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ClearViewHost.h"
#include "hardware/tobii/ClearViewMsg.h"
#include "hardware/tobii/TobiiEyeTracker.h"
#include "runtime/data/DataQueries.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/ExperimentTestSupport.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarTypes.h"
#include "shell/startup/ShellGlobals.h"

namespace tobii_test {

inline std::map<std::string, std::string>& Attribs() {
  static std::map<std::string, std::string> attribs;
  return attribs;
}

inline SInt16 Attrib(ZYMList, SInt16, char* lookFor, char* buffer) {
  auto it = Attribs().find(lookFor);
  if (it == Attribs().end()) {
    buffer[0] = 0;
    return 0;
  }
  std::snprintf(buffer, kATokStrSize, "%s", it->second.c_str());
  return 1;
}

}  // namespace tobii_test

class TobiiTest : public ExperimentTest {
 protected:
  SInt32 id = 0;
  std::string logPath;

  void SetUp() override {
    ExperimentTest::SetUp();
    tobii_test::Attribs().clear();
    tobii_test::Attribs()["TobiiHost"] = "127.0.0.1";
    GetEventAttrib = tobii_test::Attrib;
    Register({});
    id = LoadQORX("Tobii", 0);
    ASSERT_NE(id, 0) << "the module is bound to its registration";
    std::string path = (std::filesystem::temp_directory_path() / "mentova-tobii-log-XXXXXX").string();
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    close(fd);
    logPath = path;
    LogFP = std::fopen(path.c_str(), "a");
  }

  void TearDown() override {
    Disconnect();
    tobii_test::SetServicePort(0);
    tobii_test::SetConnectTimeout(0);
    if (LogFP) std::fclose(LogFP);
    LogFP = nullptr;
    std::filesystem::remove(logPath);
    ExperimentTest::TearDown();
  }

  std::string LogText() const {
    std::ifstream in(logPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Waits for the reader to write `part` to the LOG file.
  bool WaitForLog(const std::string& part, std::chrono::milliseconds limit = std::chrono::seconds(3)) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (LogText().find(part) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Waits for the reader's error count to reach `n`: it counts an answer
  // just after logging it.
  static bool WaitForErrors(SInt32 n, std::chrono::milliseconds limit = std::chrono::seconds(3)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (g_TobiiResponseErrs.load() < n) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  // Connects to `host` (serving it), the note before the lookup answered.
  void Connect(tobii_test::ClearViewHost* host) {
    if (host) {
      tobii_test::SetServicePort(host->Port());
      host->Serve();
    }
    input->PressKey(36, 0, TickCount() + 2, 0);
    OConnectParams p{nullptr, nullptr, 0};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SendQORXInGroup(id, 0, 1, kODEVConnect, 0, &p), id);
    stderrText = ::testing::internal::GetCapturedStderr();
    EXPECT_STREQ(p.default_dur, "SELF_TERMINATE");
    EXPECT_EQ(p.handles_own_dur, 0);
  }
  void Disconnect() {
    ODisconnectParams p{0};
    SendQORXInGroup(id, 0, 1, kODEVDisconnect, 0, &p);
  }

  // Compiles the action with these parameter texts (trial 1, event 1).
  Ptr* Compile(const std::vector<std::string>& texts, SInt16* paramc) {
    std::vector<SInt16> indexes;
    for (const std::string& t : texts) indexes.push_back(AddToZYMList(Experiment.ParamStrings, t.c_str(), 0));
    *paramc = static_cast<SInt16>(indexes.size());
    GetQORXActionParamParams p{TOBII_ACT_CODE, paramc, indexes.data(), nullptr, 1, 1};
    EXPECT_EQ(SendQORXInGroup(id, 0, 1, kQORXParseParams, 0, &p), id);
    return p.return_params;
  }
  void Do(const std::vector<std::string>& texts) {
    SInt16 paramc = 0;
    Ptr* params = Compile(texts, &paramc);
    QORXActionParams a{paramc, params, 1, 1, 1};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SendQORXInGroup(id, 0, 1, TOBII_ACT_CODE, paramc, &a), id);
    stderrText += ::testing::internal::GetCapturedStderr();
  }

  std::string stderrText;
};
