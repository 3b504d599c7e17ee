// Set-up of the dialog runner's and the editors' tests: script entries, the
// registry with a scriptable editor module "Edits" ('EDTS'), an open LOG
// file in a temporary file, and messages captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "runtime/extensions/DCODParams.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "runtime/extensions/QORX.h"
#include "script/model/QuietReads.h"
#include "script/read/ChangeRecording.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/evaluator/EvaluatorTestSupport.h"
#include "shell/services/AsyncEditors.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"

// A module whose behaviour a test sets by assigning onDCOD. The registry calls EditsMain, which
// counts the call and passes the parameters on to that function; Edits() is the one instance both
// sides share. DialogTest replaces it with a fresh one before each test, so neither counts nor
// functions carry over.
struct EditsModule {
  std::function<void(DCODParams*)> onDCOD;  // edits and sets returnValue
  int calls = 0;
  int dini = 0;
};
inline EditsModule& Edits() {
  static EditsModule m;
  return m;
}
// The return value tells the caller only whether the message is known. The dialog's own answer
// travels in returnValue of the parameters, which onDCOD has to set.
inline SInt16 EditsMain(SInt32 msg, SInt16, void* data, SInt32) {
  switch (msg) {
    case 'INIT':
      return 1;
    case 'DINI':
      ++Edits().dini;
      return 1;
    case 'DCOD':
      ++Edits().calls;
      if (Edits().onDCOD) Edits().onDCOD(static_cast<DCODParams*>(data));
      return 1;
    default:
      return 0;
  }
}

struct DialogTest : EvaluatorTest {
  void SetUp() override {
    EvaluatorTest::SetUp();
    ResetExtensionCalls();
    shell_test::ResetAsyncRemovals();
    shell_test::ResetShellServices();
    Edits() = EditsModule{};
    // The module must be added before the registry reads what is available, or it would not be
    // found by name.
    qorx_test::AddTestingQORX("Edits(EDTS)", EditsMain);
    ReadAvailableQorExtensions();
    disableConfigDirty = 0;
    configDirty = 0;
  }
  void TearDown() override {
    // Only tests that called OpenLog have a file here. The pointer is cleared so that nobody
    // writes to the closed file.
    if (LogFP) std::fclose(LogFP);
    LogFP = nullptr;
    shell_test::ResetAsyncRemovals();
    shell_test::ResetShellServices();
    ResetExtensionCalls();
    EvaluatorTest::TearDown();
  }
  // Opens a LOG holding `text` (LF written as CR, as the program writes it).
  void OpenLog(std::string text) {
    for (char& c : text)
      if (c == '\n') c = '\r';
    // A temporary file has no name to clean up and vanishes when it is closed. Its position is
    // left behind the text, so what the program writes next is appended.
    LogFP = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), LogFP);
    std::fflush(LogFP);
  }
  std::string LogText() {
    // A stream must be flushed or repositioned between writing and reading. Reading runs to the
    // end, which is again where later writes go.
    std::fflush(LogFP);
    std::rewind(LogFP);
    std::string out;
    for (int c; (c = std::fgetc(LogFP)) != EOF;) out.push_back(static_cast<char>(c));
    return out;
  }
  void SetCurrentExperiment(const char* name) {
    std::snprintf(currentExperimentName, sizeof currentExperimentName, "%s", name);
    CurrentInChange = 1;
  }
  std::string First(EntryRef* ref) {
    const char* v = GetATokWithInfoAndVersions(ref, 0, nullptr, nullptr);
    return v ? v : "<none>";
  }
  std::string Attr(EntryRef* ref, const char* name) {
    // Keeps a missing attribute from being reported, since such a message would spoil the counts
    // the tests check. It holds until the function returns.
    QuietReads quiet(kQuietAttribNotFound);
    const char* v = LocateAttrib(ref, name) ? GetAttribTok(ref, name, 0) : nullptr;
    return v ? v : "<none>";
  }
};
