// The about box: the program's version, its credits scrolling slowly, the
// icons of the loaded extensions, and the logo, animated through the
// palette on screens of 4 bits or more. The same code shows the splash
// (dialog 506) and draws the logo full-screen for an easter egg.
//
// Dialogs 507 (about) and 506 (splash) share their item numbers: 4 the
// credits, 7 the logo's area (its top-left the window's), 9 the label,
// 12 one animation step, 14 the extension icons.
#pragma once

#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/textedit/TextEdit.h"
// Callers that reach the splash and the iconified box's show through here.
#include "shell/about/EasterEggs.h"
#include "shell/about/Splash.h"

enum : short {
  kAboutDialogID = 507,
  kSplashDialogID = 506,
  kAboutCreditsItem = 4,
  kAboutLogoItem = 7,
  kAboutLabelItem = 9,
  kAboutStepItem = 12,
  kAboutExtensionsItem = 14,
  kExtensionsPopUpMenu = 480,
};

extern DialogPtr aboutOpen;        // the open about box, or null
extern WindowProcRec aboutProcs;   // its window procedures
extern short aboutScroll;          // credits scroll in pixels a step, at least 1
extern TEHandle abtText;           // the credits, or null

// The about box (`dID` 0 or 507), the splash (506), or with `hidden` the
// logo drawn into that window until a modifier key is pressed. Answers the
// dialog when it stays open, else null.
DialogPtr DoAboutZYM(WindowPtr hidden, short dID);

// The about box's event and idle procedures.
short AboutEvent(WindowPtr window, EventRecord* event);
void AboutBackground(WindowPtr window);
// Redraws the box's items and, while animated, its logo.
void AboutUpdate(WindowPtr window);

// User items: the credits (4) and the extension icons (14).
void DrawMentovaCredits(DialogPtr dialog, short item);
void DrawExtensionIcons(DialogPtr dialog, short item);
// Centres `box` in the front window's port.
void MyCenterRect(Rect* box);
// The static logo, the picture "Mentova Resource" (null when missing).
Handle GetCorrectQor();
// Scrolls the credits up by `aboutScroll`; once they have gone above the
// view they start again at its bottom.
void DoAbtTextScroll();

// Hooks for timer patches of the animation; there are none to install.
void LoadTovrandInterrupt();
void TovrandRemoveTraps();
