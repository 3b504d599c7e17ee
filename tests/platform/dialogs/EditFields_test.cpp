// Edit fields: a field's room of 255 bytes for typing and pasting,
// selecting a field's text from the program, and the Command keys of
// cutting, copying and pasting.
#include "platform/textedit/TextEdit.h"

#include "DialogTestSupport.h"

namespace {

constexpr int16_t kField = 6;

class EditField : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    d = Open();
    ASSERT_NE(d, nullptr);
  }

  // A key typed straight into the dialog, as its event loop would pass it;
  // the item it hit, 0 for none.
  int16_t Type(unsigned char ch, EventModifiers modifiers = 0) {
    EventRecord e{};
    e.what = keyDown;
    e.message = ch;
    e.when = TickCount();
    e.modifiers = modifiers;
    DialogPtr which = nullptr;
    int16_t hit = 0;
    return DialogSelect(&e, &which, &hit) ? hit : 0;
  }

  void SetField(const std::string& text) {
    Handle h = nullptr;
    GetDialogItem(d, kField, nullptr, &h, nullptr);
    SetDialogItemText(h, PStr(text.c_str()));
  }

  TERec& Edit() { return **GetDialogTextEditHandle(d); }

  DialogPtr d = nullptr;
};

TEST_F(EditField, TypingBeyondTheRoomIsRefusedWithABeep) {
  SetField(std::string(254, 'x'));
  SelectDialogItemText(d, kField, 32767, 32767);
  Type('a');
  EXPECT_TRUE(beep_test::Beeps().empty());
  Type('b');
  EXPECT_EQ(beep_test::Beeps().size(), 1u) << "the 256th byte";
  EXPECT_EQ(ItemString(d, kField), std::string(254, 'x') + "a") << "nothing of the field is cut";

  // A full field still takes deletions, caret moves and replacements.
  Type(28);
  Type(8);
  EXPECT_EQ(ItemString(d, kField), std::string(253, 'x') + "a");
  SelectDialogItemText(d, kField, 0, 2);
  SetField(std::string(255, 'y'));
  SelectDialogItemText(d, kField, 0, 1);
  Type('z');
  EXPECT_EQ(ItemString(d, kField), "z" + std::string(254, 'y'));
  EXPECT_EQ(beep_test::Beeps().size(), 1u);
}

TEST_F(EditField, PastingBeyondTheRoomIsRefusedWhole) {
  SetField("hello");
  SelectDialogItemText(d, kField, 0, 32767);
  DialogCopy(d);
  const std::string base(252, 'x');
  SetField(base);
  SelectDialogItemText(d, kField, 32767, 32767);
  DialogPaste(d);
  EXPECT_EQ(beep_test::Beeps().size(), 1u);
  EXPECT_EQ(ItemString(d, kField), base) << "no part of the paste goes in";

  // Over a selection of two bytes the five fit exactly.
  SelectDialogItemText(d, kField, 0, 2);
  DialogPaste(d);
  EXPECT_EQ(ItemString(d, kField), "hello" + std::string(250, 'x'));
  EXPECT_EQ(beep_test::Beeps().size(), 1u);
}

TEST_F(EditField, SelectingTextMovesTheFocusToThatFieldOnly) {
  SetField("abcdef");
  SelectDialogItemText(d, kField, 2, 4);
  EXPECT_EQ(GetDialogKeyboardFocusItem(d), kField);
  EXPECT_EQ(Edit().selStart, 2);
  EXPECT_EQ(Edit().selEnd, 4);
  SelectDialogItemText(d, kField, 1, 32767);
  EXPECT_EQ(Edit().selStart, 1);
  EXPECT_EQ(Edit().selEnd, 6) << "32767 is the end";
  // A static text takes no focus.
  SelectDialogItemText(d, 3, 0, 1);
  EXPECT_EQ(GetDialogKeyboardFocusItem(d), kField);
  EXPECT_EQ(Edit().selStart, 1);
  // Item 0 leaves no field with the focus, so typing goes nowhere.
  SelectDialogItemText(d, 0, 0, 0);
  EXPECT_EQ(GetDialogKeyboardFocusItem(d), 0);
  Type('q');
  EXPECT_EQ(ItemString(d, kField), "abcdef");
}

TEST_F(EditField, CommandKeysCutCopyAndPasteThroughThePrivateScrap) {
  SetField("abcdef");
  SelectDialogItemText(d, kField, 1, 3);
  EXPECT_EQ(Type('c', cmdKey), 0) << "copying changes nothing";
  EXPECT_EQ(ItemString(d, kField), "abcdef");
  EXPECT_EQ(TEGetScrapLength(), 2);
  EXPECT_EQ(Type('x', cmdKey), kField);
  EXPECT_EQ(ItemString(d, kField), "adef");
  SelectDialogItemText(d, kField, 32767, 32767);
  EXPECT_EQ(Type('V', cmdKey | shiftKey), kField) << "Shift does not change the command";
  EXPECT_EQ(ItemString(d, kField), "adefbc");
  // Any other Command key neither types nor hits.
  EXPECT_EQ(Type('q', cmdKey), 0);
  EXPECT_EQ(ItemString(d, kField), "adefbc");
}

}  // namespace
