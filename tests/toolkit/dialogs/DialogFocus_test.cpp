// Keyboard focus: the search for the next focusable item in both
// directions, the active item with and without linked lists, selections
// kept or taken whole, disabling and enabling without losing the focus,
// activation, and switching a field with its dimmed double.
#include "toolkit/dialogs/DialogFocus.h"

#include "DialogsTestSupport.h"

namespace {

// Ten items in a column; `kinds` says which are edit texts (E), linked
// lists (L), hidden edit texts (H), disabled edit texts (D), buttons (B)
// and static texts (anything else).
class DialogFocus : public ToolkitDialogTest {
 protected:
  // Items are numbered from 1, so kinds[i] becomes item i + 1 and an edit text there reads "text"
  // plus that number: "E.E" gives "text1" and "text3". Hiding and list linking wait for a second
  // pass because both need the finished dialog.
  DialogPtr Make(const std::string& kinds) {
    ItemList items;
    for (size_t i = 0; i < kinds.size(); ++i) {
      // Rows are 26 apart and 16 high, so boxes never overlap: item 1 spans 10 to 26, item 2 spans
      // 36 to 52.
      const short top = static_cast<short>(10 + 26 * i);
      const Rect r{top, 20, static_cast<short>(top + 16), 200};
      switch (kinds[i]) {
        case 'E':
        case 'H': items.Add(editText, r, "text" + std::to_string(i + 1)); break;
        case 'D': items.Add(editText + itemDisable, r, "off"); break;
        case 'L': items.Add(userItem, r); break;
        case 'B': items.Add(ctrlItem + btnCtrl + itemDisable, r, "Go"); break;
        default: items.Add(statText, r, "label"); break;
      }
    }
    DialogPtr d = Dialog(items, 300);
    if (!d) return nullptr;
    for (size_t i = 0; i < kinds.size(); ++i) {
      const auto item = static_cast<short>(i + 1);
      if (kinds[i] == 'H') HideDialogItem(d, item);
      if (kinds[i] == 'L') {
        // Each record has its own allocation, so the address given to LinkedList stays valid when
        // the vector grows.
        recs_.emplace_back(std::make_unique<ListDialogItemStruct>());
        LinkedList(d, item, recs_.back().get(), 2, 8);
      }
    }
    return d;
  }

  TERec& Edit(DialogPtr d) { return **GetDialogTextEditHandle(d); }

  std::vector<std::unique_ptr<ListDialogItemStruct>> recs_;
};

// The start item is tried last, after the search has wrapped round the whole list. Backwards from
// 1 in "..E...E..." it looks at 10, 9, 8 and then 7, which it takes before ever reaching 3.
TEST_F(DialogFocus, TabSearchesEveryItemOnceAndStartLast) {
  const struct {
    const char* kinds;
    short start, direction, found;
  } cases[] = {
      {"E.........", 1, -1, 1},   // Shift-Tab from 1: 10, 9, ... 2, then 1 itself
      {"..E...E...", 1, -1, 7},
      {"E........E", 1, -1, 10},
      {"E........E", 10, 1, 1},   // Tab from the last goes to the first
      {"E.H.D.E...", 1, 1, 7},    // hidden and disabled fields are passed over
      {"E..L......", 1, 1, 4},    // a linked list takes the focus
      {"..........", 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kinds << " from " << c.start);
    DialogPtr d = Make(c.kinds);
    ASSERT_NE(d, nullptr);
    // Read before the search, because a search that finds nothing answers 0 and must leave the
    // active item as it was.
    const short before = GetActiveInDialog(d);
    EXPECT_EQ(LookForNewActive(d, c.start, c.direction, 0), c.found);
    EXPECT_EQ(GetActiveInDialog(d), c.found ? c.found : before);
    // Lists are unlinked at the end of each case, before the next dialog is made.
    for (ListHandle l : lists_) RemoveListLink(l);
  }
}

TEST_F(DialogFocus, SpecialSearchMovesOnlyThePlatformsFocus) {
  DialogPtr d = Make("LE.E......");
  SetActiveInDialog(d, 1);
  // With -1 as the last argument the search from 2 passes the label at 3 and moves only the
  // platform's focus to 4. The active item kept in the record is still the list at 1, so the two
  // can differ.
  EXPECT_EQ(LookForNewActive(d, 2, 1, -1), 4);
  EXPECT_EQ(GetDialogKeyboardFocusItem(d), 4);
  EXPECT_EQ(Edit(d).selStart, 0);
  EXPECT_EQ(Edit(d).selEnd, 0) << "an empty selection at the start";
  EXPECT_EQ(GetActiveInDialog(d), 1) << "the record stays";
}

// The record exists only once a list is linked. Without one the active item has to be read from
// the platform, which is why a Tab handled by DialogSelect alone is enough to change the answer.
TEST_F(DialogFocus, WithoutListsTheActiveItemIsThePlatformsField) {
  DialogPtr d = Make("E.E");
  EXPECT_EQ(GetActiveItemRecord(d), nullptr);
  EXPECT_EQ(GetActiveInDialog(d), 1);
  EventRecord tab;
  tab.what = keyDown;
  // 9 is the character code of Tab.
  tab.message = 9;
  DialogPtr which = nullptr;
  int16_t hit = 0;
  DialogSelect(&tab, &which, &hit);
  EXPECT_EQ(GetActiveInDialog(d), 3) << "after a Tab it names the new field";
  EXPECT_EQ(CheckForOnlyOne(d), 0);
  EXPECT_EQ(CheckForOnlyOne(Make("D..")), 0) << "the disable flag is ignored";
  EXPECT_EQ(CheckForOnlyOne(Make("L.B")), 1);
}

TEST_F(DialogFocus, NegativeItemKeepsTheSelectionPositiveTakesItAll) {
  // Both ways of keeping the active item must treat the selection alike: with a list there is a
  // record, without one only the platform's field.
  for (bool withList : {false, true}) {
    SCOPED_TRACE(withList);
    DialogPtr d = Make(withList ? "L.E" : "E.E");
    SelectDialogItemText(d, 3, 1, 3);
    // The sign is only a request to keep the selection: -3 activates item 3 and leaves 1 to 3
    // selected, while 3 selects from 0 to 5.
    SetActiveInDialog(d, -3);
    EXPECT_EQ(GetActiveInDialog(d), 3);
    EXPECT_EQ(Edit(d).selStart, 1);
    EXPECT_EQ(Edit(d).selEnd, 3);
    SetActiveInDialog(d, 3);
    EXPECT_EQ(Edit(d).selStart, 0);
    EXPECT_EQ(Edit(d).selEnd, 5) << "all of \"text3\"";
    FullSelection(d, 1);  // not the active item: nothing
    EXPECT_EQ(Edit(d).selEnd, 5);
    // The selection is reduced to a caret at 2 first, so that the full selection afterwards can
    // only come from FullSelection.
    SelectDialogItemText(d, 3, 2, 2);
    FullSelection(d, 3);
    EXPECT_EQ(Edit(d).selStart, 0);
    EXPECT_EQ(Edit(d).selEnd, 5);
    for (ListHandle l : lists_) RemoveListLink(l);
  }
}

TEST_F(DialogFocus, ACaretShowsOnlyWhileAFieldIsActive) {
  DialogPtr d = Make("L.E");
  SetActiveInDialog(d, 3);
  EXPECT_TRUE(Edit(d).active);
  SetActiveInDialog(d, 1);
  // The platform has no notion of a list holding the focus and still names field 3, so the caret
  // has to be switched off separately.
  EXPECT_FALSE(Edit(d).active) << "the list took the keys";
  EXPECT_EQ(GetDialogKeyboardFocusItem(d), 3) << "the field keeps the platform's focus";
  SetActiveInDialog(d, 3);
  EXPECT_TRUE(Edit(d).active);
  SetActiveInDialog(d, 0);
  EXPECT_EQ(GetActiveInDialog(d), 0);
}

TEST_F(DialogFocus, DisablingTheActiveFieldMovesTheFocusOn) {
  for (bool withList : {false, true}) {
    SCOPED_TRACE(withList);
    // With the list the focus goes from 1 to 3, then to 7, then to 0. Without it, disabling 3
    // leaves nothing to take the focus and the answer is 0 at once.
    DialogPtr d = Make(withList ? "E.E...L" : "E.E");
    SetActiveInDialog(d, 1);
    EnableDialogItem(d, 1, 0);
    EXPECT_EQ(GetDItemType(d, 1), editText + itemDisable);
    EXPECT_EQ(GetActiveInDialog(d), 3);
    EnableDialogItem(d, 3, 0);
    EXPECT_EQ(GetActiveInDialog(d), withList ? 7 : 0);
    if (withList) {
      EnableDialogItem(d, 7, 0);
      EXPECT_EQ(GetActiveInDialog(d), 0) << "none left";
    }
    // The platform's own focus must be cleared too, or keys would still reach a field that is
    // disabled.
    EXPECT_EQ(GetDialogKeyboardFocusItem(d), 0) << "no disabled field keeps the typing";
    for (ListHandle l : lists_) RemoveListLink(l);
  }
}

TEST_F(DialogFocus, EnablingGivesTheFocusWhereThereWasNone) {
  // The button and the field start disabled. The list could take the focus, but linking it does
  // not make it active, so the dialog begins with a record and active item 0.
  DialogPtr d = Make("B.L.D");
  ASSERT_NE(GetActiveItemRecord(d), nullptr);
  EXPECT_EQ(GetActiveInDialog(d), 0);
  EnableDialogItem(d, 1, 1);
  EXPECT_EQ(GetDItemType(d, 1), ctrlItem + btnCtrl);
  EXPECT_EQ(GetActiveInDialog(d), 1) << "even a push button becomes the active item";

  // A field enabled while a list is active shows no caret.
  SetActiveInDialog(d, 3);
  // The focus is given only when there is none: item 3 is active here, so enabling 5 must not take
  // it away.
  EnableDialogItem(d, 5, 1);
  EXPECT_EQ(GetActiveInDialog(d), 3);
  // The dialog may have no text edit record at this point; the caret is checked only if there is
  // one.
  if (TEHandle te = GetDialogTextEditHandle(d)) {
    EXPECT_FALSE((**te).active);
  }

  // Enabling what is enabled changes nothing.
  EnableDialogItem(d, 5, 1);
  EXPECT_EQ(GetActiveInDialog(d), 3);
}

TEST_F(DialogFocus, ActivationFollowsTheWindow) {
  DialogPtr d = Make("E.L.L");
  SetActiveInDialog(d, 1);
  // Deactivation clears the record's flag, the caret and both lists but keeps the active item, so
  // that activation can bring the caret back to the same field.
  ActivateDialog(d, 0);
  EXPECT_EQ(GetActiveItemRecord(d)->on, 0);
  EXPECT_FALSE(Edit(d).active);
  for (ListHandle l : lists_) EXPECT_FALSE(GetListActive(l));
  ActivateDialog(d, 1);
  EXPECT_TRUE(Edit(d).active);
  for (ListHandle l : lists_) EXPECT_TRUE(GetListActive(l));
  SetActiveInDialog(d, 3);
  ActivateDialog(d, 0);
  ActivateDialog(d, 1);
  EXPECT_FALSE(Edit(d).active) << "a list is active: no caret";

  // Without lists there is no record to hold the flag, and the caret must still follow the window.
  DialogPtr plain = Make("E..");
  ActivateDialog(plain, 0);
  EXPECT_FALSE(Edit(plain).active);
  ActivateDialog(plain, 1);
  EXPECT_TRUE(Edit(plain).active);
}

TEST_F(DialogFocus, AFieldSwitchesWithItsDimmedDouble) {
  DialogPtr d = Make("E.E.");
  const short field = 3, gray = 4;
  Rect fieldBox{};
  GetDItemRect(d, field, &fieldBox);
  // The double takes the field's box before it is hidden. The platform hides an item by shifting
  // its box aside, so setting the box afterwards would bring it back into view.
  SetDItemRect(d, gray, &fieldBox);
  HideDialogItem(d, gray);
  SetActiveInDialog(d, field);

  // Field and double share one place, so exactly one is shown at a time. The hidden field cannot
  // keep the focus, and the search from 3 passes the label at 4 and wraps round to 1.
  EnableEditTextItem(d, field, gray, 0);
  EXPECT_FALSE(IsShownDItem(d, field));
  EXPECT_TRUE(IsShownDItem(d, gray));
  EXPECT_EQ(GetDItemType(d, field), editText + itemDisable);
  EXPECT_EQ(GetActiveInDialog(d), 1) << "the focus moved on";
  EXPECT_EQ(g_RgnIndex, 0) << "the redraw bracket is closed";

  EnableEditTextItem(d, field, gray, 1);
  EXPECT_TRUE(IsShownDItem(d, field));
  EXPECT_FALSE(IsShownDItem(d, gray));
  EXPECT_EQ(GetDItemType(d, field), editText);
  EXPECT_EQ(g_RgnIndex, 0);
}

}  // namespace
