// What the parts of the menu service share: the menu list, the port the
// bar and the panels draw through, the layout of bars and panels, and
// panels shown over the screen with the pixels they cover kept aside.
// Only platform/menus/ includes this.
#pragma once

#include <vector>

#include "platform/graphics/port/Port.h"
#include "platform/menus/Menu.h"

namespace menus_internal {

constexpr SInt16 kBarHeight = 20;
constexpr SInt16 kBarFirstTitle = 10;  // left edge of the first title
constexpr SInt16 kTitlePad = 7;        // space either side of a title's text

struct MenuListState {
  std::vector<MenuHandle> bar;   // left to right
  std::vector<MenuHandle> hier;  // submenus and pop-ups
  SInt16 hilited = 0;            // ID of the highlighted title, 0 none
  UInt32 lastDisabledChoice = 0; // for MenuChoice
  UInt32 lastHierChoice = 0;     // for MenuHierChoice
  SInt16 flashCount = 3;
};
MenuListState& ML();

// Whether the menu is in the bar or the submenu list.
bool InMenuList(MenuHandle menu);
// Takes a menu out of the list (a menu being disposed of).
void ForgetMenu(MenuHandle menu);

// The record, or null for a null or empty handle.
inline MenuInfo* Rec(MenuHandle menu) { return menu && *menu ? *menu : nullptr; }
// Item `item` (from 1), or null.
MenuItemRecord* ItemOf(MenuHandle menu, SInt16 item);
bool ItemEnabled(const MenuInfo& m, SInt16 item);
bool MenuEnabled(const MenuInfo& m);

// A port over the main screen in global coordinates, reset to the system
// font, black on white, unclipped; made current. Saves the previous port
// for the caller to restore through a PortSwitch.
GrafPtr MenuPort();

// The main screen's rectangle.
Rect ScreenRect();
// Shows what was drawn within the rectangle (global) on the back end.
void ShowRect(const Rect& r);

// Bar layout: the title rectangles of the bar's menus, in bar order.
std::vector<Rect> TitleRects();
// Draws one title, highlighted (inverted) or not.
void DrawTitle(size_t index, bool hilited);

// Panel layout, relative to the panel's top-left inside its frame.
SInt16 ItemHeight(const MenuItemRecord& item);
// The item under a point of the panel whose content is `content`, or 0.
SInt16 ItemAt(MenuHandle menu, const Rect& content, Point pt);
// The top of an item within content starting at `top`.
SInt16 ItemTop(MenuHandle menu, SInt16 item, SInt16 top);
Rect ItemRect(MenuHandle menu, SInt16 item, const Rect& content);

// A panel on screen: the menu's items in a frame with a shadow, the pixels
// under it kept and put back when it closes. A menu taller than the screen
// shows the part that fits; an arrow strip at the top or bottom edge marks
// items beyond it, and the mouse held on a strip scrolls them in.
class Panel {
 public:
  // Shows the menu with its content's top-left at `topLeft` (moved to
  // stay on the main screen).
  Panel(MenuHandle menu, Point topLeft);
  ~Panel();
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  MenuHandle menu() const { return menu_; }
  // Where the items lie (global), scrolled: it may reach past the view.
  const Rect& content() const { return content_; }
  // The part of the screen the panel shows items in, inside the frame.
  const Rect& view() const { return view_; }
  SInt16 hilited() const { return hilited_; }
  // Highlights an item (0: none), drawing only what changes.
  void Hilite(SInt16 item);
  // The item under a point among the items shown, or 0.
  SInt16 ItemUnder(Point pt) const;
  // Whether the point lies in the panel's frame.
  bool Contains(Point pt) const;
  // With the mouse on an arrow strip, scrolls the items one step every
  // kMenuScrollTicks it stays there (the first step at once); true while
  // it is on a strip.
  bool ScrollAt(Point pt);
  // The mouse left the panel: a later return to a strip starts afresh.
  void StopScrolling() { scrolling_ = false; }

 private:
  void DrawItem(SInt16 item, bool hilited);
  void DrawAll();
  bool CanScrollUp() const { return content_.top < view_.top; }
  bool CanScrollDown() const { return content_.bottom > view_.bottom; }
  Rect UpStrip() const;
  Rect DownStrip() const;
  // The view less its arrow strips.
  Rect ItemsArea() const;
  void Scroll(int steps);

  MenuHandle menu_;
  Rect content_;
  Rect view_;
  Rect covered_;  // frame and shadow, within the screen
  std::vector<UInt8> saved_;
  SInt16 hilited_ = 0;
  bool scrolling_ = false;
  UInt32 lastScroll_ = 0;
};

constexpr SInt16 kMenuArrowStrip = 16;  // height of an arrow strip
constexpr SInt16 kMenuScrollStep = 16;  // pixels a scroll step moves
constexpr UInt32 kMenuScrollTicks = 4;  // ticks between steps

}  // namespace menus_internal
