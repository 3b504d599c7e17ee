// Renaming events and stimuli, read back from the script: onsets, action
// parameters, user attributes and factor-table cells that name the event
// follow it; what names something else stays.
#include "builder_layout/trial/EventReferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrialFixture.h"
#include "builder_layout/stimuli/StimulusObjects.h"
#include "shell/services/ShellServices.h"

namespace {

using edit_test::Strings;
using Events = std::vector<std::pair<std::string, Strings>>;

class EventReferencesTest : public TrialTest {
 protected:
  void SetUp() override {
    TrialTest::SetUp();
    // Jump(target event, count) and Say(text, text).
    actionAttribs.assign(4, TypeAttribDesc{});
    const char* codes[] = {"Events", "Number", "Text", "Text"};
    for (int i = 0; i < 4; i++) std::snprintf(actionAttribs[i].dcod, sizeof actionAttribs[i].dcod, "%s", codes[i]);
    actions.assign(2, TypeDesc{});
    std::snprintf(actions[0].name, sizeof actions[0].name, "Jump");
    std::snprintf(actions[1].name, sizeof actions[1].name, "Say");
    for (int i = 0; i < 2; i++) {
      actions[i].attribCount = 2;
      actions[i].attribs = &actionAttribs[2 * i];
    }
    savedActions = sbActions;
    savedActionCount = sbActionCount;
    sbActions = actions.data();
    sbActionCount = 2;
    // The walk starts at the current experiment.
    std::snprintf(currentExperimentName, sizeof currentExperimentName, "Exp");
    CurrentInChange = 1;
  }
  void TearDown() override {
    currentExperimentName[0] = 0;
    CurrentInChange = 0;
    sbActions = savedActions;
    sbActionCount = savedActionCount;
    TrialTest::TearDown();
  }
  // Renames the event through the object-kind table's procedure, as one
  // undoable step.
  void RenameEvent(const char* from, const char* to) {
    char oldName[256], newName[256];
    std::snprintf(oldName, sizeof oldName, "%s", from);
    std::snprintf(newName, sizeof newName, "%s", to);
    DoEventNameChanged(Ref(from), oldName, newName);
  }

  // The attribute's values one blank apart, as the onset reader sees them.
  static std::string Text(const std::string& path) {
    std::string out;
    for (const std::string& v : Values(path)) out += (out.empty() ? "" : " ") + v;
    return out;
  }

  std::vector<TypeAttribDesc> actionAttribs;
  std::vector<TypeDesc> actions;
  TypeDesc* savedActions = nullptr;
  short savedActionCount = 0;
};

TEST_F(EventReferencesTest, OnsetsNamingTheEventFollowItsNewName) {
  const std::string padded = "\"200 after" + std::string(300, ' ') + "start of A\"";
  OpenTrial({{"A", {"EventType: Text"}},
             {"B", {"EventType: Text", "Onset: 200 after start of A"}},
             {"C", {"EventType: Text", "Onset: 150 after A"}},
             {"D", {"EventType: Text", "Onset: 100 after end of a"}},
             {"E", {"EventType: Text", "Onset: 50 after end of START"}},
             {"F", {"EventType: Text", "Onset: OMIT"}},
             {"G", {"EventType: Text", "Onset: 10 after start of AB"}},
             {"H", {"EventType: Text", "Onset: " + padded}}});
  RenameEvent("A", "Cue");
  struct Case {
    const char* event;
    const char* onset;
  } cases[] = {
      {"B", "200 after start of Cue"},
      {"C", "150 after end of Cue"},  // no anchor word counts from the end
      {"D", "100 after end of Cue"},
      {"E", "50 after end of START"},
      {"F", "OMIT"},
      {"G", "10 after start of AB"},
      {"H", "200 after start of Cue"},  // longer than 256 characters, rewritten whole
  };
  for (const Case& c : cases) EXPECT_EQ(Text(std::string(c.event) + ">>Onset"), c.onset) << c.event;
  EXPECT_EQ(Values("T>>Events"), (Strings{"Cue", "B", "C", "D", "E", "F", "G", "H"}));
  EXPECT_EQ(Ref("A"), nullptr);
  ASSERT_NE(Ref("Cue"), nullptr);
  EXPECT_NE(Ref("BuilderData>>Cue"), nullptr);
  EXPECT_EQ(Ref("BuilderData>>A"), nullptr);
}

}  // namespace
