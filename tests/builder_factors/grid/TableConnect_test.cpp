// Connecting a factor to a table template through the connect dialog,
// driven through the input driver: the sets its pop-up lists, and where
// each choice puts the factor (a table set, a new table set, a set of the
// factor list, the list itself), the refusal of a factor listed already,
// and Cancel.
#include <functional>
#include <string>

#include "GridFixture.h"
#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_factors/grid/TableConnect.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/LaterSteps.h"
#include "platform/screen/GoldenImage.h"
#include "toolkit/dialogs/DialogPopups.h"

namespace {

using grid_test::GridTest;
using grid_test::Strings;

// Template T: table sets 1 (A) and Two (B), and a factor list of one set
// holding f; g lies on the desk.
Strings Template(bool table = true, bool list = true) {
  Strings s = {"T::"};
  // The one stored cell belongs to set Two, so a test can see what a further factor in that set
  // does to the names of existing cells.
  if (table)
    s.insert(s.end(), {"\tFactorTable: A B", "\t\tSets:> 1 1", "\t\tSetNames:> 1 Two", "\t\tA:> a1", "\t\tB:> b1",
                       "\tCrossingValues:", "\t\tTarget:>", "\t\t\tDuration:>> ", "\t\t\t\tTwo_b1_:>>> 4"});
  if (list) s.insert(s.end(), {"\tFactors: f", "\t\tSets:> 1", "\t\tSetNames:> 1"});
  // f is linked to T already and g is not linked but lies on the desk, so a connection of g shows
  // both the new link and the cleared desk.
  s.insert(s.end(), {"f::", "\tLevels:", "g::", "\tLevels:", "BuilderData::", "\tT:", "\t\tObjectType:> Table",
                     "\tf:", "\t\tObjectType:> Factor", "\t\tLinks:> T", "\tg:", "\t\tObjectType:> Factor",
                     "\t\tOnDesk:> 1", "\tDesk: g", "\tTrash:"});
  return s;
}

// Connect and Choose work together: the dialog keeps control until it closes, so all input to it
// is planned before it opens.
class TableConnectTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    options.askObjName = 0;
  }
  void TearDown() override {
    // Drops the undo steps a connection leaves in undo_changes before the base class takes the
    // script and windows down.
    ClearScriptUndo();
    GridTest::TearDown();
  }
  // Connects `factor` to T; `inside` runs on the dialog once it shows,
  // then `button` is clicked.
  short Connect(const char* factor, short button, const std::function<void(DialogPtr)>& inside = nullptr) {
    // ConnectFactorToTable returns only when the dialog is done, so the steps are set to run from
    // within its event loop. The result is 1 when connected, 0 when refused and -2 on Cancel.
    later.At(TickCount() + 20, [this, inside, button] {
      DialogPtr dial = GetDialogFromWindow(FrontWindow());
      // If some other window is in front, no input is sent to it.
      if (!GetDialogPopupRec(dial)) return;
      if (inside) inside(dial);
      // A second delay lets the input queued by `inside` finish first: Choose lets go of the mouse
      // 10 ticks on, and the button is clicked only after 20. `dial` and `button` are copied
      // because the outer step has ended by then.
      later.At(TickCount() + 20, [this, dial, button] { input->Click(ItemCentre(dial, button), 0, TickCount() + 2); });
    });
    return ConnectFactorToTable(Ref("T"), Ref(factor));
  }
  // Chooses menu item `choice` from the destination pop-up with the mouse.
  void Choose(DialogPtr dial, short choice) {
    const short current = GetDialogPopupRec(dial)->current;
    const Point press = ItemCentre(dial, tc_PopUp);
    // The pop-up opens with its current item under the mouse and each item is 16 pixels high, so
    // going from item 4 to item 7 means 48 pixels down, and an earlier item means moving up.
    const Point over{static_cast<short>(press.v + (choice - current) * 16), press.h};
    const UInt32 now = TickCount();
    input->MouseDown(press, 0, now + 2);
    input->MoveMouse(over, now + 6);
    input->MouseUp(over, now + 10);
  }
  static Strings Cells() {
    Strings out;
    EntryRef* dur = Ref("T>>CrossingValues>>Target>>Duration");
    // The walk ends at the first index without a cell; without a Duration entry the list is empty.
    for (SInt16 i = 0; EntryRef* c = dur ? LocateIndexedAttrib(dur, i) : nullptr; i++) out.push_back(c->entry->name);
    return out;
  }
  // A connection writes to the template and to BuilderData, so both are compared.
  static std::string ScriptText() { return Definition("T") + Definition("BuilderData"); }
  LaterSteps later;
};

TEST_F(TableConnectTest, ThePopUpListsTheTableSetsThenTheListSetsAndCancelChangesNothing) {
  const std::string word = BuilderString(_str_TABLE);
  struct Case {
    bool table, list;
    Strings items;
    short current;
  };
  // Items 1 and 2 are fixed, so the lists here begin at item 3. With both kinds of set, 3 is a
  // line, 4 and 5 are the table sets, 6 is a line and 7 is the list's set; the tests below choose
  // by these numbers. Without a table the factor list is offered first.
  const Case cases[] = {
      {true, true, {"-", word + " 1", word + " Two", "-", "Set 1"}, 4},
      {false, true, {"-", "Set 1"}, tc_FactorList},
      {false, false, {}, tc_FactorList},
  };
  for (const Case& c : cases) {
    OpenLines(Template(c.table, c.list));
    const std::string before = ScriptText();
    Strings items;
    short current = 0;
    EXPECT_EQ(Connect("g", tc_Cancel,
                      [&](DialogPtr dial) {
                        items = MenuItems(GetDialogPopupRec(dial)->menu);
                        current = GetDialogPopupRec(dial)->current;
                      }),
              -2);
    // Stops here if the dialog never showed, since the next line steps two items into the list.
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(Strings(items.begin() + 2, items.end()), c.items) << c.table << c.list;
    EXPECT_EQ(current, c.current) << "a table's first set is offered first";
    EXPECT_EQ(ScriptText(), before);
  }
}

TEST_F(TableConnectTest, ATableItemAddsTheFactorToThatSetAndItemOneToANewSet) {
  OpenLines(Template());
  // Item 5 is the set Two. It is the last set, so g goes to the end of the table's list and the
  // set's count goes from 1 to 2.
  EXPECT_EQ(Connect("g", tc_OK, [&](DialogPtr dial) { Choose(dial, 5); }), 1);
  EXPECT_EQ(Values("T>>FactorTable"), (Strings{"A", "B", "g"}));
  EXPECT_EQ(Values("T>>FactorTable>>Sets"), (Strings{"1", "2"}));
  // The cell name gets one more field: Two_b1_ turns into Two_b1___, so the stored value stays
  // valid whatever the level of g.
  EXPECT_EQ(Cells(), (Strings{"Two_b1___"})) << "the set's cells take the new factor as a wildcard";

  // The script is opened afresh, so the new set is added to the original two and not to the result
  // above.
  OpenLines(Template());
  EXPECT_EQ(Connect("g", tc_OK, [&](DialogPtr dial) { Choose(dial, tc_NewTableSet); }), 1);
  EXPECT_EQ(Values("T>>FactorTable>>SetNames").size(), 3u) << "a new table set";
  EXPECT_EQ(Values("T>>FactorTable"), (Strings{"A", "B", "g"}));
}

TEST_F(TableConnectTest, AListSetTakesTheFactorAtItsEndLinkedBackAndOffTheDeskOnce) {
  OpenLines(Template());
  // Item 7 is the one set of the factor list, which already holds f.
  EXPECT_EQ(Connect("g", tc_OK, [&](DialogPtr dial) { Choose(dial, 7); }), 1);
  EXPECT_EQ(Values("T>>Factors"), (Strings{"f", "g"}));
  EXPECT_EQ(Values("T>>Factors>>Sets"), (Strings{"2"})) << "the set's count is up by one";
  EXPECT_EQ(Values("BuilderData>>g>>Links"), (Strings{"T"}));
  EXPECT_EQ(Values("BuilderData>>Desk"), (Strings{}));
  EXPECT_NE(undo_changes.list, nullptr) << "an undoable step";

  const std::string before = ScriptText();
  const size_t messages = Messages().size();
  // f is in that set from the start. The refusal has to come before anything is written, hence the
  // comparison of the whole text.
  EXPECT_EQ(Connect("f", tc_OK, [&](DialogPtr dial) { Choose(dial, 7); }), 0);
  EXPECT_EQ(ScriptText(), before) << "a factor listed already is refused";
  EXPECT_GT(Messages().size(), messages);
}

TEST_F(TableConnectTest, TheFactorListItemMakesTheFactorASetOfItsOwn) {
  OpenLines(Template(false, true));
  // Without a table the pop-up already stands on the factor list, so OK is enough and nothing is
  // chosen.
  EXPECT_EQ(Connect("g", tc_OK), 1) << "the list is the item offered";
  EXPECT_EQ(Values("T>>Factors"), (Strings{"f", "g"}));
  // A second set of one factor, where joining the existing set would have given a single 2.
  EXPECT_EQ(Values("T>>Factors>>Sets"), (Strings{"1", "1"}));
  EXPECT_EQ(Values("BuilderData>>g>>Links"), (Strings{"T"}));
  EXPECT_EQ(Values("BuilderData>>Desk"), (Strings{}));
  const size_t messages = Messages().size();
  // The first connection has listed g, so the same call is now refused and leaves the list alone.
  EXPECT_EQ(Connect("g", tc_OK), 0);
  EXPECT_GT(Messages().size(), messages) << "listed already";
  EXPECT_EQ(Values("T>>Factors"), (Strings{"f", "g"}));
}

TEST_F(TableConnectTest, TheDialogLooksRight) {
  OpenLines(Template());
  // The picture is compared while the dialog is up; the click on Cancel comes afterwards and
  // closes it.
  Connect("g", tc_Cancel,
          [&](DialogPtr dial) { ExpectGoldenWindow(GetDialogWindow(dial), MENTOVA_TEST_FIXTURES, "table-connect.png"); });
}

}  // namespace
