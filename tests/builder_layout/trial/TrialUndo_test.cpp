// A seeded random run of the trial-type window's script changes (new,
// imported, pasted and cleared events, name commits) with undos and redos,
// checked against the texts each step leaves: an undo gives the text before
// its step byte for byte, a redo the text after, and no step stays open.
#include <gtest/gtest.h>

#include <random>

#include "TrialFixture.h"
#include "builder_core/choosers/ObjectChooser.h"
#include "builder_layout/trial/TrialEvents.h"
#include "platform/events/LaterSteps.h"

namespace {

using edit_test::Strings;

// The import command runs a modal chooser and does not return until that closes. The clicks that
// answer it are therefore queued in advance and fire while the chooser waits.
class TrialUndoTest : public TrialTest {
 protected:
  // Chooses row `row` of the modal chooser once it is up.
  void ChooseRowLater(short row) {
    later.At(TickCount() + 3, [this, row] {
      DialogPtr d = GetDialogFromWindow(FrontWindow());
      Rect list{}, ok{};
      GetDItemRect(d, kObjectListList, &list);
      GetDItemRect(d, kObjectListOK, &ok);
      // Rows are 18 pixels high and the click aims at the middle of one: row 2 is hit 2 * 18 + 9 =
      // 45 pixels below the top of the list.
      const Point at{static_cast<short>(list.top + row * 18 + 9), static_cast<short>(list.left + 30)};
      input->Click(Global(FrontWindow(), at), 0, TickCount() + 2, 1);
      const Point okAt{static_cast<short>((ok.top + ok.bottom) / 2), static_cast<short>((ok.left + ok.right) / 2)};
      input->Click(Global(FrontWindow(), okAt), 0, TickCount() + 30, 1);
    });
    // A row that holds nothing leaves OK off: cancel then.
    later.At(TickCount() + 90, [this] {
      // A trial window in front again means that OK was accepted and the chooser is gone. The 90
      // ticks leave room for the OK click, which comes about 33 ticks after the start.
      if (GetTrialWindow(FrontWindow())) return;
      DialogPtr d = GetDialogFromWindow(FrontWindow());
      Rect cancel{};
      GetDItemRect(d, kObjectListCancel, &cancel);
      const Point at{static_cast<short>((cancel.top + cancel.bottom) / 2),
                     static_cast<short>((cancel.left + cancel.right) / 2)};
      input->Click(Global(FrontWindow(), at), 0, TickCount() + 2, 1);
    });
  }
  void SelectRandom(TrialWindow* t, std::mt19937& rng) {
    bool any = false;
    // The assignment stands left of the || so that it runs for each event. With any first, the
    // loop would stop setting flags after the first selected event and leave old ones behind.
    for (short i = 0; i < t->count; i++) any = (t->event[i].selected = rng() % 2) || any;
    if (!any && t->count) t->event[rng() % t->count].selected = 1;
  }
  void Run(unsigned seed);
  LaterSteps later;
};

// One seeded run on a fresh script.
void TrialUndoTest::Run(unsigned seed) {
  {
    OpenTrial({{"A", {"EventType: Text", "Duration: 100"}}, {"B", {"EventType: Text", "Duration: 200"}}},
              {"Loose::", "\tEventType: Text"});
    WindowPtr w = Open();
    ASSERT_NE(w, nullptr);
    // One idle pass runs before the first text is taken, so anything it still writes after opening
    // is not counted as part of a step.
    TrialBackground(w);
    std::mt19937 rng(seed);
    std::string before, after;
    bool hasStep = false, undone = false;
    int names = 0, steps = 0, undos = 0;
    for (int step = 0; step < 40; step++) {
      TrialWindow* t = GetTrialWindow(w);
      ASSERT_NE(t, nullptr);
      const std::string start = Saved();
      // Values 5 and 6 both fall to the default, so undo comes up about twice as often as each
      // other action. An action with nothing to work on skips the checks but still uses up one of
      // the 40 rounds.
      const int action = static_cast<int>(rng() % 7);
      bool undoAction = false;
      switch (action) {
        case 0: TrialEdit(w, edit_New, 0); break;
        case 1:
          // The clicks must be queued before the command, because TrialEdit comes back only when
          // the chooser has closed.
          ChooseRowLater(static_cast<short>(rng() % 3));
          TrialEdit(w, edit_Import, 0);
          break;
        case 2:
          if (!t->count) continue;
          SelectRandom(t, rng);
          TrialEdit(w, edit_Copy, 0);
          TrialEdit(w, edit_Paste, 0);
          break;
        case 3:
          if (!t->count) continue;
          SelectRandom(t, rng);
          TrialEdit(w, edit_Clear, 0);
          break;
        case 4: {
          std::string name = "Trial " + std::to_string(++names);
          ReallyAndTrulyPerfromTrialNameChanged(w, name.data());
          break;
        }
        default:
          if (!hasStep) continue;
          TrialEdit(w, edit_Undo, 0);
          undoAction = true;
          break;
      }
      EXPECT_EQ(next_undo_changes.list, nullptr) << "a step stayed open after action " << action;
      EXPECT_EQ(undo_ignore, 0);
      const std::string now = Saved();
      // There is one level of undo, and the same command goes back and forth: the first use must
      // give the text before the step, the next the text after it, and so on until a new change.
      if (undoAction) {
        EXPECT_EQ(now, undone ? after : before) << (undone ? "redo" : "undo") << " at step " << step;
        undone = !undone;
        // Only a changed text makes a new step. An import that was cancelled leaves the text
        // alone, and the earlier step stays the one to undo.
        undos++;
      } else if (now != start) {
        before = start;
        after = now;
        hasStep = true;
        undone = false;
        steps++;
        EXPECT_EQ(CanScriptUndo(w, nullptr), 1) << "action " << action << " made no step";
      }
      TrialBackground(w);
      EXPECT_EQ(Saved(), now) << "the idle pass wrote after action " << action;
    }
    // These floors keep a run from passing just because its seed led mostly to skipped rounds.
    EXPECT_GE(steps, 8) << "too few changes to mean anything";
    EXPECT_GE(undos, 3);
    TrialClose(w);
    ClearScriptUndo();
  }
}

TEST_F(TrialUndoTest, EveryStepUndoesAndRedoesToItsTextsSeed3) { Run(3); }
TEST_F(TrialUndoTest, EveryStepUndoesAndRedoesToItsTextsSeed11) { Run(11); }
TEST_F(TrialUndoTest, EveryStepUndoesAndRedoesToItsTextsSeed29) { Run(29); }

}  // namespace
