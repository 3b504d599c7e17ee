// Choosing from menus: following the mouse through the bar, pulled-down
// menus, pop-up menus and their submenus, and finding an item by its
// Command key. The mouse is read through the event service (WaitMouseUp,
// GetMouse), so scripted input under the virtual clock drives the loop.
#include <algorithm>
#include <memory>

#include "platform/events/Events.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/menus/MenuBar.h"
#include "platform/menus/MenuInternal.h"
#include "platform/screen/Screen.h"
#include "platform/text/MacRoman.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"

using namespace menus_internal;

namespace {

// Submenus nest at most this deep; deeper ones (or a menu that would open
// itself) are not opened.
constexpr size_t kMaxDepth = 8;

SInt32 Choice(SInt16 menuID, SInt16 item) {
  return static_cast<SInt32>((static_cast<UInt32>(static_cast<UInt16>(menuID)) << 16) |
                             static_cast<UInt16>(item));
}

bool Choosable(MenuHandle menu, SInt16 item) {
  const MenuItemRecord* rec = ItemOf(menu, item);
  return rec && !rec->divider && MenuEnabled(**menu) && ItemEnabled(**menu, item);
}

// The mouse in global coordinates, and whether the button is still held.
// On the real clock each step waits a tick rather than spin; the panels
// drawn meanwhile are shown as the mouse is read.
bool NextMouse(Point* pt) {
  if (!clock_test::IsVirtual()) {
    UInt32 final = 0;
    Delay(1, &final);
  }
  bool down = WaitMouseUp();
  PortSwitch keep;
  MenuPort();  // its origin is global (0, 0)
  GetMouse(pt);
  return down;
}

class Tracker {
 public:
  explicit Tracker(bool withBar) : withBar_(withBar && IsMenuBarVisible()) {
    Rect screen = ScreenRect();
    bar_ = Rect{screen.top, screen.left, static_cast<SInt16>(screen.top + kBarHeight), screen.right};
  }
  ~Tracker() { CloseFrom(0); }

  void OpenPopUp(MenuHandle menu, SInt16 top, SInt16 left, SInt16 item) {
    SInt16 offset = static_cast<SInt16>(ItemTop(menu, std::max<SInt16>(item, 1), 0));
    Open(menu, Point{static_cast<SInt16>(top - offset), left}, 0);
  }

  // Brings the panels up to date with the mouse at `pt`.
  void Follow(Point pt) {
    for (size_t k = panels_.size(); k-- > 0;) {
      if (!panels_[k]->Contains(pt)) {
        panels_[k]->StopScrolling();
        continue;
      }
      FollowInPanel(k, pt);
      return;
    }
    if (withBar_) {
      if (PtInRect(pt, &bar_)) {
        FollowInBar(pt);
        return;
      }
    }
    // Outside everything: the deepest panel shows no item; the items that
    // opened submenus stay highlighted.
    if (!panels_.empty()) panels_.back()->Hilite(0);
  }

  // The choice with the mouse released at `pt`.
  SInt32 Finish(Point pt) {
    ML().lastDisabledChoice = 0;
    ML().lastHierChoice = 0;
    for (size_t k = panels_.size(); k-- > 0;) {
      if (!panels_[k]->Contains(pt)) continue;
      MenuHandle menu = panels_[k]->menu();
      SInt16 item = panels_[k]->ItemUnder(pt);
      if (item == 0) return 0;
      if (!Choosable(menu, item)) {
        const MenuItemRecord* rec = ItemOf(menu, item);
        if (rec && !rec->divider) ML().lastDisabledChoice = static_cast<UInt32>(Choice((*menu)->menuID, item));
        return 0;
      }
      if (GetItemSubmenuID(menu, item) != 0) {
        ML().lastHierChoice = static_cast<UInt32>(Choice((*menu)->menuID, item));
        return 0;
      }
      Blink(*panels_[k], item);
      return Choice((*menu)->menuID, item);
    }
    return 0;
  }

  SInt16 barMenuID() const { return barMenuID_; }

 private:
  void FollowInBar(Point pt) {
    std::vector<Rect> titles;
    {
      PortSwitch keep;
      MenuPort();
      titles = TitleRects();
    }
    int index = -1;
    for (size_t i = 0; i < titles.size(); ++i)
      if (PtInRect(pt, &titles[i])) index = static_cast<int>(i);
    MenuHandle menu = index >= 0 ? ML().bar[static_cast<size_t>(index)] : nullptr;
    SInt16 id = Rec(menu) ? (*menu)->menuID : 0;
    if (id == barMenuID_ && (id == 0 || !panels_.empty())) {
      if (!panels_.empty()) panels_.front()->Hilite(0);
      CloseFrom(1);
      return;
    }
    CloseFrom(0);
    barMenuID_ = id;
    HiliteMenu(id);
    if (menu && CountMenuItems(menu) > 0) {
      const Rect& t = titles[static_cast<size_t>(index)];
      Open(menu, Point{bar_.bottom, static_cast<SInt16>(t.left + 1)}, 0);
    }
  }

  void FollowInPanel(size_t k, Point pt) {
    Panel& panel = *panels_[k];
    if (panel.ScrollAt(pt)) {
      CloseFrom(k + 1);
      return;
    }
    SInt16 item = panel.ItemUnder(pt);
    // Still over the item that opened the submenu: leave it open.
    if (k + 1 < panels_.size() && item == openedBy_[k + 1]) {
      panels_[k + 1]->Hilite(0);
      return;
    }
    CloseFrom(k + 1);
    panel.Hilite(Choosable(panel.menu(), item) ? item : 0);
    SInt16 subID = Choosable(panel.menu(), item) ? GetItemSubmenuID(panel.menu(), item) : 0;
    MenuHandle sub = subID ? GetMenuHandle(subID) : nullptr;
    if (!sub || CountMenuItems(sub) == 0 || panels_.size() >= kMaxDepth) return;
    for (const auto& open : panels_)
      if (open->menu() == sub) return;
    Rect row = ItemRect(panel.menu(), item, panel.content());
    CalcMenuSize(sub);
    SInt16 left = static_cast<SInt16>(panel.content().right + 2);
    if (left + (*sub)->menuWidth + 2 > ScreenRect().right)
      left = static_cast<SInt16>(panel.content().left - 2 - (*sub)->menuWidth);
    Open(sub, Point{row.top, left}, item);
  }

  void Open(MenuHandle menu, Point topLeft, SInt16 openedBy) {
    panels_.push_back(std::make_unique<Panel>(menu, topLeft));
    openedBy_.push_back(openedBy);
  }

  // Closes the panels from index k on, newest first, so each puts back
  // what it covered in order.
  void CloseFrom(size_t k) {
    while (panels_.size() > k) {
      panels_.pop_back();
      openedBy_.pop_back();
    }
  }

  // The chosen item blinks; under the virtual clock time would move for
  // it, so it does not.
  void Blink(Panel& panel, SInt16 item) {
    if (clock_test::IsVirtual()) return;
    for (SInt16 i = 0; i < ML().flashCount; ++i) {
      UInt32 final = 0;
      panel.Hilite(0);
      Delay(3, &final);
      panel.Hilite(item);
      Delay(3, &final);
    }
  }

  bool withBar_;
  Rect bar_;
  SInt16 barMenuID_ = -1;  // the title being followed; -1 none yet
  std::vector<std::unique_ptr<Panel>> panels_;
  std::vector<SInt16> openedBy_;  // item of the panel before that opened each one
};

SInt32 Track(Tracker& tracker, Point start) {
  Point pt = start;
  bool down = true;
  for (;;) {
    tracker.Follow(pt);
    if (!down) break;
    down = NextMouse(&pt);
  }
  return tracker.Finish(pt);
}

// Tracks, then closes every panel.
SInt32 TrackAndClose(std::unique_ptr<Tracker> tracker, Point start) {
  SInt32 choice = Track(*tracker, start);
  tracker.reset();
  return choice;
}

// The bar menu from which a submenu can be reached through enabled
// hierarchical items, or null.
MenuHandle RootOf(MenuHandle menu, size_t depth = 0) {
  const MenuListState& s = ML();
  if (std::find(s.bar.begin(), s.bar.end(), menu) != s.bar.end()) return menu;
  if (depth >= kMaxDepth || !Rec(menu)) return nullptr;
  for (const auto* list : {&s.bar, &s.hier}) {
    for (MenuHandle parent : *list) {
      if (parent == menu || !Rec(parent)) continue;
      for (SInt16 i = 1; i <= CountMenuItems(parent); ++i) {
        if (GetItemSubmenuID(parent, i) == (*menu)->menuID && Choosable(parent, i))
          if (MenuHandle root = RootOf(parent, depth + 1)) return root;
      }
    }
  }
  return nullptr;
}

}  // namespace

SInt32 MenuSelect(Point startPt) {
  SInt32 choice = TrackAndClose(std::make_unique<Tracker>(true), startPt);
  if (choice == 0) HiliteMenu(0);
  return choice;
}

SInt32 PopUpMenuSelect(MenuHandle menu, SInt16 top, SInt16 left, SInt16 popUpItem) {
  if (!Rec(menu) || CountMenuItems(menu) == 0) return 0;
  Point start;
  {
    PortSwitch keep;
    MenuPort();
    GetMouse(&start);
  }
  auto tracker = std::make_unique<Tracker>(false);
  tracker->OpenPopUp(menu, top, left, popUpItem);
  return TrackAndClose(std::move(tracker), start);
}

SInt32 MenuKey(SInt16 ch) {
  UInt8 key = MacRomanToUpper(static_cast<UInt8>(ch));
  if (key <= 0x20) return 0;
  const MenuListState& s = ML();
  for (const auto* list : {&s.bar, &s.hier}) {
    for (MenuHandle menu : *list) {
      if (!Rec(menu)) continue;
      for (SInt16 i = 1; i <= CountMenuItems(menu); ++i) {
        const MenuItemRecord* rec = ItemOf(menu, i);
        if (rec->divider || rec->keyEquivalent <= 0x20 || MacRomanToUpper(rec->keyEquivalent) != key ||
            !Choosable(menu, i))
          continue;
        MenuHandle root = RootOf(menu);
        if (!root) continue;
        HiliteMenu((*root)->menuID);
        return Choice((*menu)->menuID, i);
      }
    }
  }
  return 0;
}

SInt32 MenuChoice() { return static_cast<SInt32>(ML().lastDisabledChoice); }
SInt32 MenuHierChoice() { return static_cast<SInt32>(ML().lastHierChoice); }
