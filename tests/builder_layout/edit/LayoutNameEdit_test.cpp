// In-place renaming in the layout: when editing starts and is cancelled,
// where the field sits and how it follows the text, the renames that pass
// and the one that is refused, and Undo while typing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "LayoutEditFixture.h"
#include "builder_layout/window/LayoutDrawing.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/screen/GoldenImage.h"
#include "platform/text/PascalStrings.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

using edit_test::Strings;

class LayoutNameEditTest : public layout_edit_test::LayoutEditTest {
 protected:
  // A click on G1's name, and the pause that starts its edit.
  void StartOnG1() {
    SelectOnly({"G1"});
    clock_test::AdvanceTicks(GetDblTime() + 1);
    Press(NameOf("G1"));
    ASSERT_EQ(in_name_edit, -1);
    clock_test::AdvanceTicks(31);
    Idle();
    ASSERT_EQ(in_name_edit, 1);
  }
  void Type(const std::string& text) {
    for (char c : text) Key(c);
  }
  static Rect Field() {
    Rect r{};
    GetDItemRect(graphic, kLayoutNameItem, &r);
    return r;
  }
  static std::string FieldText() {
    Str255 text;
    GetDItemText(graphic, kLayoutNameItem, text);
    return PStringToString(text);
  }
};

TEST_F(LayoutNameEditTest, EditingStartsAfterThePauseOverTheNameAndASecondClickCancels) {
  OpenExperiment();
  StartOnG1();
  LayoutItem* g1 = Item("G1");
  EXPECT_EQ(g1->nameInEdit, 1);
  EXPECT_EQ(Field().left, XPos(g1) + 18);
  EXPECT_EQ(Field().top, YPos(g1) + 2);
  EXPECT_EQ(FieldText(), "G1");
  SaveImage(WindowImage(GetDialogWindow(graphic)), std::string(MENTOVA_BUILD_DIR) + "/layout-name-edit.png");
  Key(13);
  EXPECT_EQ(in_name_edit, 0);
  EXPECT_GT(Field().left, 8191) << "the field is hidden again";

  // A click elsewhere before the pause is over cancels the pending edit.
  clock_test::AdvanceTicks(GetDblTime() + 1);
  Press(NameOf("G1"));
  ASSERT_EQ(in_name_edit, -1);
  Press(IconOf("G2"));
  clock_test::AdvanceTicks(31);
  Idle();
  EXPECT_EQ(in_name_edit, 0);
  EXPECT_EQ(Item("G1")->nameInEdit, 0);

  // With two selected Return starts nothing; with one it does.
  SelectOnly({"G1", "G2"});
  Key(13);
  EXPECT_EQ(in_name_edit, 0);
  SelectOnly({"G2"});
  Key(13);
  EXPECT_EQ(in_name_edit, 1);
  EndNameEditting(0);
}

TEST_F(LayoutNameEditTest, TheFieldGrowsToTheTextWidthPlusThreeAndShrinksBack) {
  OpenExperiment();
  StartOnG1();
  Key(29);  // to the end of the name
  struct Step {
    const char* keys;
    const char* text;
  };
  for (const Step s : {Step{"_longer_name", "G1_longer_name"}, Step{"\b\b\b\b\b\b\b\b\b\b\b", "G1_"}}) {
    Type(s.keys);
    EXPECT_EQ(FieldText(), s.text);
    EXPECT_EQ(Field().right - Field().left, LayoutNameWidth(s.text, 3)) << s.text;
  }
  EndNameEditting(0);
}

TEST_F(LayoutNameEditTest, ACaseOnlyChangeRenamesAndARefusedNameKeepsTheOld) {
  OpenExperiment();
  struct Case {
    const char* typed;
    const char* name;    // G1's name afterwards
    bool refused;
  };
  for (const Case c : {Case{"G2", "G1", true}, Case{"g1", "g1", false}}) {
    messages().clear();
    StartOnG1();
    Type(c.typed);
    Key(13);
    EXPECT_EQ(Values("E>>Groups"), (Strings{c.name, "G2"}));
    if (c.refused) {
      char text[256];
      std::snprintf(text, sizeof text, BuilderString(_msg_BAD_NAME), c.typed, BuilderString(_str_GROUP));
      EXPECT_EQ(messages(), std::vector<std::string>{text});
    } else {
      EXPECT_TRUE(messages().empty()) << "no new-name check for a change of case";
      EXPECT_EQ(layout_test::UndoMenuText(), "Undo Rename");
      EXPECT_EQ(Item("g1")->width, LayoutNameWidth("g1", 21));
      // The rename is undone as one step.
      GraphicLayoutEdit(GetDialogWindow(graphic), edit_Undo, 0);
      EXPECT_EQ(Values("E>>Groups"), (Strings{"G1", "G2"}));
    }
  }
}

TEST_F(LayoutNameEditTest, UndoWhileEditingUndoesTheTyping) {
  OpenExperiment();
  const std::string before = Text();
  StartOnG1();
  Type("Other");
  ASSERT_EQ(FieldText(), "Other");
  GraphicLayoutEdit(GetDialogWindow(graphic), edit_Undo, 0);
  EXPECT_EQ(FieldText(), "G1");
  EXPECT_EQ(in_name_edit, 1) << "still editing";
  Key(13);
  EXPECT_EQ(Text(), before);
}

}  // namespace
