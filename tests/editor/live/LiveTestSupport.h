// A live script window over a small script: the script file written to the
// application folder, opened as the current script, and its editor window
// opened with interactive editing on.
#pragma once

#include <string>
#include <vector>

#include "editor/EditorTestSupport.h"
#include "editor/live/ScriptEditorHooks.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryIndex.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "shell/startup/ShellGlobals.h"

class LiveTest : public EditorTest {
 protected:
  void TearDown() override {
    editor_test::CloseAllEditors();
    scriptWind = nullptr;
    if (script) CloseScript(script);
    script = nullptr;
    configDirty = 0;
    loadedState = none_loaded;
    CurrentInChange = 0;
    options.interactiveEdit = 0;
    options.interactiveScroll = 0;
    EditorTest::TearDown();
  }

  static std::string Header() { return std::string("#Mentova Script ") + GlobalString(sc_Version) + "\r"; }

  // Opens `body` (after the header line) as the script and its live window.
  WindowPtr OpenLive(const std::string& body, const std::string& name = "exp.txt") {
    Make(name, Header() + body);
    FileRec rec = App(name);
    script = OpenScript(&rec, 200000);
    EXPECT_NE(script, nullptr);
    if (!script) return nullptr;
    loadedState = script_loaded;
    CurrentInChange = 1;
    options.interactiveEdit = 1;
    WindowPtr w = OpenEditor(&rec, E_STANDARD, 0, 0);
    EXPECT_EQ(scriptWind, w);
    return w;
  }

  // The top-level strings joined, an include block as its line: what the
  // live window must show (real tabs).
  static std::string Joined() {
    std::string text;
    for (SInt16 slot = 0; slot < scriptStringCount;) {
      char* s = ConfigStrings[slot];
      if (!IsConfigString(s)) {
        ++slot;
        continue;
      }
      text += s;
      slot = IsIncludeString(s) ? static_cast<SInt16>(IncludeBlockEnd(ConfigStrings, slot, NumConfigStrings) + 1)
                                : static_cast<SInt16>(slot + 1);
    }
    return text;
  }
  static std::string Shown(WindowPtr w) {
    std::string t = Text(w);
    if (!t.empty()) Untab(t.data(), static_cast<int32_t>(t.size()));
    return t;
  }
  // The slots of the script's own strings; marks and nulls by name.
  static std::vector<std::string> Slots() {
    std::vector<std::string> out;
    for (SInt16 slot = 0; slot < scriptStringCount; ++slot) {
      char* s = ConfigStrings[slot];
      out.push_back(s == nullptr ? "<null>" : s == kPendingIncludeMark ? "<-1>" : s == kFailedIncludeMark ? "<-2>" : s);
    }
    return out;
  }
  static std::vector<int32_t> LineMap() {
    const auto* map = reinterpret_cast<const int32_t*>(*entryLinesHand);
    return std::vector<int32_t>(map, map + scriptStringCount);
  }
  static int32_t Find(WindowPtr w, const std::string& what) {
    return static_cast<int32_t>(Shown(w).find(what));
  }

  ScriptRec* script = nullptr;
};
