// Value changes: one literal position through a temporary entry, a value
// form written back, and an inherited value edited on a shadow whose
// writes reach the chosen cells on the idle pass and which the editor's
// end frees.
#include "builder_core/values/ValueChanges.h"

#include <cstring>
#include <string>

#include "builder_core/config/AttributeValues.h"
#include "builder_core/hierarchy/HierarchyFixture.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "platform/events/LaterSteps.h"
#include "platform/text/PascalStrings.h"
#include "toolkit/dialogs/DialogItems.h"
#include "builder_core/values/ShadowResults.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryTable.h"
#include "shell/dialogs/DialogTestSupport.h"
#include "shell/events/BackgroundTasks.h"

namespace {

using edit_test::Strings;
using hier_test::HierTest;

// The editor in these tests is a testing extension. SetUp registers EditsMain under "Edits",
// desc.dcod names it, and each test sets Edits().onDCOD to play the user's edit and to accept or
// cancel through returnValue.
class ValueChangesTest : public HierTest {
 protected:
  // The extension is added before the available ones are read, so that "Edits" is among them when
  // a test names it.
  void SetUp() override {
    HierTest::SetUp();
    ResetExtensionCalls();
    shell_test::ResetBackgroundTasks();
    Edits() = EditsModule{};
    qorx_test::AddTestingQORX("Edits(EDTS)", EditsMain);
    ReadAvailableQorExtensions();
    std::strcpy(desc.dcod, "Edits");
  }
  // Undoes SetUp in reverse, with the base fixture last.
  void TearDown() override {
    shell_test::ResetBackgroundTasks();
    ResetExtensionCalls();
    HierTest::TearDown();
  }
  // Returns the result of the change: 1 for an accepted edit, 0 otherwise. The value passed is an
  // empty Pascal string, so new contents can come only from the onDCOD handler. pos counts from 0,
  // and -1 means the whole value.
  short Change(const char* object, const char* name, short pos, short status, HierRec* hrec = nullptr) {
    unsigned char value[256] = {0};
    return HandleChangeAttributeValue(Ref(object), nullptr, &desc, pos, name, status, value, hrec, 0, nullptr,
                                      nullptr);
  }
  TypeAttribDesc desc{};
};

TEST_F(ValueChangesTest, OneLiteralPositionIsEditedAloneAndPaddedFirst) {
  OpenLines({"E::", "\tDur: 5"});
  std::string seen;
  Edits().onDCOD = [&](DCODParams* p) {
    seen = BuildExtendedName(p->entry);
    SInt16 n = 0;
    // The token array belongs to the caller and is freed with the count that came with it.
    TokenValue* toks = GetToksWithVersions(p->entry, &n, nullptr);
    EXPECT_EQ(n, 1) << "the position alone";
    if (toks) FreeToks(toks, n);
    char seven[] = "7";
    // Index 0 here is position 2 of Dur, since the handler's entry holds that one position.
    SetATok(p->entry, 0, seven);
    p->returnValue = 1;
  };
  // Dur has a value at position 0 only, so position 1 is filled with NULL before the 7 lands at
  // position 2.
  EXPECT_EQ(Change("E", "Dur", 2, assignedStatus), 1);
  EXPECT_EQ(seen, "Dur") << "a hidden entry named like the attribute";
  EXPECT_EQ(Values("E>>Dur"), (Strings{"5", "NULL", "7"}));

  // A cancelled editor writes nothing back.
  Edits().onDCOD = [&](DCODParams* p) {
    char eight[] = "8";
    SetATok(p->entry, 0, eight);
    p->returnValue = 0;
  };
  EXPECT_EQ(Change("E", "Dur", 0, assignedStatus), 0);
  EXPECT_EQ(Values("E>>Dur"), (Strings{"5", "NULL", "7"}));
  EXPECT_EQ(Change("E", "Missing", 0, assignedStatus), 0) << "one position needs the attribute";
}

TEST_F(ValueChangesTest, AWholeLiteralIsEditedInPlaceAndMadeWhenMissing) {
  OpenLines({"E::", "\tDur: 5 6"});
  Edits().onDCOD = [&](DCODParams* p) {
    char nine[] = "9";
    // Serves both calls below: Dur has a first token to replace, Fresh has none and gets one
    // added.
    SetOrAddATok(p->entry, 0, nine);
    p->returnValue = 1;
  };
  EXPECT_EQ(Change("E", "Dur", -1, assignedStatus), 1);
  EXPECT_EQ(Values("E>>Dur"), (Strings{"9", "6"}));
  EXPECT_EQ(Change("E", "Fresh", -1, assignedStatus), 1);
  EXPECT_EQ(Values("E>>Fresh"), (Strings{"9"}));
}

TEST_F(ValueChangesTest, AnInheritedValueIsEditedOnAShadowThatReachesTheChosenCells) {
  OpenExperiment();
  const SInt32 redirects = CountRedirects();
  HierRec* hrec = EventThroughTable();
  ChooseCells(hrec, {{"A"}, {"B"}});
  // Counted after the cells are chosen, so the comparison at the end covers only records made by
  // the edit.
  const SInt32 records = hierRecCount;
  std::string onIdle;
  Edits().onDCOD = [&](DCODParams* p) {
    EXPECT_NE(IsRedirectionEntry(p->entry, nullptr, nullptr), nullptr) << "the editor works on the shadow";
    EXPECT_EQ(CountRedirects(), redirects + 1);
    char v[] = "333";
    SetATok(p->entry, 0, v);
    // Must run inside the handler: the shadow is gone once the editor ends, and the cell has to
    // show the write before that.
    RunBackgroundTasks(1);
    const Strings cell = Values("T2>>CrossingValues>>Ev>>Duration>>A");
    // front() is undefined on an empty list, so a missing cell becomes an empty string and fails
    // the comparison instead.
    onIdle = cell.empty() ? "" : cell.front();
    p->returnValue = 1;
  };
  EXPECT_EQ(Change("Ev", "Duration", -1, assignedStatus, hrec), 1);
  EXPECT_EQ(onIdle, "333") << "the idle pass carried the write into the cells";
  EXPECT_EQ(Values("T2>>CrossingValues>>Ev>>Duration>>B"), (Strings{"333"}));
  EXPECT_EQ(Values("Ev>>Duration"), (Strings{"1000"})) << "the object's own value stays";
  EXPECT_EQ(CountRedirects(), redirects) << "the editor's end frees the shadow";
  EXPECT_EQ(hierRecCount, records);
  EXPECT_EQ(GetBackgroundTaskInfo(0, nullptr, nullptr, nullptr), 0) << "and its task";
  TossHierarchy(hrec);
}

TEST_F(ValueChangesTest, TheHierarchyBaseIsTheTopOwnerAlsoFromARedirection) {
  OpenExperiment();
  EXPECT_EQ(PathOf(GetHierarchyBase(Ref("B1>>Tempo"))), "B1");
  EXPECT_EQ(PathOf(GetHierarchyBase(Ref("B1"))), "B1");
  HierRec* hrec = EventThroughTable();
  EntryRef* redirected = MakeRedirectionEntry(Ref("Ev"), "Duration", hrec);
  EXPECT_EQ(PathOf(GetHierarchyBase(redirected)), "Ev");
  // The redirection was made with hrec, so it is freed before the hierarchy is tossed.
  FreeRedirectionEntry(redirected);
  TossHierarchy(hrec);
}

class ValueFormsTest : public BuilderWindowTest {
 protected:
  // Finds the button only when called, because the dialog is not yet open when the test schedules
  // the press.
  void PressOK() {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(FrontWindow()), 1, &r);
    const Point at = Global(FrontWindow(), Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 10)});
    input->Click(at, 0, TickCount() + 2, 1);
  }
  LaterSteps later;
};

TEST_F(ValueFormsTest, AFormValueIsWrittenAtItsPositionAndAWholeValueAtZero) {
  OpenLines({"Words:: a", "E::", "\tLink: 1, 2"});
  const std::string form = std::string(GetStatusString(linkedStatus)) + "(\"Words\")";
  struct Case {
    short pos;
    Strings want;
  };
  // The second case starts from the first one's result: -1 turns "1, 2" into the form and 2, then
  // position 1 replaces the 2.
  for (const Case& c : {Case{-1, {form, "2"}}, Case{1, {form, form}}}) {
    // Scheduled before the call, which does not return until the form is answered.
    later.At(TickCount() + 3, [&] { PressOK(); });
    unsigned char value[256];
    StringToPString("Words", value);
    EXPECT_EQ(HandleChangeAttributeValue(Ref("E"), nullptr, nullptr, c.pos, "Link", linkedStatus, value, nullptr, 0,
                                         nullptr, nullptr),
              1);
    EXPECT_EQ(Expressions("E>>Link"), c.want) << c.pos;
  }
}

}  // namespace
