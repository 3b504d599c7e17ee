// The execution-times window: its rows read from the time lists, their log
// entries and the subject-information items; drags between and within
// sections (each change one undoable step, refusals and no-ops none);
// a mouse drag through the event procedure; idle re-reading; sizing and the
// saved place.
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "builder_factors/setup/ExecTimesWindow.h"
#include "platform/graphics/port/Port.h"
#include "platform/screen/GoldenImage.h"
#include "platform/text/PascalStrings.h"
#include "script/edit/EditInterface.h"
#include "script/edit/ScriptWrite.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

using edit_test::Strings;

// The heading rows in the order the window shows them; a section with nothing scheduled still
// shows its heading. "Run:" stands at index 2, the number a test below uses to fetch that section.
// "Never:" is left out because it comes after these and is followed by rows of its own.
const Strings kHeadings = {"Open Script or Project:", "Open Experiment:", "Run:", "Practice:", "End of Run:",
                           "End of Practice:", "Break from Run:", "Break from Practice:", "Close Experiment:",
                           "Close Script or Project:"};

// Two items, Name and Age; the lines given come before the blocks.
Strings TimesScript(const Strings& extra) {
  // Name and Age are subject-information items, so scheduling them gives "Prompt" rows. Beep is an
  // ordinary entry outside that list and shows as "Execute Beep".
  Strings lines = {"Name:: \"x\"", "Age:: 30", "Beep:: 1", "BuilderData::",
                   "\tSubjectInfo: Name DataTypes Text ; Age DataTypes Number"};
  // These lines follow BuilderData's indented SubjectInfo line, so the first of them must start at
  // the left margin; a tab there would put it inside BuilderData.
  lines.insert(lines.end(), extra.begin(), extra.end());
  for (const char* b : {"#> SubjectInfo", "#> LogFile", "#> OtherConfiguration", "#> End"}) lines.push_back(b);
  return lines;
}

// The window code keeps its state in globals (execTimes, execList, execLines, execSections,
// execListRec), and the helpers read those directly. A test opens a script, acts, then compares
// the rows through Rows() and the script through Present() or Saved().
class ExecTimesWindowTest : public BuilderWindowTest {
 protected:
  // Closing writes the window's place into the script, so it comes before the base class's
  // teardown. A test that closed the window itself has left execTimes null. Clearing the undo
  // keeps one test's last step out of the next.
  void TearDown() override {
    if (execTimes) CloseExec(execTimes);
    ClearScriptUndo();
    BuilderWindowTest::TearDown();
  }
  // A null window is only recorded as a failure here and the test goes on, so a test that uses the
  // result must expect it to be valid.
  WindowPtr Open(const Strings& extra) {
    OpenLines(TimesScript(extra));
    WindowPtr w = OpenExecTimes();
    EXPECT_NE(w, nullptr);
    return w;
  }
  // Reads the line records and not the drawn cells. The index in the result is also the row number
  // in execList, which RowOf, HeadingRow and the cell rectangles depend on. With no execLines the
  // result is empty.
  static Strings Rows() {
    Strings out;
    for (short i = 0; execLines && i < execLines->count; ++i) {
      const auto* line = static_cast<const ExecLineRec*>(GetFromList(execLines, i));
      out.push_back(PStringToString(line->text));
    }
    return out;
  }
  // The rows of the section under `heading`.
  static Strings SectionRows(const std::string& heading) {
    // A heading is known by its final colon, so no ordinary row may end in one, and back() needs
    // each row to have some text.
    const Strings all = Rows();
    Strings out;
    bool in = false;
    for (const std::string& r : all) {
      const bool isHeading = r.back() == ':';
      // This test comes before `in` is set, so the wanted heading does not end its own section.
      // For "Run:", "Prompt Name", "Practice:" the search for "Run:" gives just "Prompt Name".
      if (in && isHeading) break;
      if (in) out.push_back(r);
      if (r == heading) in = true;
    }
    return out;
  }
  // Row number of `text` within the section under `heading`.
  static short RowOf(const std::string& heading, const std::string& text) {
    // The heading is needed because the same text can stand in several sections: after a copy,
    // "Prompt Name" is under both "Run:" and "End of Run:". Matches above the heading do not
    // count.
    const Strings all = Rows();
    bool in = false;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == heading) in = true;
      else if (in && all[i] == text) return static_cast<short>(i);
    }
    // The failure does not stop the test, so the caller carries on with row -1.
    ADD_FAILURE() << "no row " << text << " under " << heading;
    return -1;
  }
  static short HeadingRow(const std::string& heading) {
    const Strings all = Rows();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == heading) return static_cast<short>(i);
    ADD_FAILURE() << "no heading " << heading;
    return -1;
  }
  // A drag as the list reports it: row `from` dropped on row `onto`.
  static void Drag(short from, short onto, short option = 0) {
    // Fills in the record that a tracked mouse drag would leave behind and calls the handler
    // directly, so no mouse input is needed. A nonzero `option` stands for the Option key and asks
    // for a copy.
    execListRec.itemMoved = from;
    execListRec.toBefore = onto;
    DoExecListDrag(option);
  }
  std::string Saved() {
    // Goes through the real save, so comparisons are made on the text of the file. The undo step
    // has to outlast this, since the drag tests save first and undo afterwards.
    EXPECT_EQ(SaveConfig(), 0);
    return Read("main.txt");
  }
  // The marker keeps a missing entry apart from one that exists with no values, which gives an
  // empty list.
  static Strings Present(const std::string& path) { return Ref(path) ? Values(path) : Strings{"<none>"}; }
};

TEST_F(ExecTimesWindowTest, WithoutTimeEntriesEverythingIsNever) {
  WindowPtr w = Open({});
  // Under "Never:" each item has its prompt row and then its log row, in the order of SubjectInfo,
  // and the two calculated rows come last.
  Strings expected = kHeadings;
  for (const char* r : {"Never:", "Prompt Name", "Log Name", "Prompt Age", "Log Age",
                        "Assign Group and Calculate Numbers", "Calculate Data File Name"})
    expected.push_back(r);
  EXPECT_EQ(Rows(), expected);
  // The subject-number entry is made silently and not scheduled.
  EXPECT_EQ(Present("SubjectNumAndGroup>>Dialog"), (Strings{"SubjectNumAndGroup"}));
  EXPECT_EQ(Ref("RunStart"), nullptr);
  // The script given had no AutoDatafile either, so opening the window made it.
  EXPECT_EQ(Present("AutoDatafile>>Dialog"), (Strings{"MakeFileName"}));
  Str255 title{};
  GetWTitle(w, title);
  EXPECT_EQ(PStringToString(title), "Execution Times");
  EXPECT_EQ(OpenExecTimes(), w) << "one window";
  // The row after "Never:" is picked because the heading itself cannot be; the golden image then
  // always has the same row highlighted.
  LSetSelect(true, Cell{static_cast<short>(HeadingRow("Never:") + 1), 0}, execList);
  {
    // Drawing goes to the current port, so the window's port is set for this block and put back at
    // its end, before the image is compared.
    PortSwitch port(w);
    DrawDialog(GetDialogFromWindow(w));
  }
  ExpectGoldenWindow(w, MENTOVA_TEST_FIXTURES, "exec-times.png");
}

TEST_F(ExecTimesWindowTest, ATimeListShowsItsItemsLogBlockAndOtherEntries) {
  // RunStart's five tokens each take another path: SubjectNumAndGroup has a row text of its own,
  // the first LogRunStart opens into what it lists ("Log Name"), Beep is simply executed, the
  // second LogRunStart is shown as an ordinary entry, and Age is prompted.
  Open({"SubjectNumAndGroup:: 1", "\tDialog: SubjectNumAndGroup", "LogRunStart:: Name", "\tDialog: LogInfo",
        "RunStart:: SubjectNumAndGroup LogRunStart Beep LogRunStart Age"});
  EXPECT_EQ(SectionRows("Run:"), (Strings{"Assign Group and Calculate Numbers", "Log Name", "Execute Beep",
                                          "Execute LogRunStart", "Prompt Age"}));
  // Prompting and logging are scheduled apart: Name is logged but not prompted and Age is prompted
  // but not logged, so the other half of each stays here.
  EXPECT_EQ(SectionRows("Never:"), (Strings{"Prompt Name", "Log Age", "Calculate Data File Name"}));
  const ExecSecRec* run = static_cast<const ExecSecRec*>(GetFromList(execSections, 2));
  // One log row gives a difference of 1, so logEnd is one past the block's last row.
  EXPECT_EQ(run->logEnd - run->logStart, 1);
  EXPECT_NE(run->logRef, nullptr);
  // Headings cannot be picked.
  EXPECT_TRUE(IsListCellDisabled(execList, Cell{HeadingRow("Run:"), 0}));
  EXPECT_FALSE(IsListCellDisabled(execList, Cell{RowOf("Run:", "Log Name"), 0}));
}

TEST_F(ExecTimesWindowTest, ALogEntryListingNothingLeavesItsTime) {
  // Opening edits the script here: LogRunEnd lists nothing, so its token is taken out of RunEnd
  // before the rows are made.
  Open({"LogRunEnd::", "\tDialog: LogInfo", "RunEnd:: LogRunEnd Name"});
  EXPECT_EQ(Present("RunEnd"), (Strings{"Name"}));
  EXPECT_EQ(SectionRows("End of Run:"), (Strings{"Prompt Name"}));
}

// One drag each: the script before, the row dragged and the row dropped on
// (by section heading and row text), and the lists after.
struct DragCase {
  const char* what;
  // Handed to TimesScript as its extra lines; empty means that no time has an entry.
  Strings script;
  const char* fromHeading;
  const char* fromRow;
  const char* ontoHeading;
  const char* ontoRow;  // null: the heading itself
  short option;
  // Only the paths named here are checked; a path may lead to a subentry, as in
  // "LogPracticeStart>>Dialog".
  std::vector<std::pair<std::string, Strings>> after;  // path, values ("<none>" when missing)
};

TEST_F(ExecTimesWindowTest, DragsRescheduleAsOneStep) {
  // Where a row lands depends on the direction of the drag. Moving down the window it goes after
  // the row it is dropped on: Name onto Age in "Name Age Beep" gives "Age Name Beep". Moving up it
  // goes before: Beep onto Name gives "Beep Name Age". "Never:" is the lowest section, so rows
  // dragged out of it go before their target, while the copy from "Run:" to "End of Run:" goes
  // after Beep.
  const std::vector<DragCase> cases = {
      {"a prompt row into Never leaves the time",
       {"RunStart:: Name Age"}, "Run:", "Prompt Name", "Never:", "Log Age", 0,
       {{"RunStart", {"Age"}}}},
      {"a prompt row out of Never is added where it is dropped",
       {"RunStart:: Age Beep"}, "Never:", "Prompt Name", "Run:", "Execute Beep", 0,
       {{"RunStart", {"Age", "Name", "Beep"}}}},
      {"a prompt row into a time without an entry makes the entry",
       {}, "Never:", "Prompt Age", "Practice:", nullptr, 0,
       {{"PracticeStart", {"Age"}}}},
      {"a log row into a time without log entry makes one there, the item first",
       {"LogRunEnd:: Age", "\tDialog: LogInfo", "RunEnd:: Beep Age"}, "Never:", "Log Name", "End of Run:", "Prompt Age", 0,
       {{"RunEnd", {"Beep", "LogRunEnd", "Age"}}, {"LogRunEnd", {"Name", "Age"}}}},
      {"a log row dropped in a time that has no entries at all",
       {}, "Never:", "Log Age", "Practice:", nullptr, 0,
       {{"PracticeStart", {"LogPracticeStart"}}, {"LogPracticeStart", {"Age"}}, {"LogPracticeStart>>Dialog", {"LogInfo"}}}},
      {"an Option-drag copies a row to another time",
       {"RunStart:: Name", "RunEnd:: Beep"}, "Run:", "Prompt Name", "End of Run:", "Execute Beep", 1,
       {{"RunStart", {"Name"}}, {"RunEnd", {"Beep", "Name"}}}},
      {"a move down within a time",
       {"RunStart:: Name Age Beep"}, "Run:", "Prompt Name", "Run:", "Prompt Age", 0,
       {{"RunStart", {"Age", "Name", "Beep"}}}},
      {"a move up within a time",
       {"RunStart:: Name Age Beep"}, "Run:", "Execute Beep", "Run:", "Prompt Name", 0,
       {{"RunStart", {"Beep", "Name", "Age"}}}},
      {"the only log row moved in its time moves the log entry's token",
       {"LogRunStart:: Name", "\tDialog: LogInfo", "RunStart:: LogRunStart Age Beep"}, "Run:", "Log Name", "Run:",
       "Prompt Age", 0,
       {{"RunStart", {"Age", "LogRunStart", "Beep"}}, {"LogRunStart", {"Name"}}}},
      {"a log row moves within its block",
       {"LogRunStart:: Name Age", "\tDialog: LogInfo", "RunStart:: LogRunStart"}, "Run:", "Log Age", "Run:", "Log Name", 0,
       {{"LogRunStart", {"Age", "Name"}}}},
      {"a log row into Never leaves its log entry",
       {"LogRunStart:: Name Age", "\tDialog: LogInfo", "RunStart:: LogRunStart"}, "Run:", "Log Name", "Never:",
       nullptr, 0,
       {{"LogRunStart", {"Age"}}, {"RunStart", {"LogRunStart"}}}},
      {"the last log row into Never takes the emptied log entry out of its time",
       {"LogRunStart:: Name", "\tDialog: LogInfo", "RunStart:: LogRunStart Age"}, "Run:", "Log Name", "Never:",
       nullptr, 0,
       {{"RunStart", {"Age"}}}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.script);
    // Taken after opening, because opening adds entries of its own; an undo leads back to this
    // text and not to the script as loaded.
    const std::string before = Saved();
    // Both row numbers are looked up before the drag, which renumbers the rows.
    const short from = RowOf(c.fromHeading, c.fromRow);
    const short onto = c.ontoRow ? RowOf(c.ontoHeading, c.ontoRow) : HeadingRow(c.ontoHeading);
    Drag(from, onto, c.option);
    for (const auto& [path, values] : c.after) EXPECT_EQ(Present(path), values) << path;
    EXPECT_TRUE(seen().empty()) << Messages();
    const std::string after = Saved();
    // Fatal on failure, since the undo and redo below mean nothing without a step; TearDown then
    // closes the window.
    ASSERT_TRUE(CanScriptUndo(GetDialogFromWindow(execTimes), nullptr));
    // One call must take back the whole drag, even where it made a time entry, a log entry and its
    // Dialog. The next call to the same function does it again.
    DoScriptUndo(GetDialogFromWindow(execTimes));
    EXPECT_EQ(Saved(), before) << "undo gives the text before the drag";
    DoScriptUndo(GetDialogFromWindow(execTimes));
    EXPECT_EQ(Saved(), after) << "redo gives the text after it";
    // There is one window at a time, so it is closed before the next script is loaded, and the
    // undo step and messages are dropped with it.
    CloseExec(execTimes);
    ClearScriptUndo();
    seen().clear();
  }
}

// Drags that change nothing: refused ones show the message, the others
// nothing; none opens a step.
TEST_F(ExecTimesWindowTest, DragsThatChangeNothing) {
  struct Case {
    const char* what;
    Strings script;
    // Zero counts as a given row number: it is the first heading.
    short from, onto;  // -1 for a row found by text below
    const char* fromHeading;
    const char* fromRow;
    const char* ontoHeading;
    const char* ontoRow;
    short option;
    // True for drags that would split a log block or put a log row outside it; these show one
    // message. False means the drag is ignored in silence.
    bool refused;
  };
  // Two log rows are needed for a block that can be split: "Prompt Name" dragged up onto "Log Age"
  // would land between "Log Name" and "Log Age". Likewise "Log Name" cannot go past Beep while
  // "Log Age" stays behind, though a lone log row may move with its token.
  const Strings logged = {"LogRunStart:: Name Age", "\tDialog: LogInfo", "RunStart:: LogRunStart Beep"};
  const std::vector<Case> cases = {
      {"an Option-drag into Never", {"RunStart:: Name"}, -1, -1, "Run:", "Prompt Name", "Never:", nullptr, 1, false},
      {"a drag within Never", {}, -1, -1, "Never:", "Prompt Name", "Never:", "Log Age", 0, false},
      {"a prompt row into a log block", logged, -1, -1, "Never:", "Prompt Name", "Run:", "Log Age", 0, true},
      {"a log row outside the block of a time with a log entry", logged, -1, -1, "Run:", "Log Name", "Run:",
       "Execute Beep", 0, true},
      {"a log row from Never outside a log block",
       {"LogRunStart:: Name", "\tDialog: LogInfo", "RunStart:: Beep LogRunStart"}, -1, -1, "Never:", "Log Age", "Run:",
       "Execute Beep", 0, true},
      {"a heading row is in no section", {"RunStart:: Name"}, 0, 3, nullptr, nullptr, nullptr, nullptr, 0, false},
      {"a row past the end is in no section", {"RunStart:: Name"}, 400, 3, nullptr, nullptr, nullptr, nullptr, 0, false},
      {"a drop past the end is in no section", {"RunStart:: Name"}, -1, 500, "Run:", "Prompt Name", nullptr, nullptr, 0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.script);
    const std::string before = Saved();
    // A given number is used before any lookup, so the null headings of those cases never reach
    // RowOf, which makes strings of them.
    const short from = c.from >= 0 ? c.from : RowOf(c.fromHeading, c.fromRow);
    const short onto = c.onto >= 0 ? c.onto : c.ontoRow ? RowOf(c.ontoHeading, c.ontoRow) : HeadingRow(c.ontoHeading);
    Drag(from, onto, c.option);
    EXPECT_EQ(Saved(), before);
    EXPECT_FALSE(CanScriptUndo(GetDialogFromWindow(execTimes), nullptr));
    if (c.refused) {
      // Fatal, because the lines below read the first message.
      ASSERT_EQ(seen().size(), 1u);
      EXPECT_EQ(seen()[0].text, BuilderString(_msg_ALL_LOG_TOGETHER));
      EXPECT_EQ(seen()[0].header, BuilderString(_SB_ERROR));
    } else {
      EXPECT_TRUE(seen().empty()) << Messages();
    }
    CloseExec(execTimes);
    seen().clear();
  }
}

TEST_F(ExecTimesWindowTest, AnOptionMouseDragCopiesARow) {
  WindowPtr w = Open({"RunStart:: Name", "RunEnd:: Beep"});
  const short from = RowOf("Run:", "Prompt Name");
  const short onto = RowOf("End of Run:", "Execute Beep");
  Rect fromCell{}, ontoCell{};
  // The list gives cell rectangles in the window's own coordinates, while the input takes screen
  // positions, so both points are converted below.
  LRect(&fromCell, Cell{from, 0}, execList);
  LRect(&ontoCell, Cell{onto, 0}, execList);
  FlushEvents(everyEvent, 0);
  clock_test::AdvanceTicks(90);
  const Point press = Global(w, Point{static_cast<short>(fromCell.top + 6), static_cast<short>(fromCell.left + 40)});
  const Point drop = Global(w, Point{static_cast<short>(ontoCell.top + 6), static_cast<short>(ontoCell.left + 40)});
  // With the clock at t the press is due at t+1, the move at t+4 and the release at t+7. Advancing
  // by 2 passes the press alone, so the button is down and the rest still to come when ExecEvent
  // starts to follow the mouse.
  const UInt32 at = TickCount() + 1;
  input->MouseDown(press, optionKey, at);
  input->MoveMouse(drop, at + 3);
  input->MouseUp(drop, at + 6);
  clock_test::AdvanceTicks(2);
  // The mouse-down is built by hand and given straight to the window's event procedure; it has to
  // match the press in place and modifiers.
  EventRecord event{};
  event.what = mouseDown;
  event.where = press;
  event.when = TickCount();
  event.modifiers = optionKey;
  EXPECT_EQ(ExecEvent(w, &event), 1);
  EXPECT_EQ(Present("RunStart"), (Strings{"Name"}));
  EXPECT_EQ(Present("RunEnd"), (Strings{"Beep", "Name"}));
  EXPECT_EQ(execListRec.hitFlag, 0);
  // The rows are already up to date when the event procedure returns; no idle pass is run here.
  EXPECT_EQ(SectionRows("End of Run:"), (Strings{"Execute Beep", "Prompt Name"}));
}

TEST_F(ExecTimesWindowTest, TheIdlePassReadsAgainWhenTheScriptChanges) {
  WindowPtr w = Open({"RunStart:: Name"});
  // A pass with nothing changed leaves the section empty, so the row found later comes from the
  // edit.
  ExecBackground(w);
  EXPECT_EQ(SectionRows("Practice:"), Strings{});
  // A time entry made after the reading.
  char practice[] = "PracticeStart";
  char block[] = "OtherConfiguration";
  // The window was read while PracticeStart did not exist, so the idle pass must notice new time
  // entries as well as changes to those it has listed.
  EntryRef* made = AllocNewEntryInBlock(practice, 1, block);
  ASSERT_NE(made, nullptr);
  char age[] = "Age";
  AddATok(made, -1, 0, age);
  ExecBackground(w);
  EXPECT_EQ(SectionRows("Practice:"), (Strings{"Prompt Age"}));
  // A listed time changed.
  char beep[] = "Beep";
  // Position -1 adds at the end, which is why Beep shows after Name.
  AddATok(Ref("RunStart"), -1, 0, beep);
  ExecBackground(w);
  EXPECT_EQ(SectionRows("Run:"), (Strings{"Prompt Name", "Execute Beep"}));
}

TEST_F(ExecTimesWindowTest, TheListFollowsTheWindowAndThePlaceIsKept) {
  WindowPtr w = Open({});
  // A copy and not a reference, since the list's own rectangle changes below.
  const Rect view = (**execList).rView;
  SizeWindow(w, static_cast<short>(w->portRect.right + 40), static_cast<short>(w->portRect.bottom + 30), true);
  // The window has its new size by now; this call fits the list to it.
  ZoomExec(w, inGrow, Point{0, 0});
  const Rect after = (**execList).rView;
  EXPECT_EQ(after.right - after.left, view.right - view.left + 40);
  EXPECT_EQ(after.bottom - after.top, view.bottom - view.top + 30);
  // The list has one column, and its cells must widen with the view.
  EXPECT_EQ((**execList).cellSize.h, after.right - after.left);
  // Read before closing, after which the window may no longer be used.
  const short width = static_cast<short>(w->portRect.right - w->portRect.left);
  CloseExec(w);
  EXPECT_EQ(execTimes, nullptr);
  // The third saved value is the width, and the reopened window must take it over in place of the
  // size it first had.
  EXPECT_EQ(Present("BuilderData>>ExecTimesDisplayData")[2], std::to_string(width));
  WindowPtr again = OpenExecTimes();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->portRect.right - again->portRect.left, width);
}

}  // namespace
