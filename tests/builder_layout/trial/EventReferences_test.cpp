// Renaming events and stimuli, read back from the script: onsets, action
// parameters, user attributes and factor-table cells that name the event
// follow it; what names something else stays.
#include "builder_layout/trial/EventReferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrialFixture.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_layout/actions/ActionListWindow.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_layout/stimuli/StimulusObjects.h"
#include "script/edit/EditInterface.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"
#include "shell/services/ShellServices.h"

namespace {

using edit_test::Strings;
using Events = std::vector<std::pair<std::string, Strings>>;

// Sets up a small table of action definitions in place of the application's, so that a test knows
// which parameters name an event. Tests write a script, rename through RenameEvent, and compare
// the entries or the saved text.
class EventReferencesTest : public TrialTest {
 protected:
  void SetUp() override {
    TrialTest::SetUp();
    // Jump(target event, count) and Say(text, text).
    actionAttribs.assign(4, TypeAttribDesc{});
    // The code, not the value, decides what a rename touches: a parameter coded "Events" holds an
    // event's name, while a "Text" one may hold the same letters and must stay.
    const char* codes[] = {"Events", "Number", "Text", "Text"};
    for (int i = 0; i < 4; i++) std::snprintf(actionAttribs[i].dcod, sizeof actionAttribs[i].dcod, "%s", codes[i]);
    actions.assign(2, TypeDesc{});
    std::snprintf(actions[0].name, sizeof actions[0].name, "Jump");
    std::snprintf(actions[1].name, sizeof actions[1].name, "Say");
    for (int i = 0; i < 2; i++) {
      actions[i].attribCount = 2;
      // The four descriptions are shared out in pairs, 0 and 1 to Jump, 2 and 3 to Say. These are
      // pointers into the vector, so it must not grow afterwards.
      actions[i].attribs = &actionAttribs[2 * i];
    }
    // The global table is kept so that TearDown can put it back; left as it is, it would point
    // into this fixture's vectors after they are gone.
    savedActions = sbActions;
    savedActionCount = sbActionCount;
    sbActions = actions.data();
    sbActionCount = 2;
    // The walk starts at the current experiment.
    std::snprintf(currentExperimentName, sizeof currentExperimentName, "Exp");
    // Goes together with the experiment name set above, and TearDown clears both.
    CurrentInChange = 1;
  }
  // Undoes SetUp in full before the base class takes down its own part.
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
    // The rename procedure takes writable strings, so the names are copied; anything beyond 255
    // characters would be cut off.
    char oldName[256], newName[256];
    std::snprintf(oldName, sizeof oldName, "%s", from);
    std::snprintf(newName, sizeof newName, "%s", to);
    // The entry is looked up under its old name, so `from` must still be in the script when this
    // is called.
    DoEventNameChanged(Ref(from), oldName, newName);
  }

  // The attribute's values one blank apart, as the onset reader sees them.
  static std::string Text(const std::string& path) {
    std::string out;
    for (const std::string& v : Values(path)) out += (out.empty() ? "" : " ") + v;
    return out;
  }

  // These vectors are the storage that the global type and action tables point to during a test,
  // so they live as long as the fixture.
  std::vector<TypeAttribDesc> actionAttribs, markerAttribs;
  std::vector<TypeDesc> odevs;
  std::vector<TypeDesc> actions;
  TypeDesc* savedActions = nullptr;
  short savedActionCount = 0;
};

TEST_F(EventReferencesTest, OnsetsNamingTheEventFollowItsNewName) {
  // The 300 blanks push this onset past 256 characters, so a reader with a buffer of that size
  // would lose the name at its end.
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
  // Names are matched whole and without regard to case: "a" in D follows, "AB" in G does not.
  // START and OMIT are no references to the event and stay as they are.
  for (const Case& c : cases) EXPECT_EQ(Text(std::string(c.event) + ">>Onset"), c.onset) << c.event;
  // The trial type's list keeps its order, with the new name in the old one's place.
  EXPECT_EQ(Values("T>>Events"), (Strings{"Cue", "B", "C", "D", "E", "F", "G", "H"}));
  EXPECT_EQ(Ref("A"), nullptr);
  ASSERT_NE(Ref("Cue"), nullptr);
  // The builder's own record of the event has to move with it, or the renamed event would be
  // without its stored data.
  EXPECT_NE(Ref("BuilderData>>Cue"), nullptr);
  EXPECT_EQ(Ref("BuilderData>>A"), nullptr);
}

// L1 is used from an event and L2 from both an event's and a trial's action list. Both lists are
// rewritten, but within them only parameters that a known action defines as an event change.
TEST_F(EventReferencesTest, EventTypedActionParametersFollowAndOthersStay) {
  OpenTrial({{"A", {"EventType: Text"}},
             {"B", {"EventType: Text", "EventActions: C1 \"=>\" L1 C1 \"=>\" L2"}},
             {"C", {"EventType: Text", "TrialActions: C1 \"=>\" L2"}}},
            {"C1:: Never", "L1:: Jump[ \"A\" 3 ] Say[ \"A\" \"A\" ]", "L2:: Other[ \"A\" ] Jump[ \"a\" 1 ]"});
  RenameEvent("A", "Cue");
  const std::string saved = Saved();
  EXPECT_NE(saved.find("Jump[ Cue 3 ]"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Jump[ Cue 1 ]"), std::string::npos) << "case is ignored; " << saved;
  EXPECT_NE(saved.find("Say[ \"A\" \"A\" ]"), std::string::npos) << "a text parameter stays; " << saved;
  EXPECT_NE(saved.find("Other[ \"A\" ]"), std::string::npos) << "an unknown action stays; " << saved;
  // The parameter reads as the event's name, not as the entry it names.
  const SInt16 inlineCalls = callByValueInline;
  // Set for this one read so that the parameter can be examined as a value, and put back at once
  // because it is a global that other reads go by.
  callByValueInline = 1;
  SInt16 n = 0;
  TokenValue* calls = GetRefsWithVersions(Ref("L1"), &n, nullptr);
  callByValueInline = inlineCalls;
  // L1 holds two calls, Jump and then Say, so the event name is the first parameter of calls[0].
  ASSERT_EQ(n, 2);
  const char* target = GetATokWithInfoAndVersions(calls[0].result.ref, 0, nullptr, nullptr);
  // A missing parameter is compared as an empty string, which fails the check instead of passing
  // null to the string comparison.
  EXPECT_STREQ(target ? target : "", "Cue");
  // The calls read above belong to the test, which has to free them with their count.
  FreeToks(calls, n);
}

TEST_F(EventReferencesTest, TheApplicationsActionsNameEventsByTheirDefinition) {
  // The fixture's small table is set aside so that reading the configuration fills in the
  // application's own definitions. SetUp has already saved the earlier pointer, so none is kept
  // here.
  sbActions = nullptr;
  sbActionCount = 0;
  TypeDesc* events = sbOdevs;
  const short eventCount = sbOdevCount;
  // Reading the configuration replaces the type table too, so the test's types are kept in
  // `events` and put back before the trial is opened.
  sbOdevs = nullptr;
  sbOdevCount = 0;
  ReadDesignerConfiguration();
  ASSERT_NE(GetActionRecord(const_cast<char*>("ShowStim")), nullptr);
  TypeDesc* configured = sbOdevs;
  const short configuredCount = sbOdevCount;
  sbOdevs = events;
  sbOdevCount = eventCount;
  OpenTrial({{"A", {"EventType: Text"}}, {"B", {"EventType: Text", "EventActions: C1 \"=>\" L1"}}},
            {"C1:: Never", "L1:: RunEvent[ A ] ShowStim[ A \"A\" ]"});
  RenameEvent("A", "Cue");
  const std::string saved = Saved();
  // ShowStim has the name in both parameters. The first is defined as an event and follows; the
  // second keeps its quoted "A".
  EXPECT_NE(saved.find("RunEvent[ Cue ] ShowStim[ Cue \"A\" ]"), std::string::npos) << saved;
  // The configured table goes back in place before the configuration is forgotten, so that it is
  // this table, and not the test's types, that gets released.
  sbOdevs = configured;
  sbOdevCount = configuredCount;
  ForgetDesignerConfiguration();
}

TEST_F(EventReferencesTest, UserAttributesAreCheckedByTheirEditorCode) {
  // A designer type whose attributes edit an event name, an onset, an
  // action definition and an action list.
  markerAttribs.assign(5, TypeAttribDesc{});
  const char* prompts[] = {"Pick", "Start", "Do", "Steps", "Picks"};
  const char* codes[] = {"Events", "Onset", "Actions", "ActionList", "Events"};
  // Marks the last attribute as holding several values, which changes how a list factor stores it,
  // as the G factor below shows.
  markerAttribs[4].multiple = 1;
  for (int i = 0; i < 5; i++) {
    std::snprintf(markerAttribs[i].cprompt, sizeof markerAttribs[i].cprompt, "%s", prompts[i]);
    std::snprintf(markerAttribs[i].dcod, sizeof markerAttribs[i].dcod, "%s", codes[i]);
  }
  // Works on a copy of the fixture's two types with Marker added as the third, at index 2. The
  // global table is pointed at the copy after the last addition, because growing the vector could
  // move it.
  odevs = types;
  odevs.push_back(TypeDesc{});
  std::snprintf(odevs[2].name, sizeof odevs[2].name, "Marker");
  odevs[2].attribCount = 5;
  odevs[2].attribs = markerAttribs.data();
  sbOdevs = odevs.data();
  sbOdevCount = 3;
  OpenTrial({{"A", {"EventType: Text"}}, {"B", {"EventType: Text"}}},
            {"F::", "\tLevels: L1 L2", "L1::", "\tWho: A", "L2::", "\tWho: B", "C1:: Never", "G::", "\tIsList: true",
             "\tWho: A B a", "\tMany: M1 M2", "M1:: A B", "M2:: B"},
            "T",
            {"Factors: F G", "Target: A", "Other: A", "When: 20 after start of A", "Acts: C1 \"=>\" C1 \"=>\" L9",
             "Steps: Jump[ \"A\" 2 ]"});
  // Each string is an attribute name and a prompt with a blank between. "Other " has nothing after
  // the blank, so it becomes a plain Text attribute with no prompt, while the rest look up their
  // editor code in Marker.
  for (const char* def : {"Target Pick", "Other ", "When Start", "Steps Steps"}) {
    const std::string d = def;
    const std::string name = d.substr(0, d.find(' ')), prompt = d.substr(d.find(' ') + 1);
    AddObjAttributeType(Ref("T"), "TrialTypeAttribs", name.c_str(), prompt.empty() ? "Text" : "Marker",
                        prompt.empty() ? nullptr : prompt.c_str());
  }
  AddObjAttributeType(Ref("F"), "FactorAttribs", "Who", "Marker", "Pick");
  // A list factor holds one value per level; a multiple-valued one names
  // an entry of values per level.
  AddObjAttributeType(Ref("G"), "FactorAttribs", "Who", "Marker", "Pick");
  AddObjAttributeType(Ref("G"), "FactorAttribs", "Many", "Marker", "Picks");
  RenameEvent("A", "Cue");
  EXPECT_EQ(Text("T>>Target"), "Cue");
  // Holds the same "A" as Target, so the difference in outcome comes from the definition alone.
  EXPECT_EQ(Text("T>>Other"), "A") << "no event-typed definition";
  EXPECT_EQ(Text("T>>When"), "20 after start of Cue");
  EXPECT_NE(Saved().find("Steps: Jump[ Cue 2 ]"), std::string::npos) << Saved();
  EXPECT_EQ(Text("L1>>Who"), "Cue");
  EXPECT_EQ(Text("L2>>Who"), "B");
  // Each value in the list is compared by itself: "A" and "a" change, and B between them stays.
  EXPECT_EQ(Text("G>>Who"), "Cue B Cue");
  // The values of Many are the names M1 and M2, so the event names lie one step further on, in the
  // entries they name, and are changed there.
  EXPECT_EQ(Text("M1"), "Cue B");
  EXPECT_EQ(Text("M2"), "B");
}

// A rename has two effects on the crossing table: the cells stored under the event's own name move
// to the new one, and onsets in other events' cells that name it are rewritten.
TEST_F(EventReferencesTest, TheEventsCellsMoveAndOnsetCellsFollow) {
  OpenTrial({{"A", {"EventType: Text"}}, {"B", {"EventType: Text", "Onset: 5 after end of A"}}}, {}, "T",
            {"FactorTable: x", "CrossingValues: x", "\tA:>", "\t\tOnset:>> ", "\t\t\t_:>>> OMIT",
             "\t\t\tX:>>> 30 after start of B", "\tB:>", "\t\tOnset:>> ", "\t\t\tY:>>> 5 after start of A",
             "\t\t\tZ:>>> OMIT"});
  RenameEvent("A", "Cue");
  EXPECT_EQ(Ref("T>>CrossingValues>>A"), nullptr);
  EXPECT_EQ(Text("T>>CrossingValues>>Cue>>Onset>>_"), "OMIT");
  // The cell moved along with its event, but its text names B and so reads as before.
  EXPECT_EQ(Text("T>>CrossingValues>>Cue>>Onset>>X"), "30 after start of B");
  EXPECT_EQ(Text("T>>CrossingValues>>B>>Onset>>Y"), "5 after start of Cue");
  EXPECT_EQ(Text("T>>CrossingValues>>B>>Onset>>Z"), "OMIT");
  EXPECT_EQ(Text("B>>Onset"), "5 after end of Cue");
}

TEST_F(EventReferencesTest, ARefusedNameLeavesTheScriptAndACaseChangeSkipsTheCheck) {
  OpenTrial({{"A", {"EventType: Text"}}, {"B", {"EventType: Text", "Onset: 5 after end of A"}}});
  const std::string before = Saved();
  // B already exists, so the rename is refused with one message that mentions the event, and
  // nothing is written.
  RenameEvent("A", "B");  // taken
  EXPECT_EQ(Saved(), before);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_NE(seen()[0].text.find("Event"), std::string::npos) << seen()[0].text;
  char oldName[] = "A", newName[] = "A";
  EXPECT_EQ(ChangeEventOrStimulusName(Ref("A"), oldName, newName, 1), 1);
  EXPECT_EQ(Saved(), before) << "the same name is nothing to do";
  RenameEvent("A", "a");
  // The messages are not cleared in between, so a count still at 1 shows that no second refusal
  // was reported.
  EXPECT_EQ(seen().size(), 1u) << "a change of case only is no new name";
  EXPECT_EQ(Values("T>>Events"), (Strings{"a", "B"}));
  EXPECT_EQ(Text("B>>Onset"), "5 after end of a");
}

TEST_F(EventReferencesTest, AStimulusRenameChangesOnlyItsEventsListsAndItsEntry) {
  OpenTrial({{"A", {"EventType: Text", "Stimuli: S"}},
             {"B", {"EventType: Text", "Onset: 10 after start of S", "EventActions: C1 \"=>\" L1"}}},
            {"S::", "\tEventType: Text", "C1:: Never", "L1:: Jump[ \"S\" 1 ]"});
  // Gives S the link to its event that a connected stimulus carries, as the trial lines do not
  // write one.
  EntryRef* links = LocateOrCreateDataAttrib(Ref("S"), BuilderString(_str_LINKS));
  ASSERT_NE(links, nullptr);
  char owner[] = "A";
  AddATok(links, -1, 0, owner);
  char oldName[] = "S", newName[] = "Picture";
  DoStimulusNameChanged(Ref("S"), oldName, newName);
  EXPECT_EQ(Values("A>>Stimuli"), Strings{"Picture"});
  EXPECT_NE(Ref("Picture"), nullptr);
  EXPECT_EQ(Ref("S"), nullptr);
  // Onsets and action parameters name events, so an S found there is not this stimulus, even
  // though the letters match.
  EXPECT_EQ(Text("B>>Onset"), "10 after start of S");
  EXPECT_NE(Saved().find("Jump[ \"S\" 1 ]"), std::string::npos);
}

// A connected stimulus links back to its event by name.
TEST_F(EventReferencesTest, AnEventsStimuliLinkBackToItsNewName) {
  OpenTrial({{"A", {"EventType: Text", "Stimuli: S"}}}, {"S::", "\tEventType: Text"});
  EntryRef* links = LocateOrCreateDataAttrib(Ref("S"), BuilderString(_str_LINKS));
  ASSERT_NE(links, nullptr);
  char owner[] = "A";
  AddATok(links, -1, 0, owner);
  // The event's Stimuli list is unaffected, since the stimulus keeps its name; what has to change
  // is the link stored under S.
  RenameEvent("A", "Cue");
  EXPECT_EQ(Values("Cue>>Stimuli"), Strings{"S"});
  EXPECT_EQ(Values(std::string("BuilderData>>S>>") + BuilderString(_str_LINKS)), Strings{"Cue"});
}

TEST_F(EventReferencesTest, APastedTreeIsRewrittenBelowItsTopOnly) {
  OpenTrial({{"A", {"EventType: Text"}}, {"B", {"EventType: Text", "Onset: 5 after end of A"}}}, {},
            "T");
  // U is no object the builder knows yet: only U itself is examined.
  OpenLines({"Experiments:: Exp", "Exp::", "\tTrialTypes: T", "T::", "\tEvents: A B", "A::", "\tEventType: Text",
             "B::", "\tEventType: Text", "\tOnset: 5 after end of A", "U::", "\tEvents: B", "\tOnset: 1 after end of A",
             "BuilderData::", "\tExp:", "\t\tObjectType:> Experiment", "\tT:", "\t\tObjectType:> TrialType",
             "\tA:", "\t\tObjectType:> Event", "\tB:", "\t\tObjectType:> Event"});
  // U's own onset is rewritten, but B, named in U's Events, is not followed.
  UpdateEventnameReferences(Ref("U"), "A", "A2");
  EXPECT_EQ(Text("U>>Onset"), "1 after end of A2");
  EXPECT_EQ(Text("B>>Onset"), "5 after end of A") << "the experiment is not walked";
  // T is recorded as a trial type, so its events are walked and the onset of B, one step below, is
  // reached.
  UpdateEventnameReferences(Ref("T"), "A", "A2");
  EXPECT_EQ(Text("B>>Onset"), "5 after end of A2");
}

}  // namespace
