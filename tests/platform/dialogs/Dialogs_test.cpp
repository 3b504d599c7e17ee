// Dialogs from compiled templates: items at their rectangles, parameter
// texts, hidden items, item lists appended and removed, and malformed lists.
#include <algorithm>

#include "DialogTestSupport.h"


namespace {

// Item list bytes: count - 1, then per item 4 reserved bytes, rect, type,
// length and data, padded to even.
struct ItemList {
  // Starts with room for the count. Since the count is stored less one, these zeros already
  // promise one item, so Add must run before Make.
  std::vector<uint8_t> bytes{0, 0};
  int count = 0;
  ItemList& Add(Rect r, uint8_t type, const std::string& data) {
    bytes.insert(bytes.end(), 4, 0);
    // Big-endian words in the order top, left, bottom, right. The cast to unsigned comes before
    // the shift so that a negative coordinate keeps its bit pattern.
    for (int16_t v : {r.top, r.left, r.bottom, r.right}) {
      bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
      bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    }
    bytes.push_back(type);
    // The length is a single byte, so data may hold at most 255 bytes.
    bytes.push_back(static_cast<uint8_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    // Keeps the next item on an even offset: a first item with the text "abc" ends at 19 bytes and
    // is padded to 20.
    if (bytes.size() & 1) bytes.push_back(0);
    ++count;
    // Rewritten after each item, so the list is complete at any point of a chain; two items store
    // 0, 1.
    bytes[0] = static_cast<uint8_t>((count - 1) >> 8);
    bytes[1] = static_cast<uint8_t>((count - 1) & 0xFF);
    return *this;
  }
  // The caller owns the new handle until a NewDialog call succeeds with it.
  Handle Make() const {
    Handle h = nullptr;
    PtrToHand(bytes.data(), &h, static_cast<Size>(bytes.size()));
    return h;
  }
};

TEST_F(DialogTest, TemplateGivesWindowKindAndItemsAtTheirRectangles) {
  DialogPtr d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetWindowKind(d), dialogKind);
  EXPECT_TRUE(IsDialogWindow(d));
  ASSERT_EQ(CountDITL(d), 9);
  struct Expect {
    int16_t item, type;
    Rect rect;
  };
  const Expect items[] = {
      {1, ctrlItem + btnCtrl, {160, 300, 180, 380}}, {2, ctrlItem + btnCtrl, {160, 200, 180, 280}},
      {3, statText, {10, 60, 42, 380}},             {4, ctrlItem + chkCtrl, {60, 60, 78, 300}},
      {5, ctrlItem + radCtrl, {84, 60, 102, 200}},  {6, editText, {120, 60, 136, 200}},
      {7, userItem, {10, 10, 42, 42}},              {8, statText + itemDisable, {110, 300, 126, 380}},
      {9, ctrlItem + resCtrl, {50, 364, 150, 380}},
  };
  for (const Expect& e : items) {
    SCOPED_TRACE(e.item);
    int16_t type = -1;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, e.item, &type, &h, &r);
    EXPECT_EQ(type, e.type);
    EXPECT_TRUE(EqualRect(&r, &e.rect));
    // For control items the item's handle is the control itself, which makes the cast below valid;
    // other kinds skip this.
    if (type & ctrlItem) {
      Rect cr;
      GetControlBounds(reinterpret_cast<ControlHandle>(h), &cr);
      EXPECT_TRUE(EqualRect(&cr, &e.rect)) << "the control sits at its item";
    }
  }
  // The resource control keeps the template's range and value.
  Handle bar = nullptr;
  GetDialogItem(d, 9, nullptr, &bar, nullptr);
  EXPECT_EQ(GetControlValue(reinterpret_cast<ControlHandle>(bar)), 5);
  EXPECT_EQ(GetControlMaximum(reinterpret_cast<ControlHandle>(bar)), 20);

  // Drawn: the OK button's frame lies along its rectangle (content at 60, 80).
  DrawDialog(d);
  // BlackAt wants global h and v, so each sum is the content's origin plus a local position: here
  // column 340 in the top row of item 1.
  EXPECT_TRUE(BlackAt(80 + 340, 60 + 160));
  EXPECT_FALSE(BlackAt(80 + 340, 60 + 159)) << "between the button and its outline";
  EXPECT_TRUE(BlackAt(80 + 340, 60 + 156)) << "the default button's outline";
  EXPECT_FALSE(BlackAt(80 + 240, 60 + 156)) << "only the default button has one";
  // The edit field's frame lies 3 pixels outside its rectangle.
  EXPECT_TRUE(BlackAt(80 + 100, 60 + 117));
}

TEST_F(DialogTest, TemplateFieldsReadBackAndShortTemplatesAreRefused) {
  Handle dlog = GetResource('DLOG', 128);
  ASSERT_NE(dlog, nullptr);
  DialogTemplate t{};
  ASSERT_TRUE(ReadDialogTemplate(dlog, &t));
  const Rect bounds{60, 80, 260, 480};
  EXPECT_TRUE(EqualRect(&t.boundsRect, &bounds));
  EXPECT_EQ(t.procID, dBoxProc);
  EXPECT_TRUE(t.visible);
  EXPECT_FALSE(t.goAwayFlag);
  EXPECT_EQ(t.itemsID, 128);
  EXPECT_EQ(FromP(t.title), "Ask");

  // Cut short anywhere before the title's last byte, the template is refused.
  Handle copy = dlog;
  ASSERT_EQ(HandToHand(&copy), noErr);
  // 20 bytes of fixed fields, the title's length byte at offset 20, then the title: 24 bytes for
  // "Ask". The sizes tried are nothing at all, a header without the length byte, and a title one
  // byte short. HandToHand gave a separate copy to cut, so the loaded resource keeps its size.
  const Size whole = 21 + static_cast<uint8_t>((*copy)[20]);
  for (Size size : {Size{0}, Size{20}, whole - 1}) {
    SCOPED_TRACE(size);
    SetHandleSize(copy, size);
    EXPECT_FALSE(ReadDialogTemplate(copy, &t));
  }
  DisposeHandle(copy);
  EXPECT_FALSE(ReadDialogTemplate(nullptr, &t));
}

TEST_F(DialogTest, ParameterTextsReplaceCaretDigits) {
  // The third text contains ^0 itself. If replacement ran over its own output, the field would
  // read "4report2".
  ParamText(PStr("report"), PStr("quitting"), PStr("4^02"), nullptr);
  DialogPtr d = Open();
  ASSERT_NE(d, nullptr);
  // Edit texts take them when made (a caret inside a parameter stays as
  // it is); static texts keep theirs and show them.
  EXPECT_EQ(ItemString(d, 6), "4^02");
  EXPECT_EQ(ItemString(d, 3), "Save ^0 before ^1?");
  DrawDialog(d);
  Rect shown = ItemRect(d, 3);
  // Pixels wants global coordinates, so the item moves by the content's origin to rows 70..102 and
  // columns 140..460.
  OffsetRect(&shown, 80, 60);
  std::vector<bool> withParams = Pixels(shown);
  DisposeDialog(d);
  // The dialog is gone, so its pointer must leave the list before TearDown walks it.
  made_.clear();

  // The same place drawn with the replaced text written out.
  Rect bounds{60, 80, 260, 480};
  Handle items = ItemList().Add(Rect{10, 60, 42, 380}, statText, "Save report before quitting?").Make();
  DialogPtr literal = NewDialog(nullptr, &bounds, PStr(""), true, dBoxProc, kFirstWindowOfClass, false,
                                0, items);
  ASSERT_NE(literal, nullptr);
  made_.push_back(literal);
  DrawDialog(literal);
  // Two blank areas would also compare equal, so this makes sure there was text to compare.
  EXPECT_NE(std::count(withParams.begin(), withParams.end(), true), 0) << "the text was drawn";
  EXPECT_EQ(Pixels(shown), withParams);

  Str255 p0, p3;
  GetParamText(p0, nullptr, nullptr, p3);
  EXPECT_EQ(FromP(p0), "report");
  EXPECT_EQ(FromP(p3), "");
}

int g_userDraws = 0;
int16_t g_userItem = 0;
void CountDraw(DialogPtr, int16_t item) {
  ++g_userDraws;
  g_userItem = item;
}

TEST_F(DialogTest, HiddenItemsReadBackFarOffAndDrawNothing) {
  DialogPtr d = Open();
  ASSERT_NE(d, nullptr);
  Rect r7 = ItemRect(d, 7);
  // Installs the drawing procedure as the item's handle and passes the old rectangle back, so the
  // position stays the same.
  SetDialogItem(d, 7, userItem, UserItemHandle(CountDraw), &r7);
  g_userDraws = 0;
  DrawDialog(d);
  EXPECT_EQ(g_userDraws, 1);
  EXPECT_EQ(g_userItem, 7);

  Rect before = ItemRect(d, 1);
  HideDialogItem(d, 1);
  HideDialogItem(d, 7);
  HideDialogItem(d, 1);  // twice moves it only once
  Rect hidden = ItemRect(d, 1);
  EXPECT_EQ(hidden.left, before.left + kHiddenItemOffset);
  EXPECT_EQ(hidden.right, before.right + kHiddenItemOffset);
  EXPECT_EQ(hidden.top, before.top);
  Point inside{170, 340};
  // The answer is the item number less one: -1 means no item, and the 0 expected further down is
  // item 1.
  EXPECT_EQ(FindDialogItem(d, inside), -1);

  g_userDraws = 0;
  DrawDialog(d);
  EXPECT_EQ(g_userDraws, 0);
  EXPECT_FALSE(BlackAt(80 + 340, 60 + 160)) << "the hidden button left no frame";
  EXPECT_FALSE(BlackAt(80 + 340, 60 + 156)) << "nor its outline";

  ShowDialogItem(d, 1);
  Rect shownAgain = ItemRect(d, 1);
  EXPECT_TRUE(EqualRect(&before, &shownAgain));
  EXPECT_EQ(FindDialogItem(d, inside), 0);
  // No DrawDialog comes between, so ShowDialogItem itself must put the button back on the screen.
  EXPECT_TRUE(BlackAt(80 + 340, 60 + 160));
}

TEST_F(DialogTest, AppendingAndShorteningItemLists) {
  DialogPtr d = Open();
  ASSERT_NE(d, nullptr);
  Handle more = ItemList().Add(Rect{0, 10, 20, 90}, ctrlItem + chkCtrl, "More").Add(Rect{0, 100, 16, 200}, editText, "x").Make();
  // Appended rectangles count from the bottom of the content: the check box at 0..20 lands at
  // 200..220, and its left edge stays at 10. The dialog does not take over the handle, which is
  // disposed right after.
  AppendDITL(d, more, appendDITLBottom);
  DisposeHandle(more);
  ASSERT_EQ(CountDITL(d), 11);
  Rect r10 = ItemRect(d, 10);
  EXPECT_EQ(r10.top, 200) << "below the old content (200 high)";
  EXPECT_EQ(r10.left, 10);
  Rect content;
  GetWindowPortBounds(d, &content);
  EXPECT_GE(content.bottom - content.top, 220) << "the window grew to hold them";
  // The dialog's own list reads back in the template format.
  Handle list = reinterpret_cast<DialogPeek>(d)->items;
  ASSERT_NE(list, nullptr);
  // The low byte of the count less one, so 11 items give 10.
  EXPECT_EQ(static_cast<uint8_t>((*list)[1]), 10);

  ShortenDITL(d, 2);
  EXPECT_EQ(CountDITL(d), 9);
  // The same handle still serves, but it is dereferenced again because resizing can move the
  // block.
  EXPECT_EQ(static_cast<uint8_t>((*list)[1]), 8);
  // Asking for more items than the nine left empties the list instead of failing.
  ShortenDITL(d, 100);
  EXPECT_EQ(CountDITL(d), 0);
}

TEST_F(DialogTest, MalformedItemListsMakeNoDialog) {
  Rect bounds{60, 80, 160, 280};
  std::vector<std::vector<uint8_t>> lists;
  lists.push_back({});                       // no count
  lists.push_back({0, 1});                   // two items promised, none there
  std::vector<uint8_t> longText = ItemList().Add(Rect{0, 0, 10, 10}, statText, "abc").bytes;
  // Offset 15 is the length byte: 2 for the count, 4 reserved, 8 for the rectangle and 1 for the
  // type come before it. It claims 200 bytes where 4 remain.
  longText[15] = 200;                        // a text running past the end
  lists.push_back(longText);
  lists.push_back({0x80, 0});                // a negative count
  for (size_t i = 0; i < lists.size(); ++i) {
    SCOPED_TRACE(i);
    Handle h = nullptr;
    if (!lists[i].empty()) {
      PtrToHand(lists[i].data(), &h, static_cast<Size>(lists[i].size()));
    } else {
      h = NewHandle(0);
    }
    EXPECT_EQ(NewDialog(nullptr, &bounds, PStr(""), true, dBoxProc, kFirstWindowOfClass, false, 0, h),
              nullptr);
    EXPECT_EQ(GetWindowList(), nullptr) << "no window left behind";
    // A refused list still belongs to the caller, so it is disposed here.
    DisposeHandle(h);
  }
}

TEST_F(DialogTest, ShortMemoryMakesNoDialogAndLeaksNothing) {
  Rect bounds{60, 80, 160, 280};
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    Handle h = ItemList()
                   .Add(Rect{10, 10, 30, 90}, ctrlItem + btnCtrl, "OK")
                   .Add(Rect{40, 10, 60, 190}, editText, "text")
                   .Make();
    // Armed only after the item list is built, so that the count starts inside NewDialog, and
    // switched off before the checks, which may allocate too.
    memory_test::FailNthAllocation(n);
    DialogPtr d = NewDialog(nullptr, &bounds, PStr(""), true, dBoxProc, kFirstWindowOfClass, false, 0, h);
    memory_test::FailNthAllocation(0);
    // Either outcome is accepted, since a later n may lie beyond the allocations NewDialog makes
    // or needs. A dialog that does appear must have both items. It then owns the list, so
    // disposing h as well would free it twice; without a dialog, h must be disposed here.
    if (d) {
      EXPECT_EQ(CountDITL(d), 2);
      DisposeDialog(d);
    } else {
      EXPECT_EQ(GetWindowList(), nullptr);
      DisposeHandle(h);
    }
  }
}

}  // namespace
