// The alert of MsgPrint: dialog 128 with the text, header, icon and tag,
// the buttons the flags ask for, the key table, and everything saved and
// restored around it (trial suspension, watch cursor, port, activation).
#include "foundations/messages/MessageDialog.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/environment/ResourceFiles.h"
#include "foundations/environment/RunEnvironment.h"
#include "foundations/memory/LowMemStandIns.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/UpperHooks.h"
#include "platform/controls/Control.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "platform/system/Beep.h"
#include "platform/text/MacRoman.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"

namespace {

// Runs one message alert from request to pressed button. PresentMessage splits the tag off the
// text, saves the surroundings, loads the dialog, fits its buttons and keys to the flags, and
// loops until a button is hit. The destructor of AlertSurroundings undoes the changes on both ways
// out, except the trial suspension, which is left to the caller. The icon reaches its draw
// procedure through iconToDraw, and the key table is handed over through the KeyMapping hook.
constexpr size_t kTextBufferSize = 512;
constexpr unsigned char kMaxTagLength = 29;
constexpr short kLastOldSystem = 0x06FF;

// The icon the icon item draws; one alert is up at a time.
short iconToDraw = 0;

// `ModalDialog` takes a plain filter procedure; the toolkit's is a hook.
Boolean MessageKeyFilter(DialogPtr dialog, EventRecord* event, int16_t* item) {
  return dialogHooks.KeyFilter(dialog, event, item);
}

void DrawMessageIcon(DialogPtr dialog, int16_t item) {
  Rect r{};
  dialogHooks.GetDItemRect(dialog, item, &r);
  // The sign of the icon number is dropped and the application's file goes in the high half: icon
  // -2 with file 3 gives 0x00030002.
  SInt32 id = std::abs(static_cast<int>(iconToDraw)) & 0xFFFF;
  if (ApplicationResource > 0) id |= static_cast<SInt32>(ApplicationResource) << 16;
  dialogHooks.PlotColorIcon(id, nullptr, &r);
  dialogHooks.OutlineDefault(dialog);
}

// A trap with nobody to catch it would end the program.
bool DebuggerAttached() {
  FILE* f = std::fopen("/proc/self/status", "r");
  // If the status cannot be read, the answer is no debugger, so no trap is raised.
  if (!f) return false;
  char line[256];
  long tracer = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      // strtol skips the tab after the label; a value other than 0 is the process ID of the
      // tracer.
      tracer = std::strtol(line + 10, nullptr, 10);
      break;
    }
  }
  std::fclose(f);
  return tracer != 0;
}

void BreakIntoDebugger() {
  if (DebuggerAttached()) std::raise(SIGTRAP);
}

void SetButtonTitle(DialogPtr dialog, short item, const char* title) {
  auto button = reinterpret_cast<ControlHandle>(dialogHooks.GetDItemCtl(dialog, item));
  if (!button) return;
  Str255 p;
  CopyCStringToPascal(title ? title : "", p);
  SetControlTitle(button, p);
}

bool IsButtonItem(short item) {
  // Only these items end the alert's loop; a hit on the text, the icon or the debugger item keeps
  // it up.
  return item == kMsgItemOK || item == kMsgItemExit || item == kMsgItemCancel || item == kMsgItemExtra;
}

// What the alert changes and must give back, whichever way it ends.
struct AlertSurroundings {
  Handle watch = nullptr;
  GrafPtr port = nullptr;
  WindowPtr activate = nullptr;
  WindowPtr deactivate = nullptr;
  // Set only when the front window was a dialog that Save deactivated, so nothing else is
  // activated again.
  DialogPtr deactivatedDialog = nullptr;
  const unsigned char* keys = nullptr;
  // Stays null until the dialog exists, so a failed load disposes of nothing.
  DialogPtr alert = nullptr;

  // Must run before the object goes out of scope, since the destructor writes back what is stored
  // here, the key table pointer included.
  void Save(const MessageRequest& request, bool* suspended) {
    *suspended = false;
    // When trials are already suspended the flag stays false, so the caller does not resume what
    // someone else suspended. The flag can be true even if the dialog then fails to load.
    if (VelmarEnv.suspendSys == 0) {
      trialSuspensionHooks.SuspendTrials();
      *suspended = true;
    }
    watch = PauseWatchCursor();
    dialogHooks.SuspendOrResumeWindowRedraw();
    GetPort(&port);
    if (!(request.moreFlags & MORE_NO_BEEP)) SysBeep(1);
    // Drops clicks and keys queued before the alert, which could otherwise answer it unread.
    FlushEvents(everyEvent, 0);
    activate = LMGetCurActivate();
    deactivate = LMGetCurDeactive();
    WindowPtr front = FrontWindow();
    if (front && GetWindowKind(front) == dialogKind) {
      dialogHooks.ActivateDialog(front, 0);
      deactivatedDialog = front;
    }
    keys = *dialogHooks.KeyMapping();
  }

  ~AlertSurroundings() {
    // The alert goes before the dialog behind it is activated again. That dialog is checked first
    // because an event procedure or hook may have closed it. The two activation globals are
    // written after both steps, so the saved values are the ones that stay.
    if (alert) DisposeDialog(alert);
    if (deactivatedDialog && IsValidWindowPtr(deactivatedDialog)) dialogHooks.ActivateDialog(deactivatedDialog, 1);
    LMSetCurActivate(activate);
    LMSetCurDeactive(deactivate);
    *dialogHooks.KeyMapping() = keys;
    if (port) SetPort(port);
    dialogHooks.SuspendOrResumeWindowRedraw();
    RestartWatchCursor(watch);
  }
};

}  // namespace

// Looks for a closing brace at the very end, then backwards for the nearest opening one; without
// both, the text stays whole. For "Disk full{*12}" the length is 14 and open is 10, so the star is
// dropped, the tag is "12" and the shown text keeps 9 characters. Empty braces are cut off too,
// leaving an empty tag.
void SplitMessageTag(const char* text, MessageTag* out) {
  char buffer[kTextBufferSize];
  std::snprintf(buffer, sizeof buffer, "%s", text ? text : "");
  CopyCStringToPascal(buffer, out->shown);
  out->tag[0] = 0;
  out->starred = false;
  const unsigned char length = out->shown[0];
  if (length == 0 || out->shown[length] != '}') return;
  unsigned char open = 0;
  for (unsigned char i = static_cast<unsigned char>(length - 1); i >= 1; --i) {
    if (out->shown[i] == '{') {
      open = i;
      break;
    }
  }
  if (open == 0) return;
  unsigned char start = static_cast<unsigned char>(open + 1);
  unsigned char tagLength = static_cast<unsigned char>(length - open - 1);
  if (tagLength > 0 && out->shown[start] == '*') {
    out->starred = true;
    ++start;
    --tagLength;
  }
  if (tagLength > kMaxTagLength) tagLength = kMaxTagLength;
  out->tag[0] = tagLength;
  std::memcpy(out->tag + 1, out->shown + start, tagLength);
  out->shown[0] = static_cast<unsigned char>(open - 1);
}

void InitMessageKeys(MessageKeys* keys) {
  static const unsigned char defaults[] = {'e', kMsgItemExit,   'x', kMsgItemExtra, 'c', kMsgItemCancel,
                                           'o', kMsgItemOK,     '.', kMsgItemCancel, 'D', kMsgItemDebugger,
                                           0,   0};
  // Six pairs and the two closing zeros make 14 bytes; a pair added to one side only stops the
  // build.
  static_assert(sizeof defaults == sizeof keys->pairs);
  std::memcpy(keys->pairs, defaults, sizeof defaults);
}

void SetMessageKey(MessageKeys* keys, short item, const char* title) {
  unsigned char* pair = nullptr;
  for (unsigned char* p = keys->pairs; *p; p += 2) {
    // The '.' pair is passed over, so a renamed Cancel button still answers to the full stop.
    if (p[1] == item && *p != '.') {
      pair = p;
      break;
    }
  }
  if (!pair) return;
  const auto first = static_cast<unsigned char>(title ? title[0] : 0);
  if (first == 0) {
    // No character to answer to: the pair goes, the table stays ended.
    for (unsigned char* p = pair; *p; p += 2) {
      p[0] = p[2];
      p[1] = p[3];
    }
    return;
  }
  pair[0] = MacRomanToLower(first);
}

bool PresentMessage(const MessageRequest& request, short* item, char* title, bool* suspended) {
  MessageTag tag;
  SplitMessageTag(request.text, &tag);
  Str255 header;
  CopyCStringToPascal(request.header, header);
  static const unsigned char kEmpty[1] = {0};
  // Fills ^0, ^1 and ^2 of the dialog's text items, so it comes before the dialog is made.
  ParamText(tag.shown, header, tag.tag, kEmpty);

  AlertSurroundings around;
  around.Save(request, suspended);

  DialogPtr dialog = nullptr;
  {
    // The scope closes right after loading, so the caller's resource file is current again before
    // any event procedure or hook runs.
    ResFileScope files;
    if (ApplicationResource > 0) UseResFile(ApplicationResource);
    dialog = GetNewDialog(kMessageDialogID, nullptr, kFirstWindowOfClass);
  }
  if (!dialog) return false;
  around.alert = dialog;
  SelectWindow(dialog);

  // An empty tag hides the label and both tag items, even when there was a star; otherwise the
  // label stays with the one item that fits.
  if (tag.tag[0] == 0) {
    HideDialogItem(dialog, kMsgItemTag);
    HideDialogItem(dialog, kMsgItemTagLabel);
    HideDialogItem(dialog, kMsgItemStarredTag);
  } else if (tag.starred) {
    HideDialogItem(dialog, kMsgItemTag);
  } else {
    HideDialogItem(dialog, kMsgItemStarredTag);
  }

  const short defaultItem = MessageDefaultItem(request.flags);
  unsigned short flags = request.flags;
  if (flags == NORMAL_OPTIONS) flags = ALLOW_OK | ALLOW_CANCEL | OK_DEFAULT;
  // Flags that allow no button get Exit: EXIT_DEFAULT alone, 8, becomes 9.
  if (!(flags & (ALLOW_EXIT | ALLOW_OK | ALLOW_CANCEL | ALLOW_EXTRA))) flags |= ALLOW_EXIT;
  const bool showExit = flags & ALLOW_EXIT;
  const bool showExtra = flags & ALLOW_EXTRA;
  // With ALLOW_CANCEL alone and cancelling impossible, no other button is left, so showOK below
  // becomes true.
  const bool showCancel = (flags & ALLOW_CANCEL) && MessageCancelPossible(request.flags);
  // An alert nobody can answer would never end.
  const bool showOK = (flags & ALLOW_OK) || !(showExit || showExtra || showCancel);
  SetDialogDefaultItem(dialog, defaultItem);
  // Only an event procedure sees this starting value; ModalDialog's hit replaces it.
  short itemHit = request.haveSkipped ? request.skipped : 0;

  // The table is a local, so the destructor has to put the earlier pointer back when this function
  // ends.
  MessageKeys keys;
  InitMessageKeys(&keys);
  *dialogHooks.KeyMapping() = keys.pairs;
  if (!showExit) HideDialogItem(dialog, kMsgItemExit);
  if (flags & RENAME_EXIT) {
    SetButtonTitle(dialog, kMsgItemExit, request.exitTitle);
    SetMessageKey(&keys, kMsgItemExit, request.exitTitle);
  }
  if (!showExtra) HideDialogItem(dialog, kMsgItemExtra);
  if (flags & RENAME_EXTRA) {
    SetButtonTitle(dialog, kMsgItemExtra, request.extraTitle);
    SetMessageKey(&keys, kMsgItemExtra, request.extraTitle);
  }
  if (!showCancel) HideDialogItem(dialog, kMsgItemCancel);
  if (flags & RENAME_CANCEL) {
    SetButtonTitle(dialog, kMsgItemCancel, request.cancelTitle);
    SetMessageKey(&keys, kMsgItemCancel, request.cancelTitle);
  }
  if (!showOK) HideDialogItem(dialog, kMsgItemOK);
  if (flags & RENAME_OK) {
    SetButtonTitle(dialog, kMsgItemOK, request.okTitle);
    SetMessageKey(&keys, kMsgItemOK, request.okTitle);
  }

  // Versions from 0x0700 up skip this call.
  if (VelmarEnv.theWorld.systemVersion <= kLastOldSystem) dialogHooks.CenterDial(dialog, -1, -1);
  ShowWindow(dialog);
  SetPort(dialog);
  // DrawMessageIcon receives only the dialog and item number, so the icon must be in place before
  // that procedure is installed.
  iconToDraw = request.icon;
  dialogHooks.SetDItemProc(dialog, kMsgItemIcon, DrawMessageIcon);
  MentovaInitCursor();
  SelectWindow(dialog);

  do {
    if (request.eventProc) {
      request.eventProc(&itemHit);
    } else {
      int16_t hit = 0;
      ModalDialog(MessageKeyFilter, &hit);
      itemHit = hit;
    }
    // The hook's answer replaces the hit, so it can end the loop or keep it going. After a
    // debugger hit the alert stays up.
    if (MsgPrintDebuggingHook) itemHit = MsgPrintDebuggingHook(dialog, itemHit);
    if (itemHit == kMsgItemDebugger) BreakIntoDebugger();
  } while (!IsButtonItem(itemHit));

  Str255 pressed;
  pressed[0] = 0;
  // The title is read from the control itself, which covers renamed and template titles alike, and
  // before the destructor disposes of the dialog.
  if (auto button = reinterpret_cast<ControlHandle>(dialogHooks.GetDItemCtl(dialog, itemHit)))
    GetControlTitle(button, pressed);
  CopyPascalStringToC(pressed, title);
  *item = itemHit;
  return true;
}
