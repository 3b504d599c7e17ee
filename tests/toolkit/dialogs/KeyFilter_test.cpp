// The universal key filter and the key maps: Return and Enter, Tab over
// fields and lists, arrows and Forward Delete in fields, the clipboard
// keys, type-ahead, arrows and clicks in lists, and the key maps with
// their prefixes. Keys and clicks come through the input driver.
#include "toolkit/dialogs/KeyFilter.h"

#include "DialogsTestSupport.h"
#include "platform/clipboard/Scrap.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "toolkit/dialogs/ListClicks.h"

namespace {

// The numbers are the order of the Add calls in SetUp. The key maps below name their item by the
// same numbers, so the byte 2 in a map means kFilterCancel; a new item goes at the end or the maps
// change too.
enum : short { kFilterOK = 1, kFilterCancel = 2, kFilterField = 3, kSecondField = 4, kFilterList = 5 };
constexpr short kFilterRow = 16;
// Local to the dialog: five rows of 16 make it 80 high, from 90 to 170. Lists with more than five
// rows have rows out of view, which the scroll tests need.
const Rect kFilterListBox{90, 20, 90 + 5 * kFilterRow, 220};  // five rows in view

class KeyFilterTest : public ToolkitDialogTest {
 protected:
  void SetUp() override {
    ToolkitDialogTest::SetUp();
    ItemList items;
    items.Add(ctrlItem + btnCtrl, Rect{200, 300, 220, 380}, "OK")
        .Add(ctrlItem + btnCtrl, Rect{200, 200, 220, 280}, "Cancel")
        .Add(editText, Rect{20, 20, 36, 180}, "hello")
        .Add(editText, Rect{50, 20, 66, 180}, "world")
        .Add(userItem, kFilterListBox);
    d = Dialog(items);
    ASSERT_NE(d, nullptr);
    // Both are globals that outlive a test. A leftover map would change what KeyFilter answers,
    // and leftover typed characters would count as the start of the next type-ahead run.
    keyMapping = nullptr;
    listTypeCount = 0;
  }
  void TearDown() override {
    keyMapping = nullptr;
    ToolkitDialogTest::TearDown();
  }

  // A list of `rows` rows reading `texts` first, then "Row i".
  ListHandle List(short rows, std::initializer_list<const char*> texts = {}) {
    // The list is tied to the user item through the fixture's rec, so a test reads what the filter
    // reports about it from rec. There is one rec, hence one list to a test.
    ListHandle l = LinkedList(d, kFilterList, &rec, rows, kFilterRow);
    short row = 0;
    for (const char* t : texts) {
      LSetCell(t, static_cast<short>(std::strlen(t)), Cell{row, 0}, l);
      ++row;
    }
    return l;
  }

  // Presses a key a tick from now and hands its key-down to `filter`.
  Boolean Key(UInt8 code, EventModifiers mods = 0, int16_t* hit = nullptr,
              Boolean (*filter)(DialogPtr, EventRecord*, int16_t*) = SuperKeyFilter) {
    // The press is set a tick ahead of the clock, so a test that advances the clock by n and then
    // calls this gets its key n + 1 ticks after the time it started from.
    input_.PressKey(code, mods, TickCount() + 1, 1);
    EventRecord e = NextEvent(keyDownMask);
    // Takes the filter's item number when the caller has no interest in it, so the filter is
    // handed a valid pointer either way.
    int16_t unused = -7;
    return filter(d, &e, hit ? hit : &unused);
  }

  // A click at a local point `after` ticks from now, handed to the filter.
  Boolean ClickAt(Point local, int16_t* hit, UInt32 after = 1, EventModifiers mods = 0) {
    // The delay counts from the present tick and decides whether this click can pair with the one
    // before it as a double click.
    input_.Click(Global(local), mods, TickCount() + after, 1);
    EventRecord e = NextEvent(mDownMask);
    return SuperKeyFilter(d, &e, hit);
  }

  // Halfway down the row and 20 in from its left edge, in local coordinates, which keeps the point
  // off the scroll strip at the right. The row has to be in view; the tests ask for rows 1 to 3.
  Point RowPoint(ListHandle l, short row) {
    Rect r{};
    LRect(&r, Cell{row, 0}, l);
    return Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 20)};
  }

  std::string Text(short item) {
    Str255 s;
    GetDItemText(d, item, s);
    return FromP(s);
  }
  // The dialog's fields share one TextEdit record, so this shows the selection of the active
  // field. The reference points into a handle's block: use it at once and do not keep it across
  // calls that may move memory.
  TERec& Edit() { return **GetDialogTextEditHandle(d); }
  // The field is made active first, because the selection then set is the one the next key acts
  // on. An offset of 32767 lies past the text and stands for its end: in "hello" both ends become
  // 5.
  void Select(short item, short start, short end) {
    SetActiveInDialog(d, item);
    SelectDialogItemText(d, item, start, end);
  }
  // Valid for the two button items only, as the cast takes the item's handle for a control.
  ControlHandle Button(short item) { return reinterpret_cast<ControlHandle>(GetDItemCtl(d, item)); }

  DialogPtr d = nullptr;
  // The filter's second answer besides the hit: hitFlag tells an open or a move from a plain
  // selection, and itemMoved and toBefore describe a move. It lives as long as the fixture because
  // the list is linked to it.
  ListDialogItemStruct rec{};
};

TEST_F(KeyFilterTest, ReturnPressesOnlyAnActiveDefaultButton) {
  struct Case {
    const char* name;
    short defaultItem;
    bool inactive;
    Boolean result;
    int16_t hit;
  };
  // A default item of 0 means the dialog has none. The expected hit of -1 is the value the loop
  // puts in beforehand, so it proves that the filter wrote nothing.
  const Case cases[] = {
      {"active default", kFilterOK, false, true, kFilterOK},
      {"inactive default is swallowed", kFilterOK, true, false, -1},
      {"no default is swallowed", 0, false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDialogDefaultItem(d, c.defaultItem);
    // Set on every pass, since the second case leaves the button inactive and the third must fail
    // for want of a default item, not because of the highlight.
    HiliteControl(Button(kFilterOK), c.inactive ? kControlInactive : kControlNoHilite);
    for (UInt8 key : {UInt8{kKeyReturn}, UInt8{76}}) {  // Return, Enter
      int16_t hit = -1;
      EXPECT_EQ(Key(key, 0, &hit), c.result);
      EXPECT_EQ(hit, c.hit) << "a swallowed key writes no hit";
    }
    EXPECT_EQ(Text(kFilterField), "hello") << "nothing typed into the field";
  }
}

TEST_F(KeyFilterTest, OptionTypesReturnAndTabIntoTheField) {
  // The caret goes behind the o, so the two typed characters land after "hello" in the order of
  // the keys.
  Select(kFilterField, 32767, 32767);
  int16_t hit = 0;
  EXPECT_TRUE(Key(kKeyReturn, optionKey, &hit));
  EXPECT_EQ(hit, kFilterField);
  EXPECT_TRUE(Key(kKeyTab, optionKey, &hit));
  EXPECT_EQ(hit, kFilterField);
  EXPECT_EQ(Text(kFilterField), "hello\r\t");
  EXPECT_EQ(GetActiveInDialog(d), kFilterField) << "Option-Tab does not move on";
}

TEST_F(KeyFilterTest, TabCyclesOverFieldsAndListsBothWays) {
  List(3);
  SetActiveInDialog(d, kFilterField);
  struct Step {
    EventModifiers mods;
    short active;
  };
  // Starting from field 3 the steps go 4, 5 and round to 3, then backwards over the same seam to 5
  // and on to 4. The buttons, items 1 and 2, are passed over in both directions.
  for (const Step& s : {Step{0, kSecondField}, Step{0, kFilterList}, Step{0, kFilterField}, Step{shiftKey, kFilterList},
                        Step{shiftKey, kSecondField}}) {
    EXPECT_FALSE(Key(kKeyTab, s.mods)) << "Tab is swallowed";
    EXPECT_EQ(GetActiveInDialog(d), s.active);
  }
}

TEST_F(KeyFilterTest, ArrowsInAFieldMoveTheCaretOrGrowTheSelection) {
  struct Case {
    short start, end;
    UInt8 key;
    EventModifiers mods;
    short newStart, newEnd;
  };
  // Offsets into "hello", whose end is 5. With Shift and Option one end stays put: 2-4 with Left
  // keeps the 4 and becomes 0-4, while 4-4 with Down keeps its start and becomes 4-5.
  const Case cases[] = {
      {1, 1, kKeyRight, optionKey, 5, 5},                // to the end
      {3, 3, kKeyUp, optionKey, 0, 0},                   // to the start
      {2, 4, kKeyLeft, shiftKey | optionKey, 0, 4},      // from the start to the old end
      {4, 4, kKeyDown, shiftKey | optionKey, 4, 5},      // from the old start to the end
      {1, 1, kKeyRight, shiftKey, 1, 2},                 // grows by the caret's move
      {3, 3, kKeyLeft, 0, 2, 2},                         // the platform moves the caret
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "-" << c.end << " key " << int{c.key} << " mods " << c.mods);
    Select(kFilterField, c.start, c.end);
    // The result is not checked, because only the selection and the text matter here.
    Key(c.key, c.mods);
    EXPECT_EQ(Edit().selStart, c.newStart);
    EXPECT_EQ(Edit().selEnd, c.newEnd);
    EXPECT_EQ(g_RgnIndex, 0) << "the redraw bracket of a Shift-arrow is closed";
    EXPECT_EQ(Text(kFilterField), "hello");
  }
}

TEST_F(KeyFilterTest, ForwardDeleteTakesTheNextCharacterOrTheSelection) {
  struct Case {
    short start, end;
    const char* after;
  };
  // From 1-1 the e goes, leaving "hllo"; from 1-3 the selected "el" goes, leaving "hlo". At 5-5
  // nothing follows the caret, yet the key still counts as a hit in the field.
  for (const Case& c : {Case{1, 1, "hllo"}, Case{1, 3, "hlo"}, Case{5, 5, "hello"}}) {
    SCOPED_TRACE(c.after);
    // The text is put back before the selection is set, as the case before may have shortened it.
    SetDItemText(d, kFilterField, PStr("hello"));
    Select(kFilterField, c.start, c.end);
    int16_t hit = 0;
    EXPECT_TRUE(Key(kKeyForwardDelete, 0, &hit));
    EXPECT_EQ(hit, kFilterField);
    EXPECT_EQ(Text(kFilterField), c.after);
    EXPECT_EQ(Edit().selStart, c.start);
    EXPECT_EQ(Edit().selEnd, c.start);
  }
}

TEST_F(KeyFilterTest, CommandZUndoesThroughTheHookOnly) {
  // The hook is global, so it is put back at the end. The checks in between are EXPECTs, which let
  // the test run on to that line after a failure.
  const UndoTextProcPtr saved = UndoTextProc;
  // Static, because a lambda that becomes a plain function pointer cannot capture a local. It is
  // cleared by hand for runs that repeat the test in one process.
  static int calls;
  calls = 0;
  Select(kFilterField, 0, 0);
  for (bool undoes : {true, false}) {
    SCOPED_TRACE(undoes);
    // The unary plus turns each lambda into a function pointer, giving both arms of the choice one
    // type. A result of 1 says something was undone, 0 that there was nothing to undo.
    UndoTextProc = undoes ? +[](DialogPtr) -> short { return ++calls, 1; } : +[](DialogPtr) -> short { return 0; };
    int16_t hit = -1;
    EXPECT_TRUE(Key(kKeyZ, cmdKey, &hit));
    EXPECT_EQ(hit, undoes ? kFilterField : 0) << "without an undo the event is still the dialog's";
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Text(kFilterField), "hello");
  UndoTextProc = saved;
}

TEST_F(KeyFilterTest, CommandVPastesTheClipboardAndCommandCCopiesToIt) {
  // The private scrap holds something else: the paste must take the clipboard's.
  Select(kSecondField, 0, 32767);
  // Copies "world", so a paste that took an older copy would show up as "helloworld" below.
  EXPECT_TRUE(Key(kKeyC, cmdKey));
  // The clipboard is emptied before the new text goes in; otherwise the copied "world" would still
  // be there under the same type.
  ZeroScrap();
  PutScrap(2, 'TEXT', "XY");
  Select(kFilterField, 32767, 32767);
  int16_t hit = 0;
  EXPECT_TRUE(Key(kKeyV, cmdKey, &hit));
  EXPECT_EQ(hit, kFilterField);
  EXPECT_EQ(Text(kFilterField), "helloXY");
  ZeroScrap();
  PutScrap(1, 'TEXT', "Q");
  EXPECT_TRUE(Key(kKeyV, cmdKey | shiftKey, &hit)) << "Shift held with the command";
  EXPECT_EQ(Text(kFilterField), "helloXYQ");

  // Selects "he", so the cut turns "helloXYQ" into "lloXYQ" and the clipboard should hold two
  // bytes.
  Select(kFilterField, 0, 2);
  EXPECT_TRUE(Key(kKeyX, cmdKey, &hit));
  EXPECT_EQ(Text(kFilterField), "lloXYQ");
  Handle h = NewHandle(0);
  // GetScrap sizes the empty handle to the data and returns the length. The bytes carry no
  // terminating zero, hence the explicit 2 in the comparison that follows.
  EXPECT_EQ(GetScrap(h, 'TEXT', nullptr), 2);
  EXPECT_EQ(std::string(*h, 2), "he") << "the cut text is on the clipboard";
  DisposeHandle(h);
}

TEST_F(KeyFilterTest, TypeAheadSelectsTheFirstRowBeginningWithTheTypedText) {
  ListHandle l = List(3, {"ap", "ba", "ab"});
  SetActiveInDialog(d, kFilterList);
  struct Case {
    const char* name;
    UInt32 pause;  // ticks between the a and the b
    short disabled;
    std::vector<short> afterA, afterB;
  };
  // With rows "ap", "ba", "ab", an a picks row 0. A b 10 ticks later makes "ab" and picks row 2;
  // after 61 ticks it stands alone and picks row 1. With row 0 disabled the a already goes to row
  // 2, and "ab" stays there.
  const Case cases[] = {
      {"quick", 10, -1, {0}, {2}},
      {"a pause starts over", 61, -1, {0}, {1}},
      {"a disabled match is passed over", 10, 0, {2}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectRows(l, {});
    EnableListItem(1, -1, l);
    if (c.disabled >= 0) EnableListItem(0, c.disabled, l);
    // Longer than the 61 ticks that start a new run, so letters of the case before do not join
    // this one's.
    clock_test::AdvanceTicks(100);
    int16_t hit = 0;
    EXPECT_TRUE(Key(kKeyA, 0, &hit));
    EXPECT_EQ(hit, kFilterList);
    EXPECT_EQ(SelectedRows(l), c.afterA);
    // One tick less than the pause, because Key adds the last tick itself: 9 + 1 makes 10, and 60
    // + 1 makes 61.
    clock_test::AdvanceTicks(c.pause - 1);
    Key(11 /* b */);
    EXPECT_EQ(SelectedRows(l), c.afterB);
    // A row chosen by typing leaves no clicked cell behind.
    EXPECT_EQ((**l).lastClick, kNoCellClicked);
  }
  EnableListItem(1, -1, l);

  // A key that matches nothing is swallowed and moves nothing.
  clock_test::AdvanceTicks(100);
  int16_t hit = -1;
  EXPECT_FALSE(Key(kKeyZ, 0, &hit));
  EXPECT_EQ(hit, -1);
  // Row 2 is what the last case left selected.
  EXPECT_EQ(SelectedRows(l), (std::vector<short>{2}));

  // A long quick run keeps the first 19 characters.
  clock_test::AdvanceTicks(100);
  const std::string run = "abcdefghijklmnopqrstuvwxy";
  // Twenty-five letters a tick apart, close enough to count as one run. The loop below waits for
  // one key-down per letter, so going on without the queued keys would make no sense.
  ASSERT_TRUE(input_.TypeString(run, 0, TickCount() + 1, 1));
  for (size_t i = 0; i < run.size(); ++i) {
    EventRecord e = NextEvent(keyDownMask);
    SuperKeyFilter(d, &e, &hit);
  }
  // The letters a to s are kept and the six from t to y are dropped. Building a string from
  // listType also relies on a zero after the nineteenth character.
  EXPECT_EQ(listTypeCount, 19);
  EXPECT_EQ(std::string(listType), run.substr(0, 19));
}

TEST_F(KeyFilterTest, ListsWithoutTypeAheadSwallowKeys) {
  ListHandle l = List(3, {"ap", "ba", "ab"});
  // The rows are those of the type-ahead test, where an a selects row 0, so an empty selection
  // here is due to this field alone.
  rec.search = 0;
  SetActiveInDialog(d, kFilterList);
  EXPECT_FALSE(Key(kKeyA));
  EXPECT_TRUE(SelectedRows(l).empty());
}

TEST_F(KeyFilterTest, ArrowsMoveTheListSelectionAndCommandDownOpensIt) {
  ListHandle l = List(5);
  SetActiveInDialog(d, kFilterList);
  SelectRows(l, {1});
  int16_t hit = 0;
  EXPECT_TRUE(Key(kKeyDown, 0, &hit));
  EXPECT_EQ(hit, kFilterList);
  EXPECT_EQ(SelectedRows(l), (std::vector<short>{2}));
  // A plain arrow reports the list as hit but sets no flag, which is how a dialog tells a new
  // selection from an open.
  EXPECT_EQ(rec.hitFlag, 0);
  (**l).lastClick = Cell{2, 0};
  // The clicked cell was set just before, so that finding it cleared afterwards means something.
  EXPECT_TRUE(Key(kKeyDown, cmdKey, &hit));
  EXPECT_EQ(hit, kFilterList);
  EXPECT_EQ(rec.hitFlag, kListHitOpened);
  EXPECT_EQ((**l).lastClick, kNoCellClicked);
  EXPECT_EQ(SelectedRows(l), (std::vector<short>{2})) << "opening moves nothing";
}

TEST_F(KeyFilterTest, DoubleClickOnARowOpensIt) {
  ListHandle l = List(20);
  int16_t hit = 0;
  EXPECT_TRUE(ClickAt(RowPoint(l, 2), &hit));
  EXPECT_EQ(hit, kFilterList);
  EXPECT_EQ(GetActiveInDialog(d), kFilterList) << "the click makes the list active";
  EXPECT_EQ(SelectedRows(l), (std::vector<short>{2}));
  EXPECT_EQ((**l).lastClick, (Cell{2, 0}));
  EXPECT_EQ(rec.hitFlag, 0);
  // Five ticks after the first click and on the same row: both the time and the cell must agree
  // for an open.
  EXPECT_TRUE(ClickAt(RowPoint(l, 2), &hit, 5));
  EXPECT_EQ(hit, kFilterList);
  EXPECT_EQ(rec.hitFlag, kListHitOpened);

  // Too slow for a double click.
  rec.hitFlag = 0;
  // The wait alone is longer than the double-click time and the click comes later still, so it
  // cannot pair with the one before.
  clock_test::AdvanceTicks(GetDblTime() + 1);
  EXPECT_TRUE(ClickAt(RowPoint(l, 2), &hit, GetDblTime() + 1));
  EXPECT_EQ(rec.hitFlag, 0);
}

TEST_F(KeyFilterTest, QuickClicksOnTwoSelectedRowsAreNoDoubleClick) {
  ListHandle l = List(20);
  // Both rows are selected beforehand and the clicks are 5 ticks apart, so the differing cell is
  // the one thing that rules out a double click.
  SelectRows(l, {1, 2});
  int16_t hit = 0;
  ClickAt(RowPoint(l, 1), &hit);
  ClickAt(RowPoint(l, 2), &hit, 5);
  EXPECT_EQ(rec.hitFlag, 0);
  EXPECT_EQ((**l).lastClick, (Cell{2, 0}));
}

TEST_F(KeyFilterTest, DraggingAnUnselectedRowReportsTheMove) {
  ListHandle l = List(20);
  // Read once, so that press, move and release keep their order at 1, 3 and 5 ticks. The whole
  // gesture is queued before the filter is called, because the filter follows the mouse itself
  // until the release.
  const UInt32 t = TickCount();
  input_.MouseDown(Global(RowPoint(l, 1)), 0, t + 1);
  input_.MoveMouse(Global(RowPoint(l, 3)), t + 3);
  input_.MouseUp(Global(RowPoint(l, 3)), t + 5);
  EventRecord e = NextEvent(mDownMask);
  int16_t hit = 0;
  EXPECT_TRUE(SuperKeyFilter(d, &e, &hit));
  EXPECT_EQ(hit, kFilterList);
  EXPECT_EQ(rec.hitFlag, kListHitMoved);
  // The row picked up, and after it the row in front of which it is to go: released on row 3, the
  // move reads "1 before 3".
  EXPECT_EQ(rec.itemMoved, 1);
  EXPECT_EQ(rec.toBefore, 3);
}

TEST_F(KeyFilterTest, ClicksInTheScrollStripScrollAndOpenNothing) {
  ListHandle l = List(20);
  // Five up from the bottom and 7 in from the right edge, at 165 down and 213 across: inside the
  // strip's lower arrow.
  const Point downArrow{static_cast<short>(kFilterListBox.bottom - 5), static_cast<short>(kFilterListBox.right - 7)};
  int16_t hit = 0;
  for (UInt32 after : {1u, 3u}) {  // quick enough for a double click
    EXPECT_TRUE(ClickAt(downArrow, &hit, after));
    EXPECT_EQ(hit, kFilterList);
  }
  // One row a click, so two clicks put row 2 at the top.
  EXPECT_EQ((**l).visible.top, 2) << "each click went to the scroll bar";
  EXPECT_EQ((**l).lastClick, kNoCellClicked);
  EXPECT_EQ(rec.hitFlag, 0);
  EXPECT_TRUE(SelectedRows(l).empty());

  // After a click on a row, the strip leaves no cell for the dialog to act on.
  ClickAt(RowPoint(l, 3), &hit, 40);
  // Row 3 is still in view after the two scrolls. The check makes sure there is a cell for the
  // next click to clear.
  EXPECT_EQ((**l).lastClick, (Cell{3, 0}));
  ClickAt(downArrow, &hit, 2);
  EXPECT_EQ((**l).lastClick, kNoCellClicked);
  EXPECT_EQ(rec.hitFlag, 0);
}

TEST_F(KeyFilterTest, AClickInAnotherFieldMakesItActiveAndPlacesTheCaret) {
  List(3);
  SetActiveInDialog(d, kFilterField);
  int16_t hit = 0;
  // Local takes the horizontal coordinate first, unlike Point. 21 across and 58 down is one pixel
  // inside the left edge of the second field, before its first letter.
  EXPECT_TRUE(ClickAt(Local(21, 58), &hit));
  EXPECT_EQ(hit, kSecondField);
  EXPECT_EQ(GetActiveInDialog(d), kSecondField);
  // The toolkit's active item and the platform's keyboard focus are kept apart and have to agree,
  // or typing would go to another field than the one shown active.
  EXPECT_EQ(GetDialogKeyboardFocusItem(d), kSecondField);
  EXPECT_EQ(Edit().selStart, 0) << "the caret where the click was, not the whole text selected";
  EXPECT_EQ(Edit().selEnd, 0);
}

// Two resource scroll bars, one titled "_sb", each 200 high at value 0 of 20.
constexpr const char* kScrollBars = R"(
resource 'CNTL' 130
  hex 0000 0000 00C8 0010 0000 0100 0014 0000 0010 0000 0000
  hex 03 5F 73 62
end
resource 'CNTL' 131
  hex 0000 0000 00C8 0010 0000 0100 0014 0000 0010 0000 0000
  hex 03 62 61 72
end
)";

// At file level because the action procedure is a lambda without captures.
int actionCalls = 0;

TEST_F(KeyFilterTest, TheThumbOfAnSbBarIsTrackedWithoutItsActionProcedure) {
  const std::string path = dir_ + "/bars.rsrc";
  ASSERT_TRUE(CompileResourceFile(kScrollBars, path));
  const SInt16 file = OpenResFilePath(path.c_str(), fsRdPerm);
  ASSERT_GT(file, 0);
  ItemList items;
  // The item data is the resource ID in two bytes, 0x0082 for 130 and 0x0083 for 131. The length
  // is given because the leading zero byte would otherwise end the string at once.
  items.Add(ctrlItem + resCtrl, Rect{20, 300, 220, 316}, std::string("\x00\x82", 2))
      .Add(ctrlItem + resCtrl, Rect{20, 340, 220, 356}, std::string("\x00\x83", 2));
  DialogPtr bars = Dialog(items);
  ASSERT_NE(bars, nullptr);
  SelectWindow(bars);
  struct Case {
    short item, h;
    bool tracked;  // here, as an outline: the action procedure is not called
  };
  // 308 and 348 are the middles of the two bars, which are 16 wide from 300 and 340.
  for (const Case& c : {Case{1, 308, true}, Case{2, 348, false}}) {
    SCOPED_TRACE(c.item);
    auto bar = reinterpret_cast<ControlHandle>(GetDItemCtl(bars, c.item));
    ASSERT_NE(bar, nullptr);
    FlushEvents(everyEvent, 0);  // the last case's release
    actionCalls = 0;
    SetControlAction(bar, [](ControlHandle, int16_t) { ++actionCalls; });
    // At value 0 the thumb sits right under the upper arrow: the bar's top at 20 plus 16 for the
    // arrow gives 36, so 44 is about the thumb's middle.
    const Point thumb = Global(Point{44, c.h});
    const UInt32 t = TickCount();
    input_.MouseDown(thumb, 0, t + 1);
    input_.MoveMouse(Point{static_cast<short>(thumb.v + 50), thumb.h}, t + 3);
    input_.MouseUp(Point{static_cast<short>(thumb.v + 50), thumb.h}, t + 5);
    EventRecord e = NextEvent(mDownMask);
    int16_t hit = 0;
    EXPECT_TRUE(SuperKeyFilter(bars, &e, &hit));
    EXPECT_EQ(hit, c.item);
    EXPECT_GT(GetControlValue(bar), 0) << "the thumb moved the value";
    // Both bars get the same procedure and the same drag; only the bar with the "_sb" title must
    // leave the count at 0.
    EXPECT_EQ(actionCalls > 0, !c.tracked);
  }
  CloseResFile(file);
}

TEST_F(KeyFilterTest, NullEventsAndOtherWindowsEventsAreNotTheDialogs) {
  EventRecord e{};
  e.what = nullEvent;
  // Set once for both calls, so the final check covers the null event and the outside click
  // together.
  int16_t hit = -1;
  EXPECT_FALSE(SuperKeyFilter(d, &e, &hit));
  // A click outside the dialog's window.
  EXPECT_FALSE(ClickAt(Local(-50, -50), &hit));
  EXPECT_EQ(hit, -1);
}

TEST_F(KeyFilterTest, KeyMapsFireShownActiveItems) {
  // A map is an optional prefix, then pairs of a key character and an item number, closed by the
  // zero that ends the literal. This one reads: with Command only, c presses item 2.
  static const unsigned char kCommandOnly[] = "#c\x02";
  static const unsigned char kThenSuper[] = "*c\x02";
  static const unsigned char kAnyKey[] = "c\x02";
  struct Case {
    const char* name;
    const unsigned char* map;
    EventModifiers mods;
    bool hideCancel;
    Boolean result;
    std::string text;  // of the active field afterwards
  };
  // The prefixes differ on a plain c: # swallows it, * hands it to the universal filter, which
  // types it and makes "helloc", and no prefix fires the button. A hidden button fires nothing,
  // and the key is not typed either.
  const Case cases[] = {
      {"# Command-c", kCommandOnly, cmdKey, false, true, "hello"},
      {"# plain c", kCommandOnly, 0, false, false, "hello"},
      {"* Command-c", kThenSuper, cmdKey, false, true, "hello"},
      {"* plain c goes on to the field", kThenSuper, 0, false, true, "helloc"},
      {"no prefix plain c", kAnyKey, 0, false, true, "hello"},
      {"no prefix Command-c", kAnyKey, cmdKey, false, true, "hello"},
      {"hidden button", kAnyKey, 0, true, false, "hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDItemText(d, kFilterField, PStr("hello"));
    Select(kFilterField, 32767, 32767);
    if (c.hideCancel) HideDialogItem(d, kFilterCancel);
    keyMapping = c.map;
    int16_t hit = 0;
    EXPECT_EQ(Key(kKeyC, c.mods, &hit, KeyFilter), c.result);
    if (c.result) {
      // The text tells who answered: unchanged means the map fired its button, changed means the
      // key reached the field.
      EXPECT_EQ(hit, c.text == "hello" ? kFilterCancel : kFilterField);
    }
    EXPECT_EQ(Text(kFilterField), c.text);
    if (c.hideCancel) ShowDialogItem(d, kFilterCancel);
  }
}

// Escape is the period of a map that answers plain keys, so it cancels as
// Command-period does; a Command-only map keeps Escape for its dialog.
TEST_F(KeyFilterTest, EscapePressesWhatPeriodPresses) {
  static const unsigned char kAnyKey[] = ".\x02";
  static const unsigned char kCommandOnly[] = "#.\x02";
  static const unsigned char kOther[] = "c\x02";
  constexpr UInt8 kKeyEscape = 53, kKeyPeriod = 47;
  struct Case {
    const char* name;
    const unsigned char* map;
    UInt8 key;
    EventModifiers mods;
    Boolean result;
  };
  // Escape is looked up as a period, so it needs a period entry and a map without the # prefix.
  // The last case has no such entry and the key is swallowed.
  const Case cases[] = {
      {"Escape", kAnyKey, kKeyEscape, 0, true},
      {"Command-period", kAnyKey, kKeyPeriod, cmdKey, true},
      {"Command-only map: Command-period", kCommandOnly, kKeyPeriod, cmdKey, true},
      {"Command-only map: Escape is the dialog's", kCommandOnly, kKeyEscape, 0, false},
      {"a map without period", kOther, kKeyEscape, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keyMapping = c.map;
    int16_t hit = -1;
    EXPECT_EQ(Key(c.key, c.mods, &hit, KeyFilter), c.result);
    if (c.result) {
      EXPECT_EQ(hit, kFilterCancel);
    }
    EXPECT_EQ(Text(kFilterField), "hello") << "nothing typed into the field";
  }
}

TEST_F(KeyFilterTest, KeyMapsPressTheDefaultItemOnlyWithoutPrefix) {
  static const unsigned char kAnyKey[] = "c\x02";
  static const unsigned char kCommandOnly[] = "#c\x02";
  keyMapping = kAnyKey;
  int16_t hit = 0;
  EXPECT_TRUE(Key(kKeyReturn, 0, &hit, KeyFilter));
  EXPECT_EQ(hit, kFilterOK);
  HiliteControl(Button(kFilterOK), kControlInactive);
  EXPECT_FALSE(Key(kKeyReturn, 0, &hit, KeyFilter));
  // Active again, so that the refusal that follows comes from the map's prefix and not from the
  // button.
  HiliteControl(Button(kFilterOK), kControlNoHilite);
  keyMapping = kCommandOnly;
  EXPECT_FALSE(Key(kKeyReturn, 0, &hit, KeyFilter)) << "no further filter runs";
  keyMapping = nullptr;
  EXPECT_TRUE(Key(kKeyReturn, 0, &hit, KeyFilter)) << "without a map the universal filter answers";
  EXPECT_EQ(hit, kFilterOK);
}

TEST_F(KeyFilterTest, AMapCutShortAfterAKeyByteEndsThere) {
  // Two bytes in all: the key and the end; nothing past them is read.
  static const unsigned char kCut[] = "c";
  keyMapping = kCut;
  int16_t hit = -1;
  EXPECT_FALSE(Key(kKeyC, 0, &hit, KeyFilter));
  EXPECT_EQ(hit, -1);
}

TEST_F(KeyFilterTest, KeyFilterWithNullsEndsOnIdlePasses) {
  static const unsigned char kAnyKey[] = "c\x02";
  keyMapping = kAnyKey;
  EventRecord e{};
  e.what = nullEvent;
  int16_t hit = -1;
  // A null event ends the call with hit 0, whereas a key the map does not list gives false below.
  EXPECT_TRUE(KeyFilterWithNulls(d, &e, &hit));
  EXPECT_EQ(hit, 0);
  EXPECT_FALSE(Key(kKeyA, 0, &hit, KeyFilterWithNulls));
  EXPECT_TRUE(Key(kKeyC, 0, &hit, KeyFilterWithNulls));
  EXPECT_EQ(hit, kFilterCancel);
}

}  // namespace
