// Set-up of the trial-type window tests: two designer event types, a
// script whose trial type T holds the events given, and the window opened
// on it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "builder_layout/trial/TrialObjects.h"
#include "builder_layout/trial/TrialWindow.h"
#include "script/edit/ScriptWrite.h"
#include "shell/events/EventLoop.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/windows/RefWindows.h"

// OpenTrial writes the script and keeps the trial type's name in `trial`; Open, Win and Index find
// the window through that name, so OpenTrial has to come first. The window is looked up on each
// use and not stored, so closing it leaves no stale pointer here.
class TrialTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    // Filled before the loop takes attribs.data(): both types point at this one record, so the
    // vector must not be resized while they are in use.
    attribs.assign(1, TypeAttribDesc{});
    std::snprintf(attribs[0].attrib, sizeof attribs[0].attrib, "Stimulus");
    std::snprintf(attribs[0].cprompt, sizeof attribs[0].cprompt, "Stimulus");
    types.assign(2, TypeDesc{});
    for (int i = 0; i < 2; i++) {
      std::snprintf(types[i].name, sizeof types[i].name, i ? "Sound" : "Text");
      std::snprintf(types[i].direct, sizeof types[i].direct, "Stimulus");
      std::snprintf(types[i].duration, sizeof types[i].duration, "%s", i ? "Self_Terminate" : "1000");
      types[i].iconID = 301;
      types[i].attribCount = 1;
      types[i].attribs = attribs.data();
    }
    // The globals will point into this fixture's vectors, so the old values are kept for TearDown
    // to put back before the vectors go.
    savedTypes = sbOdevs;
    savedCount = sbOdevCount;
    sbOdevs = types.data();
    sbOdevCount = 2;
    options = OptionRecord{};
  }
  void TearDown() override {
    ClearScriptUndo();
    // The trial windows close while the test's event types are still installed. After TrialClose w
    // can no longer lead to the next window, so the walk starts again from the head of the list.
    for (WindowPtr w = GetWindowList(); w;) {
      if (GetTrialWindow(w)) {
        TrialClose(w);
        w = GetWindowList();
      } else {
        w = GetNextWindow(w);
      }
    }
    sbOdevs = savedTypes;
    sbOdevCount = savedCount;
    BuilderWindowTest::TearDown();
  }
  // A trial type T listing `events` (names in order) with `trialLines`,
  // each event's own lines following its name, `extra` entries, and builder
  // data for all of them.
  void OpenTrial(const std::vector<std::pair<std::string, edit_test::Strings>>& events,
                 const edit_test::Strings& extra = {}, const std::string& trialName = "T",
                 const edit_test::Strings& trialLines = {}) {
    edit_test::Strings lines = {"Experiments:: Exp", "Exp::", "\tTrialTypes: " + Quoted(trialName)};
    std::string list;
    // Names are joined with blanks and not quoted: A and B give "Events: A B", so an event name
    // passed here must hold no blank itself.
    for (auto& [name, body] : events) list += (list.empty() ? "" : " ") + name;
    lines.push_back(Quoted(trialName) + "::");
    lines.push_back("\tEvents: " + list);
    // One tab is added to what the caller gives, so a value nested deeper brings its own further
    // tabs.
    for (const std::string& l : trialLines) lines.push_back("\t" + l);
    for (auto& [name, body] : events) {
      lines.push_back(name + "::");
      for (const std::string& l : body) lines.push_back("\t" + l);
      if (body.empty()) lines.push_back("\tEventType: Text");
    }
    lines.insert(lines.end(), extra.begin(), extra.end());
    lines.push_back("BuilderData::");
    lines.push_back("\tExp:");
    lines.push_back("\t\tObjectType:> Experiment");
    lines.push_back("\t" + Quoted(trialName) + ":");
    lines.push_back("\t\tObjectType:> TrialType");
    lines.push_back("\t\tLinks:> Exp");
    for (auto& [name, body] : events) {
      lines.push_back("\t" + name + ":");
      lines.push_back("\t\tObjectType:> Event");
      lines.push_back("\t\tLinks:> " + Quoted(trialName));
    }
    lines.push_back("\tDesk:");
    lines.push_back("\tTrash:");
    lines.push_back("\t\"TrialTypes In Script\": " + Quoted(trialName));
    lines.push_back("\t\"Events In Script\": " + list);
    OpenLines(lines);
    trial = trialName;
  }
  static std::string Quoted(const std::string& name) {
    return name.find(' ') == std::string::npos ? name : "\"" + name + "\"";
  }
  WindowPtr Open() {
    DoTrialDialog(Ref(trial), nullptr);
    return GetRefWindow(Ref(trial), kTrialWindowCode, 0);
  }
  TrialWindow* Win() {
    WindowPtr w = GetRefWindow(Ref(trial), kTrialWindowCode, 0);
    return w ? GetTrialWindow(w) : nullptr;
  }
  // The window's index of the event shown as `name`, -1 when not shown.
  short Index(const char* name) {
    TrialWindow* t = Win();
    // Tests use the answer straight as an index into event[], so there the name has to be a shown
    // one; -1 also covers a window that is not open.
    for (short i = 0; t && i < t->count; i++)
      if (std::string(t->event[i].e.name) == name) return i;
    return -1;
  }
  // Saves the script and answers its text.
  std::string Saved() {
    EXPECT_EQ(SaveConfig(), 0);
    return Read("main.txt");
  }
  // Runs the event loop until the scheduled input is delivered.
  void Drain() {
    // Up to 30 single ticks while input is pending, three passes each, so input timed further
    // ahead may stay undelivered. The second loop makes at least 5 passes, and up to 40 while
    // events are still queued.
    for (int i = 0; i < 30 && input->Pending(); ++i) {
      clock_test::AdvanceTicks(1);
      for (int k = 0; k < 3; ++k) RealMainEvent(1, 0, 0);
    }
    for (int k = 0; k < 5 || (k < 40 && EventQueueLength() > 0); ++k) RealMainEvent(1, 0, 0);
  }
  static Rect ItemRect(WindowPtr w, short item) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(w), item, &r);
    return r;
  }
  // Selects exactly the events shown as `names`.
  void Select(const std::vector<std::string>& names) {
    TrialWindow* t = Win();
    for (short i = 0; t && i < t->count; i++) {
      // The flags are set in the window's record without a redraw, so tests that need the info box
      // call DrawIconList afterwards. A name that is not shown is passed over silently.
      t->event[i].selected = 0;
      for (const std::string& n : names)
        if (n == t->event[i].e.name) t->event[i].selected = 1;
    }
  }

  std::string trial = "T";
  std::vector<TypeDesc> types;
  std::vector<TypeAttribDesc> attribs;
  TypeDesc* savedTypes = nullptr;
  short savedCount = 0;
};
