// Where a part's block of items goes: below everything by default, or as
// "Margin", "width", "ExpectColumns", "Placement" and "newline" say.
#include "KernalTestSupport.h"

namespace {

using namespace kernal_fixture;

class KernalLayoutTest : public KernalTest {};

TEST_F(KernalLayoutTest, APartsOwnAttributesPlaceAndSizeItsBlock) {
  struct Case {
    const char* name;
    Strings attributes;
    Rect field;  // of the part's one field, no prompt
    short dialogHeight;
  };
  // The modeless template is 8 high; a field's block is 24.
  const Case cases[] = {
      {"below everything", {}, {8, 30, 24, 280}, 32},
      {"a margin moves the left edge", {"\tMargin: 40"}, {8, 60, 24, 310}, 32},
      {"a width", {"\tMargin: 40", "\twidth: 100"}, {8, 60, 24, 160}, 32},
      {"columns share the width, less the margin", {"\tMargin: 5", "\tExpectColumns: 2"}, {8, 25, 24, 145}, 32},
      {"placed: the template does not grow", {"\tPlacement: 100 60", "\tDLOGHeight: 90"}, {60, 120, 76, 370}, 90},
      {"placed across only: below everything", {"\tPlacement: 100"}, {8, 120, 24, 370}, 32},
      {"a placement without a top: below everything", {"\tPlacement: 100 below"}, {8, 120, 24, 370}, 32},
      {"newline off on the first part: below everything", {"\tnewline: 0"}, {8, 30, 24, 280}, 32},
  };
  Strings lines;
  for (size_t i = 0; i < std::size(cases); ++i) {
    lines.push_back("V" + std::to_string(i) + ":: a");
    lines.push_back("\tAsync: yes");
    for (const std::string& a : cases[i].attributes) lines.push_back(a);
  }
  OpenLines(lines);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string name = "V" + std::to_string(i);
    DialogPtr d = RunAsync(name, Parts({{_FIELDS_, name.c_str()}}));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Box(d, Field(d, 0)), cases[i].field);
    EXPECT_EQ(d->portRect.bottom - d->portRect.top, cases[i].dialogHeight);
    EXPECT_EQ(AsyncStdClose(d), 1);
  }
}

TEST_F(KernalLayoutTest, NewlineOffContinuesThePreviousPartsLine) {
  OpenLines({"Def:: d", "\tAsync: yes", "First:: a b", "\twidth: 100", "Second:: c", "\tnewline: false",
             "\tMargin: 6", "\twidth: 50", "Third:: e", "\tnewline: yes", "Alone:: z", "\tAsync: yes", "\tnewline: 0"});
  DialogPtr d =
      RunAsync("Def", Parts({{_FIELDS_, "First"}, {_FIELDS_, "Second"}, {_FIELDS_, "Third"}}));
  ASSERT_NE(d, nullptr);
  const Rect first = Box(d, Field(d, 0, 0));
  const Rect last = Box(d, Field(d, 1, 0));
  EXPECT_EQ(first, (Rect{8, 30, 24, 130}));
  // At the top of the first part's first field, right of its last field.
  EXPECT_EQ(Box(d, Field(d, 0, 1)), (Rect{first.top, static_cast<short>(last.right + 6 + 20), 24,
                                          static_cast<short>(last.right + 6 + 20 + 50)}));
  EXPECT_EQ(Box(d, Field(d, 0, 2)).top, 56) << "newline on: below everything";
  EXPECT_EQ(d->portRect.bottom - d->portRect.top, 80);
  EXPECT_EQ(AsyncStdClose(d), 1);

  // The next dialog starts with nothing laid out.
  d = RunAsync("Alone", Parts({{_FIELDS_, "Alone"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Box(d, Field(d, 0)).top, 8);
}

}  // namespace
