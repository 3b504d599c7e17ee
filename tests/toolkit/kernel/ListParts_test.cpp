// The list kind: rows from "ListItems" or from the names of resources, the
// rows the value selects, what a selection writes (one token at the
// part's place, or the whole value), and "EnableParts".
#include "KernalTestSupport.h"
#include "platform/resources/Resources.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/kernel/ChoiceParts.h"

namespace {

using namespace kernal_fixture;

// The helpers look at part 0, so each test gives its dialog a single list part. Rows and Selected
// read the list itself while Values reads the script, and comparing the two shows whether a
// selection was written as it should be. Clicks only go into the queue, so Pump has to run before
// either side is examined.
class ListPartsTest : public KernalTest {
 protected:
  static ListSetInfo* Info(DialogPtr d) { return static_cast<ListSetInfo*>(SetOf(d, 0)->otherData); }
  static Strings Rows(DialogPtr d) {
    Strings out;
    ListHandle l = Info(d)->list;
    ListBounds bounds{};
    GetListDataBounds(l, &bounds);
    for (short r = 0; r < bounds.bottom; ++r) {
      char text[256];
      // LGetCell takes the buffer's size in len and returns the text's length in it, so it must be
      // set anew for each row. The text has no terminating zero, hence the string made from
      // pointer and length.
      int16_t len = sizeof text;
      LGetCell(text, &len, Cell{r, 0}, l);
      out.emplace_back(text, static_cast<size_t>(len));
    }
    return out;
  }
  static std::vector<short> Selected(DialogPtr d) {
    std::vector<short> out;
    Cell c{0, 0};
    while (LGetSelect(true, &c, Info(d)->list)) {
      out.push_back(c.v);
      // LGetSelect looks from c onwards and leaves c on the row it found. Without this step the
      // same row would be found for ever.
      ++c.v;
    }
    return out;
  }
  // Aims at the middle of a row 16 high: row 3 is 3 * 16 + 8 = 56 below the top of the box. This
  // holds only for a list that is not scrolled and a row that is in view.
  void ClickRow(DialogPtr d, short row, EventModifiers modifiers, UInt32 after) {
    const Rect r = Box(d, SetOf(d, 0)->itemIds[0]);
    Point p{static_cast<short>(r.top + row * 16 + 8), static_cast<short>(r.left + 10)};
    {
      // LocalToGlobal converts from the current port, so the dialog's port has to be current here.
      // The input driver takes global points.
      PortSwitch port(d);
      LocalToGlobal(&p);
    }
    input_->Click(p, modifiers, TickCount() + after, 2);
  }
};

TEST_F(ListPartsTest, TheValueSelectsRowsAndSetUpWritesItBack) {
  // In the value, c is row 2, a is row 0 and x is no row, so rows 0 and 2 are selected. The prompt
  // changes only what row 0 shows: the token written back is "a", not "Alpha".
  OpenLines({"Val:: c x a", "\tAsync: yes", "\tListItems: a b c d", "\tPrompts: Alpha", "\tLineCount: 3"});
  DialogPtr d = RunAsync("Val", Parts({{_LIST_, "Val"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Rows(d), (Strings{"Alpha", "b", "c", "d"}));
  EXPECT_EQ(Selected(d), (std::vector<short>{0, 2}));
  EXPECT_EQ(Values("Val"), (Strings{"a", "c"})) << "in row order, the rest removed";
  const Rect box = Box(d, SetOf(d, 0)->itemIds[0]);
  EXPECT_EQ(box.left, 30);
  EXPECT_EQ(box.right - box.left, 250);
  // The height follows LineCount, 3 * 16 = 48, and not the four rows.
  EXPECT_EQ(box.bottom - box.top, 3 * 16);
  ListDialogItemStruct* rec = GetListDialogRecord(Info(d)->list);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->moveable, 0);
  EXPECT_EQ(rec->CompareProc, StandardListCompare);
  EXPECT_EQ(Info(d)->single, 0);
}

TEST_F(ListPartsTest, SelectingTwoRowsWritesTwoTokensAndRemovesTheRest) {
  OpenLines({"Val:: q r s", "\tAsync: yes", "\tListItems: a b c d"});
  DialogPtr d = RunAsync("Val", Parts({{_LIST_, "Val"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Values("Val"), (Strings{})) << "no token is a row: set-up writes an empty selection";
  ClickRow(d, 1, 0, 5);
  // The Command key adds row 3 to the selection; a plain click would leave only that row selected.
  ClickRow(d, 3, cmdKey, 30);
  Pump();
  EXPECT_EQ(Selected(d), (std::vector<short>{1, 3}));
  EXPECT_EQ(Values("Val"), (Strings{"b", "d"}));
}

TEST_F(ListPartsTest, AOneTokenListWritesItsPlacePaddedWithNULL) {
  // Position counts from 0, so the part's token is the third. Set-up has no selection to write and
  // fills only token 1 with NULL; choosing row 2 then puts "c" in token 2, and "x" is not touched.
  OpenLines({"Val:: x", "\tAsync: yes", "\tPosition: 2", "\tListItems: a b c"});
  DialogPtr d = RunAsync("Val", Parts({{_LIST_, "Val"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Info(d)->single, 1);
  EXPECT_EQ(Values("Val"), (Strings{"x", "NULL"})) << "set-up pads up to the part's token";
  ClickRow(d, 1, 0, 5);
  ClickRow(d, 2, cmdKey, 30);
  Pump();
  EXPECT_EQ(Selected(d), (std::vector<short>{2})) << "one row at most";
  EXPECT_EQ(Values("Val"), (Strings{"x", "NULL", "c"}));
}

TEST_F(ListPartsTest, RowsFromResourceNamesInIndexOrder) {
  ASSERT_GT(OpenResources(R"(
resource 'tsn ' 128 "Zeta"
  hex 00
end
resource 'tsn ' 129
  hex 00
end
resource 'tsn ' 130 "Alpha"
  hex 00
end
resource 'tno ' 128
  hex 00
end
)",
                          "names.rsrc"),
            0);
  // RSRCItems goes before ListItems, so "ignored" makes no row. Resource 129 has no name, which
  // puts Alpha, number 130, in row 1.
  OpenLines({"Named:: Alpha", "\tAsync: yes", "\tRSRCItems: tsn", "\tListItems: ignored",
             "Unnamed::", "\tAsync: yes", "\tRSRCItems: tnoxyz"});
  DialogPtr d = RunAsync("Named", Parts({{_LIST_, "Named"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Rows(d), (Strings{"Zeta", "Alpha"})) << "a short type is padded with spaces; the unnamed one left out";
  EXPECT_EQ(Selected(d), (std::vector<short>{1}));
  // With loading off, GetResource returns a handle whose data is not read in, so an empty one
  // shows that nothing loaded it earlier. Loading must be turned on again at once, or later
  // resources would come back empty too.
  SetResLoad(false);
  Handle zeta = GetResource('tsn ', 128);
  SetResLoad(true);
  ASSERT_NE(zeta, nullptr);
  EXPECT_EQ(*zeta, nullptr) << "the names were read without loading the resources";
  EXPECT_EQ(AsyncStdClose(d), 1);

  d = RunAsync("Unnamed", Parts({{_LIST_, "Unnamed"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Rows(d), (Strings{}));
  EXPECT_EQ(Info(d)->count, 0);
}

TEST_F(ListPartsTest, EnablePartsDeactivatesTheListAndItsClicksWriteNothing) {
  OpenLines({"Val:: a", "\tAsync: yes", "\tListItems: a b", "\tEnableParts: 0"});
  DialogPtr d = RunAsync("Val", Parts({{_LIST_, "Val"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Info(d)->disabled, 1);
  EXPECT_FALSE(GetListActive(Info(d)->list));
  EXPECT_NE(GetDItemType(d, SetOf(d, 0)->itemIds[0]) & itemDisable, 0);
  // On an active list this Command-click would add row 1 and write "a b".
  ClickRow(d, 1, cmdKey, 5);
  Pump();
  EXPECT_EQ(Values("Val"), (Strings{"a"}));

  char on[] = "1";
  SetOrAddATok(Ref("Val>>EnableParts"), 0, on);
  // No check is called directly: the event loop's idle passes must notice the changed attribute
  // and activate the list.
  Pump(3);
  EXPECT_EQ(Info(d)->disabled, 0);
  EXPECT_TRUE(GetListActive(Info(d)->list));
  EXPECT_EQ(GetDItemType(d, SetOf(d, 0)->itemIds[0]) & itemDisable, 0);
}

}  // namespace
