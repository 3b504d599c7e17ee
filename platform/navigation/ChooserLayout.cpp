// The file dialogs' item rectangles.
#include "platform/navigation/ChooserLayout.h"

namespace {

// Rectangles here are given as top, left, bottom, right. The list items run from 62 to 240, 178
// high; less one pixel of frame at each end that leaves 176, which is exactly eleven rows of
// kChooserCellHeight (16). Changing either edge alone would cut the last row short.
constexpr int16_t kListTop = 62;
constexpr int16_t kListBottom = 240;
constexpr int16_t kMargin = 16;
constexpr int16_t kPlacesRight = 152;
constexpr int16_t kFilesLeft = 166;

}  // namespace

// An unknown item number gets an empty rectangle rather than an error.
Rect ChooserItemRect(int16_t item) {
  switch (item) {
    case kChooserDefaultItem: return Rect{306, 420, 326, kChooserWidth - kMargin};
    case kChooserCancelItem: return Rect{306, 324, 326, 404};
    case kChooserPromptItem: return Rect{10, kMargin, 28, kChooserWidth - kMargin};
    case kChooserFolderPopupItem: return Rect{34, kFilesLeft, 54, kChooserWidth - kMargin};
    case kChooserPlacesItem: return Rect{kListTop, kMargin, kListBottom, kPlacesRight};
    case kChooserFilesItem: return Rect{kListTop, kFilesLeft, kListBottom, kChooserWidth - kMargin};
    case kChooserMessageItem: return Rect{274, kMargin, 300, kChooserWidth - kMargin};
    case kChooserNameLabelItem: return Rect{249, kMargin, 265, 62};
    case kChooserNameItem: return Rect{249, 68, 265, 330};
    default: return Rect{0, 0, 0, 0};
  }
}

// One pixel inside each list item's frame.
Rect ChooserPlacesView() {
  const Rect r = ChooserItemRect(kChooserPlacesItem);
  return Rect{static_cast<int16_t>(r.top + 1), static_cast<int16_t>(r.left + 1), static_cast<int16_t>(r.bottom - 1),
              static_cast<int16_t>(r.right - 1)};
}

Rect ChooserFilesView() {
  const Rect r = ChooserItemRect(kChooserFilesItem);
  // The right edge gives up the scroll bar's whole width instead of one pixel: 504 - 16 = 488, so
  // the view runs from 167 to 488.
  return Rect{static_cast<int16_t>(r.top + 1), static_cast<int16_t>(r.left + 1), static_cast<int16_t>(r.bottom - 1),
              static_cast<int16_t>(r.right - kChooserScrollWidth)};
}
