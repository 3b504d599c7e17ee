// The console: its lines cut to 270 pixels, live item values of up to 499
// characters, the icon's quarter turns, a click on an item and when the
// item list is rebuilt.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/events/EventSource.h"
#include "platform/graphics/text/TextDrawing.h"
#include "shell/run/RunShellSupport.h"
#include "shell/services/ExtensionCalls.h"

// Each test loads a small script with a console entry through OpenWith, which also opens the
// console window and checks that its item list exists. The tests then drive the window through its
// event, time and update procedures, and look at the item records or at the pixels on the screen.
// Item rectangles are turned into screen coordinates first, because both clicks and pixel reads
// use those.
class ConsoleTest : public RunShellTest {
 protected:
  // The console of a script whose console entry shows `items`.
  void OpenWith(const std::string& items, const std::vector<std::string>& entries) {
    // The console entry and the entries it names are added to a plain trial, so the script is
    // complete enough to load. An empty `items` gives a console without items, which is enough for
    // the icon and text tests.
    std::vector<std::string> all = run_test::kPlainTrial;
    all.push_back(Kw(__sgc_co) + "::\r " + items + "\r");
    all.insert(all.end(), entries.begin(), entries.end());
    Load("", all);
    Open_BannerWindow();
    ASSERT_NE(BannerWindowPtr, nullptr);
    ASSERT_NE(ConsoleItems, nullptr);
  }
  // The index counts from 0, in the order in which the console entry names the items.
  static ConsoleRec* Item(SInt16 i) { return static_cast<ConsoleRec*>(GetFromList(ConsoleItems, i)); }
  static Rect GlobalItemRect(short item) {
    Rect r;
    GetDItemRect(GetDialogFromWindow(BannerWindowPtr), item, &r);
    // LocalToGlobal converts from the current port, so the console must be made current before the
    // two corners are converted.
    SetPort(BannerWindowPtr);
    Point tl{r.top, r.left}, br{r.bottom, r.right};
    LocalToGlobal(&tl);
    LocalToGlobal(&br);
    return Rect{tl.v, tl.h, br.v, br.h};
  }
  // Packs the screen pixels row by row as 0xRRGGBB, taking the high byte of each 16-bit component.
  // The bottom and right edges are not included, as usual for a Rect.
  static std::vector<UInt32> Pixels(const Rect& r) {
    std::vector<UInt32> out;
    for (short v = r.top; v < r.bottom; ++v)
      for (short h = r.left; h < r.right; ++h) {
        const RGBColor c = GetPixelRGB(&qd.screenBits, h, v);
        out.push_back((UInt32{c.red} >> 8) << 16 | (UInt32{c.green} >> 8) << 8 | (c.blue >> 8));
      }
    return out;
  }
};

TEST_F(ConsoleTest, LinesAreCutToTwoHundredSeventyPixelsWithAnEllipsis) {
  OpenWith("", {});
  SetPort(BannerWindowPtr);
  TextFont(4);
  TextSize(9);
  // Widths are measured in the current port's font. The sums in the table hold only at 6 pixels a
  // character, so the test stops here if the font differs.
  ASSERT_EQ(TextWidth("x", 0, 1), 6) << "Monaco 9 draws 6 pixels a character";
  const std::string hundred(100, 'v');
  struct Case {
    std::string title, data;
    short shown;
    bool ellipsis;
  };
  // A title takes its own length plus two characters: "Abc" is 5 * 6 = 30 pixels, and 42 letters
  // are 44 * 6 = 264, which leaves room for one more. At 43 letters the title alone fills 270, and
  // the result is -1. A cut value counts its ellipsis, so the first case shows 39 letters and the
  // ellipsis.
  const Case cases[] = {
      {"Abc", "   " + hundred, 40, true},          // 30 + 40 * 6 = 270
      {"Abc", std::string(40, 'w'), 40, false},    // fits exactly
      {"Abc", "short", 5, false},
      {std::string(42, 't'), "xy", 1, true},       // 264: room for one character
      {std::string(43, 't'), "xy", -1, false},     // 270: no value
      {std::string(60, 't'), "xy", -1, false},
  };
  for (const Case& c : cases) {
    char shown[kConsoleValueSize];
    EXPECT_EQ(ConsoleValueShown(c.title.c_str(), c.data.c_str(), shown), c.shown) << c.title.size();
    // With a result of -1 the buffer is not looked at.
    if (c.shown > 0) {
      EXPECT_EQ(static_cast<short>(std::strlen(shown)), c.shown);
      // 0xC9 is the ellipsis in the Mac Roman character set. The cast matters because char may be
      // signed, and the byte would then not equal the plain number.
      EXPECT_EQ(shown[c.shown - 1] == static_cast<char>(0xC9), c.ellipsis) << c.title << ": " << c.data;
      EXPECT_EQ(shown[0] == ' ', false) << "leading blanks are skipped";
    }
  }
  // Puts the port back to the system font at 12 points.
  TextFont(0);
  TextSize(12);
}

TEST_F(ConsoleTest, AnItemValueKeepsItsFourHundredNinetyNineCharacters) {
  // 520 letters are more than a value can hold, so the last 21 must be dropped.
  const std::string word(520, 'q');
  OpenWith("Long Short", {"Long::\r " + word + "\r " + Kw(__sgc_in) + ": \"Many letters\"\r", "Short::\r 42\r"});
  ASSERT_EQ(ConsoleItems->count, 2);
  EXPECT_STREQ(Item(0)->itemName, "Many letters");
  EXPECT_STREQ(Item(1)->itemName, "Short") << "without a label the entry's name";
  // The item values are checked only after this call has given the console its time.
  NeedTimeProc(BannerWindowPtr);
  EXPECT_EQ(std::strlen(Item(0)->lastVal), 499u);
  EXPECT_EQ(std::string(Item(0)->lastVal), word.substr(0, 499));
  // This asks only that the value begins with 42, not that nothing follows.
  EXPECT_EQ(std::string(Item(1)->lastVal).rfind("42", 0), 0u);
}

TEST_F(ConsoleTest, FourCommandRightArrowsBringTheIconBack) {
  OpenWith("", {});
  DrawDialog(GetDialogFromWindow(BannerWindowPtr));
  const Rect icon = GlobalItemRect(coIcon);
  const std::vector<UInt32> before = Pixels(icon);
  // A black pixel packs to 0. At least one must be there, or the comparisons below would compare
  // an empty area.
  ASSERT_NE(std::count(before.begin(), before.end(), 0u), 0) << "the icon is drawn";
  EventRecord key{};
  key.what = keyDown;
  // 29 is the character code of the right arrow, and 30, used further down, that of the up arrow.
  key.message = 29;
  key.modifiers = cmdKey;
  DoBannerEvent(BannerWindowPtr, &key);
  EXPECT_EQ(qor_direction, 1);
  EXPECT_NE(Pixels(icon), before) << "a quarter turn shows";
  // The first turn made the direction 1; three more reach 4, which wraps round to 0.
  for (int i = 0; i < 3; ++i) DoBannerEvent(BannerWindowPtr, &key);
  EXPECT_EQ(qor_direction, 0);
  EXPECT_EQ(Pixels(icon), before);
  // Up turns back: one up after one right is where it started.
  DoBannerEvent(BannerWindowPtr, &key);
  key.message = 30;
  DoBannerEvent(BannerWindowPtr, &key);
  EXPECT_EQ(qor_direction, 0);
  EXPECT_EQ(Pixels(icon), before);
}

TEST_F(ConsoleTest, AClickOnAnItemRunsItsDialog) {
  OpenWith("First Second", {"First::\r 1\r", "Second::\r 2\r Dialog: Q\r"});
  ASSERT_EQ(ConsoleItems->count, 2);
  const Rect items = GlobalItemRect(coItems);
  const size_t before = RecordedDialogCalls().size();
  EventRecord click{};
  click.what = mouseDown;
  // Item lines are 14 pixels high, so 14 + 7 is the middle of the second line. The later click at
  // 3 * 14 + 7 falls in a fourth line, which a list of two items does not have.
  click.where = Point{static_cast<short>(items.top + 14 + 7), static_cast<short>(items.left + 20)};
  SetMouseLocation(click.where);  // the button was let go where it was pressed
  DoBannerEvent(BannerWindowPtr, &click);
  // Calls are compared with the count taken before the click, so that earlier recorded ones do not
  // matter.
  ASSERT_EQ(RecordedDialogCalls().size(), before + 1);
  EXPECT_TRUE(ReferenceSameEntry(RecordedDialogCalls().back().entry, Item(1)->ref)) << "the second line's entry";

  // Below the last item nothing runs.
  click.where.v = static_cast<short>(items.top + 3 * 14 + 7);
  DoBannerEvent(BannerWindowPtr, &click);
  EXPECT_EQ(RecordedDialogCalls().size(), before + 1);
}

TEST_F(ConsoleTest, AnotherExperimentOfTheSameScriptKeepsTheItemList) {
  OpenWith("First", {"First::\r 1\r"});
  // A marker no evaluation would produce here: it survives as long as the list is kept, and a
  // rebuilt list starts with an empty value.
  std::strcpy(Item(0)->lastVal, "kept");
  CurrentInChange = 2;
  UpDate_BannerWindow(BannerWindowPtr);
  EXPECT_STREQ(Item(0)->lastVal, "kept") << "same configuration: not rebuilt";
  CurrentInChange = 3;
  // Now the configuration number differs too from the one the list was made for. It is raised
  // again at the end, as the loaded script still goes by the old number.
  --CurrentConfigID;
  UpDate_BannerWindow(BannerWindowPtr);
  EXPECT_STREQ(Item(0)->lastVal, "") << "both changed: rebuilt";
  ++CurrentConfigID;
}
