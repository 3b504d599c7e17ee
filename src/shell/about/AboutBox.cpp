// The about box and the common opening of the about box, the splash and
// the logo's full-screen form; the credits, the extension icons and the
// box's event and idle procedures.
#include "shell/about/AboutBox.h"

#include <cstring>

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "platform/controls/Control.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pictures/Picture.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/Resources.h"
#include "platform/system/Beep.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "shell/about/IntroMovie.h"
#include "shell/about/QorAnimation.h"
#include "shell/menus/MenuEnabling.h"
#include "shell/startup/Options.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/Startup.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/WindowPosition.h"
#include "toolkit/drawing/ColorDepth.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/windows/IconWindows.h"

// Opens a dialog as the about box, as the splash, or as the layout for a logo drawn in the window
// `hidden`, and suits the drawing to the colour depth. DoAboutZYM sets everything up. A modeless
// about box then lives on through aboutProcs, whose procedures take its clicks, idle time and
// redraws. With `hidden` given or the menus grayed, the call instead waits in RunUntilModifier and
// returns null. All forms share animateBox and `animated`, where null means a still logo.
DialogPtr aboutOpen = nullptr;
// Not a local, since RegisterWindow gets its address and the box stays open after DoAboutZYM
// returns.
WindowProcRec aboutProcs{};
// Pixels the credits move up at each step; never below 1, and set back to 1 at each opening.
short aboutScroll = 1;
TEHandle abtText = nullptr;

namespace {

// Pascal strings: the first byte is the length, here 0x0F for 15 characters, and must be changed
// along with the name.
const unsigned char kCredits[] = "\x0F" "Mentova Credits";
const unsigned char kLogoPicture[] = "\x10" "Mentova Resource";
const unsigned char kLabelPicture[] = "\x0D" "Mentova Label";
constexpr short kLogoWidth = 227;
constexpr short kLogoHeight = 168;
constexpr short kCreditsLine = 12;
// At about 60 ticks a second, 7 ticks are roughly an eighth of a second.
constexpr UInt32 kStepTicks = 7;

Rect ItemRect(DialogPtr dial, short item) {
  short type = 0;
  Handle h = nullptr;
  Rect r{};
  GetDialogItem(dial, item, &type, &h, &r);
  return r;
}

// The item is read first because SetDialogItem writes type, handle and rectangle together, and the
// rectangle has to stay.
void SetUserItem(DialogPtr dial, short item, UserItemProcPtr proc) {
  short type = 0;
  Handle h = nullptr;
  Rect r{};
  GetDialogItem(dial, item, &type, &h, &r);
  SetDialogItem(dial, item, userItem, UserItemHandle(proc), &r);
}

void EnableItemControl(DialogPtr dial, short item, bool on) {
  short type = 0;
  Handle h = nullptr;
  Rect r{};
  GetDialogItem(dial, item, &type, &h, &r);
  // The mask drops the disabled bit, so a disabled button of type 0x84 still counts as a control,
  // 4. HiliteControl's 255 dims the control and 0 makes it active.
  if ((type & 0x7F) >= ctrlItem && (type & 0x7F) < statText && h)
    HiliteControl(reinterpret_cast<ControlHandle>(h), on ? 0 : 255);
}

// Each icon ID takes four bytes, so a shorter text holds no whole one.
bool HasExtensionIcons() { return extension_icons && inflength(extension_icons) >= 4; }

// The credits' text record over item 4, centred, from 'TEXT' and 'styl'
// "Mentova Credits" (plain text without the styles).
void MakeCredits(DialogPtr dial) {
  const Rect area = ItemRect(dial, kAboutCreditsItem);
  abtText = TEStyleNew(&area, &area);
  if (!abtText) return;
  TEDeactivate(abtText);  // read only: no caret
  TESetAlignment(1, abtText);
  Handle text = GetNamedResource('TEXT', kCredits);
  if (text && *text) {
    Handle styles = GetNamedResource('styl', kCredits);
    // The insertion gets a bare pointer into the handle and may itself move memory, so the block
    // is locked meanwhile.
    HLock(text);
    TEStyleInsert(*text, static_cast<int32_t>(GetHandleSize(text)), styles, abtText);
    HUnlock(text);
  }
  SetUserItem(dial, kAboutCreditsItem, DrawMentovaCredits);
}

void DrawPictureNamed(const unsigned char* name, const Rect* box) {
  auto pic = reinterpret_cast<PicHandle>(GetNamedResource('PICT', name));
  if (pic && box) DrawPicture(pic, box);
}

// Step 9's form: the logo animated, or just shown, until a modifier key.
void RunUntilModifier(DialogPtr dial, WindowPtr hidden) {
  if (!hidden) DrawDialog(dial);
  while (!QuickCheckForAction()) {
    if (animated) AnimateQor(animate_window, reinterpret_cast<Ptr>(animated), 0);
    Delay(1, nullptr);  // paces the steps and lets a virtual clock move
  }
  // Drops the events that queued up during the wait, so they don't act on the windows afterwards.
  FlushEvents(everyEvent, 0);
  if (abtText) {
    TEDispose(abtText);
    abtText = nullptr;
  }
  if (animated) {
    CloseAnimatedQor(reinterpret_cast<Ptr>(animated), &animateBox, dial);
  } else {
    // The dialog's port must not stay current once the dialog is disposed of, so drawing moves to
    // the Window Manager's port first.
    GrafPtr port = nullptr;
    GetPort(&port);
    if (port == GetDialogWindow(dial)) {
      GetWMgrPort(&port);
      SetPort(port);
    }
    DisposeDialog(dial);
  }
}

}  // namespace

DialogPtr DoAboutZYM(WindowPtr hidden, short dID) {
  // Only one modeless about box exists at a time: a second request brings it to the front, or
  // beeps while the menus are grayed.
  if (aboutOpen) {
    if (menusGrayed)
      SysBeep(1);
    else
      SelectWindow(GetDialogWindow(aboutOpen));
    return aboutOpen;
  }
  aboutScroll = 1;
  if (dID == 0) dID = kAboutDialogID;
  const bool isSplash = dID != kAboutDialogID;
  DialogPtr dial = OpenADialog(dID, 0);
  if (!dial) return nullptr;
  WindowPtr window = GetDialogWindow(dial);

  const short depth = GetColorDepth(nullptr, 0, -1);
  // At depth 4 the about box animates and the splash doesn't; from depth 8 the splash does too, if
  // AnimateStartup agrees.
  bool animate = depth > 3;
  if (isSplash) animate = AnimateStartup() && depth > 7;

  char version[256] = {0};
  GetVersionNumber(version);
  Str255 versionText;
  CopyCStringToPascal(version, versionText);
  // Set before the first DrawDialog, which puts the version in place of ^0 in the dialog's texts.
  ParamText(versionText, nullptr, nullptr, nullptr);

  if (!hidden) {
    // TextFont and TextSize change the current port, so the dialog's window has to be made current
    // first.
    SetPort(window);
    TextFont(3);
    TextSize(9);
    CenterDial(dial, -1, -1);
    if (!isSplash) MakeCredits(dial);
    DrawDialog(dial);
  }

  const bool shallow = isSplash ? depth < 8 : depth < 4;
  animated = nullptr;
  if (shallow) {
    HideDialogItem(dial, kAboutLabelItem);
    HideDialogItem(dial, kAboutStepItem);
    if (hidden) {
      SetPort(hidden);
      InvertRect(&hidden->portRect);
    } else {
      ShowWindow(window);
    }
    animateBox = ItemRect(dial, kAboutLogoItem);
    if (hidden) {
      MyCenterRect(&animateBox);
      auto pic = reinterpret_cast<PicHandle>(GetCorrectQor());
      if (pic) DrawPicture(pic, &animateBox);
    } else if (HasExtensionIcons()) {
      SetUserItem(dial, kAboutExtensionsItem, DrawExtensionIcons);
    }
  } else {
    // Read before the item is hidden, because HideDialogItem moves the rectangle far to the right:
    // a left edge of 40 becomes 16424. AboutUpdate recognizes the hidden logo by that.
    const Rect logoArea = ItemRect(dial, kAboutLogoItem);
    if (hidden) {
      SetPort(hidden);
      Rect label = ItemRect(dial, kAboutLabelItem);
      MyCenterRect(&label);
      OffsetRect(&label, 0, 80);
      DrawPictureNamed(kLabelPicture, &label);
    }
    HideDialogItem(dial, kAboutLogoItem);
    if (isSplash || menusGrayed) HideDialogItem(dial, kAboutStepItem);
    if (hidden) {
      SetPort(hidden);
      InvertRect(&hidden->portRect);
    } else {
      ShowWindow(window);
    }
    const short w = static_cast<short>(logoArea.right - logoArea.left);
    const short h = static_cast<short>(logoArea.bottom - logoArea.top);
    // A logo area 300 wide and 240 high gives left (300 - 227) / 2 + 8 = 44 and top (240 - 168) /
    // 2 - 25 = 11. For a `hidden` window the box is centred again below and only its size
    // survives.
    const short left = static_cast<short>((w - kLogoWidth) / 2 + 8);
    const short top = static_cast<short>((h - kLogoHeight) / 2 - 25);
    animateBox = Rect{top, left, static_cast<short>(top + kLogoHeight), static_cast<short>(left + kLogoWidth)};
    if (animate) {
      animate_window = hidden ? hidden : window;
      animated = OpenAnimatedQor(animate_window, &animateBox);
      // When the animation can't be opened, both globals are null and the logo is drawn still.
      if (!animated) animate_window = nullptr;
    }
    if (hidden) {
      MyCenterRect(&animateBox);
      OffsetRect(&animateBox, 0, -50);
      DrawQorPicture(hidden, &animateBox, animated != nullptr);
    } else {
      // The box shows its logo too (the splash has its movie there).
      if (!isSplash) DrawQorPicture(window, &animateBox, animated != nullptr);
      if (HasExtensionIcons()) SetUserItem(dial, kAboutExtensionsItem, DrawExtensionIcons);
    }
  }

  // Only here does the dialog outlive the call; otherwise it is closed again before null is
  // returned.
  if (!hidden && !menusGrayed) {
    if (!isSplash) {
      // Cleared first, so that procedures not set below are null.
      aboutProcs = WindowProcRec{};
      aboutProcs.verify = 42;  // the tag iconified windows carry too
      aboutProcs.CloseProc = CloseSplash;
      aboutProcs.EventProc = AboutEvent;
      aboutProcs.NeedTimeProc = AboutBackground;
      aboutProcs.UpdateProc = AboutUpdate;
      // The upper 16 bits hold the resource file and the lower 16 the icon family; file 2 gives
      // 0x0002 in the upper half.
      aboutProcs.icon = (SInt32{ApplicationResource} << 16) | kAboutIconFamily;
      RegisterWindow(window, &aboutProcs);
      aboutOpen = dial;
    } else {
      splash = dial;
      StartPlayingMovie(dial);
    }
    return dial;
  }
  RunUntilModifier(dial, hidden);
  return nullptr;
}

short AboutEvent(WindowPtr window, EventRecord* event) {
  int16_t hit = 0;
  // Only an event that the filter turns into an item hit goes on to the switch. The answer is 1
  // either way, so the caller sees the event as handled.
  if (!event || !SuperKeyFilter(window, event, &hit)) return 1;
  DialogPtr dial = GetDialogFromWindow(window);
  switch (hit) {
    case kAboutStepItem:
      if (animated) {
        // The button is dimmed while the step runs and becomes active again afterwards.
        EnableItemControl(dial, kAboutStepItem, false);
        AnimateQor(animate_window, reinterpret_cast<Ptr>(animated), kStepTicks);
        DoAbtTextScroll();
        EnableItemControl(dial, kAboutStepItem, true);
      }
      break;
    case kAboutExtensionsItem: {
      if (!extension_file_names || extension_file_names->count == 0) break;
      MenuHandle menu = NewMenu(kExtensionsPopUpMenu, reinterpret_cast<ConstStr255Param>("\x00"));
      if (!menu) break;
      for (SInt16 i = 0; i < extension_file_names->count; ++i) {
        Str255 name;
        CopyCStringToPascal(static_cast<const char*>(GetFromList(extension_file_names, i)), name);
        // Appended as a blank item, then named, so no character is read as a menu command.
        AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x01 "));
        // Menu items count from 1 and the list from 0.
        SetMenuItemText(menu, static_cast<int16_t>(i + 1), name);
      }
      // The pop-up must be in the menu list while it is tracked; -1 puts it there without a title
      // in the bar. It is taken out again before its memory is released. The choice is ignored, as
      // the menu only shows names.
      InsertMenu(menu, -1);
      Point where = event->where;
      PopUpMenuSelect(menu, where.v, where.h, 0);
      DeleteMenu(kExtensionsPopUpMenu);
      DisposeMenu(menu);
      break;
    }
    case kAboutCreditsItem:
      // A plain click speeds the credits up and one with Shift or Command slows them: three plain
      // clicks lead from 1 to 4, and three slowing ones back to 1, where further ones do nothing.
      if ((event->modifiers & (shiftKey | cmdKey)) && aboutScroll > 1)
        --aboutScroll;
      else if (!(event->modifiers & (shiftKey | cmdKey)))
        ++aboutScroll;
      break;
    default:
      break;
  }
  return 1;
}

void AboutBackground(WindowPtr window) {
  if (!aboutOpen || window != GetDialogWindow(aboutOpen) || FrontWindow() != window) return;
  if (animated) {
    // With an animation, logo and credits move together, at most once in kStepTicks; without one,
    // the credits move at each idle call while the box is in front.
    if (TickCount() - lastMove < kStepTicks) return;
    AnimateQor(animate_window, reinterpret_cast<Ptr>(animated), 0);
    lastMove = TickCount();
  }
  DoAbtTextScroll();
}

void AboutUpdate(WindowPtr window) {
  DialogPtr dial = GetDialogFromWindow(window);
  if (!dial) return;
  UpdateDialog(dial, window->visRgn);
  // On deep screens the logo item is hidden and the logo drawn in its place.
  if (ItemRect(dial, kAboutLogoItem).left > 8191) DrawQorPicture(window, &animateBox, animated != nullptr);
}

void DrawMentovaCredits(DialogPtr dialog, short item) {
  if (!abtText) return;
  const Rect area = ItemRect(dialog, item);
  TEUpdate(&area, abtText);
}

void DrawExtensionIcons(DialogPtr dialog, short item) {
  if (!HasExtensionIcons()) return;
  const Rect area = ItemRect(dialog, item);
  Rect box{area.top, area.left, static_cast<short>(area.top + 16), static_cast<short>(area.left + 16)};
  // The division drops an incomplete ID at the end: 10 bytes give 2 icons.
  const SInt32 count = inflength(extension_icons) / 4;
  for (SInt32 i = 0; i < count; ++i) {
    SInt32 id = 0;
    std::memcpy(&id, inftext(extension_icons) + 4 * i, sizeof id);
    PlotSmallIcon(id, &box);
    // Icons are 16 wide and 20 apart, leaving a gap of 4; the third starts 40 to the right of the
    // first.
    OffsetRect(&box, 20, 0);
  }
}

// Centres the box in the front window's port and keeps its size: a box 240 wide in a port from 0
// to 640 gets left 200. Without a front window it stays as it is.
void MyCenterRect(Rect* box) {
  WindowPtr front = FrontWindow();
  if (!box || !front) return;
  const Rect& port = front->portRect;
  const short w = static_cast<short>(box->right - box->left);
  const short h = static_cast<short>(box->bottom - box->top);
  const short left = static_cast<short>(port.left + (port.right - port.left - w) / 2);
  const short top = static_cast<short>(port.top + (port.bottom - port.top - h) / 2);
  *box = Rect{top, left, static_cast<short>(top + h), static_cast<short>(left + w)};
}

Handle GetCorrectQor() { return GetNamedResource('PICT', kLogoPicture); }

void DoAbtTextScroll() {
  if (!abtText || !*abtText) return;
  TERec& te = **abtText;
  const int32_t height = int32_t{te.nLines} * kCreditsLine;
  // Once the last line has left the top, the text starts again below the view. With 10 lines the
  // height is 120; for a view from 50 to 150 and a text top of -70, the end is at 50, so the text
  // moves down by 220 to 150.
  if (te.destRect.top + height <= te.viewRect.top)
    TEScroll(0, static_cast<int16_t>(te.viewRect.bottom - te.destRect.top), abtText);
  else
    TEScroll(0, static_cast<int16_t>(-aboutScroll), abtText);
}

void LoadTovrandInterrupt() {}
void TovrandRemoveTraps() {}
