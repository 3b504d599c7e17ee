// The options dialog as a person uses it: drawn when chosen from the
// menus, its radio buttons redrawn when clicked, gone when cancelled.
#include <thread>

#include "DesktopTest.h"

namespace desktop {
namespace {

class DesktopOptions : public DesktopTest {};

// Items of the General Options dialog (resources/dialogs/options.r, DITL
// 550): two of the warning radio buttons, "all" on at first, and Cancel.
struct Item {
  int top, left, bottom, right;
};
constexpr Item kWarnAll{150, 120, 168, 200};
constexpr Item kWarnSome{150, 290, 168, 370};
constexpr Item kCancel{378, 300, 398, 376};

TEST_F(DesktopOptions, GeneralDrawnAndRadioButtonsRedrawnOnClick) {
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitUntil([&] { return MenuTitles().size() == 7; }, std::chrono::seconds(30)));
  int left = 0, top = 0;
  ASSERT_TRUE(OpenGeneralOptions(&left, &top));
  const ScreenRect box{left - 2, top - 22, kOptionsWidth + 6, kOptionsHeight + 26};
  const Image content = x_.Grab({left + 4, top + 4, kOptionsWidth - 8, kOptionsHeight - 8});
  EXPECT_GT(content.Count(0xFFFFFF), content.pixels.size() / 2) << "the dialog's content is not drawn";
  EXPECT_GT(content.Count(0), 200u) << "the dialog shows no text";

  // A radio button's circle: the first 16 pixels of its item.
  const auto circle = [&](const Item& item) {
    return x_.Grab({left + item.left, top + item.top, 16, item.bottom - item.top});
  };
  const Image allBefore = circle(kWarnAll), someBefore = circle(kWarnSome);
  ASSERT_FALSE(allBefore == someBefore) << "the warning radio buttons do not show which is on";
  x_.Click(left + kWarnSome.left + 8, top + (kWarnSome.top + kWarnSome.bottom) / 2);
  const bool redrawn = WaitUntil([&] { return circle(kWarnSome) == allBefore && circle(kWarnAll) == someBefore; },
                                 std::chrono::seconds(5));
  Shot("some-clicked");
  EXPECT_TRUE(redrawn) << "the clicked radio button was not redrawn on, or the other off";

  x_.Click(left + (kCancel.left + kCancel.right) / 2, top + (kCancel.top + kCancel.bottom) / 2);
  const bool gone = WaitUntil(
      [&] { return IsDesktopPattern(x_.Grab({box.left, box.top, box.width, box.height})); }, std::chrono::seconds(5));
  Shot("cancelled");
  EXPECT_TRUE(gone) << "the dialog stays drawn after Cancel";
}

}  // namespace
}  // namespace desktop
