// The colour picker's own dialog, answered by typing: the three values
// start from the colour given, are kept within 0 to 65535, and Cancel
// leaves the answer alone.
#include "platform/dialogs/ColorPicker.h"

#include "foundations/messages/messages/AppFixture.h"

namespace {

using ColorPickerTest = AppFixture;

TEST_F(ColorPickerTest, TypedValuesAreTheAnswerAndCancelKeepsTheColour) {
  colorpicker_test::ClearAnswers();
  Str255 prompt = {11, 'T', 'e', 'x', 't', ' ', 'C', 'o', 'l', 'o', 'r', ':'};
  const RGBColor start{1, 2, 3};
  RGBColor out{9, 9, 9};
  // The red field starts selected; Tab goes to the next field.
  input->TypeString("100\t70000\t0\r", 0, Soon(3), 2);
  EXPECT_TRUE(GetColor(Point{0, 0}, prompt, &start, &out));
  EXPECT_EQ(out, (RGBColor{100, 65535, 0})) << "a value beyond 16 bits is the largest";
  EXPECT_EQ(colorpicker_test::LastPrompt(), "Text Color:");
  EXPECT_EQ(FrontWindow(), nullptr);

  out = RGBColor{9, 9, 9};
  input->PressKey(53, 0, Soon(3), 1);  // Escape
  input->PressKey(47, cmdKey, Soon(6), 1);
  // Escape or Command-period answer Cancel.
  EXPECT_FALSE(GetColor(Point{0, 0}, prompt, &start, &out));
  EXPECT_EQ(out, (RGBColor{9, 9, 9}));
}

}  // namespace
