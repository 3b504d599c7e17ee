// The factor window of each kind and the file factor window as drawn.
#include <string>

#include "builder_factors/factor/FactorFixture.h"
#include "builder_factors/factor/TypedFactorWindows.h"
#include "platform/screen/GoldenImage.h"

namespace {

using namespace factor_test;

// Shape's levels are entries with attributes of their own, linked back to it at the end of the
// script. Speed holds parallel lists of three tokens, Words has a single attribute called List,
// and FF reads two columns of a list file.
const Strings kKinds = Join({
    {"Shape::", "\tLevels: Round Square", "\t\tWeights:> 2 1",
     "Round::", "\tColor: red", "\tSize: 10",
     "Square::", "\tColor: blue",
     "Speed::", "\tIsList: 1", "\tLevels: Item1 Item2 Item3", "\tColor: red green blue", "\tSize: 1 2 3",
     "Words::", "\tIsList: 1", "\tLevels: x x", "\tList: alpha beta",
     "FF::", "\tIsList: 1", "\tListFile: FileRef(\"words.txt\")", "\tNumberOfColumnsInFile: 2",
     "\tLevels: x", "\tWord: x", "\t\tColumn:> 1", "\tCount: x", "\t\tColumn:> 2",
     "BuilderData::"},
    FactorData("Shape", "Color ; Size ;"),
    {"\tRound:", "\t\tObjectType:> Level", "\t\tLinks:> Shape", "\tSquare:", "\t\tObjectType:> Level",
     "\t\tLinks:> Shape"},
    FactorData("Speed", "Color ; Size ;"),
    FactorData("Words", "List ;"),
    FactorData("FF", "Word ; Count ;"),
    {"\t\"Levels In Script\": Round Square"},
});

TEST_F(FactorTest, EachKindAsDrawn) {
  struct Case {
    const char* factor;
    short icon;
    // Rows expected in the levels list, one per token of Levels: "x x" in Words gives 2, the lone
    // "x" in FF gives 1.
    short rows;
    const char* png;
  } cases[] = {
      {"Shape", kFactorKindIcon, 2, "factor-window.png"},
      {"Speed", kListFactorKindIcon, 3, "list-factor-window.png"},
      {"Words", kSingleFactorKindIcon, 2, "single-list-factor-window.png"},
      {"FF", kFileFactorKindIcon, 1, "file-list-factor-window.png"},
  };
  OpenLines(kKinds);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    WindowPtr w = Open(c.factor);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(D(w)->icon, c.icon);
    EXPECT_EQ(factor_window::RowCount(D(w)->levels), c.rows);
    // The selection is made before the window is shown and compared, so it is part of the picture.
    Select(w, {0}, 0);
    Show(w);
    ExpectGoldenWindow(w, MENTOVA_TEST_FIXTURES, c.png);
    // Closed before the next factor opens, so one case's window is gone when the next is drawn.
    CloseFactorWindow(w);
  }
}

TEST_F(FactorTest, TheFileFactorWindowAsDrawn) {
  OpenLines(kKinds);
  OpenTypedFactor(Ref("FF"), nullptr);
  // The opening call's result isn't used, so the window is looked up by its entry and window code.
  // The check below uses the same entry with the plain factor window's code.
  WindowPtr w = GetRefWindow(Ref("FF"), kFileFactorWindowCode, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetRefWindow(Ref("FF"), kFactorWindowCode, 0), nullptr) << "a file factor opens its own window";
  Show(w);
  ExpectGoldenWindow(w, MENTOVA_TEST_FIXTURES, "file-factor-window.png");
}

}  // namespace
