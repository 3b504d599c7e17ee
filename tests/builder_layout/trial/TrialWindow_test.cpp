// The trial-type window: its display data across close and reopen, the
// name commit, the title under a redirecting hierarchy, the layout's
// limits and scale, and the Edit menu's items.
#include "builder_layout/trial/TrialWindow.h"

#include <gtest/gtest.h>

#include "TrialFixture.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_layout/trial/TrialEvents.h"
#include "builder_layout/trial/TrialObjects.h"
#include "builder_layout/trial/TrialTiming.h"
#include "platform/clipboard/Scrap.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/menus/Menu.h"
#include "platform/time/DateTime.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

using edit_test::Strings;
using Events = std::vector<std::pair<std::string, Strings>>;

// A runs from 100 to 500 ms, the figures the tests below start from.
const Events kOne = {{"A", {"EventType: Text", "Onset: 100 after end of START", "Duration: 400"}}};

std::string Title(WindowPtr w) {
  Str255 p;
  GetWTitle(w, p);
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Puts text into a dialog field as a Pascal string, so it can be at most 255 characters long. The
// window is not told of the change: a test that wants it noticed sends edit_Changed afterwards.
void SetField(WindowPtr w, short item, const std::string& text) {
  Str255 p;
  p[0] = static_cast<unsigned char>(text.size());
  std::memcpy(p + 1, text.data(), text.size());
  SetDItemText(GetDialogFromWindow(w), item, p);
}

TEST_F(TrialTest, OffsetViewAndListWidthSurviveCloseAndReopen) {
  OpenTrial(kOne);
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  TrialWindow* t = Win();
  t->v_off = 40;
  t->start_time = 300;
  t->end_time = 1300;
  t->view_time = 1000;
  Rect r = ItemRect(w, trl_Timelines);
  const short width = 120;
  // The old and new window sizes are the same, so this call changes only the width of the icon
  // list.
  ResizeTrial(w, r.right, 0, r.right, 0, width, 0, 0);
  TrialClose(w);
  EXPECT_EQ(WindowProcs(w), nullptr) << "no record is left registered for the closed window";
  const Strings data = Values("BuilderData>>T>>TrialDisplayData");
  ASSERT_EQ(data.size(), 8u);
  // The last four of the eight tokens are the vertical offset, the view's start and end, and the
  // list width. The view's length is not stored: it comes back as 1300 - 300 = 1000.
  EXPECT_EQ(Strings(data.begin() + 4, data.end()), (Strings{"40", "300", "1300", "120"}));
  w = Open();
  ASSERT_NE(w, nullptr);
  t = Win();
  EXPECT_EQ(t->v_off, 40);
  EXPECT_EQ(t->start_time, 300);
  EXPECT_EQ(t->end_time, 1300);
  EXPECT_EQ(t->view_time, 1000);
  const Rect list = ItemRect(w, trl_IconList);
  EXPECT_EQ(list.right - list.left, 120);
}

TEST_F(TrialTest, WithoutDisplayDataTheListIsNinetyWide) {
  OpenTrial(kOne);
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  const Rect list = ItemRect(w, trl_IconList);
  EXPECT_EQ(list.right - list.left, kDefaultIconListWidth);
  const Rect lines = ItemRect(w, trl_Timelines);
  // The time-line width kept in the record has to agree with the dialog item, because the scale of
  // the view is worked out from it.
  EXPECT_EQ(Win()->time_width, lines.right - lines.left);
}

TEST_F(TrialTest, TheNameCommitsAfterThePauseAsOneRenameStep) {
  OpenTrial(kOne);
  options.nameChangePause = 2;
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  const std::string before = Saved();
  SetField(w, trl_Name, "Renamed");
  TrialEdit(w, edit_Changed, 0);  // the name field has the focus at opening
  ASSERT_NE(Win()->hasNameChanged, 0u);
  // At 60 ticks a second, the first pass comes 5 s after the change, short of the 2 + 4 s the
  // commit waits. The second comes at 7 s and commits.
  clock_test::AdvanceTicks(60 * 5);
  TrialBackground(w);
  EXPECT_EQ(Values("Exp>>TrialTypes"), Strings{"T"}) << "5 s is before 2 + 4 s";
  clock_test::AdvanceTicks(60 * 2);
  TrialBackground(w);
  EXPECT_EQ(Values("Exp>>TrialTypes"), Strings{"Renamed"});
  ASSERT_NE(GetTrialWindow(w), nullptr);
  EXPECT_EQ(GetTrialWindow(w)->hasNameChanged, 0u);
  EXPECT_NE(Title(w).find("Renamed"), std::string::npos) << Title(w);
  unsigned char text[32] = {0};
  ASSERT_EQ(CanScriptUndo(w, text), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Undo Rename");
  // One undo must bring back the whole script as it was, so the rename may not be spread over
  // several steps.
  TrialEdit(w, edit_Undo, 0);
  EXPECT_EQ(Saved(), before);
}

TEST_F(TrialTest, AClickOnTheTimeLinesCommitsTheNameFirst) {
  OpenTrial(kOne);
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  ShowWindow(w);
  SelectWindow(w);
  Drain();
  SetField(w, trl_Name, "Clicked");
  TrialEdit(w, edit_Changed, 0);
  const Rect lines = ItemRect(w, trl_Timelines);
  // The test does not wait out the pause itself, so the new name in the script comes from the
  // click on the time-lines.
  input->Click(Global(w, Point{static_cast<short>(lines.bottom - 5), static_cast<short>(lines.right - 30)}), 0,
               TickCount() + 2, 1);
  Drain();
  EXPECT_EQ(Values("Exp>>TrialTypes"), Strings{"Clicked"});
}

TEST_F(TrialTest, DeactivatingForgetsTheUndo) {
  OpenTrial(kOne);
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  TrialEdit(w, edit_New, 0);
  ASSERT_EQ(CanScriptUndo(w, nullptr), 1);
  ActivateTrial(w, 0);
  EXPECT_EQ(CanScriptUndo(w, nullptr), 0);
  EXPECT_EQ(Win()->active, 0);
}

TEST_F(TrialTest, ReopeningWithAnotherHierarchyRebuildsAndWithTheSameDisposesIt) {
  OpenTrial(kOne);
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  TrialWindow* t = Win();
  HierRec* first = t->hrec;
  // The window takes over the hierarchy it is handed in both cases: one with the same owners is
  // disposed of, a different one is kept in place of the old. The caller must not use or free it
  // on its own account, and first is not touched again once other is in.
  DoTrialDialog(Ref("T"), ExtendHier(nullptr, first));  // the same owners: disposed
  EXPECT_EQ(Win()->hrec, first);
  HierRec* other = GetHierarchy(Ref("A"), nullptr, 0, nullptr);
  DoTrialDialog(Ref("T"), other);
  EXPECT_EQ(Win()->hrec, other) << "another path is adopted";
  EXPECT_EQ(Win()->count, 1) << "and the table rebuilt";
}

TEST_F(TrialTest, TheIdlePassRereadsAChangedEventAndClosesForATrashedTrial) {
  OpenTrial({{"A", {"EventType: Text", "Onset: 100 after end of START", "Duration: 400"}},
             {"B", {"EventType: Text", "Onset: 0 after end of A", "Duration: 100"}}});
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  ShowWindow(w);
  EXPECT_EQ(GetEvtStart(Win(), Index("B")), 500);
  char text[] = "300";
  // The token is changed in the script directly, behind the window's back. B begins where A ends,
  // so its start goes from 100 + 400 = 500 to 100 + 300 = 400 once the idle pass has read the new
  // length.
  SetATok(Ref("A>>Duration"), 0, text);
  TrialBackground(w);
  EXPECT_EQ(GetEvtStart(Win(), Index("B")), 400) << "A's new length is read";
  RemoveTrial(Ref("T"), nullptr);
  TrialBackground(w);
  EXPECT_EQ(GetTrialWindow(w), nullptr) << "a trashed trial type closes its window";
}

TEST_F(TrialTest, ARefusedNameChangesNothing) {
  OpenTrial(kOne);
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  const std::string before = Saved();
  char bad[] = "";
  // The commit is called directly, without the pause. Both the script text and the window's own
  // copy of the name must be left alone when it refuses.
  ReallyAndTrulyPerfromTrialNameChanged(w, bad);
  EXPECT_EQ(Saved(), before);
  EXPECT_EQ(Win()->name, "T");
}

TEST_F(TrialTest, TheTitleIsMarkedWhileTheHierarchyRedirectsWrites) {
  OpenTrial(kOne);
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(static_cast<unsigned char>(Title(w)[0]), 'T') << "no mark by default: " << Title(w);
  TrialWindow* t = Win();
  t->hrec = GetHierarchy(t->ref, t->hrec, 1, nullptr);
  ASSERT_NE(t->hrec, nullptr);
  // The destination is changed only for the one title update and put back before the asserts
  // below, since a failing assert leaves the test at once and would leave the record altered.
  EntryRef* saved = t->hrec->outputDest;
  t->hrec->outputDest = Ref("T");
  UpdateTrialWindowName(w, 0, 0);
  const std::string marked = Title(w);
  t->hrec->outputDest = saved;
  ASSERT_GE(marked.size(), 2u);
  // The byte is cast to unsigned because char may be signed, and 0xD7 would then compare as a
  // negative number.
  EXPECT_EQ(static_cast<unsigned char>(marked[0]), 0xD7);
  EXPECT_EQ(marked[1], ' ');
}

TEST_F(TrialTest, GrowingKeepsTheScaleAndTheTimeLinesKeepAPixel) {
  OpenTrial(kOne);
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  TrialWindow* t = Win();
  Rect port{};
  GetWindowPortBounds(w, &port);
  const short wd = port.right, ht = port.bottom;
  // Make the area exactly 300 px over 0..2000, then grow by 40.
  const Rect lines = ItemRect(w, trl_Timelines);
  const short listWidth = static_cast<short>(ItemRect(w, trl_IconList).right - ItemRect(w, trl_IconList).left);
  // The list takes whatever the two areas have together beyond 300 px, so the time-lines end up
  // 300 wide whatever size the window opened at.
  const short newList = static_cast<short>(listWidth + (lines.right - lines.left) - 300);
  ResizeTrial(w, wd, ht, wd, ht, newList, 0, 0);
  t->start_time = 0;
  t->end_time = t->view_time = 2000;
  ASSERT_EQ(t->time_width, 300);
  // A list width of -1 leaves the list as it is, so all 40 new pixels go to the time-lines. At
  // 2000 / 300 ms a pixel, 340 px hold 2266.67 ms, cut to 2266.
  ResizeTrial(w, wd, ht, static_cast<short>(wd + 40), ht, -1, 0, 1);
  EXPECT_EQ(t->time_width, 340);
  EXPECT_EQ(t->start_time, 0);
  EXPECT_EQ(t->end_time, 2266);
  // A list wider than the window leaves the time-lines one pixel.
  ResizeTrial(w, wd, ht, wd, ht, 30000, 0, 0);
  EXPECT_EQ(t->time_width, 1);
  EXPECT_GT(TimelineScale(t), 0.0);
  // From a whole million milliseconds on that pixel, growing wide keeps the
  // scale as far as the times hold it, never wrapping.
  t->start_time = 0;
  t->end_time = t->view_time = 1000000;
  // At a million ms a pixel, a width of some 31900 px would call for about 31900000000 ms, far
  // more than 32 bits hold. The end must therefore be limited while view_time still matches it.
  ResizeTrial(w, wd, ht, 32000, ht, kDefaultIconListWidth, 0, 1);
  EXPECT_GT(t->end_time, t->start_time);
  EXPECT_EQ(t->view_time, t->end_time - t->start_time);
  // Zero is a real width that hides the list, unlike the -1 above, which means no change.
  ResizeTrial(w, wd, ht, wd, ht, 0, 0, 0);
  const Rect list = ItemRect(w, trl_IconList);
  EXPECT_EQ(list.right - list.left, 0);
}

TEST_F(TrialTest, TheEditMenuOffersWhatTheSelectionAllows) {
  OpenTrial(kOne);
  WindowPtr w = Open();
  ASSERT_NE(w, nullptr);
  // The clipboard is emptied first, so that an event copied by an earlier test cannot enable
  // Paste.
  ZeroScrap();
  // The length byte is a literal of its own because a hex escape takes in as many hex digits as
  // follow: joined up, the E of Edit would become part of the number.
  MenuHandle edit = NewMenu(301, reinterpret_cast<const unsigned char*>("\x04" "Edit"));
  for (int i = 0; i < 18; i++) AppendMenu(edit, reinterpret_cast<const unsigned char*>("\x01" "x"));
  // Every item starts out disabled, so one found enabled was turned on by the window's handler.
  for (short i = 1; i <= 18; i++) DisableMenuItem(edit, i);
  TrialEdit(w, edit_EnableItems, reinterpret_cast<intptr_t>(edit));
  EXPECT_FALSE(IsMenuItemEnabled(edit, 4)) << "copy without a selection";
  EXPECT_FALSE(IsMenuItemEnabled(edit, 5)) << "paste without an event on the clipboard";
  EXPECT_TRUE(IsMenuItemEnabled(edit, 17));
  Select({"A"});
  TrialEdit(w, edit_Copy, 0);
  TrialEdit(w, edit_EnableItems, reinterpret_cast<intptr_t>(edit));
  EXPECT_TRUE(IsMenuItemEnabled(edit, 4));
  EXPECT_TRUE(IsMenuItemEnabled(edit, 5)) << "the clipboard holds an event";
  DisposeMenu(edit);
}

}  // namespace
