// The variables editor driven through its dialog: new variables and their
// first values, names refused and renamed, values checked within their
// types, the Init switch and Delete, read back from the script.
#include "ListsTestSupport.h"
#include "attributes/AttributeModules.h"
#include "platform/menus/MenuBar.h"
#include "script/model/QuietReads.h"
#include "script/values/AttribLocation.h"

namespace {

// Runs the variables editor step by step and checks what it leaves in the script. A test writes a
// small script, fills steps with lambdas that each act on the open dialog, and calls RunMain,
// which gives 1 for a dialog ended with OK. What a step causes is read in a following step or
// after the run, and some edits can be read from the script while the dialog is still open. Two
// tests go through RunDCODCommand instead and expect 0 when the call is cancelled. The type
// pop-up's choice is the global typeMenuCurrent, which outlasts a dialog and decides the type of
// new variables.
constexpr short kVarRow = 15;
// Item numbers in the dialog. The value and the Init value each have an editable item and a gray
// one, which is shown in its place when the selected variable's type has no value.
enum : short { kVarOK = 1, kVarCancel = 2, kVarList = 3, kNew = 6, kName = 7, kDelete = 9, kUpdate = 12, kInit = 13, kValue = 14,
               kInitValue = 15, kValueGray = 16, kInitGray = 18 };

class VariablesTest : public ListsTest {
 protected:
  // The script's strings in order, each cut at its first line end.
  static std::vector<std::string> Heads() {
    std::vector<std::string> out;
    for (SInt16 i = 0; i < scriptStringCount; ++i) {
      const char* s = ConfigStrings[i];
      // A string without a line end is kept whole, since find then gives npos. A null entry
      // becomes a visible marker, so that positions in the result still match those in
      // ConfigStrings.
      out.push_back(s ? std::string(s).substr(0, std::string(s).find('\r')) : "<end>");
    }
    return out;
  }
  // Tells three states apart that the Init and Update tests depend on: no such entry or attribute,
  // an attribute without values, and the first value of one that has some.
  static std::string AttrText(const char* entry, const char* attr) {
    EntryRef* ref = Ref(entry);
    EntryRef* a = nullptr;
    {
      // Absence is an expected answer here, so the message about a missing attribute is held back.
      // The inner scope ends this before the values are read.
      QuietReads quiet(kQuietAttribNotFound);
      if (ref) a = LocateAttrib(ref, attr);
    }
    if (!a) return "<none>";
    const std::vector<std::string> v = Values(a);
    return v.empty() ? "<empty>" : v[0];
  }
  std::vector<std::string> Messages() const { return Texts(); }
};

// The pop-up's number picks the type and the first value, as in 3 for Integer and 0. A Point gets
// no value at all, so nothing but the line end follows its "::".
TEST_F(VariablesTest, NewVariablesTakeThePopUpsTypeAndAZeroOfIt) {
  struct Case {
    SInt16 type;
    const char* typeName;
    const char* value;  // the first value as the script writes it; null for none
  };
  const Case cases[] = {
      {2, "String", "\"\""},   {3, "Integer", "0"}, {6, "Float", "\"0.000000\""},
      {7, "Point", nullptr}, {-4, "Long_Integer", "0"},  // a disabled pop-up's type
  };
  for (const Case& c : cases) {
    Script({"Vars::\r", "#> TrialManagerVariables\r", "#> Other\r", "Z:: 1\r"}, nullptr);
    // Set before the dialog opens, because New takes its type from here. A negative number is the
    // state of a disabled pop-up, and -4 must still give type 4, Long_Integer.
    typeMenuCurrent = c.type;
    steps = {[&](DialogPtr d) { Click(d, kNew); },
             [&](DialogPtr d) {
               // Taken after the first New, so the picture shows a list with one variable in it.
               if (c.type == 2) SavePNG(d, "variables.png");
               Click(d, kNew);
             },
             [&](DialogPtr d) { Click(d, kVarOK); }};
    EXPECT_EQ(RunMain(VarDCODMain, "Vars"), 1) << c.typeName;
    EXPECT_EQ(Values("Vars"), (std::vector<std::string>{"Variable1", "Variable2"})) << c.typeName;
    for (const std::string v : {"Variable1", "Variable2"}) {
      // The space belongs to the value: Integer expects "Variable1:: 0", Point only "Variable1::".
      const std::string value = c.value ? std::string(" ") + c.value : "";
      EXPECT_EQ(Text(v.c_str()), v + "::" + value + "\r\tType: " + c.typeName + "\r\r");
    }
    const std::vector<std::string> heads = Heads();
    const auto other = std::find(heads.begin(), heads.end(), "#> Other");
    ASSERT_NE(other, heads.end());
    // Both entries must stand directly before the next block's heading, in the order they were
    // made. At the end of the script they would lie outside the TrialManagerVariables block. The
    // 11 characters compared are the length of "Variable1::".
    EXPECT_EQ((other - 2)->substr(0, 11), "Variable1::") << "made in the block";
    EXPECT_EQ((other - 1)->substr(0, 11), "Variable2::");
  }
}

// Names are judged at two moments: those already in the list when the dialog opens, and a new one
// when its field is left or OK is clicked.
TEST_F(VariablesTest, InvalidNamesAreOfferedForRemovalAndARenameInOtherCaseIsKept) {
  Script({"Vars:: \"bad#name\" \"x:y\" Good\r", "Good:: \"a\"\r Type: String\r"}, nullptr);
  std::vector<std::string> rows;
  steps = {[&](DialogPtr d) {
             // Read in the very first step, so the two invalid names must have been taken out
             // before the dialog handles any input.
             rows = Rows(d, kVarList);
             ClickRow(d, kVarList, 0, kVarRow);
           },
           [&](DialogPtr d) { Click(d, kName); },
           [&](DialogPtr d) {
             // GOOD equals the variable's present name but for case. A check for names in use that
             // ignored case and did not exempt the variable itself would refuse it.
             SetText(d, kName, "GOOD");
             Click(d, kVarOK);
           }};
  EXPECT_EQ(RunMain(VarDCODMain, "Vars"), 1);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"bad#name is not a valid variable name.",
                                                  "x:y is not a valid variable name."}));
  EXPECT_EQ(rows, std::vector<std::string>{"Good"});
  EXPECT_EQ(Values("Vars"), std::vector<std::string>{"GOOD"});
  // The entry itself must be renamed along with the list, or the list would name a variable
  // spelled differently from its entry.
  EXPECT_EQ(Text("GOOD").substr(0, 6), "GOOD::") << Text("GOOD");

  // A name another entry has is refused and put back.
  Script({"Vars:: A\r", "A:: 1\r Type: Integer\r", "B:: 2\r"}, nullptr);
  std::string shown;
  steps = {[&](DialogPtr d) { ClickRow(d, kVarList, 0, kVarRow); },
           [&](DialogPtr d) { Click(d, kName); },
           [&](DialogPtr d) {
             // B is not in the Vars list, only an entry of the script, so the check has to look
             // beyond the list. Clicking the row leaves the name field and sets off the check.
             SetText(d, kName, "B");
             ClickRow(d, kVarList, 0, kVarRow);
           },
           [&](DialogPtr d) {
             shown = ItemText(d, kName);
             Click(d, kVarOK);
           }};
  EXPECT_EQ(RunMain(VarDCODMain, "Vars"), 1);
  EXPECT_EQ(shown, "A");
  EXPECT_EQ(Values("Vars"), std::vector<std::string>{"A"});
  // The messages of the first half are still held, so just the last one belongs to this rename.
  EXPECT_EQ(Messages().back(), "B is not a valid variable name.");
}

// The same text is tried on two integer types: 70000 is above 32767 and refused for N, but fits
// the 32 bits of L.
TEST_F(VariablesTest, ValuesAreCheckedWithinTheirTypes) {
  Script({"Vars:: N L P\r", "N:: 5\r Type: Integer\r", "L:: 1\r Type: Long_Integer\r", "P:: \r Type: Point\r"},
         nullptr);
  std::vector<std::string> fieldAfter;
  std::vector<bool> valueShown;
  // Clicking row 0, where N is, leaves the field and so has the text checked without closing the
  // dialog.
  auto type = [&](DialogPtr d, const char* text) {
    SetText(d, kValue, text);
    ClickRow(d, kVarList, 0, kVarRow);
  };
  steps = {
      [&](DialogPtr d) { ClickRow(d, kVarList, 0, kVarRow); },
      [&](DialogPtr d) { Click(d, kValue); },
      [&](DialogPtr d) { type(d, "abc"); },
      [&](DialogPtr d) {
        // Read one step after the refused text, when the field must show the script's 5 again. It
        // has to be clicked anew before the next try.
        fieldAfter.push_back(ItemText(d, kValue));
        Click(d, kValue);
      },
      [&](DialogPtr d) { type(d, "70000"); },
      [&](DialogPtr d) {
        fieldAfter.push_back(ItemText(d, kValue));
        Click(d, kValue);
      },
      [&](DialogPtr d) { type(d, "-12"); },
      [&](DialogPtr d) { ClickRow(d, kVarList, 1, kVarRow); },
      [&](DialogPtr d) { Click(d, kValue); },
      [&](DialogPtr d) {
        SetText(d, kValue, "70000");
        // Selecting another row is also what stores L's 70000; no OK comes between.
        ClickRow(d, kVarList, 2, kVarRow);
      },
      [&](DialogPtr d) {
        valueShown = {IsShownDItem(d, kValue) != 0, IsShownDItem(d, kValueGray) != 0, IsShownDItem(d, kInitValue) != 0,
                      IsShownDItem(d, kInitGray) != 0};
        Click(d, kVarOK);
      },
  };
  EXPECT_EQ(RunMain(VarDCODMain, "Vars"), 1);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"'abc' is not a valid value for N",
                                                  "'70000' is not a valid value for N"}));
  EXPECT_EQ(fieldAfter, (std::vector<std::string>{"5", "5"})) << "the old value is shown again";
  EXPECT_EQ(Values("N"), std::vector<std::string>{"-12"});
  EXPECT_EQ(Values("L"), std::vector<std::string>{"70000"}) << "valid for a 32-bit integer";
  EXPECT_EQ(valueShown, (std::vector<bool>{false, true, false, true})) << "a Point has no value fields";
}

// The two switches are stored differently. Update is written as TRUE or FALSE, while Init is on by
// being present, even without a value, and off by being absent.
TEST_F(VariablesTest, UpdateAndInitSwitchAndDeleteTakesTheSelectedRows) {
  Script({"Vars:: A B C D\r", "A:: 1\r Type: Integer\r", "B:: 2\r Type: Integer\r", "C:: 3\r Type: Integer\r",
          "D:: 4\r Type: Integer\r"},
         nullptr);
  std::vector<std::string> init, update;
  steps = {
      [&](DialogPtr d) { ClickRow(d, kVarList, 1, kVarRow); },
      [&](DialogPtr d) { Click(d, kUpdate); },
      [&](DialogPtr d) {
        // Each reading comes one step after its click, when the dialog has handled it.
        update.push_back(AttrText("B", "Update"));
        Click(d, kUpdate);
      },
      [&](DialogPtr d) {
        update.push_back(AttrText("B", "Update"));
        Click(d, kInit);
      },
      [&](DialogPtr d) {
        init.push_back(AttrText("B", "Init"));
        Click(d, kInit);
      },
      [&](DialogPtr d) {
        init.push_back(AttrText("B", "Init"));
        // This plain click drops B from the selection and the next one, with the command key, adds
        // row 2. Delete therefore takes A and C, and B must survive although it was selected
        // before.
        ClickRow(d, kVarList, 0, kVarRow);
      },
      [&](DialogPtr d) { ClickRow(d, kVarList, 2, kVarRow, cmdKey); },
      [&](DialogPtr d) { Click(d, kDelete); },
      [&](DialogPtr d) { Click(d, kVarOK); },
  };
  EXPECT_EQ(RunMain(VarDCODMain, "Vars"), 1);
  EXPECT_EQ(update, (std::vector<std::string>{"TRUE", "FALSE"}));
  EXPECT_EQ(init, (std::vector<std::string>{"<empty>", "<none>"}));
  EXPECT_EQ(Values("Vars"), (std::vector<std::string>{"B", "D"}));
  // Delete must remove the variables' own entries too, not just their names from the list.
  EXPECT_EQ(Ref("A"), nullptr);
  EXPECT_EQ(Ref("C"), nullptr);
  EXPECT_EQ(Values("B"), std::vector<std::string>{"2"});
  EXPECT_EQ(Values("D"), std::vector<std::string>{"4"});
}

// Each text typed into a variable's value field, taken or refused by
// its type.
TEST_F(VariablesTest, EachTypeTakesOnlyItsOwnValues) {
  struct Case {
    const char* type;
    const char* text;
    bool valid;
  };
  // The limits are tried on both sides, as in 32767 taken and 32768 refused for Integer. Text
  // after a number is refused, but blanks around it are allowed and stay in the stored value. For
  // Float, "nan", "inf" and the oversized 1e99 are refused although common number parsers accept
  // such words.
  const Case cases[] = {
      {"Character", "a", true},           {"Character", "ab", false},       {"Character", "", false},
      {"String", "two words", true},      {"String", "", false},            {"Serial_In", "x", true},
      {"Integer", "-32768", true},        {"Integer", "32767", true},       {"Integer", "32768", false},
      {"Integer", "12abc", false},        {"Integer", " 7 ", true},         {"Long_Integer", "2147483647", true},
      {"Long_Integer", "2147483648", false}, {"Long_Integer", "-2147483648", true}, {"Float", "1.5", true},
      {"Float", "-2e3", true},            {"Float", "1e99", false},         {"Float", "nan", false},
      {"Float", "inf", false},            {"Float", "1.5x", false},
  };
  for (const Case& c : cases) {
    // The starting value "old" is not a valid Integer or Float. It serves as a mark that shows
    // whether the typed text replaced it.
    const std::string var = std::string("V:: old\r Type: ") + c.type + "\r";
    Script({"Vars:: V\r", var.c_str()}, nullptr);
    messages.clear();
    steps = {[&](DialogPtr d) { ClickRow(d, kVarList, 0, kVarRow); },
             [&](DialogPtr d) { Click(d, kValue); },
             [&](DialogPtr d) {
               SetText(d, kValue, c.text);
               // OK is clicked with the field still being edited, so it has to check the text
               // itself. A refused text gives one message and the old value stays, yet the run
               // still ends with 1.
               Click(d, kVarOK);
             }};
    EXPECT_EQ(RunMain(VarDCODMain, "Vars"), 1) << c.type << " " << c.text;
    EXPECT_EQ(Values("V"), std::vector<std::string>{c.valid ? c.text : "old"}) << c.type << " '" << c.text << "'";
    EXPECT_EQ(messages.count(), c.valid ? 0u : 1u) << c.type << " '" << c.text << "'";
  }
}

// The numbers are those of the first test's table: 3 Integer, 7 Point, 6 Float. Each choice names
// the item it starts from, so the second one starts at 7.
TEST_F(VariablesTest, ThePopUpSetsTheType) {
  Script({"Vars:: N\r", "N:: 5\r Type: Integer\r"}, nullptr);
  std::vector<bool> valueShown;
  steps = {[&](DialogPtr d) { ClickRow(d, kVarList, 0, kVarRow); },
           [&](DialogPtr d) { ChoosePopUp(d, 5, 3, 7); },  // Point
           [&](DialogPtr d) {
             // With Point chosen the value field must be gone, and it must come back with Float.
             valueShown.push_back(IsShownDItem(d, kValue) != 0);
             ChoosePopUp(d, 5, 7, 6);  // Float
           },
           [&](DialogPtr d) {
             valueShown.push_back(IsShownDItem(d, kValue) != 0);
             Click(d, kVarOK);
           }};
  EXPECT_EQ(RunMain(VarDCODMain, "Vars"), 1);
  EXPECT_EQ(AttrText("N", "Type"), "Float");
  EXPECT_EQ(valueShown, (std::vector<bool>{false, true})) << "a Point has no value; a Float has";
  EXPECT_EQ(typeMenuCurrent, 6) << "kept for the next call";
}

TEST_F(VariablesTest, AnEmptyListHasNothingToEdit) {
  Script({"Vars::\r"}, nullptr);
  std::vector<short> enabled;
  steps = {[&](DialogPtr d) {
    // With no row selected, typeMenuCurrent must not be positive, which is how a disabled pop-up
    // is told from an enabled one.
    enabled = {IsEnabledDItem(d, kDelete), IsShownDItem(d, kName) ? short(1) : short(0),
               IsShownDItem(d, kValue) ? short(1) : short(0), typeMenuCurrent > 0 ? short(1) : short(0)};
    Click(d, kVarOK);
  }};
  EXPECT_EQ(RunMain(VarDCODMain, "Vars"), 1);
  EXPECT_EQ(enabled, (std::vector<short>{0, 0, 0, 0})) << "Delete, the fields and the pop-up are disabled";
}

TEST_F(VariablesTest, CommandKeysPressTheirButtons) {
  Script({"Vars::\r"}, nullptr);
  steps = {[&](DialogPtr) { Key(45, cmdKey); },  // Command-N
           [&](DialogPtr) { Key(31, cmdKey); }};  // Command-O
  // The run can end only through the second key, so a result of 1 shows that it worked as OK.
  EXPECT_EQ(RunMain(VarDCODMain, "Vars"), 1);
  EXPECT_EQ(Values("Vars"), std::vector<std::string>{"Variable1"});
}

// A Cancel in the question about an invalid name abandons the whole call:
// the dialog, its list and its menu go with it.
TEST_F(VariablesTest, CancellingTheRemovalAbandonsTheCall) {
  Script({"Vars:: A \"x:y\"\r", "A:: 1\r Type: Integer\r"}, nullptr);
  const MsgPrintHook capture = MsgPrintStartHook;
  // The hook is a plain function pointer, so the lambda captures nothing and picks its answer from
  // the message text alone. Only the question that mentions x:y is cancelled.
  MsgPrintStartHook = [](short* result, char*, short, char* text) -> short {
    if (!result) return 1;
    *result = text && std::strstr(text, "x:y") ? MSG_CANCEL : MSG_OK;
    return 1;
  };
  EXPECT_EQ(RunDCODCommand(Ref("Vars"), "Variables", nullptr), 0);
  // Put back before the checks, so that a failing one cannot leave the replacement in place for
  // other tests.
  MsgPrintStartHook = capture;
  EXPECT_EQ(FrontWindow(), nullptr);
  EXPECT_EQ(GetMenuHandle(10481), nullptr) << "the type menu is gone";
  EXPECT_EQ(Values("Vars"), (std::vector<std::string>{"A", "x:y"})) << "nothing removed";
}

// Checks both the list's text and the new entry, since an undo could restore the one and leave the
// other behind.
TEST_F(VariablesTest, CancelThroughTheRunnerLeavesTheScript) {
  Script({"Vars:: A\r", "A:: 1\r Type: Integer\r"}, nullptr);
  const std::string before = Text("Vars");
  steps = {[&](DialogPtr d) { Click(d, kNew); }, [&](DialogPtr d) { Click(d, kVarCancel); }};
  EXPECT_EQ(RunDCODCommand(Ref("Vars"), "Variables", nullptr), 0);
  EXPECT_EQ(Text("Vars"), before);
  EXPECT_EQ(Ref("Variable1"), nullptr);
}

}  // namespace
