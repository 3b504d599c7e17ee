// The file factor window: fields kept in column order, field deletion and
// reordering, the old list-file form, a new factor's attributes and the
// list file's path quoted so that any path reads back.
#include <string>

#include "builder_core/entry/SBxStrings.h"
#include "builder_factors/factor/FactorFixture.h"
#include "builder_factors/factor/TypedFactorWindows.h"
#include "script/values/AttribLocation.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/LaterSteps.h"

namespace {

using namespace factor_test;

// The expression a field holds to read its column. It takes the number from the field's own
// Column, so the text is the same for every field, and moving a field changes Column alone.
constexpr const char* kField = "@Column(THIS->ListFile THIS->NumberOfColumnsInFile @[OWNER->Column])";

// Builds the script of a file factor whose column count is the number of fields passed. Column
// texts go in unchecked, so a test can pass "9" or "x". The order of lines matters: index 4 is
// Levels, 5 the first field and 6 its Column, and tests below replace or insert lines by these
// positions.
Strings FileFactor(const std::string& listFile, const std::vector<std::pair<std::string, std::string>>& fields) {
  Strings lines = {"FF::", "\tIsList: 1", "\tListFile: " + listFile,
                   "\tNumberOfColumnsInFile: " + std::to_string(fields.size()),
                   "\tLevels: @Column(THIS->ListFile THIS->NumberOfColumnsInFile 1)"};
  std::string defs;
  for (const auto& [name, column] : fields) {
    lines.push_back("\t" + name + ": " + kField);
    lines.push_back("\t\tColumn:> " + column);
    // The names go into the factor data in the order passed, which need not be the order of their
    // columns.
    defs += name + " ; ";
  }
  lines.push_back("BuilderData::");
  for (const std::string& l : FactorData("FF", defs)) lines.push_back(l);
  return lines;
}

class FileFactorTest : public FactorTest {
 protected:
  WindowPtr OpenFile() {
    OpenTypedFactor(Ref("FF"), nullptr);
    return GetRefWindow(Ref("FF"), kFileFactorWindowCode, 0);
  }
  // Takes the names from the window's own definitions, so the result shows the order the window
  // holds and not that of the script.
  static std::string Names(WindowPtr w) {
    FileFactorWindowData* d = GetFileFactorWindowData(w);
    std::string out;
    for (short i = 0; i < d->acount; i++) out += (out.empty() ? "" : " ") + std::string(d->adef[i].name);
    return out;
  }
  static void SelectField(WindowPtr w, short row) {
    ListHandle fields = GetFileFactorWindowData(w)->fields;
    // Selects the one row and deselects the others in the same pass. The bottom of dataBounds
    // serves as the row count because the rows start at 0, and a Cell gives the row first.
    for (short r = 0; r < (**fields).dataBounds.bottom; r++) LSetSelect(r == row, Cell{r, 0}, fields);
  }
  LaterSteps later;
};

TEST_F(FileFactorTest, FieldsAreSortedIntoTheirColumns) {
  // The fields are listed as A, B, C with columns 2, 1, 3, so sorting has to yield B A C.
  OpenLines(FileFactor("FileRef(\"data.txt\")", {{"A", "2"}, {"B", "1"}, {"C", "3"}}));
  WindowPtr w = OpenFile();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Names(w), "B A C");
  EXPECT_STREQ(GetFileFactorWindowData(w)->fileName, "\"data.txt\"");
  EXPECT_FALSE(CanScriptUndo(GetDialogFromWindow(w), nullptr)) << "sorting on reading is no step";
}

TEST_F(FileFactorTest, ColumnsOutOfRangeLeaveTheirFieldInPlace) {
  OpenLines(FileFactor("FileRef(\"data.txt\")", {{"A", "9"}, {"B", "x"}, {"C", "1"}}));
  WindowPtr w = OpenFile();
  ASSERT_NE(w, nullptr);
  // Three fields allow columns 1 to 3. C asks for column 1 and changes places with A. A's 9 is out
  // of range and B's "x" is no number, so neither claims a place, and B stays in the middle.
  EXPECT_EQ(Names(w), "C B A");
}

TEST_F(FileFactorTest, DeletingTheOnlyFieldLeavesOneColumn) {
  OpenLines(FileFactor("FileRef(\"data.txt\")", {{"A", "1"}}));
  WindowPtr w = OpenFile();
  ASSERT_NE(w, nullptr);
  SelectField(w, 0);
  FileFactorEdit(w, edit_Clear, 0);
  EXPECT_EQ(GetFileFactorWindowData(w)->acount, 0);
  // The count stops at 1 even though no field is left; it does not drop to 0 with the last field.
  EXPECT_EQ(Text("FF>>NumberOfColumnsInFile"), "1");
  EXPECT_EQ(Ref("FF>>A"), nullptr);
}

TEST_F(FileFactorTest, AFieldDraggedDownTakesItsNewColumnAndTheOthersClose) {
  OpenLines(FileFactor("FileRef(\"data.txt\")", {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}}));
  WindowPtr w = OpenFile();
  ASSERT_NE(w, nullptr);
  // Both entries are saved because the move touches both: the Column numbers in FF and the order
  // of the definitions in BuilderData.
  const std::string before = Definition("FF"), data = Definition("BuilderData");
  StartScriptUndoable(GetDialogFromWindow(w), "Move");
  // Row 0 goes to row 2, so A's column turns from 1 to 3. B and C, which it passes, each move up
  // by one, and D beyond the target keeps its 4.
  RearrangeListFileFields(w, GetFileFactorWindowData(w), 0, 2);
  EndScriptUndoable();
  EXPECT_EQ(Text("FF>>A>>Column"), "3");
  EXPECT_EQ(Text("FF>>B>>Column"), "1");
  EXPECT_EQ(Text("FF>>C>>Column"), "2");
  EXPECT_EQ(Text("FF>>D>>Column"), "4");
  EXPECT_EQ(Names(w), "B C A D");
  DoScriptUndo(GetDialogFromWindow(w));
  EXPECT_EQ(Definition("FF"), before);
  EXPECT_EQ(Definition("BuilderData"), data) << "the definitions' order comes back with the undo";
}

TEST_F(FileFactorTest, TheOldFileFormIsRewrittenOnReading) {
  Strings lines = FileFactor("@FileRef(\"data.txt\")", {{"A", "1"}});
  // Levels and the field are replaced by a bare "x", which together with the leading @ on FileRef
  // makes the old form. The indexes rely on the order in which FileFactor builds its lines.
  lines[4] = "\tLevels: x";
  lines[5] = "\tA: x";
  OpenLines(lines);
  WindowPtr w = OpenFile();
  ASSERT_NE(w, nullptr);
  // The leading @ is dropped, and the reference itself stays as it was.
  EXPECT_EQ(Expressions("FF>>ListFile"), Strings{"FileRef(\"data.txt\")"});
  EXPECT_EQ(Expressions("FF>>Levels"), Strings{"@Column(THIS->ListFile THIS->NumberOfColumnsInFile 1)"});
  EXPECT_EQ(Expressions("FF>>A"), Strings{kField});
}

TEST_F(FileFactorTest, ANewFileFactorShowsAnUnknownFile) {
  OpenLines({"FF::", "BuilderData::", "\tFF:", "\t\tObjectType:> Factor"});
  // Starts from an entry with no attributes at all, so whatever the checks below find was written
  // by this call and the next.
  InitFileSingListFactor(Ref("FF"));
  char field[] = "Word";
  WriteFileFactorAttributeToScript(Ref("FF"), field);
  EXPECT_EQ(Text("FF>>NumberOfColumnsInFile"), "1");
  EXPECT_EQ(Expressions("FF>>Word"), Strings{kField});
  EXPECT_EQ(Text("FF>>Word>>Column"), "1");
  EXPECT_EQ(GetListFactorType(Ref("FF")), kFileFactorKindIcon);
  WindowPtr w = OpenFile();
  ASSERT_NE(w, nullptr);
  // With no file chosen yet, the name shown is the general text for an unknown value, in double
  // quotes like a real file name.
  EXPECT_EQ(std::string(GetFileFactorWindowData(w)->fileName), "\"" + std::string(BuilderString(_str_UNKNOWN)) + "\"");
}

TEST_F(FileFactorTest, RetypingToASingleTypeSetsMultipleFalseAndAddsNoneWhereThereWasNone) {
  Strings lines = FileFactor("FileRef(\"data.txt\")", {{"A", "1"}, {"B", "2"}});
  // Index 7 comes right after A's Column line at index 6, so the new line belongs to A and not to
  // B.
  lines.insert(lines.begin() + 7, "\t\tMultiple:> true");  // A was multiple once
  OpenLines(lines);
  WindowPtr w = OpenFile();
  ASSERT_NE(w, nullptr);
  Show(w);
  struct Case {
    short row;
    const char* newName;
    const char* multiple;
  } cases[] = {{0, "A2", "false"}, {1, "B2", nullptr}};
  for (const Case& c : cases) {
    SelectField(w, c.row);
    // Queued ahead of the call that brings up the dialog. The step refers to c, which holds good
    // because it runs before this turn of the loop ends.
    later.At(TickCount() + 3, [&] {
      input->TypeString(c.newName, 0, TickCount() + 2, 2);
      input->Click(ItemCentre(GetDialogFromWindow(FrontWindow()), 1), 0, TickCount() + 14, 1);
    });
    DoSelectListFactorField(w);
    const std::string field = std::string("FF>>") + c.newName;
    ASSERT_NE(Ref(field), nullptr) << c.newName;
    // A had a Multiple, so it must now say false. B never had one, and none may be added.
    if (c.multiple) EXPECT_EQ(Text(field + ">>Multiple"), c.multiple);
    else EXPECT_EQ(Ref(field + ">>Multiple"), nullptr);
    // Brings the window's fields up to date with the new name before the next case selects a row.
    RereadFileFactorData(GetDialogFromWindow(w), 0);
  }
}

TEST(FileRefPaths, EveryPathReadsBackAsWritten) {
  struct Case {
    const char* path;
    const char* shown;
  } cases[] = {
      {"data.txt", "\"data.txt\""},
      {"lists:words (new).txt", "\"lists:words (new).txt\""},
      {"say \"hi\".txt", "{say \"hi\".txt}"},
  };
  for (const Case& c : cases) {
    std::string name;
    // The path is written as an expression and read back. The name returned keeps its quoting:
    // double quotes as a rule, braces when the path contains double quotes itself.
    const std::string expression = file_factor::FileRefExpression(c.path);
    ASSERT_TRUE(file_factor::FileNameOf(expression, &name)) << expression;
    EXPECT_EQ(name, c.shown) << expression;
  }
  std::string name;
  // The form with f^ in front is accepted too, and its name comes back without the prefix and
  // without quotes.
  EXPECT_TRUE(file_factor::FileNameOf("f^words.txt", &name));
  EXPECT_EQ(name, "words.txt");
  EXPECT_FALSE(file_factor::FileNameOf("FileRef", &name)) << "no parenthesis";
  EXPECT_FALSE(file_factor::FileNameOf("FileRef(\"a\"", &name)) << "no closing parenthesis";
  // A double quote in the path rules out quotes, and an opening brace rules out braces, so the
  // result is an empty string.
  EXPECT_EQ(file_factor::FileRefExpression("a\"{b"), "") << "no quoting holds it";
}

}  // namespace

namespace {

using namespace factor_test;

class FileFactorAccessTest : public FileFactorTest {
 protected:
  // Presses the access pop-up and lets go over item `choice` of the menu
  // that drops below it, 16 pixels an item.
  void ChooseAccess(WindowPtr w, short choice) {
    DialogPtr dial = GetDialogFromWindow(w);
    int16_t type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(dial, ff_Access, &type, &h, &r);
    const Point press = ItemCentre(dial, ff_Access);
    // Aims at the middle of an item, 8 pixels into its 16. Choice 1 is 8 below the box and choice
    // 2 is 24 below it.
    const Point over = GlobalPoint(dial, Point{static_cast<short>(r.bottom + 16 * (choice - 1) + 8),
                                               static_cast<short>(r.left + 20)});
    const UInt32 now = TickCount();
    // Press, move and release get rising ticks after now, so they are played in that order when
    // Drain runs the events.
    input->MouseDown(press, 0, now + 2);
    input->MoveMouse(over, now + 6);
    input->MouseUp(over, now + 10);
    Drain();
  }
};

// The access pop-up writes the chosen order into the levels as one step,
// and choosing the order already set writes nothing.
TEST_F(FileFactorAccessTest, TheAccessPopUpWritesTheOrderAsOneStep) {
  OpenLines(FileFactor("FileRef(\"list.txt\")", {{"Word", "1"}}));
  WindowPtr w = OpenFile();
  ASSERT_NE(w, nullptr);
  Show(w);
  const std::string before = Definition("FF");
  // Item 1 is the order in force for a factor whose levels have no Access.
  ChooseAccess(w, 1);
  EXPECT_EQ(Definition("FF"), before) << "the current order again";
  EXPECT_FALSE(CanScriptUndo(GetDialogFromWindow(w), nullptr));
  ChooseAccess(w, 2);
  EXPECT_EQ(Text("FF>>Levels>>Access"), "Random");
  EXPECT_EQ(GetFileFactorWindowData(w)->levelAccessOrder, 2);
  // The undo text comes back as a Pascal string, so byte 0 gives the length and the characters
  // start at byte 1.
  unsigned char text[40] = {0};
  ASSERT_TRUE(CanScriptUndo(GetDialogFromWindow(w), text));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Undo AccessType");
  DoScriptUndo(GetDialogFromWindow(w));
  EXPECT_EQ(Definition("FF"), before);
  // The undo restores the script, and this pass then brings the window's own levelAccessOrder back
  // in line with it.
  FileFactorBackground(w);
  EXPECT_EQ(GetFileFactorWindowData(w)->levelAccessOrder, 1) << "read back after the undo";
}

}  // namespace

namespace {

using namespace factor_test;

// Cut takes the field to the clipboard and closes the columns behind it, as
// one step; Paste brings it back as the last column; Copy and Paste of a
// field still in place adds a field of its own, the others untouched.
TEST_F(FileFactorTest, FieldsCutCopyAndPasteKeepEveryColumnApart) {
  OpenLines(FileFactor("FileRef(\"data.txt\")", {{"A", "1"}, {"B", "2"}, {"C", "3"}}));
  WindowPtr w = OpenFile();
  ASSERT_NE(w, nullptr);
  DialogPtr dial = GetDialogFromWindow(w);
  const std::string before = Definition("FF"), data = Definition("BuilderData");
  SelectField(w, 1);
  // Cutting B moves C from column 3 to 2 and lowers the column count from 3 to 2.
  FileFactorEdit(w, edit_Cut, 0);
  EXPECT_EQ(Names(w), "A C");
  EXPECT_EQ(Ref("FF>>B"), nullptr);
  EXPECT_EQ(Text("FF>>C>>Column"), "2");
  EXPECT_EQ(Text("FF>>NumberOfColumnsInFile"), "2");
  unsigned char text[40] = {0};
  ASSERT_TRUE(CanScriptUndo(dial, text));
  // Cut records its deletion under the name Clear.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Undo Clear");
  // The state between the two steps, kept so that undoing the paste can be told apart from undoing
  // the cut as well.
  const std::string cut = Definition("FF");
  FileFactorEdit(w, edit_Paste, 0);
  // The pasted field goes to the end as column 3, not back to the column 2 it was cut from.
  EXPECT_EQ(Names(w), "A C B");
  EXPECT_EQ(Text("FF>>B>>Column"), "3");
  EXPECT_EQ(Text("FF>>NumberOfColumnsInFile"), "3");
  EXPECT_EQ(Expressions("FF>>B"), Expressions("FF>>A")) << "the field reads its column like the others";
  ASSERT_TRUE(CanScriptUndo(dial, text));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Undo Add Field");
  DoScriptUndo(dial);
  EXPECT_EQ(Definition("FF"), cut);
  DoScriptUndo(dial);  // the redo
  // The window's fields are read again after the redo, since Names goes by the window's data and
  // not by the script.
  RereadFileFactorData(dial, 0);
  EXPECT_EQ(Names(w), "A C B");

  // The second half starts from the original script with a new window and no undo history.
  CloseFileFactorWindow(w);
  ClearScriptUndo();
  OpenLines(FileFactor("FileRef(\"data.txt\")", {{"A", "1"}, {"B", "2"}, {"C", "3"}}));
  w = OpenFile();
  ASSERT_NE(w, nullptr);
  dial = GetDialogFromWindow(w);
  SelectField(w, 1);
  FileFactorEdit(w, edit_Cut, 0);
  DoScriptUndo(dial);
  // One undo brings back the field, C's column and the count together, and the definitions in
  // BuilderData with them.
  EXPECT_EQ(Definition("FF"), before);
  EXPECT_EQ(Definition("BuilderData"), data);
  RereadFileFactorData(dial, 0);

  SelectField(w, 0);
  FileFactorEdit(w, edit_Copy, 0);
  // A is still in place, so the pasted copy can't reuse its name or its column.
  FileFactorEdit(w, edit_Paste, 0);
  EXPECT_EQ(GetFileFactorWindowData(w)->acount, 4) << Names(w);
  EXPECT_EQ(Text("FF>>A>>Column"), "1");
  EXPECT_EQ(Text("FF>>B>>Column"), "2");
  EXPECT_EQ(Text("FF>>C>>Column"), "3");
  EXPECT_EQ(Text("FF>>NumberOfColumnsInFile"), "4");
  // The new field is the fourth, so it is found at index 3. Its name is read from the window
  // because the test requires only that it differs from A.
  const std::string added = GetFileFactorWindowData(w)->adef[3].name;
  EXPECT_NE(added, "A");
  EXPECT_EQ(Text("FF>>" + added + ">>Column"), "4");
}

}  // namespace
