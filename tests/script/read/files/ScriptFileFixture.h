// Shared set-up of the tests that read script files: the application's own
// string constants (header keyword, include keywords, messages), a fresh
// folder made the default folder for bare file names, captured messages
// with a chosen answer, and helpers that write files, open scripts and
// show the config strings as text.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/constants/AppStringLists.h"
#include "platform/files/FileSpec.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryStrings.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "shell/startup/DefaultPaths.h"
#include "shell/startup/ShellGlobals.h"

// One message as `MsgPrint` got it.
struct SeenMessage {
  std::string header;
  short icon;
  std::string text;
  short defaultCode;
};

// How a slot of `ConfigStrings` reads in a test: its text, or one of these.
inline const std::string kNull = "<null>";
inline const std::string kPending = "<pending>";
inline const std::string kFailed = "<failed>";

inline std::string SlotText(const char* slot) {
  if (!slot) return kNull;
  if (slot == kPendingIncludeMark) return kPending;
  if (slot == kFailedIncludeMark) return kFailed;
  return slot;
}

class ScriptFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { appFile = AppStringLists::Load(); }
  static void TearDownTestSuite() { AppStringLists::Unload(); }

  void SetUp() override {
    ASSERT_GT(appFile, 0) << "the application's resource file was not built";
    // Under $TMPDIR when set, as the program's own temporary files are.
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-scripts-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    savedVRefNum = defaultVRefNum;
    savedDir = defaultProjectDir;
    ASSERT_EQ(GetPOSIXFolderID(dir, &defaultVRefNum, &defaultProjectDir), noErr);
    seen().clear();
    answer() = kDefaultAnswer;
    MsgPrintStartHook = &Hook;
    ResetErrors();
    shutUpTime = 0;
    options.safetyLevel = 3;
    autoAppendList = nullptr;
    noAutoAppends = 0;
    DoNotLoadIncludes = 0;
  }

  void TearDown() override {
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) CloseScript(*it);
    opened.clear();
    if (scratch) CloseExpZone(scratch);
    scratch = nullptr;
    if (autoAppendList) KillList(autoAppendList);
    autoAppendList = nullptr;
    MsgPrintStartHook = nullptr;
    DoCancelStack();
    defaultVRefNum = savedVRefNum;
    defaultProjectDir = savedDir;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Writes `bytes` as file `name` of the test folder.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << bytes;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The designation of file `name` of the test folder.
  FileRec Rec(const std::string& name) {
    FileRec rec{};
    EXPECT_EQ(Str2FileRec(&rec, name.c_str()), noErr);
    return rec;
  }
  ScriptRec* Open(const std::string& name) {
    FileRec rec = Rec(name);
    ScriptRec* script = OpenScript(&rec, 80000);
    if (script) opened.push_back(script);
    return script;
  }
  void Close(ScriptRec* script) {
    std::erase(opened, script);
    CloseScript(script);
  }
  // Slots 0 to `NumConfigStrings` (the final null included).
  static std::vector<std::string> Slots() {
    std::vector<std::string> out;
    for (SInt16 i = 0; i <= NumConfigStrings; i++) out.push_back(SlotText(ConfigStrings[i]));
    return out;
  }
  // A script text: the header line, then the lines given, each ended by CR.
  static std::string Script(const std::vector<std::string>& lines) {
    std::string s = std::string("#Mentova Script ") + GlobalString(sc_Version) + "\r";
    for (auto& l : lines) s += l + "\r";
    return s;
  }
  static std::string Header() { return std::string("#Mentova Script ") + GlobalString(sc_Version) + "\r"; }

  static std::vector<SeenMessage>& seen() {
    static std::vector<SeenMessage> m;
    return m;
  }
  // The answer the next messages get; the default button unless set.
  static constexpr short kDefaultAnswer = 99;
  static short& answer() {
    static short a = kDefaultAnswer;
    return a;
  }
  static short Hook(short* result, char* header, short icon, char* text) {
    seen().push_back({header, icon, text, *result});
    if (answer() != kDefaultAnswer) *result = answer();
    return 1;
  }

  // A zone made current for reads outside an open script; closed (with
  // every string read into it) at the end of the test.
  void UseScratchZone() {
    scratch = NewExpZone(100000);
    SetCurExpZone(scratch);
  }

  std::string dir;
  std::vector<ScriptRec*> opened;
  ExpZoneRec* scratch = nullptr;
  SInt16 savedVRefNum = 0;
  SInt32 savedDir = 0;
  static inline SInt16 appFile = -1;
};
