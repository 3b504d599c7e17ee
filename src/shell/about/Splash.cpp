// Opening, redrawing and closing the splash; closing serves the about box
// as well, since both are the same kind of dialog.
#include "shell/about/Splash.h"

#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/windows/Window.h"
#include "shell/about/AboutBox.h"
#include "shell/about/QorAnimation.h"

DialogPtr splash = nullptr;

namespace {

short watchFromSplash = 0;  // the watch the splash put up, ended with it
bool opening = false;       // its movie is playing; events are served meanwhile

short RedrawSplashAfterMessage(short*, char*, short, char*) {
  if (splash) UpdateSplash(splash, 0);
  return 0;
}

}  // namespace

void OpenSplash() {
  if (splash) return;
  SetUpWatchCursor();
  watchFromSplash = 1;
  // Set first, so a message shown while the movie plays redraws the splash.
  MsgPrintEndHook = RedrawSplashAfterMessage;
  opening = true;
  splash = DoAboutZYM(nullptr, kSplashDialogID);
  opening = false;
  if (!splash) {
    MsgPrintEndHook = nullptr;
    EndWatchCursor();
    watchFromSplash = 0;
  }
}

void CloseSplashIfShown() {
  if (splash && !opening) CloseSplash(GetDialogWindow(splash));
}

short CloseSplash(WindowPtr window) {
  if (!window) return 1;
  DialogPtr dial = GetDialogFromWindow(window);
  DeregisterWindow(window);
  if (animated) CloseAnimatedQor(reinterpret_cast<Ptr>(animated), &animateBox, nullptr);
  if (abtText) {
    TEDispose(abtText);
    abtText = nullptr;
  }
  GrafPtr port = nullptr;
  GetPort(&port);
  if (port == window) {
    GetWMgrPort(&port);
    SetPort(port);
  }
  if (dial) DisposeDialog(dial);
  if (dial == aboutOpen) aboutOpen = nullptr;
  if (dial == splash) splash = nullptr;
  // The hook redraws the splash, so it goes with the splash.
  if (!splash) MsgPrintEndHook = nullptr;
  if (watchFromSplash && !splash) {
    EndWatchCursor();
    watchFromSplash = 0;
  }
  return 1;
}

void UpdateSplash(DialogPtr dialog, short) {
  if (!dialog) return;
  WindowPtr window = GetDialogWindow(dialog);
  PortSwitch port(window);
  BeginUpdate(window);
  UpdateDialog(dialog, window->visRgn);
  EndUpdate(window);
}
