// The options dialog as a person uses it: drawn when chosen from the
// menus, its radio buttons redrawn when clicked, gone when cancelled.
#include <thread>

#include "DesktopTest.h"

namespace desktop {
namespace {

class DesktopOptions : public DesktopTest {};

// The General Options dialog's content (resources/dialogs/options.r,
// DLOG 550) and the two warning radio buttons it starts with "all" of.
constexpr int kContentWidth = 480, kContentHeight = 410;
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
  const Image desktop = WaitForStill({0, 0, x_.Width(), x_.Height()}, std::chrono::milliseconds(300),
                                     std::chrono::seconds(5));
  // Edit > Options > General…
  ASSERT_TRUE(ChooseMenu(2, 20, 1));
  ScreenRect box{};
  const bool up = WaitForWindowOver(desktop, &box, std::chrono::seconds(10));
  Shot("dialog");
  ASSERT_TRUE(up)
      << "no dialog is drawn; the program's output:\n" << Output();
  // A movable dialog: its content inside a one-pixel frame, a title bar
  // above and a shadow below.
  ASSERT_GE(box.width, kContentWidth) << "what was drawn is too narrow for the dialog";
  ASSERT_GE(box.height, kContentHeight);
  const int left = box.left + (box.width - kContentWidth) / 2;
  const int top = box.top + box.height - kContentHeight - 2;
  const Image content = x_.Grab({left + 4, top + 4, kContentWidth - 8, kContentHeight - 8});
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
