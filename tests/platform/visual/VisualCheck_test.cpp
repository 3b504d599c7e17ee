// A look at the toolkit as a whole: a document window with a scroll bar and
// text behind an inactive one, a dialog with buttons, check boxes, radio
// buttons, static and editable text and a user item, and the menu bar,
// saved as a PNG of the headless screen (visual-check.png in the build
// folder). With MENTOVA_VISUAL_SDL set and a display, the same is shown in
// a window for a few seconds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/controls/Control.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"

#if __has_include("platform/menus/MenuBar.h")
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#define VISUAL_HAVE_MENU_BAR 1
#endif

namespace {

struct PStr {
  Str255 s;
  explicit PStr(const char* c) {
    s[0] = static_cast<unsigned char>(std::strlen(c));
    std::memcpy(s + 1, c, s[0]);
  }
  operator ConstStr255Param() const { return s; }
};

// An item list in the template format, built item by item.
class ItemList {
 public:
  void Add(uint8_t type, Rect r, const std::string& data = "") {
    for (int i = 0; i < 4; ++i) bytes_.push_back(0);
    for (int16_t v : {r.top, r.left, r.bottom, r.right}) {
      bytes_.push_back(static_cast<uint8_t>(v >> 8));
      bytes_.push_back(static_cast<uint8_t>(v));
    }
    bytes_.push_back(type);
    bytes_.push_back(static_cast<uint8_t>(data.size()));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    if (data.size() & 1) bytes_.push_back(0);
    ++count_;
  }
  Handle Make() const {
    Handle h = NewHandle(static_cast<Size>(bytes_.size() + 2));
    (*h)[0] = static_cast<char>((count_ - 1) >> 8);
    (*h)[1] = static_cast<char>(count_ - 1);
    std::memcpy(*h + 2, bytes_.data(), bytes_.size());
    return h;
  }

 private:
  std::vector<uint8_t> bytes_;
  int count_ = 0;
};

void FrameUserItem(DialogPtr d, int16_t item) {
  int16_t type;
  Handle h;
  Rect r;
  GetDialogItem(d, item, &type, &h, &r);
  FrameRect(&r);
  MoveTo(static_cast<int16_t>(r.left + 6), static_cast<int16_t>(r.top + 16));
  DrawString(PStr("user item"));
}

void DrawDocument(WindowPtr w) {
  SetPort(w);
  Rect r = w->portRect;
  EraseRect(&r);
  TextFont(kFontIDMonaco);
  TextSize(9);
  const char* lines[] = {"Experiment: Reaction Time", "  Trial 1: fixation 500 ms",
                         "  Trial 2: target until key", "  Feedback after each block"};
  int16_t v = 16;
  for (const char* line : lines) {
    MoveTo(8, v);
    DrawString(PStr(line));
    v = static_cast<int16_t>(v + 12);
  }
  TextFont(systemFont);
  TextSize(12);
  DrawControls(w);
  DrawGrowIcon(w);
}

// Answers every pending update the way an application does.
void HandleUpdates(WindowPtr doc, WindowPtr back) {
  EventRecord e;
  for (int guard = 0; guard < 100 && GetNextEvent(updateMask | activMask, &e); ++guard) {
    if (e.what != updateEvt) continue;
    WindowPtr w = GetEventWindow(&e);
    if (!w) continue;
    SetPort(w);
    BeginUpdate(w);
    if (IsDialogWindow(w)) {
      DrawDialog(w);
    } else if (w == doc || w == back) {
      DrawDocument(w);
    }
    EndUpdate(w);
  }
}

TEST(VisualCheck, DesktopWithWindowsDialogAndMenuBar) {
  clock_test::UseVirtualClock();
  ResetEventState();
  SetVirtualScreens(DefaultVirtualScreens());
  bool sdl = std::getenv("MENTOVA_VISUAL_SDL") && DisplayAvailable();
  ASSERT_EQ(StartScreen(sdl ? ScreenBackendChoice::kSdl : ScreenBackendChoice::kHeadless), noErr);
  InitWindows();
  InitDialogs(nullptr);

#ifdef VISUAL_HAVE_MENU_BAR
  MenuHandle file = NewMenu(128, PStr("File"));
  AppendMenu(file, PStr("New/N;Open\xC9/O;(-;Quit/Q"));
  MenuHandle edit = NewMenu(129, PStr("Edit"));
  AppendMenu(edit, PStr("Undo/Z;(-;Cut/X;Copy/C;Paste/V"));
  InsertMenu(file, 0);
  InsertMenu(edit, 0);
  DrawMenuBar();
#endif

  Rect backRect{300, 560, 560, 900};
  WindowPtr back = NewCWindow(nullptr, &backRect, PStr("Data Log"), true, documentProc,
                              kFirstWindowOfClass, true, 0);
  Rect docRect{60, 40, 420, 520};
  WindowPtr doc = NewCWindow(nullptr, &docRect, PStr("Untitled Script"), true, zoomDocProc,
                             kFirstWindowOfClass, true, 0);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(doc, nullptr);
  Rect bar{-1, 465, 346, 481};
  ControlHandle scroll = NewControl(doc, &bar, PStr(""), true, 10, 0, 100, scrollBarProc, 0);
  EXPECT_NE(scroll, nullptr);
  HandleUpdates(doc, back);

  ItemList items;
  items.Add(ctrlItem + btnCtrl, Rect{170, 290, 190, 360}, "OK");
  items.Add(ctrlItem + btnCtrl, Rect{170, 200, 190, 270}, "Cancel");
  items.Add(ctrlItem + chkCtrl, Rect{70, 20, 88, 200}, "Log to file");
  items.Add(ctrlItem + radCtrl, Rect{95, 20, 113, 120}, "Once");
  items.Add(ctrlItem + radCtrl, Rect{95, 130, 113, 230}, "Twice");
  items.Add(statText + itemDisable, Rect{15, 20, 31, 100}, "Subject:");
  items.Add(editText, Rect{15, 110, 31, 360}, "Subject 1");
  items.Add(userItem, Rect{125, 20, 160, 180});
  Rect dialogRect{200, 300, 400, 680};
  DialogPtr d = NewColorDialog(nullptr, &dialogRect, PStr("Session"), true, movableDBoxProc,
                               kFirstWindowOfClass, false, 0, items.Make());
  ASSERT_NE(d, nullptr);
  int16_t type;
  Handle h;
  Rect r;
  GetDialogItem(d, 8, &type, &h, &r);
  SetDialogItem(d, 8, type, UserItemHandle(FrameUserItem), &r);
  GetDialogItem(d, 3, &type, &h, &r);
  SetControlValue(reinterpret_cast<ControlHandle>(h), 1);
  GetDialogItem(d, 4, &type, &h, &r);
  SetControlValue(reinterpret_cast<ControlHandle>(h), 1);
  SetDialogDefaultItem(d, 1);
  HandleUpdates(doc, back);
  DrawMenuBarArea();

  std::string path = std::string(MENTOVA_BUILD_DIR) + "/visual-check.png";
  ASSERT_EQ(SaveScreenPNG(path.c_str()), noErr);
  EXPECT_GT(std::filesystem::file_size(path), 1000u);

  // Structure that must show whatever the details of the look.
  auto px = [](int16_t h, int16_t v) { return GetPixelRGB(&qd.screenBits, h, v); };
  const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
  EXPECT_EQ(px(10, 19), black);                 // the menu bar's bottom line
  EXPECT_EQ(px(700, 10), white);                // the bar itself
  EXPECT_EQ(px(60, docRect.top - 19), black);   // top of the document's frame
  // The dialog is in front: its title bar has the stripes, the document's
  // and the log's have none.
  EXPECT_EQ(px(dialogRect.left + 40, dialogRect.top - 15), black);
  EXPECT_EQ(px(dialogRect.left + 40, dialogRect.top - 14), white);
  EXPECT_EQ(px(100, docRect.top - 15), white);
  EXPECT_EQ(px(600, backRect.top - 15), white);
  EXPECT_EQ(px(dialogRect.left - 1, 300), black);  // the dialog's frame
  // The document's scroll bar: framed, with its up arrow box.
  EXPECT_EQ(px(docRect.left + 465, docRect.top + 100), black);
  EXPECT_EQ(px(docRect.left + 480, docRect.top + 100), black);
  // The grow icon's line lies on the bar's edge, not beside it.
  EXPECT_EQ(px(docRect.left + 464, docRect.top + 100), white);

  if (sdl) {
    for (int i = 0; i < 180; ++i) {
      FlushScreenRegion(nullptr);
      PresentScreen();
      clock_test::AdvanceTicks(1);
    }
  }
  DisposeDialog(d);
#ifdef VISUAL_HAVE_MENU_BAR
  ClearMenuBar();
  DisposeMenu(file);
  DisposeMenu(edit);
#endif
  DisposeWindow(doc);
  DisposeWindow(back);
  StopScreen();
  ResetEventState();
  clock_test::UseRealClock();
}

}  // namespace
