// The entry list dialog: its rows (separators, disabled and enabled
// entries, names and values, entries not found), its source, and a row
// following its entry after the entry's own dialog changed it.
#include "ListsTestSupport.h"
#include "attributes/AttributeModules.h"
#include "runtime/extensions/QORX.h"
#include "script/edit/EditInterface.h"

namespace {

enum : short { kOK = 1, kCancel = 2, kList = 3 };

struct Row {
  bool enabled;
  std::string text;
  // Lets whole rows be compared in one check, the flag and the text together.
  bool operator==(const Row&) const = default;
};
// GoogleTest finds this by the type's namespace and uses it in failure messages: "+" marks an
// enabled row, "-" a disabled one.
void PrintTo(const Row& r, std::ostream* os) { *os << (r.enabled ? "+" : "-") << r.text; }

// A listed entry's own dialog: it sets the entry's value to "9".
SInt16 SetterMain(SInt32 msg, SInt16, void* data, SInt32) {
  // Start and end must be answered with 1 for the extension to count as working; messages other
  // than DCOD are left unanswered.
  if (msg == 'INIT' || msg == 'DINI') return 1;
  if (msg != 'DCOD') return 0;
  auto* params = static_cast<DCODParams*>(data);
  char nine[] = "9";
  SetATok(params->entry, 0, nine);
  params->returnValue = 1;
  return 1;
}

class EntryListTest : public ListsTest {
 protected:
  // Splits a cell's bytes into its enabled flag (byte 0) and its text (from byte 3). The row "-"
  // is four bytes long: flag 0, then 1, then length 1, then the minus.
  static std::vector<Row> Decode(const std::vector<std::string>& cells) {
    std::vector<Row> out;
    for (const std::string& c : cells) {
      EXPECT_GE(c.size(), 3u);
      // The check above reports a short cell but does not stop, so the cell is skipped before its
      // bytes are indexed.
      if (c.size() < 3) continue;
      EXPECT_EQ(c[1], 1) << "byte 1 is always 1";
      // The cast matters from length 128 up, where a signed char would turn negative.
      EXPECT_EQ(static_cast<unsigned char>(c[2]), c.size() - 3) << "byte 2 the length";
      out.push_back({c[0] != 0, c.substr(3)});
    }
    return out;
  }
  static short RowHeight(DialogPtr dial) {
    ListHandle list = GetDialogList(dial, kList);
    return list ? (**list).cellSize.v : 12;
  }
  // Opens the dialog on an entry, reads its rows in the single step, and leaves with OK. The step
  // is used up before RunMain returns, so capturing the locals by reference holds.
  std::vector<Row> Shown(const char* entry, const char* png = nullptr) {
    std::vector<Row> rows;
    steps = {[&](DialogPtr d) {
      rows = Decode(Rows(d, kList));
      if (png) SavePNG(d, png);
      Click(d, kOK);
    }};
    EXPECT_EQ(RunMain(ValListMain, entry), 1);
    return rows;
  }
};

TEST_F(EntryListTest, RowsShowNamesValuesSeparatorsAndDisabledEntries) {
  const std::string longValue(300, 'v');
  const std::string longEntry = "Long:: " + longValue + "\r";
  Script({"E:: x\r EntryList: \"-\" \"-x\" A B C D F Nope Long\r", "A:: 1\r Enabled: FALSE\r ItemName: Alpha\r",
          "B:: 2\r Enabled: 0\r", "C:: 3\r Enabled: TRUE\r", "D:: 4\r Enabled: 1\r", "F:: 5\r Enabled: false\r",
          longEntry.c_str()},
         nullptr);
  const std::vector<Row> rows = Shown("E", "entrylist.png");
  // Nine tokens give nine rows: separators and names not found keep their places. The test stops
  // here on any other count, because the rows are indexed below.
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0], (Row{false, "-"}));
  EXPECT_EQ(rows[1], (Row{false, "-"})) << "any text beginning with a minus";
  EXPECT_EQ(rows[2], (Row{false, "Alpha :  1"}));
  EXPECT_EQ(rows[3], (Row{false, "B :  2"}));
  EXPECT_EQ(rows[4], (Row{true, "C :  3"}));
  EXPECT_EQ(rows[5], (Row{true, "D :  4"}));
  EXPECT_EQ(rows[6], (Row{false, "F :  5"})) << "the false word in any case";
  EXPECT_EQ(rows[7], (Row{false, "-"})) << "an entry not found";
  // "Long :  " takes 8 characters and the value 300, 308 in all. The text is cut to 255, the
  // largest length byte 2 can hold, which leaves 247 of the v's.
  EXPECT_EQ(rows[8].text.size(), 255u);
  EXPECT_EQ(rows[8].text.substr(0, 10), "Long :  vv");
  // "-" and "-x" bring no message, so they are not looked up as entries.
  EXPECT_EQ(Texts(), std::vector<std::string>{"The entry \"Nope\" was not found."});
}

TEST_F(EntryListTest, WithoutAListTheEntrysOwnTokensAreListed) {
  Script({"E:: A B\r", "A:: 1\r", "B:: two words\r"}, nullptr);
  // Values are written as script text: each of several followed by a blank.
  EXPECT_EQ(Shown("E"), (std::vector<Row>{{true, "A :  1"}, {true, "B :  two words "}}));
  Script({"E::\r"}, nullptr);
  EXPECT_TRUE(Shown("E").empty()) << "an empty source: OK still works";
}

TEST_F(EntryListTest, ARowFollowsItsEntryAfterItsOwnDialog) {
  // The extension must be added before the registry is read again, or the name in A's Dialog
  // attribute would not be found.
  qorx_test::AddTestingQORX("Setter(SETR)", SetterMain);
  ReadAvailableQorExtensions();
  Script({"E:: A B\r", "A:: 1\r Dialog: Setter\r", "B:: 2\r"}, nullptr);
  std::vector<Row> before, after;
  steps = {
      [&](DialogPtr d) {
        before = Decode(Rows(d, kList));
        ClickRow(d, kList, 0, RowHeight(d));
        // The second click comes 8 ticks after the first, near enough to count as a double click,
        // which opens the entry's own dialog. Each click is a handled item and uses up one step.
        ClickRow(d, kList, 0, RowHeight(d), 0, 10);
      },
      [&](DialogPtr) {},  // the first click of the two
      [&](DialogPtr d) { ClickRow(d, kList, 1, RowHeight(d)); },
      [&](DialogPtr d) {
        after = Decode(Rows(d, kList));
        Click(d, kCancel);
      },
  };
  // The list dialog is cancelled and returns 0, but the editor is called directly here, without
  // the runner that would undo its changes.
  EXPECT_EQ(RunMain(ValListMain, "E"), 0);
  EXPECT_EQ(before[0], (Row{true, "A :  1"}));
  EXPECT_EQ(after[0], (Row{true, "A :  9"}));
  EXPECT_EQ(Values("A"), std::vector<std::string>{"9"}) << "the entry's own dialog's change stands";
}

TEST_F(EntryListTest, CommandKeysEndTheDialog) {
  Script({"E:: A\r", "A:: 1\r"}, nullptr);
  steps = {[&](DialogPtr) { Key(31, cmdKey); }};  // Command-O
  EXPECT_EQ(RunMain(ValListMain, "E"), 1);
  steps = {[&](DialogPtr) { Key(8, cmdKey); }};  // Command-C
  EXPECT_EQ(RunMain(ValListMain, "E"), 0);
  steps = {[&](DialogPtr) { Key(36); }};  // Return presses OK
  EXPECT_EQ(RunMain(ValListMain, "E"), 1);
}

}  // namespace
